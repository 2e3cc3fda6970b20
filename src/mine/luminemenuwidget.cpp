/*
 * Keeps menu tiles in the order they were added and places them three to a row. Adding a tile
 * passes its click on as this widget's own signal and lays out the whole grid; paint and resize
 * events lay it out again, so the tiles follow m_scale and the height.
 */
#include "mine/luminemenuwidget.h"

#include "mine/lupersonalmenubutton.h"

LuMineMenuWidget::LuMineMenuWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setBaseSize(1345, 1020);
    setStyleSheet(QStringLiteral("background:transparent;"));
}

void LuMineMenuWidget::addButton(
    LuMineMenuButtonEnum id, const QString& caption, const QPixmap& icon, int iconTop, int number)
{
    auto* tile = new LuPersonalMenuButton(this);
    tile->setObjectName(QStringLiteral("menuButton%1").arg(int(id)));
    tile->setButtonId(id);
    tile->setText(caption);
    tile->setIcon(iconTop, icon);
    tile->setNumber(number);
    connect(tile, &LuPersonalMenuButton::sigButtonClicked, this, &LuMineMenuWidget::sigButtonClicked);
    m_buttons.append(tile);
    placeButtons();
}

LuPersonalMenuButton* LuMineMenuWidget::button(int id) const
{
    for (LuPersonalMenuButton* tile : m_buttons) {
        if (tile->buttonId() == id)
            return tile;
    }
    return nullptr;
}

// Rows count from 436 design pixels above the middle. At scale 1, tile 4 is in column 1 of row 1:
// x = 333 + 39 = 372, y = h / 2 - 117.
void LuMineMenuWidget::placeButtons()
{
    const float s = m_scale;
    const float h = float(height());
    for (int i = 0; i < m_buttons.size(); ++i) {
        const int x = int((i % 3 * 333 + 39) * s);
        const int y = int(h / 2 - 436 * s + (i / 3) * 319 * s);
        m_buttons.at(i)->setGeometry(x, y, int(292 * s), int(250 * s));
    }
}

void LuMineMenuWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
    placeButtons();
}

void LuMineMenuWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    placeButtons();
}
