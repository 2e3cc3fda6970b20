/*
 * Draws a title bar and places up to two buttons on it. The setters store texts or create and fill
 * a button, then ask for a repaint; the paint handler does the layout from the bar's current size
 * and the scale the base class derived at the last resize. Clicks leave as the bar's own signals,
 * so a page can connect to the bar without reaching the buttons.
 */
#include "widgets/luntitlewidget.h"

#include <QPainter>
#include <QPushButton>

#include "widgets/lupixmaplibrary.h"

namespace {
const QString s_backPicture = QStringLiteral(":/images/common/back.png");
}

LuNTitleWidget::LuNTitleWidget(QWidget* parent)
    : LuNRoundRectWidget(parent)
{
    setUseDesktopScale(false);
    setBaseSize(710, 60);
    setRadius(20);
}

void LuNTitleWidget::setTitleType(int type)
{
    m_titleType = type;
    // A new base size changes the factors only at the next resize; until then the bar is painted
    // with the old ones.
    switch (type) {
    case 0:
        setBaseSize(710, 60);
        setLeftButtonPixmap(LuPixmapLibrary::pixmap(s_backPicture));
        break;
    case 1:
        setBaseSize(814, 47);
        setLeftButtonPixmap(LuPixmapLibrary::pixmap(s_backPicture));
        setRightButtonPixmap(LuPixmapLibrary::pixmap(s_backPicture));
        break;
    case 2:
        setBaseSize(814, 47);
        setRightButtonPixmap(LuPixmapLibrary::pixmap(s_backPicture));
        break;
    default:
        break;
    }
}

QPushButton* LuNTitleWidget::makeButton(const QString& name)
{
    auto* button = new QPushButton(this);
    button->setObjectName(name);
    button->setStyleSheet(QStringLiteral("QPushButton{background:transparent;}"));
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    button->show();
    return button;
}

void LuNTitleWidget::setLeftButtonPixmap(const QPixmap& pixmap)
{
    if (!m_leftButton) {
        m_leftButton = makeButton(QStringLiteral("leftButton"));
        connect(m_leftButton, &QPushButton::clicked, this, [this](bool) { emit sigLeftButtonClick(); });
    }
    m_leftButton->setIcon(pixmap.scaled(53, 53, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    update();
}

void LuNTitleWidget::setRightButtonPixmap(const QPixmap& pixmap)
{
    if (!m_rightButton) {
        m_rightButton = makeButton(QStringLiteral("rightButton"));
        connect(m_rightButton, &QPushButton::clicked, this, [this](bool) { emit sigRightButtonClick(); });
    }
    m_rightButton->setIcon(pixmap.scaled(53, 53, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    update();
}

void LuNTitleWidget::setTitle(const QString& text, int pixelSize, const QColor& color)
{
    m_title = text;
    m_titleSize = pixelSize;
    m_titleColor = color;
    update();
}

void LuNTitleWidget::setRightText(const QString& text, int pixelSize, const QColor& color)
{
    m_rightText = text;
    m_rightTextSize = pixelSize;
    m_rightTextColor = color;
    update();
}

void LuNTitleWidget::paintEvent(QPaintEvent* event)
{
    // Goes first because the panel would cover the texts, and because its painter must end before
    // another opens on this widget.
    LuNRoundRectWidget::paintEvent(event);

    const int w = width();
    const int h = height();
    const float s = m_scale;

    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setBold(true);

    if (!m_title.isEmpty()) {
        font.setPixelSize(scaled(m_titleSize));
        painter.setFont(font);
        painter.setPen(m_titleColor);
        painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter, m_title);
    }
    if (!m_rightText.isEmpty()) {
        font.setPixelSize(scaled(m_rightTextSize));
        painter.setFont(font);
        painter.setPen(m_rightTextColor);
        // The text ends 80 design pixels before the right edge: at 630 in a 710 wide bar at scale
        // 1, clear of the right button, which starts at 660.
        painter.drawText(
            QRect(0, 0, int(float(w) - 40 * s - 40 * s), h), Qt::AlignRight | Qt::AlignVCenter, m_rightText);
    }

    // The buttons are placed while painting: the bar's factors are only final after the resize.
    const int side = scaled(40);
    // Centres the buttons vertically; at scale 1 a height of 60 gives 30 - 20 = 10, and 47 gives
    // 23 - 20 = 3 because the half is truncated first.
    const int y = int(float(h / 2) - 20 * s);
    if (m_leftButton) {
        // Setting an unchanged icon size or geometry has no effect, so these calls do not keep
        // causing new repaints.
        m_leftButton->setIconSize(QSize(side, side));
        m_leftButton->setGeometry(scaled(12), y, side, side);
    }
    if (m_rightButton) {
        m_rightButton->setIconSize(QSize(side, side));
        m_rightButton->setGeometry(int(float(w) - 50 * s), y, side, side);
    }
}
