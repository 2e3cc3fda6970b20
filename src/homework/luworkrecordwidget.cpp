/*
 * Shows a text on a light blue panel with a microphone animation below it. Setting a text changes
 * the label's height, and from that follow the design height, the microphone's position and the
 * painted panel. The label itself is made and fitted by the static helpers of LuWorkBubbleWidget.
 */
#include "homework/luworkrecordwidget.h"

#include <QLabel>
#include <QPainter>

#include "live/lumicrophoneanimation.h"
#include "homework/luworkbubblewidget.h"

LuWorkRecordWidget::LuWorkRecordWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuWorkRecordWidget"));
    setBaseSize(335, 214);
    setStyleSheet(QStringLiteral("QWidget{background:transparent;border-radius:0px;}"));
    m_textLabel = LuWorkBubbleWidget::makeTextLabel(this, scaled(254), 25 * m_scale);
    m_animation = new LuMicrophoneAnimation(this);
    m_animation->setObjectName(QStringLiteral("microphoneAnimation"));
    m_mask = new QWidget(this);
    m_mask->setObjectName(QStringLiteral("mask"));
    m_mask->setStyleSheet(QStringLiteral("QWidget{background:rgba(255,255,255,0.5)}"));
    m_mask->hide();
}

void LuWorkRecordWidget::setText(const QString& text)
{
    m_textLabel->setText(text);
    const int labelHeight = LuWorkBubbleWidget::fitLabelHeight(m_textLabel);
    // The label height is in device pixels and is brought back to design pixels: 60 at scale 1.5
    // gives 40 + 190 = 230.
    setBaseSize(335, int(float(labelHeight) / m_scale + 190.0f));
    // Called directly, because the microphone has to follow the label even when the widget's own
    // size stays the same.
    layoutChildren();
    m_textLabel->repaint();
    update();
}

QString LuWorkRecordWidget::text() const
{
    return m_textLabel->text();
}

void LuWorkRecordWidget::showMask()
{
    m_mask->show();
    // Raised so that it covers the text and the microphone.
    m_mask->raise();
}

void LuWorkRecordWidget::hideMask()
{
    m_mask->hide();
}

bool LuWorkRecordWidget::isMasked() const
{
    // isHidden reports the mask's own flag, so the answer holds even while the page around it is
    // not on screen.
    return !m_mask->isHidden();
}

void LuWorkRecordWidget::startRecordAnimation(int ms)
{
    m_animation->startAnimation(ms, scaled(40));
}

void LuWorkRecordWidget::layoutChildren()
{
    m_textLabel->move(scaled(36), scaled(19));
    // 61 is half the microphone's 122, which centres it. It ends at label height + 189, just
    // inside the design height.
    m_animation->setGeometry(
        int(width() / 2 - 61 * m_scale), scaled(67) + m_textLabel->height(), scaled(122), scaled(122));
    m_mask->setGeometry(0, 0, width(), height());
}

void LuWorkRecordWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    layoutChildren();
    m_animation->setRadius(scaled(40));
}

void LuWorkRecordWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
    m_textLabel->move(scaled(36), scaled(19));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(232, 248, 255));
    painter.drawRoundedRect(QRectF(0, 0, scaled(335), m_textLabel->height() + scaled(39)), 10 * m_scale, 10 * m_scale);
}
