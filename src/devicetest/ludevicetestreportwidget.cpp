/*
 * Collects the three test results, shows them as one column per device with a status line below,
 * and sends the combined result when the button is clicked. A setter stores the flag, swaps the
 * picture and requests a repaint; the status wording is derived from the flags during painting, so
 * no setter has to maintain it. The combined result is worked out from the flags at the click, and
 * it is true only if all three passed.
 */
#include "devicetest/ludevicetestreportwidget.h"

#include <QLabel>
#include <QPainter>

#include "core/lulogger.h"
#include "widgets/luchartletbutton.h"
#include "widgets/lupixmaplibrary.h"

namespace {
const QString s_passPicture = QStringLiteral(":/images/common/JC_Yes_icon_normal.png");
const QString s_errorPicture = QStringLiteral(":/images/common/JC_error_icon_normal.png");
} // namespace

LuDeviceTestReportWidget::LuDeviceTestReportWidget(QWidget* parent)
    : LuNWidget(parent)
    , m_cameraPixmap(LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/CS_Camera_icon_normal.png")))
    , m_microphonePixmap(LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/CS_Microphone_icon_normal.png")))
    , m_speakerPixmap(LuPixmapLibrary::pixmap(QStringLiteral(":/images/common/CS_voice_icon_normal.png")))
    , m_cameraResultPixmap(LuPixmapLibrary::pixmap(s_passPicture))
    , m_microphoneResultPixmap(LuPixmapLibrary::pixmap(s_passPicture))
    , m_speakerResultPixmap(LuPixmapLibrary::pixmap(s_passPicture))
{
    setObjectName(QStringLiteral("LuDeviceTestReportWidget"));
    setBaseSize(853, 664);
    setUseDesktopScale(false);
    setStyleSheet(QStringLiteral("QWidget{background:rgb(255,255,255);border-radius:20px;}"));

    m_completeButton = new LuChartletButton(this);
    m_completeButton->setObjectName(QStringLiteral("completeButton"));
    m_completeButton->setImages(QStringLiteral(":/images/button/yellow_Buttons352x112_Normal.png"),
        QStringLiteral(":/images/button/yellow_Buttons352x112_Pressing.png"),
        QStringLiteral(":/images/button/yellow_Buttons352x112_Pressing.png"));
    m_titleLabel = makeLabel(QStringLiteral("titleLabel"));
    // An explicitly hidden child stays hidden when its page is shown. setTitleText still fills
    // this label, but resizeEvent gives it no place.
    m_titleLabel->hide();
    m_cameraLabel = makeLabel(QStringLiteral("cameraLabel"));
    m_microphoneLabel = makeLabel(QStringLiteral("microphoneLabel"));
    m_headphoneLabel = makeLabel(QStringLiteral("headphoneLabel"));
    m_statusLabel = makeLabel(QStringLiteral("statusLabel"));
    // The status has a larger font of its own (set at every resize), which a font size in its style
    // sheet would override.
    m_statusLabel->setStyleSheet(
        QStringLiteral("QLabel{background:transparent;font-family:Microsoft YaHei;color:rgba(75,95,44,1);}"));
    connect(m_completeButton, &LuChartletButton::clicked, this, &LuDeviceTestReportWidget::slotDeviceTestComplete);
}

// The page's own sheet addresses QWidget and therefore reaches its child labels too. The label's
// sheet overrides that with a transparent background, so the label does not paint a white box of
// its own.
QLabel* LuDeviceTestReportWidget::makeLabel(const QString& name)
{
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel{background:transparent;font-family:Microsoft YaHei;font-size:%1px;"
                                        "color:rgba(75,95,44,1);}")
                             .arg(double(30 * m_scale)));
    return label;
}

QPixmap LuDeviceTestReportWidget::resultPixmap(bool passed)
{
    return LuPixmapLibrary::pixmap(passed ? s_passPicture : s_errorPicture);
}

// The flag and the picture have to change together: painting takes the column's mark from the
// picture but the status line from the flag. The same holds for the microphone and speaker
// setters.
void LuDeviceTestReportWidget::setCameraResult(bool passed)
{
    m_cameraPassed = passed;
    m_cameraResultPixmap = resultPixmap(passed);
    update();
}

void LuDeviceTestReportWidget::setMicrophoneResult(bool passed)
{
    m_microphonePassed = passed;
    m_microphoneResultPixmap = resultPixmap(passed);
    update();
}

void LuDeviceTestReportWidget::setSpeakerResult(bool passed)
{
    m_speakerPassed = passed;
    m_speakerResultPixmap = resultPixmap(passed);
    update();
}

void LuDeviceTestReportWidget::setTitleText(const QString& text)
{
    m_titleLabel->setText(text);
}

void LuDeviceTestReportWidget::setButtonText(const QString& text)
{
    // Only the button displays this text, so no repaint of the page is requested.
    m_buttonText = text;
    m_completeButton->setText(text);
}

void LuDeviceTestReportWidget::setDeviceTexts(
    const QString& camera, const QString& microphone, const QString& headphone)
{
    m_cameraLabel->setText(camera);
    m_microphoneLabel->setText(microphone);
    m_headphoneLabel->setText(headphone);
}

// A failed test is completed in the same way as a passed one; only the value differs. With camera
// and speaker passed and the microphone failed, m_success becomes false and the signal carries
// false.
void LuDeviceTestReportWidget::slotDeviceTestComplete()
{
    m_success = m_speakerPassed && m_microphonePassed && m_cameraPassed;
    LuLogger::instance()->debugLog(
        QStringLiteral("DeviceReportTest Rusult: ") + (m_success ? QStringLiteral("true") : QStringLiteral("false")));
    emit sigDeviceTestSuccess(m_success);
}

void LuDeviceTestReportWidget::paintEvent(QPaintEvent* event)
{
    // The inherited painting comes first, so that the pictures end up on top of it.
    LuNWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    // The entries refer to the member pixmaps instead of copying them, which is fine because the
    // array lives only for this one paint. The x values are the left edges of the camera,
    // microphone and speaker columns, each 136 units wide.
    const struct {
        int x;
        const QPixmap& device;
        const QPixmap& result;
    } columns[] = {
        { 122, m_cameraPixmap, m_cameraResultPixmap },
        { 361, m_microphonePixmap, m_microphoneResultPixmap },
        { 596, m_speakerPixmap, m_speakerResultPixmap },
    };
    for (const auto& column : columns) {
        painter.drawPixmap(scaledRect(column.x, 136, 136, 136), column.device);
        // The result picture starts at 271, just inside the device picture's lower edge at 136 +
        // 136 = 272, so the two rows adjoin.
        painter.drawPixmap(scaledRect(column.x, 271, 136, 136), column.result);
    }
    const QString status = m_cameraPassed && m_microphonePassed && m_speakerPassed
        ? QStringLiteral("所有设备均为正常状态！")
        : QStringLiteral("设备检测失败！");
    // Changing a label's text schedules another paint, so during painting the label is touched
    // only when the wording really differs.
    if (m_statusLabel->text() != status)
        m_statusLabel->setText(status);
    m_statusLabel->show();
}

void LuDeviceTestReportWidget::resizeEvent(QResizeEvent* event)
{
    LuNWidget::resizeEvent(event);
    // The labels are centred over the columns painted in paintEvent. The camera label's middle is
    // 133 + 56 = 189 and its column's is 122 + 68 = 190; the narrower headphone label has its
    // middle at about 664, as has the column at 596 + 68. Moving a column therefore means moving
    // its label too.
    m_cameraLabel->setGeometry(scaledRect(133, 53, 112, 35));
    m_microphoneLabel->setGeometry(scaledRect(371, 53, 112, 35));
    m_headphoneLabel->setGeometry(scaledRect(628, 53, 73, 35));
    // The status line runs from 122 to 730 and so spans the three columns, which end at 732.
    m_statusLabel->setGeometry(scaledRect(122, 445, 608, 40));
    // Starting from the label's present font keeps the family and changes only the size and the
    // spacing.
    QFont statusFont = m_statusLabel->font();
    statusFont.setPixelSize(qMax(1, scaled(42)));
    statusFont.setLetterSpacing(QFont::AbsoluteSpacing, 3 * m_scale);
    m_statusLabel->setFont(statusFont);
    m_completeButton->setGeometry(scaledRect(247, 533, 361, 122));
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(qMax(1, int(37 * m_yScale)));
    m_completeButton->setTextStyle(font, Qt::white);
    // This is relative to the button: 104 + 151 = 255 leaves 106 of its 361 units on the right, so
    // the text area sits almost in the middle.
    m_completeButton->setTextRect(scaledRect(104, 32, 151, 38));
}
