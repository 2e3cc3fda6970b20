/*
 * Lays a dark shade and a row of stars over the upper part of a cover card. The stars have to stay
 * above the shade, so they are created after it and raised again on each resize.
 */
#include "homework/lustudentworktryagainwidget.h"

#include <QLabel>
#include <QPainter>

#include "homework/lustarscorewidget.h"
#include "widgets/luchartletbutton.h"
#include "widgets/luimageview.h"

LuStudentWorkTryAgainWidget::LuStudentWorkTryAgainWidget(QWidget* parent)
    : LuWorkCoverWidget(QStringLiteral("再试一次"), QRect(104, 26, 152, 37), parent)
{
    setObjectName(QStringLiteral("LuStudentWorkTryAgainWidget"));
    m_captionLabel->setText(QStringLiteral("本期作业:"));
    m_captionLabel->raise();
    m_titleLabel->setText(QStringLiteral("海洋生物 Marine Mammals"));
    m_titleLabel->raise();
    m_shade = new QWidget(this);
    m_shade->setObjectName(QStringLiteral("shade"));
    m_shade->setStyleSheet(QStringLiteral("QWidget{background:rgba(0,0,0,0.5)}"));
    m_stars = new LuStarScoreWidget(this);
    m_stars->raise();
    // A first value until setScore is called: 7 half stars, shown as three and a half.
    setScore(7);
}

void LuStudentWorkTryAgainWidget::setScore(int score)
{
    m_stars->setScore(score);
    m_stars->update();
}

void LuStudentWorkTryAgainWidget::resizeEvent(QResizeEvent* event)
{
    LuWorkCoverWidget::resizeEvent(event);
    const int w = width();
    // Centres the 406 units of the stars: at a width of 930 and scale 1 the left edge is 465 - 203
    // = 262.
    m_stars->setGeometry(int(w / 2 - 406 * m_scale / 2), scaled(231), scaled(406), scaled(72));
    m_shade->setGeometry(0, 0, w, scaled(530));
    m_stars->raise();
}

void LuStudentWorkTryAgainWidget::paintEvent(QPaintEvent* event)
{
    LuWorkCoverWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(0.5);
    painter.setBrush(Qt::black);
    // Painted on the card itself, so it darkens the background beneath the child widgets over the
    // same 530 units the shade covers.
    painter.drawRect(QRectF(0, 0, width(), 530 * m_scale));
}
