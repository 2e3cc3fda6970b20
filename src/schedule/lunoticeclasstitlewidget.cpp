/*
 * Shows one picture across the whole widget, with two labels that take texts but are hidden at
 * construction; each resize sets the picture's area, its default image and the label fonts again
 * from m_scale.
 */
#include "schedule/lunoticeclasstitlewidget.h"

#include <QLabel>

#include "widgets/luimageview.h"

LuNoticeClassTitleWidget::LuNoticeClassTitleWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuNoticeClassTitleWidget"));
    setUseDesktopScale(false);
    setBaseSize(943, 245);
    m_imageView = new LuImageView(this);
    m_imageView->setObjectName(QStringLiteral("headerImage"));
    m_countLabel = new QLabel(QStringLiteral("最新课程10节"), this);
    // Being hidden explicitly, the label stays hidden when the header itself is shown.
    m_countLabel->hide();
    m_dateLabel = new QLabel(QStringLiteral("2018.06.01"), this);
    m_dateLabel->hide();
}

void LuNoticeClassTitleWidget::setPicture(const QString& url)
{
    m_imageView->setNetUrl(url);
}

void LuNoticeClassTitleWidget::setCountText(const QString& text)
{
    m_countLabel->setText(text);
}

void LuNoticeClassTitleWidget::setDateText(const QString& text)
{
    m_dateLabel->setText(text);
}

void LuNoticeClassTitleWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    const float s = m_scale;
    m_imageView->setGeometry(0, 0, width(), height());
    m_imageView->setDefaultImage(
        QStringLiteral(":/images/student/attendClass/defaultClassBriefPng.png"), int(228 * s), int(202 * s));
    // The template keeps its %1, as arg returns a new string: at scale 0.5 the count gets 20 px
    // and the date 12 px.
    const QString style = QStringLiteral("QLabel{background:transparent;font-family:Microsoft YaHei;font-size:%1px;"
                                         "color:rgba(255,255,255,1);}");
    m_countLabel->setStyleSheet(style.arg(int(40 * s)));
    m_dateLabel->setStyleSheet(style.arg(int(24 * s)));
}
