/*
 * Holds the head picture, the name and a list of area buttons, and keeps the selection among them.
 * A click on a button, by mouse or through actionButtonClick, reaches the virtual
 * actionButonClicked, where a subclass can refuse it; the version here selects the area and then
 * emits the signal. selectAction does the first half alone. Children are placed while painting,
 * from the current scale.
 */
#include "frame/luuserleftwidget.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>

#include "frame/luuseractionbutton.h"
#include "widgets/luimageview.h"

LuUserLeftWidget::LuUserLeftWidget(QWidget* parent)
    : LuNRoundRectWidget(parent)
{
    setBaseSize(255, 901);
    setAttribute(Qt::WA_TranslucentBackground);
    setRadius(20);
    m_headImageView = new LuImageView(this);
    m_headImageView->setObjectName(QStringLiteral("headImageView"));
    m_headImageView->setCropToFill(true);
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLabel->setTextFormat(Qt::PlainText);
    // This sheet holds until the first resizeEvent, which replaces it as a whole.
    m_nameLabel->setStyleSheet(QStringLiteral("background:transparent;text-align:center;font-size:%1px;font-family:"
                                              "Microsoft YaHei;color: #FF5C6275;")
                                   .arg(int(36 * m_scale)));
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setBold(true);
    m_nameLabel->setFont(font);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    // Until the user record arrives the bar shows no name.
    m_nameLabel->setText(QString());
}

void LuUserLeftWidget::addActionButton(
    LuUserActionButtonEnum action, const QString& caption, const QPixmap& normal, const QPixmap& selected)
{
    // The bar owns the button as its parent; m_buttons only refers to it.
    auto* button = new LuUserActionButton(this);
    button->setAction(action);
    button->setText(caption);
    button->setNormalPixmap(normal);
    button->setSelectedPixmap(selected);
    button->setBaseSize(255, 149);
    // The fourth button rounds off the bottom of the bar.
    if (m_buttons.size() == 3)
        button->setCornerRadii(0, 0, 20, 20);
    // The slot is virtual, so the click runs a subclass's override and its checks, although the
    // base version is named here.
    connect(button, &LuUserActionButton::sigClick, this, &LuUserLeftWidget::actionButonClicked);
    m_buttons.append(button);
}

LuUserActionButton* LuUserLeftWidget::findButton(LuUserActionButtonEnum action) const
{
    for (LuUserActionButton* button : m_buttons) {
        if (button->action() == action)
            return button;
    }
    return nullptr;
}

void LuUserLeftWidget::actionButtonClick(LuUserActionButtonEnum action)
{
    if (LuUserActionButton* button = findButton(action))
        button->click();
}

void LuUserLeftWidget::actionButonClicked(LuUserActionButtonEnum action)
{
    // Selection comes before the signal, so listeners already read the new area from
    // currentAction().
    selectAction(action);
    emit sigActionButtonClicked(action);
}

void LuUserLeftWidget::selectAction(LuUserActionButtonEnum action)
{
    // The loop does not stop at a match, since several buttons may share an action. Buttons that
    // were not selected are skipped because updateStyle repaints at once. The action becomes
    // current even when no button carries it.
    for (LuUserActionButton* button : qAsConst(m_buttons)) {
        if (button->action() == action) {
            button->setSelected(true);
            button->updateStyle();
        } else if (button->isSelected()) {
            button->setSelected(false);
            button->updateStyle();
        }
    }
    m_currentAction = action;
}

void LuUserLeftWidget::paintEvent(QPaintEvent* event)
{
    LuNRoundRectWidget::paintEvent(event);
    const int side = int(138 * m_scale);
    m_headImageView->setGeometry(int(width() / 2 - 138 * m_scale / 2), int(53 * m_scale), side, side);
    m_nameLabel->setGeometry(0, int(204 * m_scale), width(), int(50 * m_scale));
    // The shortened name is written back into the label, so its text is what fits the bar's width,
    // not necessarily the full name.
    const QString elided = m_nameLabel->fontMetrics().elidedText(m_nameLabel->text(), Qt::ElideRight, width());
    if (elided != m_nameLabel->text())
        m_nameLabel->setText(elided);
    // The added i leaves a one-pixel gap that does not scale. At scale 1 the tops are 310, 458,
    // 606 and 754, and the fourth button ends at 901, the base height.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setGeometry(0, int((310 + 147 * i) * m_scale + i), width(), int(147 * m_scale));
}

void LuUserLeftWidget::resizeEvent(QResizeEvent* event)
{
    LuNRoundRectWidget::resizeEvent(event);
    // Pixel sizes in a style sheet do not follow the widget, so the sheet is rewritten on each
    // resize: 34 at scale 1, 17 at 0.5.
    m_nameLabel->setStyleSheet(QStringLiteral("background:transparent;text-align:center;font-size:%1px;font-weight:"
                                              "heavy;font-family:Microsoft YaHei;color:rgb(75,95,44)")
                                   .arg(int(34 * m_scale)));
    const int side = int(138 * m_scale);
    m_headImageView->setDefaultImage(QStringLiteral(":/images/student/userHead.png"), side, side);
}
