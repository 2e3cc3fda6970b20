/*
 * Shows a fixed picture and a two-coloured text, both placed around the panel's centre. The
 * constructor sets the content that does not change; each resize computes picture size, font size
 * and positions anew from the current scale.
 */
#include "widgets/luerrorhintwidget.h"

#include <QLabel>
#include <QPixmap>

#include "widgets/lupixmaplibrary.h"

LuErrorHintWidget::LuErrorHintWidget(QWidget* parent)
    : LuNRoundRectWidget(parent)
{
    setObjectName(QStringLiteral("LuErrorHintWidget"));
    setBaseSize(943, 805);
    setRadius(20);

    m_pictureLabel = new QLabel(this);
    m_pictureLabel->setObjectName(QStringLiteral("pictureLabel"));
    m_textLabel = new QLabel(this);
    m_textLabel->setObjectName(QStringLiteral("textLabel"));
    m_textLabel->setText(tr("<font color = #FF484952>%1</font>").arg(QStringLiteral("网络开小差了，请检查"))
        + tr("<font color = #FFFFB12C>%1</font>").arg(QStringLiteral("网络设置")));
}

void LuErrorHintWidget::resizeEvent(QResizeEvent* event)
{
    LuNRoundRectWidget::resizeEvent(event);
    // Integer division first, so a width of 943 gives 471. At scale 1 in a panel of 943 x 805 the
    // picture starts at (471 - 154, 402 - 156) = (317, 246) and the text at (471 - 260, 402 + 112)
    // = (211, 514).
    const float halfWidth = float(width() / 2);
    const float halfHeight = float(height() / 2);

    const QSize pictureSize(scaled(308), scaled(210));
    m_pictureLabel->resize(pictureSize);
    // Scaled from the library's picture each time, not from the label's last one, so repeated
    // resizes do not add up their losses.
    m_pictureLabel->setPixmap(LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/WD_No network_normal.png"))
                                  .scaled(pictureSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    m_pictureLabel->setGeometry(
        int(halfWidth - 308 * m_scale / 2), int(halfHeight - 156 * m_scale), pictureSize.width(), pictureSize.height());

    m_textLabel->setStyleSheet(
        QStringLiteral("QLabel{background:transparent;font-family:Microsoft YaHei;font-size:%1px;}").arg(scaled(37)));
    m_textLabel->resize(scaled(520), scaled(44));
    m_textLabel->setGeometry(int(halfWidth - 520 * m_scale / 2), int(halfHeight + 112 * m_scale), m_textLabel->width(),
        m_textLabel->height());
}
