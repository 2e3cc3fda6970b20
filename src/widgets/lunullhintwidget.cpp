/*
 * Builds a panel of picture, hint text and button once, then lays all three out afresh at every
 * resize. Vertical positions are offsets from the panel's middle multiplied by the smaller factor,
 * so the group stays together while the panel grows. The desktop scale is left on, so unless a
 * caller changes that, the factors do not follow the panel's own size.
 */
#include "widgets/lunullhintwidget.h"

#include <QFont>
#include <QLabel>
#include <QPixmap>

#include "widgets/luchartletbutton.h"
#include "widgets/lupixmaplibrary.h"

LuNullHintWidget::LuNullHintWidget(QWidget* parent)
    : LuNRoundRectWidget(parent)
{
    setObjectName(QStringLiteral("LuNullHintWidget"));
    setBaseSize(943, 805);
    setRadius(20);

    m_pictureLabel = new QLabel(this);
    m_pictureLabel->setObjectName(QStringLiteral("pictureLabel"));
    m_textLabel = new QLabel(this);
    m_textLabel->setObjectName(QStringLiteral("textLabel"));
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setText(QStringLiteral("没有上课记录哦！"));

    m_actionButton = new LuChartletButton(this);
    m_actionButton->setObjectName(QStringLiteral("actionButton"));
    m_actionButton->setText(QStringLiteral("预习新课"));
    m_actionButton->setImages(QStringLiteral(":/images/button/yellow_Buttons244x111_Normal.png"),
        QStringLiteral(":/images/button/yellow_Buttons244x111_Pressing.png"),
        QStringLiteral(":/images/button/yellow_Buttons244x111_Pressing.png"));
    connect(m_actionButton, &LuChartletButton::clicked, this, &LuNullHintWidget::buttonClicked);
}

LuChartletButton* LuNullHintWidget::button() const
{
    // The panel keeps ownership. A resize leaves the button's text and images alone but sets its
    // geometry, text rectangle and text style again, so changes to those do not last.
    return m_actionButton;
}

void LuNullHintWidget::setHintText(const QString& text)
{
    m_textLabel->setText(text);
}

void LuNullHintWidget::resizeEvent(QResizeEvent* event)
{
    LuNRoundRectWidget::resizeEvent(event);
    const float halfWidth = float(width() / 2);
    const float halfHeight = float(height() / 2);

    // The button text follows the vertical factor alone, unlike the rest of the panel.
    QFont font(QStringLiteral("Microsoft YaHei"));
    // On a 1920 x 1080 desktop the vertical factor is 1080 / 1020 = 1.059, giving 34 pixels, while
    // the scale stays 1 and the button 244 x 111.
    font.setPixelSize(int(33 * m_yScale));

    const QSize pictureSize(scaled(287), scaled(267));
    m_pictureLabel->resize(pictureSize);
    m_pictureLabel->setPixmap(LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/WD_no record_normal.png"))
                                  .scaled(pictureSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    m_pictureLabel->setGeometry(
        int(halfWidth - 121 * m_scale), int(halfHeight - 265 * m_scale), pictureSize.width(), pictureSize.height());

    m_textLabel->setStyleSheet(
        QStringLiteral("QLabel{background:transparent;font-family:Microsoft YaHei;text-align:center;font-size:%1px;}")
            .arg(scaled(32)));
    // Only the height set here survives: the next call reads it back and replaces the width with
    // the panel's.
    m_textLabel->resize(500, scaled(36));
    m_textLabel->setGeometry(0, int(halfHeight + 62 * m_scale), width(), m_textLabel->height());

    // At scale 1 in a 943 x 805 panel the halves are 471 and 402, so the button stands at 349,
    // 556.
    m_actionButton->setGeometry(
        int(halfWidth - 244 * m_scale / 2), int(halfHeight + 154 * m_scale), scaled(244), scaled(111));
    m_actionButton->setTextRect(QRect(0, scaled(31), m_actionButton->width(), scaled(35)));
    m_actionButton->setTextStyle(font, Qt::white);
}
