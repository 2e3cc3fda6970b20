/*
 * Gives the common bubble its answer look: text on a pale blue panel with the avatar to the right.
 * The base class calls layoutChildren after text and size changes.
 */
#include "homework/luworkanswerwidget.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "widgets/luimageview.h"

// Static, so all answer bubbles share one flag for the next avatar picture.
bool LuWorkAnswerWidget::s_speakingNext = true;

LuWorkAnswerWidget::LuWorkAnswerWidget(QWidget* parent)
    : LuWorkBubbleWidget(Style { 430, 63, 254, 30, QStringLiteral(":/images/common/TX_girl_normal.png"),
                             QStringLiteral(":/images/common/TX_girl_speak.png"), QSize(80, 78), &s_speakingNext },
        parent)
{
    setObjectName(QStringLiteral("LuWorkAnswerWidget"));
    setText(QStringLiteral("Marine mammals"));
}

void LuWorkAnswerWidget::layoutChildren()
{
    // Avatar, mask and play button share one rectangle, so a click on the picture reaches the
    // button when it is shown.
    const QRect avatar(scaled(347), 0, scaled(80), scaled(78));
    m_avatar->setGeometry(avatar);
    m_avatarMask->setGeometry(avatar);
    m_playButton->setGeometry(avatar);
    m_textLabel->move(scaled(35), scaled(22));
    m_mask->setGeometry(0, 0, width(), height());
}

void LuWorkAnswerWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(232, 248, 255));
    // The panel grows with the text: a 60 pixel label at scale 1 gives a height of 100.
    painter.drawRoundedRect(QRectF(0, 0, scaled(324), labelHeight() + scaled(40)), 12 * m_scale, 12 * m_scale);
}
