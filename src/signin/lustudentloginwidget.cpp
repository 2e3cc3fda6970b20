/*
 * Shows the sign-in page and links the card's fields to the sign-in controller. A click copies the
 * fields into LuStudentDataManager and then calls the controller, which takes no arguments; the
 * outcome returns through the controller's signals and becomes an error text on the card or clears
 * it. Showing the page also has effects: it resets the device-test flag, prepares the fields and,
 * when a user and a token are saved, starts a token refresh without any click.
 */
#include "signin/lustudentloginwidget.h"

#include <QPainter>
#include <QRegExpValidator>
#include <QShowEvent>

#include "app/lumainwindow.h"
#include "core/luserversettings.h"
#include "core/lulocalstorage.h"
#include "core/lustudentsettings.h"
#include "core/luutils.h"
#include "core/luvalidator.h"
#include "model/lustudentdatamanager.h"
#include "model/userdata.h"
#include "signin/lunlineedit.h"
#include "signin/lunloginroundrectwidget.h"
#include "signin/lustudentlogincontroller.h"
#include "signin/nenterlineedit.h"
#include "widgets/luchartletbutton.h"
#include "widgets/lumessagebox.h"
#include "widgets/lupixmaplibrary.h"

namespace {
// Design pixels; the card uses the same size for its own empty-telephone error, so the messages
// look alike.
constexpr int s_errorTextSize = 30;
} // namespace

LuStudentLoginWidget::LuStudentLoginWidget(QWidget* parent)
    : LuNWidget(parent)
{
    setObjectName(QStringLiteral("LuStudentLoginWidget"));
    initWidgets();
    initConnections();
}

void LuStudentLoginWidget::initWidgets()
{
    setBaseSize(1920, 1020);
    setUseDesktopScale(false);
    setStyleSheet(QStringLiteral("QWidget{background:#f5fbff;}"));
    m_logo = LuPixmapLibrary::pixmap(QStringLiteral(":/images/login/QMloginLogo.png"));
    m_card = new LuNLoginRoundRectWidget(this);
    m_card->setObjectName(QStringLiteral("loginCard"));
    m_card->phoneLineEdit()->setFontPixelSize(30);
    m_card->codeLineEdit()->setFontPixelSize(30);
    m_card->phoneLineEdit()->lineEdit()->setValidator(LuValidator::phoneNumberValidator());
    m_card->codeLineEdit()->lineEdit()->setValidator(LuValidator::verifyCodeValidator());
}

void LuStudentLoginWidget::initConnections()
{
    // The card emits this same signal for Enter in the code field, so both ways of signing in end
    // in one slot.
    connect(m_card->loginButton(), &QAbstractButton::clicked, this, &LuStudentLoginWidget::slot_loginButtonClicked);
    connect(m_card, &LuNLoginRoundRectWidget::passWordLineButtonClicked, this,
        &LuStudentLoginWidget::slot_verifyCodeButtonClicked);
    LuStudentLoginController* controller = LuStudentLoginController::instance();
    // The controller reports sign-ins and token refreshes through this one signal, so the slot
    // also runs for a refresh that showEvent started.
    connect(controller, &LuStudentLoginController::sigLoginFinished, this, &LuStudentLoginWidget::slot_onLoginFinished);
    connect(controller, &LuStudentLoginController::sigVerifyCodeFinished, this,
        &LuStudentLoginWidget::slot_onVerifyCodeFinished);
}

void LuStudentLoginWidget::paintEvent(QPaintEvent* event)
{
    LuNWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    // Halves of the page are integer halves; the rest is single precision, truncated once.
    const float halfW = float(width() / 2);
    // At 1920 x 1020 and scale 1 the halves are 960 and 510. The offset h * 218 / 768 is integer
    // division, 289, so the logo lands at x 549, y 510 - 90 - 289 = 131.
    const float halfH = float(height() / 2);
    const int h = height();
    const QRect logoRect(int(halfW - 822 * m_scale / 2), int((halfH - 180 * m_scale / 2) - float(h * 218 / 768)),
        int(822 * m_scale), int(180 * m_scale));
    painter.drawPixmap(logoRect, m_logo);
    // The card is placed during painting, from the same halves as the logo, so the two move
    // together. At 1920 x 1020 and scale 1 its offset is 110, giving x 595 and y 339. Setting an
    // unchanged geometry does nothing, so this does not cause endless repaints.
    m_card->setGeometry(int(halfW - 730 * m_scale / 2), int((halfH - 561 * m_scale / 2) + float(h * 83 / 768)),
        int(730 * m_scale), int(561 * m_scale));
}

void LuStudentLoginWidget::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
}

void LuStudentLoginWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Whoever reaches the sign-in page (a sign-out, a forced one included) has left any device
    // test; a flag left set would keep the navigation bar from every area after the next sign-in.
    LuStudentDataManager::instance()->setDeviceTesting(false);
    // An SMS code is good for one sign-in: a page shown again after a sign-out (or a forced one)
    // must not sign straight back in with the old code. A window restored from the task bar shows
    // its pages spontaneously; the code being typed then stays.
    if (!event->spontaneous())
        m_card->codeLineEdit()->lineEdit()->clear();
    // Without a saved telephone number the page only waits for input: the early return below also
    // skips the token refresh.
    const QString savedPhone = LuStudentSettings::userName();
    NEnterLineEdit* phoneField = m_card->phoneLineEdit()->lineEdit();
    if (savedPhone.isEmpty()) {
        phoneField->setFocus();
        return;
    }
    // A number already in the field wins over the saved one, so showing the page again does not
    // overwrite what was typed.
    if (phoneField->text().isEmpty())
        phoneField->setText(savedPhone);
    m_card->codeLineEdit()->lineEdit()->setFocus();
    // Both a known user, -1 meaning none, and a token are needed. The controller's logout empties
    // the token before it switches to this page, so signing out does not lead straight into a
    // refresh.
    if (LuStudentSettings::userId() != -1 && !LuStudentSettings::accessToken().isEmpty())
        LuStudentLoginController::instance()->refreshToken();
}

void LuStudentLoginWidget::slot_loginButtonClicked()
{
    LuLoginInfo info;
    info.phone = m_card->phoneLineEdit()->lineEdit()->text();
    info.smsCode = m_card->codeLineEdit()->lineEdit()->text();
    // Checked before anything is stored, so an incomplete form leaves the previous sign-in form in
    // the data manager untouched.
    if (info.phone.isEmpty() || info.smsCode.isEmpty()) {
        showError(QStringLiteral("手机号或验证码不能为空"));
        return;
    }
    const QString debugCode = LuServerSettings::debugAccessCode();
    // Both fields have to equal the configured code, and an empty setting turns the comparison
    // off. A match sets debug mode and returns before a sign-in request is made.
    if (!debugCode.isEmpty() && info.phone == debugCode && info.smsCode == debugCode) {
        LuMessageBox::showMessage(QStringLiteral("进入调试模式!"), QStringLiteral("确定"), LuMainWindow::instance());
        m_card->phoneLineEdit()->lineEdit()->clear();
        m_card->phoneLineEdit()->lineEdit()->setFocus();
        m_card->codeLineEdit()->lineEdit()->clear();
        LuStudentDataManager::instance()->setDebugMode(true);
        return;
    }
    // The form must be stored before login(), which receives no data from here and works from the
    // stored form.
    LuStudentDataManager::instance()->setLoginInfo(info);
    LuStudentLoginController::instance()->login();
}

// Runs after the card has found the telephone field filled and started the count-down, so neither
// is repeated here.
void LuStudentLoginWidget::slot_verifyCodeButtonClicked()
{
    LuVerifyCodeInfo info;
    info.phone = m_card->phoneLineEdit()->lineEdit()->text();
    info.type = 1;
    LuStudentDataManager::instance()->setVerifyCodeInfo(info);
    LuStudentLoginController::instance()->requestVerifyCode();
}

// The code is tested before ok, so a non-zero code shows an error whatever ok says. The
// write-failure code comes first because the tests by sign below would otherwise claim it. With
// code 0, ok true hides the error and ok false gives the general failure text.
void LuStudentLoginWidget::slot_onLoginFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(message)
    // The disk, not the network: the student was let in but could not be remembered.
    if (code == LuLocalStorage::s_writeFailedCode)
        showError(LuLocalStorage::writeFailedMessage());
    else if (code < 0)
        showError(QStringLiteral("请检查网络设置"));
    else if (code > 0)
        showError(QStringLiteral("请输入正确的验证码"));
    else if (ok)
        m_card->setErrorVisible(false);
    else
        showError(QStringLiteral("登录失败"));
}

// Follows the same order, negative, positive, then ok, but positive codes get their own text from
// LuUtils. Success only hides the error, since the count-down on the button already shows that a
// code was requested.
void LuStudentLoginWidget::slot_onVerifyCodeFinished(bool ok, int code, const QString& message)
{
    Q_UNUSED(message)
    if (code < 0)
        showError(QStringLiteral("请检查网络设置"));
    else if (code > 0)
        showError(LuUtils::verifyCodeErrorText(code));
    else if (ok)
        m_card->setErrorVisible(false);
    else
        showError(QStringLiteral("获取验证码失败"));
}

void LuStudentLoginWidget::showError(const QString& text)
{
    // Visibility and text are separate on the card, so both are set; the repaints they schedule
    // are merged by Qt, and the old text does not flash up in between.
    m_card->setErrorVisible(true);
    m_card->setErrorText(text, s_errorTextSize);
    update();
}
