#include "widgets/lunullhintwidget.h"

#include <QFont>
#include <QLabel>
#include <QPixmap>

#include "widgets/luchartletbutton.h"

LuNullHintWidget::LuNullHintWidget(QWidget* parent)
    : LuNRoundRectWidget(parent)
{
    setObjectName(QStringLiteral("LuNullHintWidget"));
    setBaseSize(943, 805);
    setRadius(20);

    pictureLabel = new QLabel(this);
    pictureLabel->setObjectName(QStringLiteral("pictureLabel"));
    textLabel = new QLabel(this);
    textLabel->setObjectName(QStringLiteral("textLabel"));
    textLabel->setAlignment(Qt::AlignCenter);
    textLabel->setText(QStringLiteral("没有上课记录哦！"));

    actionButton = new LuChartletButton(this);
    actionButton->setObjectName(QStringLiteral("actionButton"));
    actionButton->setText(QStringLiteral("预习新课"));
    actionButton->setImages(QStringLiteral(":/images/button/yellow_Buttons244x111_Normal.png"),
        QStringLiteral(":/images/button/yellow_Buttons244x111_Pressing.png"),
        QStringLiteral(":/images/button/yellow_Buttons244x111_Pressing.png"));
    connect(actionButton, &LuChartletButton::clicked, this, &LuNullHintWidget::buttonClicked);
}

LuChartletButton* LuNullHintWidget::button() const
{
    return actionButton;
}

void LuNullHintWidget::setHintText(const QString& text)
{
    textLabel->setText(text);
}

void LuNullHintWidget::resizeEvent(QResizeEvent* event)
{
    LuNRoundRectWidget::resizeEvent(event);
    const float halfWidth = float(width() / 2);
    const float halfHeight = float(height() / 2);

    // The button text follows the vertical factor alone, unlike the rest of the panel.
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(int(33 * yScale));

    const QSize pictureSize(scaled(287), scaled(267));
    pictureLabel->resize(pictureSize);
    pictureLabel->setPixmap(QPixmap(QStringLiteral(":/images/common/WD_no record_normal.png"))
                                .scaled(pictureSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    pictureLabel->setGeometry(
        int(halfWidth - 121 * scale), int(halfHeight - 265 * scale), pictureSize.width(), pictureSize.height());

    textLabel->setStyleSheet(
        QStringLiteral("QLabel{background:transparent;font-family:Microsoft YaHei;text-align:center;font-size:%1px;}")
            .arg(scaled(32)));
    textLabel->resize(500, scaled(36));
    textLabel->setGeometry(0, int(halfHeight + 62 * scale), width(), textLabel->height());

    actionButton->setGeometry(
        int(halfWidth - 244 * scale / 2), int(halfHeight + 154 * scale), scaled(244), scaled(111));
    actionButton->setTextRect(QRect(0, scaled(31), actionButton->width(), scaled(35)));
    actionButton->setTextStyle(font, Qt::white);
}
