/*
 * Stacks a scaled picture, a centred play button and a painted title. The picture and the button
 * are child widgets laid out in resizeEvent, while the title is drawn in paintEvent below the
 * picture's area. The button's click is passed on as playerButtonClicked, so starting the video is
 * left to the receiver.
 */
#include "mine/lupreviewdatawidget.h"

#include <algorithm>

#include <QPainter>
#include <QPushButton>

#include "widgets/luimageview.h"
#include "widgets/lupixmaplibrary.h"

LuPreviewDataWidget::LuPreviewDataWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuPreviewDataWidget"));
    setBaseSize(943, 530);
    setStyleSheet(QStringLiteral("QWidget{background:rgb(255,255,255)}"));
    m_imageView = new LuImageView(this);
    m_imageView->setObjectName(QStringLiteral("previewImage"));
    m_playButton = new QPushButton(this);
    m_playButton->setObjectName(QStringLiteral("playButton"));
    // Without a border of its own the button would be drawn by the platform style, which fills a
    // transparent button black; only the icon shows over the lesson's picture.
    m_playButton->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;}"));
    m_playButton->setCursor(Qt::PointingHandCursor);
    connect(m_playButton, &QPushButton::clicked, this, &LuPreviewDataWidget::playerButtonClicked);
}

void LuPreviewDataWidget::setImageUrl(const QString& url)
{
    m_imageView->setNetUrl(url);
    update();
}

void LuPreviewDataWidget::setTitle(const QString& title)
{
    m_title = title;
    update();
}

void LuPreviewDataWidget::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first, before the inherited m_scale is read for the layout.
    LuNWidget::resizeEvent(event);
    const float s = m_scale;
    m_imageView->setGeometry(0, 0, width(), int(530 * s));
    // The default image's size is given in scaled pixels, so it has to be set again after each
    // resize.
    m_imageView->setDefaultImage(
        QStringLiteral(":/images/student/attendClass/defaultClassBriefPng.png"), int(228 * s), int(202 * s));
    const QSize iconSize(int(120 * s), int(119 * s));
    // Scaling starts from the library's picture each time, not from the current icon, so repeated
    // resizes do not add up to a blurred icon.
    const QPixmap icon = LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/XQ_Playing_normal.png"))
                             .scaled(iconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_playButton->setIcon(QIcon(icon));
    m_playButton->setIconSize(iconSize);
    // The button is twice the icon's size, which widens the clickable area. Its centre lies at
    // 265, half of the picture's 530: at scale 1 and width 943 it starts at x 351 and y 146.
    const int w = int(240 * s);
    const int h = int(238 * s);
    m_playButton->setGeometry((width() - w) / 2, int(265 * s) - h / 2, w, h);
}

void LuPreviewDataWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const float s = m_scale;
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(std::max(1, int(34 * s)));
    painter.setFont(font);
    painter.setPen(QColor(32, 200, 242));
    painter.drawText(QRect(0, int(584 * s), width(), int(45 * s)), Qt::AlignCenter, QStringLiteral("%1").arg(m_title));
}
