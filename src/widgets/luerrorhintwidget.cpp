#include "widgets/luerrorhintwidget.h"

#include <QLabel>
#include <QPixmap>

LuErrorHintWidget::LuErrorHintWidget(QWidget* parent)
    : LuNRoundRectWidget(parent)
{
    setObjectName(QStringLiteral("LuErrorHintWidget"));
    setBaseSize(943, 805);
    setRadius(20);

    pictureLabel = new QLabel(this);
    pictureLabel->setObjectName(QStringLiteral("pictureLabel"));
    textLabel = new QLabel(this);
    textLabel->setObjectName(QStringLiteral("textLabel"));
    textLabel->setText(tr("<font color = #FF484952>%1</font>").arg(QStringLiteral("网络开小差了，请检查"))
        + tr("<font color = #FFFFB12C>%1</font>").arg(QStringLiteral("网络设置")));
}

void LuErrorHintWidget::resizeEvent(QResizeEvent* event)
{
    LuNRoundRectWidget::resizeEvent(event);
    const float halfWidth = float(width() / 2);
    const float halfHeight = float(height() / 2);

    const QSize pictureSize(scaled(308), scaled(210));
    pictureLabel->resize(pictureSize);
    pictureLabel->setPixmap(QPixmap(QStringLiteral(":/images/common/WD_No network_normal.png"))
                                .scaled(pictureSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    pictureLabel->setGeometry(
        int(halfWidth - 308 * scale / 2), int(halfHeight - 156 * scale), pictureSize.width(), pictureSize.height());

    textLabel->setStyleSheet(
        QStringLiteral("QLabel{background:transparent;font-family:Microsoft YaHei;font-size:%1px;}").arg(scaled(37)));
    textLabel->resize(scaled(520), scaled(44));
    textLabel->setGeometry(
        int(halfWidth - 520 * scale / 2), int(halfHeight + 112 * scale), textLabel->width(), textLabel->height());
}
