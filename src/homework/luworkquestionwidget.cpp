/*
 * Adds a picture and a light blue panel to the shared speech bubble. The base class owns the
 * avatar, text, mask and button and is told the sizes and pictures through Style; layoutChildren
 * places them all, with the picture's top depending on the label's height.
 */
#include "homework/luworkquestionwidget.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "widgets/luimageview.h"

bool LuWorkQuestionWidget::s_speakingNext = true;

LuWorkQuestionWidget::LuWorkQuestionWidget(QWidget* parent)
    : LuWorkBubbleWidget(
        Style { 441, 236, 302, 23, QStringLiteral(":/images/common/TX_professor_female_normal.png"),
            QStringLiteral(":/images/common/TX_professor_female_speak.png"), QSize(78, 78), &s_speakingNext },
        parent)
{
    setObjectName(QStringLiteral("LuWorkQuestionWidget"));
    m_picture = new LuImageView(this);
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setDefaultImage(
        QStringLiteral(":/images/student/attendClass/defaultClassBriefPng.png"), scaled(228), scaled(202));
    // The picture was created after the base's children and would otherwise lie above the mask and
    // stay undimmed.
    m_mask->raise();
}

void LuWorkQuestionWidget::setPictureUrl(const QString& url)
{
    m_picture->setNetUrl(url);
}

void LuWorkQuestionWidget::layoutChildren()
{
    const QRect avatar(0, 0, scaled(78), scaled(78));
    m_avatar->setGeometry(avatar);
    m_avatarMask->setGeometry(avatar);
    m_playButton->setGeometry(avatar);
    m_textLabel->move(scaled(120), scaled(26));
    m_picture->setGeometry(scaled(115), scaled(47) + labelHeight(), scaled(317), scaled(178));
    m_mask->setGeometry(0, 0, width(), height());
}

void LuWorkQuestionWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(232, 248, 255));
    // At scale 1 with a label 40 high, the picture spans 87 to 265 and this panel 11 to 276, which
    // is just the design height 40 + 236.
    painter.drawRoundedRect(
        QRectF(scaled(104), scaled(11), scaled(337), labelHeight() + scaled(225)), 12 * m_scale, 12 * m_scale);
}
