/*
 * Runs the program's modal message dialogs in five kinds that share one set of widgets. A static
 * show function hands run() a lambda that fills in texts, colours and kind; run() picks a dialog,
 * applies the lambda and blocks in exec(). setKind() decides which widgets show and the design
 * size, after which the dialog is sized, centred and laid out. The buttons end in accept() or
 * reject(), both of which pass through done(), where the count-down stops. Dialogs are kept for
 * reuse, so each show function must set everything its kind displays.
 */
#include "widgets/lumessagebox.h"

#include <algorithm>

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "widgets/luchartletbutton.h"
#include "widgets/ludialoghost.h"
#include "widgets/lunwidget.h"
#include "widgets/lupixmaplibrary.h"

namespace {

// Sizes in design pixels, the unit of the coordinates in layoutChildren() and paintEvent(); the
// desktop scale is applied on use. A notice is 40 lower than the other kinds.
const QSize s_designSize(584, 356);
const QSize s_noticeDesignSize(584, 316);

const QString s_orangeNormal = QStringLiteral(":/images/button/orange_Buttons244x99_Normal.png");
const QString s_orangePressing = QStringLiteral(":/images/button/orange_Buttons244x99_Pressing.png");
const QString s_grayNormal = QStringLiteral(":/images/button/gray_Buttons244x99_Normal.png");
const QString s_grayPressing = QStringLiteral(":/images/button/gray_Buttons244x99_Pressing.png");
const QString s_wideNormal = QStringLiteral(":/images/button/orange_Buttons351x97_Normal.png");
const QString s_widePressing = QStringLiteral(":/images/button/orange_Buttons351x97_Pressing.png");

// v x s in single precision, truncated toward zero.
int scaledValue(float v, float s)
{
    return int(v * s);
}

// Each number is truncated on its own: at s = 0.75 the rect (537, 9, 38, 38) becomes (402, 6, 28,
// 28).
QRect scaledRect(int x, int y, int w, int h, float s)
{
    return QRect(scaledValue(x, s), scaledValue(y, s), scaledValue(w, s), scaledValue(h, s));
}

void setLabelColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

LuMessageBox::LuMessageBox(QWidget* parent)
    : QDialog(parent)
    , m_panelColor(245, 251, 255)
{
    setBaseSize(s_designSize);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);

    m_cancelButton = new LuChartletButton(this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setText(QStringLiteral("取消"));
    m_confirmButton = new LuChartletButton(this);
    m_confirmButton->setObjectName(QStringLiteral("confirmButton"));
    m_confirmButton->setText(QStringLiteral("确认"));
    m_wideButton = new LuChartletButton(this);
    m_wideButton->setObjectName(QStringLiteral("wideButton"));
    m_wideButton->setText(QStringLiteral("确认"));
    // The third picture is the disabled one; the pressed picture serves for it here and in
    // setConfirmHighlighted().
    m_wideButton->setImages(s_wideNormal, s_widePressing, s_widePressing);

    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setStyleSheet(QStringLiteral(
        "QPushButton{background:transparent;border-image: url(:/images/common/TK_cancel icon_normal.png);}"));

    m_textLabel = new QLabel(m_text, this);
    m_textLabel->setObjectName(QStringLiteral("textLabel"));
    m_countLabel = new QLabel(m_text, this);
    m_countLabel->setObjectName(QStringLiteral("countLabel"));
    for (QLabel* label : { m_textLabel, m_countLabel }) {
        label->setTextFormat(Qt::PlainText); // callers pass texts of the service
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    setLabelColor(m_textLabel, QColor(81, 82, 89));
    setLabelColor(m_countLabel, QColor(255, 182, 53));

    // One timer for the dialog's life: a count-down never leaves a second timer running behind it.
    m_countdownTimer = new QTimer(this);
    m_countdownTimer->setInterval(1000);
    connect(m_countdownTimer, &QTimer::timeout, this, &LuMessageBox::slot_updateCountdown);

    // Must come after the buttons, labels and timer exist, because it touches them all.
    setKind(Message);

    // Closing counts as cancelling, and the wide button as confirming. A message dismissed with
    // the close button therefore returns false from showMessage().
    connect(m_closeButton, &QPushButton::clicked, this, &LuMessageBox::slot_cancelButtonClicked);
    connect(m_confirmButton, &QPushButton::clicked, this, &LuMessageBox::slot_confirmButtonClicked);
    connect(m_wideButton, &QPushButton::clicked, this, &LuMessageBox::slot_confirmButtonClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &LuMessageBox::slot_cancelButtonClicked);
}

LuMessageBox::~LuMessageBox() = default;

// Chooses among three cases. With no shared dialog yet, or after it was deleted together with its
// parent window, a new one is made and kept. If the shared one is on screen, this call comes from
// inside its exec(), so a temporary dialog is used, as changing the visible one would swap the
// question under the user. Otherwise the hidden shared dialog is reused.
int LuMessageBox::run(QPointer<LuMessageBox>& shared, const std::function<void(LuMessageBox&)>& prepare)
{
    QPointer<LuMessageBox> box;
    bool own = false;
    if (!shared) {
        shared = new LuMessageBox(LuDialogHost::window());
        box = shared;
    } else if (shared->isVisible()) {
        // The shared dialog is waiting for the user in an outer exec(): leave it alone.
        box = new LuMessageBox(LuDialogHost::window());
        own = true;
    } else {
        box = shared;
    }
    // Runs before exec(), so the dialog appears with its final texts, size and position.
    prepare(*box);
    const int result = box->exec();
    // The guarded pointer is tested because the parent window may have been deleted during exec()
    // and taken the box with it.
    if (own && box)
        delete box.data();
    return result;
}

bool LuMessageBox::showMessage(const QString& text, const QString& buttonText, QWidget* parent)
{
    Q_UNUSED(parent)
    static QPointer<LuMessageBox> s_shared;
    return run(s_shared, [&](LuMessageBox& box) {
        box.setConfirmHighlighted(true);
        box.setButtonText(buttonText);
        box.setText(text);
        box.setKind(Message);
    }) == QDialog::Accepted;
}

bool LuMessageBox::showQuestion(
    const QString& text, const QString& confirmText, const QString& cancelText, QWidget* parent)
{
    Q_UNUSED(parent)
    return askQuestion(text, confirmText, cancelText, {});
}

// closeOn receives the dialog before it is shown, so the caller can connect a signal that closes
// it; one connected to reject() makes the question return false. It must return the connection it
// made, since only that one is cut afterwards. Without closeOn the connection is empty and
// disconnecting it does nothing.
bool LuMessageBox::askQuestion(const QString& text, const QString& confirmText, const QString& cancelText,
    const std::function<QMetaObject::Connection(LuMessageBox*)>& closeOn)
{
    // A static of this function alone: the other show functions keep their own dialogs, so a
    // message can appear over an open question without needing a temporary one.
    static QPointer<LuMessageBox> s_shared;
    QMetaObject::Connection closer;
    const bool confirmed = run(s_shared, [&](LuMessageBox& box) {
        box.setConfirmHighlighted(true);
        box.setConfirmText(confirmText);
        box.setCancelText(cancelText);
        box.setText(text);
        box.setKind(Question);
        if (closeOn)
            closer = closeOn(&box);
    }) == QDialog::Accepted;
    // The shared dialog is asked again later, about something else.
    disconnect(closer);
    return confirmed;
}

// Confirm is on the left in gray and cancel on the right in orange. The meaning of the result does
// not change: true still stands for confirm.
bool LuMessageBox::showQuestionReversed(
    const QString& text, const QString& confirmText, const QString& cancelText, QWidget* parent)
{
    Q_UNUSED(parent)
    static QPointer<LuMessageBox> s_shared;
    return run(s_shared, [&](LuMessageBox& box) {
        box.setConfirmHighlighted(false);
        box.setConfirmText(confirmText);
        box.setCancelText(cancelText);
        box.setText(text);
        box.setKind(QuestionReversed);
    }) == QDialog::Accepted;
}

void LuMessageBox::showNotice(
    const QString& text, const QString& picturePath, int count, const QString& buttonText, QWidget* parent)
{
    Q_UNUSED(parent)
    static QPointer<LuMessageBox> s_shared;
    // The result is dropped, since a notice has nothing to decide. Its close button is hidden, but
    // Escape still closes it.
    run(s_shared, [&](LuMessageBox& box) {
        box.setConfirmHighlighted(true);
        box.setButtonText(buttonText);
        box.setText(text);
        box.setCount(count);
        box.setPicture(picturePath);
        box.setKind(Notice);
    });
}

bool LuMessageBox::showCountdownQuestion(
    const QString& text, const QString& confirmText, const QString& cancelText, int seconds, QWidget* parent)
{
    Q_UNUSED(parent)
    static QPointer<LuMessageBox> s_shared;
    return run(s_shared, [&](LuMessageBox& box) {
        box.setConfirmHighlighted(true);
        box.setConfirmText(confirmText);
        box.setCancelText(cancelText);
        box.setText(text);
        box.setKind(CountdownQuestion);
        // Has to follow setKind(): setCountdown() starts the timer only for a CountdownQuestion,
        // and a new dialog starts out as a Message. Running out of time counts as confirming, so
        // the function then returns true.
        box.setCountdown(seconds);
    }) == QDialog::Accepted;
}

void LuMessageBox::setKind(int kind)
{
    // A value outside the range is stored, but widgets, size and timer stay as they were, and
    // layoutChildren() then moves no button or label.
    if (kind < Message || kind > CountdownQuestion) {
        m_kind = kind;
        return;
    }
    // The dialog may have been counting down before; the timer must not tick on under another
    // kind.
    if (kind != CountdownQuestion)
        m_countdownTimer->stop();
    m_kind = kind;
    const bool twoButtons = kind == Question || kind == QuestionReversed || kind == CountdownQuestion;
    // Set before applyDesktopGeometry() below, which derives the window's size from baseSize().
    setBaseSize(kind == Notice ? s_noticeDesignSize : s_designSize);
    m_confirmButton->setVisible(twoButtons);
    m_cancelButton->setVisible(twoButtons);
    m_wideButton->setVisible(!twoButtons);
    m_closeButton->setVisible(kind != Notice);
    m_countLabel->setVisible(kind == Notice || kind == CountdownQuestion);
    // The dialog has its scaled design size before it is first shown; a kind with the same size as the
    // previous one gets no resize event, so lay out here as well.
    applyDesktopGeometry();
    layoutChildren();
}

void LuMessageBox::setText(const QString& text)
{
    m_text = text;
    m_textLabel->setText(text);
}

void LuMessageBox::setConfirmText(const QString& text)
{
    m_confirmButton->setText(text);
}

void LuMessageBox::setCancelText(const QString& text)
{
    m_cancelButton->setText(text);
}

void LuMessageBox::setButtonText(const QString& text)
{
    m_wideButton->setText(text);
}

void LuMessageBox::setCount(int count)
{
    // The same label shows the remaining seconds in a count-down question.
    m_countLabel->setText(QStringLiteral("x ") + QString::number(count));
}

void LuMessageBox::setPicture(const QString& path)
{
    m_picture = LuPixmapLibrary::pixmap(path);
    update();
}

void LuMessageBox::setCountdown(int seconds)
{
    // For other kinds the number is only stored. Starting the timer again while it runs gives the
    // first second its full length.
    m_secondsLeft = seconds;
    if (m_kind == CountdownQuestion) {
        m_countdownTimer->start(1000);
        m_countLabel->setText(QString::number(seconds));
    }
}

// Changes colours only; which side a button stands on follows from the kind, in layoutChildren().
void LuMessageBox::setConfirmHighlighted(bool on)
{
    LuChartletButton* orange = on ? m_confirmButton : m_cancelButton;
    LuChartletButton* gray = on ? m_cancelButton : m_confirmButton;
    orange->setImages(s_orangeNormal, s_orangePressing, s_orangePressing);
    gray->setImages(s_grayNormal, s_grayPressing, s_grayPressing);
    m_wideButton->setImages(s_wideNormal, s_widePressing, s_widePressing);
}

void LuMessageBox::setBackgroundColor(const QColor& color)
{
    m_panelColor = color;
    update();
}

void LuMessageBox::done(int result)
{
    // accept(), reject() and Escape all lead here. Without the stop, a hidden dialog would go on
    // counting and call accept() by itself.
    m_countdownTimer->stop();
    QDialog::done(result);
}

void LuMessageBox::slot_confirmButtonClicked()
{
    if (m_kind == CountdownQuestion)
        m_countdownTimer->stop();
    accept();
}

void LuMessageBox::slot_cancelButtonClicked()
{
    if (m_kind == CountdownQuestion)
        m_countdownTimer->stop();
    reject();
}

void LuMessageBox::slot_updateCountdown()
{
    if (m_kind != CountdownQuestion)
        return;
    // From 3 the label shows 2, 1 and 0 at one-second steps, and the tick that reaches 0 confirms.
    // A start value of 0 or less confirms at the first tick, after one second.
    --m_secondsLeft;
    m_countLabel->setText(QString::number(m_secondsLeft));
    if (m_secondsLeft <= 0)
        slot_confirmButtonClicked();
}

void LuMessageBox::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutChildren();
}

// Places the widgets of the current kind from design coordinates. It runs from setKind(), because
// a change of kind may leave the size alone, and from resizeEvent(). Fonts are set here too, as
// their pixel sizes depend on the same scale.
void LuMessageBox::layoutChildren()
{
    m_xScale = LuNWidget::desktopXScale();
    m_yScale = LuNWidget::desktopYScale();
    // The smaller factor serves both directions, so nothing is distorted: 1.5 and 1.25 give 1.25.
    // applyDesktopGeometry() uses the same rule, which keeps the contents fitted to the window.
    m_scale = std::min(m_xScale, m_yScale);
    const float s = m_scale;

    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(scaledValue(28, s));

    const int halfWidth = width() / 2;
    // w is in design pixels, while halfWidth is already scaled. At s = 0.75 the window is 438
    // wide, so the wide button starts at 219 - 131.625, truncated to 87.
    auto centredX = [&](int w) { return int(float(halfWidth) - float(w) * s / 2.0f); };

    switch (m_kind) {
    case Message:
        m_wideButton->setGeometry(centredX(351), scaledValue(240, s), scaledValue(351, s), scaledValue(97, s));
        m_closeButton->setGeometry(scaledRect(537, 9, 38, 38, s));
        m_textLabel->setGeometry(scaledRect(42, 61, 498, 121, s));
        break;
    case Question:
    case CountdownQuestion:
        m_confirmButton->setGeometry(scaledRect(292, 240, 244, 99, s));
        m_cancelButton->setGeometry(scaledRect(47, 240, 244, 99, s));
        m_closeButton->setGeometry(scaledRect(537, 9, 38, 38, s));
        m_textLabel->setGeometry(scaledRect(42, 61, 498, 121, s));
        // The seconds take design rows 200 to 232, between the text, which ends at 182, and the
        // buttons, which start at 240.
        if (m_kind == CountdownQuestion)
            m_countLabel->setGeometry(centredX(32), scaledValue(200, s), scaledValue(32, s), scaledValue(32, s));
        break;
    case QuestionReversed:
        // The same two places as in Question, with the buttons exchanged.
        m_confirmButton->setGeometry(scaledRect(47, 240, 244, 99, s));
        m_cancelButton->setGeometry(scaledRect(292, 240, 244, 99, s));
        m_closeButton->setGeometry(scaledRect(537, 9, 38, 38, s));
        m_textLabel->setGeometry(scaledRect(42, 61, 498, 121, s));
        break;
    case Notice:
        m_wideButton->setGeometry(centredX(351), scaledValue(188, s), scaledValue(351, s), scaledValue(97, s));
        m_textLabel->setGeometry(scaledRect(42, 39, 498, 43, s));
        // Stands to the right of the picture that paintEvent() draws at (218, 112, 58, 47); move
        // the two together.
        m_countLabel->setGeometry(scaledRect(289, 118, 79, 34, s));
        break;
    default:
        break;
    }

    for (LuChartletButton* button : { m_confirmButton, m_cancelButton, m_wideButton }) {
        // isHidden() tells what setVisible() asked for. isVisible() would be false for each button
        // while the dialog itself is not shown, and the first layout would skip them all.
        if (button->isHidden())
            continue;
        // In the button's own coordinates, and dependent on the width given in the switch above,
        // so it has to come after it.
        button->setTextRect(QRect(0, scaledValue(26, s), button->width(), scaledValue(35, s)));
        button->setTextStyle(font, Qt::white);
    }

    font = QFont(QStringLiteral("Microsoft YaHei"));
    font.setBold(false);
    font.setPixelSize(scaledValue(25, s));
    m_textLabel->setFont(font);
    if (m_kind == Notice || m_kind == CountdownQuestion)
        m_countLabel->setFont(font);
}

void LuMessageBox::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_panelColor);
    // The window background is translucent, so this panel is the visible body and the corners
    // outside it stay clear. The radius of 20 is not scaled.
    painter.drawRoundedRect(rect(), 20, 20);
    if (m_kind == Notice) {
        const float s = m_scale;
        painter.drawPixmap(scaledRect(218, 112, 58, 47, s), m_picture);
    }
    // Ended explicitly because the next call may resize or move the window, which should not
    // happen under an active painter. Checking at each paint lets the dialog follow a changed
    // desktop size; geometry that already fits is left alone, so no endless repainting follows.
    painter.end();
    applyDesktopGeometry();
}

// Sizes the window to its scaled design size and centres it on the primary screen, wherever the
// parent is. With a scale of 0.75 and a desktop of 1440 x 810, 584 x 356 becomes 438 x 267, placed
// at (720 - 219, 405 - 133) = (501, 272) from the screen's corner.
void LuMessageBox::applyDesktopGeometry()
{
    const float s = std::min(LuNWidget::desktopXScale(), LuNWidget::desktopYScale());
    const QSize target(scaledValue(baseSize().width(), s), scaledValue(baseSize().height(), s));
    if (size() != target)
        resize(target);
    const QSize desktop = LuNWidget::desktopSize();
    QPoint origin;
    // The primary screen need not start at (0, 0) when several are joined; without a screen the
    // origin stays there.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        origin = screen->geometry().topLeft();
    const QPoint position = origin + QPoint(desktop.width() / 2 - width() / 2, desktop.height() / 2 - height() / 2);
    if (pos() != position)
        move(position);
}
