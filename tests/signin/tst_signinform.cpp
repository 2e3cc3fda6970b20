/*
 * Drives the sign-in card, the page that holds it and the engine wrapper's App ID checks with Qt
 * Test. init() makes a new card before each test function and each data row, and cleanup() deletes
 * it, so nothing typed or counted down in one case reaches the next. The card tests send simulated
 * keys and clicks and read the outcome back from the widgets; the page and engine tests work on
 * objects of their own. A function ending in _data fills the table from which its namesake fetches
 * one row per run. Server mode and the engine's call record are static, so those tests set or
 * clear them first.
 */
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include "engine/agoraobject.h"
#include "core/luserversettings.h"
#include "platform/rtc/lurtcengine.h"
#include "signin/lunlineedit.h"
#include "signin/lunloginroundrectwidget.h"
#include "signin/lustudentloginwidget.h"
#include "signin/nenterlineedit.h"
#include "support/messagerecorder.h"
#include "widgets/luchartletbutton.h"

// The sign-in card on its own, and the engine start's App ID choice.
class TestSigninForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void freshCard();
    void returnMovesFocusThenSignsIn();
    void codeButtonWithEmptyPhone();
    void codeCountdown();
    void stylesParseWithoutWarnings();
    void pagePlacesCardByIntegerHalves_data();
    void pagePlacesCardByIntegerHalves();
    void appIdFollowsServerMode_data();
    void appIdFollowsServerMode();
    void engineAcceptsOnlyHexAppIds_data();
    void engineAcceptsOnlyHexAppIds();

private:
    LuNLoginRoundRectWidget* m_card = nullptr;
};

void TestSigninForm::init()
{
    m_card = new LuNLoginRoundRectWidget;
    m_card->resize(730, 561);
    m_card->show();
    // Children of a window that isn't shown report isVisible() as false, so the visibility checks
    // in the tests mean nothing before this point.
    QVERIFY(QTest::qWaitForWindowExposed(m_card));
    // hasFocus() is true only inside the active window, so the card is activated here instead of
    // leaving it to the window manager.
    QApplication::setActiveWindow(m_card);
}

void TestSigninForm::cleanup()
{
    delete m_card;
    m_card = nullptr;
}

void TestSigninForm::freshCard()
{
    // The error text is already filled in while its label is hidden, so visibility, not the text,
    // tells whether an error is being reported.
    QVERIFY(!m_card->isErrorVisible());
    QCOMPARE(m_card->errorText(), QStringLiteral("用户名或者密码输入错误"));
    QCOMPARE(m_card->phoneLineEdit()->lineEdit()->echoMode(), QLineEdit::Normal);
    QCOMPARE(m_card->codeLineEdit()->lineEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(m_card->phoneLineEdit()->lineEdit()->placeholderText(), QStringLiteral("请输入手机号"));
    QCOMPARE(m_card->codeLineEdit()->lineEdit()->placeholderText(), QStringLiteral("请输入验证码"));
    QCOMPARE(m_card->codeLineEdit()->codeButton()->text(), QStringLiteral("获取验证码"));
    QCOMPARE(m_card->loginButton()->caption(), QStringLiteral("登  录"));
    QVERIFY(!m_card->findChild<QPushButton*>(QStringLiteral("forgetButton"))->isVisible());
    QCOMPARE(m_card->phoneLineEdit()->lineEdit()->contextMenuPolicy(), Qt::NoContextMenu);
}

void TestSigninForm::returnMovesFocusThenSignsIn()
{
    NEnterLineEdit* phone = m_card->phoneLineEdit()->lineEdit();
    NEnterLineEdit* code = m_card->codeLineEdit()->lineEdit();
    // Both spies have to exist before the first key, as a spy counts only what is emitted after it
    // was made.
    QSignalSpy clicked(m_card->loginButton(), &QAbstractButton::clicked);
    QSignalSpy phoneEdited(phone, &QLineEdit::returnPressed);

    phone->setFocus();
    QTest::keyClick(phone, Qt::Key_Return);
    // Retries while running the event loop, so the focus may move at once or from a later event.
    QTRY_VERIFY(code->hasFocus());
    // QLineEdit's own handling still ran.
    QCOMPARE(phoneEdited.count(), 1);
    // The first Return only moves the focus; sign-in must wait for the one in the code field.
    QCOMPARE(clicked.count(), 0);

    // Empty fields too: validation is the page's.
    QTest::keyClick(code, Qt::Key_Enter);
    QCOMPARE(clicked.count(), 1);
}

void TestSigninForm::codeButtonWithEmptyPhone()
{
    // With no phone number the click must stop at the card: the error shows, the button keeps its
    // idle caption and stays usable, and no request signal goes out.
    QSignalSpy asked(m_card, &LuNLoginRoundRectWidget::passWordLineButtonClicked);
    QPushButton* button = m_card->codeLineEdit()->codeButton();
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(m_card->isErrorVisible());
    QCOMPARE(m_card->errorText(), QStringLiteral("请输入手机号"));
    QCOMPARE(m_card->errorTextSize(), 30);
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("获取验证码"));
    QCOMPARE(asked.count(), 0);
}

void TestSigninForm::codeCountdown()
{
    QSignalSpy asked(m_card, &LuNLoginRoundRectWidget::passWordLineButtonClicked);
    QPushButton* button = m_card->codeLineEdit()->codeButton();
    // A filled phone field is what lets the click through to the signal and the count-down, unlike
    // in codeButtonWithEmptyPhone().
    QTest::keyClicks(m_card->phoneLineEdit()->lineEdit(), QStringLiteral("13800138000"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(asked.count(), 1);
    QVERIFY(!button->isEnabled());
    QVERIFY(button->styleSheet().contains(QStringLiteral("rgb(193,199,218)")));

    // The first tick of a row's first count-down comes at once, the next after a second.
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("59s重新获取"), 500);
    // The limit is well above the one second between ticks, so a slow machine doesn't fail the
    // test.
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("58s重新获取"), 2500);
    QVERIFY(!button->isEnabled());

    // Drive the remaining ticks: 57 down to 0 stays disabled, the next one ends the count-down.
    for (int left = 57; left >= 0; --left) {
        // Calling the slot directly saves nearly a minute of waiting. The loop doesn't go back to
        // the event loop between calls, so the row's own timer can't slip in a tick and upset the
        // expected number.
        m_card->codeLineEdit()->slot_codeTimer();
        QCOMPARE(button->text(), QStringLiteral("%1s重新获取").arg(left));
        QVERIFY(!button->isEnabled());
    }
    // The captions run from 59 to 0, which takes 60 ticks; this is the 61st, and it restores the
    // button.
    m_card->codeLineEdit()->slot_codeTimer();
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("获取验证码"));
    QVERIFY(button->styleSheet().contains(QStringLiteral("rgb(32,200,242)")));

    // A second count-down starts again from 60, its first tick after a second.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isEnabled());
    // The click disables the button at once but leaves the idle caption until the first tick,
    // which here comes a second later.
    QCOMPARE(button->text(), QStringLiteral("获取验证码"));
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("59s重新获取"), 2500);
}

void TestSigninForm::stylesParseWithoutWarnings()
{
    // The rows' and the code button's transparent backgrounds, laid out and drawn in both of the
    // button's states.
    LuMessageRecorder messages;
    // A card of its own is needed because the one from init() was built before the recorder began
    // listening. Declared after the recorder, it is also destroyed first, so messages from its
    // destruction are still caught.
    LuNLoginRoundRectWidget card;
    card.resize(730, 561);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    card.grab();
    QTest::keyClicks(card.phoneLineEdit()->lineEdit(), QStringLiteral("13800138000"));
    // The click starts a count-down, which brings in the button's disabled style before the second
    // drawing.
    QTest::mouseClick(card.codeLineEdit()->codeButton(), Qt::LeftButton);
    card.resize(1000, 768);
    card.grab();
    // Comparing with an empty list, not just testing for emptiness, makes a failure print the
    // offending message.
    QCOMPARE(messages.containing(QStringLiteral("QCss")), QStringList());
}

void TestSigninForm::pagePlacesCardByIntegerHalves_data()
{
    QTest::addColumn<QSize>("pageSize");
    QTest::addColumn<QRect>("card");
    // scale = min(W / 1920, H / 1020); x = trunc(W/2 - 730·s/2), y = trunc((H/2 - 561·s/2) + H·83/768)
    // with W/2, H/2 and H·83/768 integer divisions.
    QTest::newRow("design size") << QSize(1920, 1020) << QRect(595, 339, 730, 561);
    // s = 1.00052: x = trunc(960 - 365.19) = 594 (half of 1921 taken as 960.5 would give 595).
    QTest::newRow("odd width") << QSize(1921, 1021) << QRect(594, 339, 730, 561);
    // s = 0.5: y = trunc((255 - 140.25) + 55) = 169 (half of 511 taken as 255.5 would give 170).
    QTest::newRow("odd height") << QSize(960, 511) << QRect(297, 169, 365, 280);
}

void TestSigninForm::pagePlacesCardByIntegerHalves()
{
    QFETCH(QSize, pageSize);
    QFETCH(QRect, card);
    LuStudentLoginWidget page;
    page.resize(pageSize);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // repaint() paints before it returns, so a placement made while painting is finished when the
    // geometry is read.
    page.repaint();
    auto* placed = page.findChild<LuNLoginRoundRectWidget*>();
    QVERIFY(placed);
    QCOMPARE(placed->geometry(), card);
}

void TestSigninForm::appIdFollowsServerMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("index");
    QTest::newRow("test") << 0 << 0;
    QTest::newRow("release") << 1 << 1;
    QTest::newRow("grey") << 2 << 0;
    // A mode outside the known ones falls back to index 0; only mode 1 selects index 1.
    QTest::newRow("other") << 7 << 0;
}

void TestSigninForm::appIdFollowsServerMode()
{
    QFETCH(int, mode);
    QFETCH(int, index);
    LuServerSettings::setServerModel(mode);
    QCOMPARE(AgoraObject::SelectAppId(), LuServerSettings::rtcAppId(index));
    // If the two IDs were equal, the comparison above would pass whichever index was chosen.
    QVERIFY(LuServerSettings::rtcAppId(0) != LuServerSettings::rtcAppId(1));
}

void TestSigninForm::engineAcceptsOnlyHexAppIds_data()
{
    QTest::addColumn<QString>("appId");
    QTest::addColumn<bool>("accepted");
    // 16 + 6 + 10 characters make exactly 32, with both letter cases present; the next two rows
    // sit one below and one above that length.
    QTest::newRow("32 hex") << QStringLiteral("0123456789abcdefABCDEF0123456789") << true;
    QTest::newRow("31 hex") << QStringLiteral("0123456789abcdefABCDEF012345678") << false;
    QTest::newRow("33 hex") << QStringLiteral("0123456789abcdefABCDEF01234567890") << false;
    // The length is right here, so only the final g can cause the refusal.
    QTest::newRow("not hex") << QStringLiteral("0123456789abcdefABCDEF012345678g") << false;
    QTest::newRow("empty") << QString::fromLatin1("") << false;
}

void TestSigninForm::engineAcceptsOnlyHexAppIds()
{
    QFETCH(QString, appId);
    QFETCH(bool, accepted);
    // Emptied for each row, so that the counts below cover this row's calls alone.
    LuRtcEngine::clearCalls();
    AgoraObject* wrapper = AgoraObject::Instance(appId);
    QCOMPARE(wrapper != nullptr, accepted);
    // Without an App ID the wrapper always comes back and the engine is left alone.
    QVERIFY(AgoraObject::Instance() != nullptr);
    // Refused IDs are recorded too: each row reaches initialize once, and the call without an App
    // ID adds nothing.
    QCOMPARE(LuRtcEngine::calls().size(), 1);
    QVERIFY(LuRtcEngine::calls().constFirst().startsWith(QStringLiteral("initialize(")));
    // The App ID is never written to the engine's log.
    QVERIFY(appId.isEmpty() || !LuRtcEngine::calls().constFirst().contains(appId));

    // A null path changes nothing; a path becomes the engine's log file, which receives the calls.
    QVERIFY(AgoraObject::Instance()->SetLogFile(QString()));
    QCOMPARE(LuRtcEngine::calls().size(), 1);
    const QString logPath = QDir::temp().filePath(QStringLiteral("AgoraSDK.log"));
    QVERIFY(AgoraObject::Instance()->SetLogFile(logPath));
    QCOMPARE(AgoraObject::Instance()->GetRtcEngine()->logFilePath(), logPath);
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray written = log.readAll();
    QVERIFY(written.contains("initialize("));
    QVERIFY(written.contains("rtc.log_file"));
}

// Widgets need a full QApplication, which this macro creates here. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSigninForm)
#include "tst_signinform.moc"
