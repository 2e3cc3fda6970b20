// The key filter of the live class: Backspace, Enter and Space have no effect anywhere in the
// program while the student is in class (a line edit, a message box, the courseware's web view),
// every other key passes, and after the class every key passes again.
#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include "app/lumainwindow.h"
#include "engine/agoraobject.h"
#include "live/lustudentlivecontroller.h"
#include "live/lustudentlivewidget.h"
#include "connection/lustudentwebsocktcontroller.h"
#include "core/lupathmanager.h"
#include "model/lumetatypes.h"
#include "model/lustudentdatamanager.h"
#include "platform/system/lusleepsource.h"
#include "support/logreader.h"
#include "support/messageboxdriver.h"
#include "widgets/lumessagebox.h"

class TestShortcutFilter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void lineEdit_data();
    void lineEdit();
    void messageBox();
    void webView_data();
    void webView();
    void sleepSourceWithoutSystemBus();

private:
    void setInClass(bool inClass);
    QVariant evaluate(const QString& script);
    QString pageValue();

    QWebEngineView* m_view = nullptr;
    LuStudentLiveWidget* m_liveWidget = nullptr;
};

void TestShortcutFilter::initTestCase()
{
    registerLuMetaTypes();
    LuStudentDataManager* store = LuStudentDataManager::instance();
    // Entering succeeds once the socket has given its verdict: the student is in the room's list,
    // the live screen holds the seats, and the engine joins (without a channel hub, on its own).
    UserData student;
    student.id = 1234;
    store->setUserData(student);
    LuWebSocketLoginData login;
    login.channelName = QStringLiteral("lu-class-1");
    login.students.append(student);
    store->setWebSocketLoginData(login, false);
    QVERIFY(AgoraObject::Instance(AgoraObject::SelectAppId()));
    m_liveWidget = new LuStudentLiveWidget;

    m_view = new QWebEngineView;
    m_view->resize(400, 200);
    QSignalSpy loaded(m_view, &QWebEngineView::loadFinished);
    m_view->setHtml(QStringLiteral("<html><body><input id=\"field\" autofocus></body></html>"));
    QVERIFY(loaded.wait(30000));
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void TestShortcutFilter::cleanupTestCase()
{
    delete m_view;
    LuStudentLiveController::destroyInstance();
    LuStudentWebSocktController::destroyInstance();
    delete m_liveWidget;
    LuMainWindow::deleteInstance();
    AgoraObject::destroyInstance();
}

void TestShortcutFilter::setInClass(bool inClass)
{
    if (inClass) {
        LuStudentLiveController::instance()->shouldEnterLiveRoom(true);
        QVERIFY(LuStudentDataManager::instance()->isInLiveRoom());
    } else {
        LuStudentLiveController::instance()->quit();
        QVERIFY(!LuStudentDataManager::instance()->isInLiveRoom());
    }
}

void TestShortcutFilter::lineEdit_data()
{
    QTest::addColumn<bool>("inClass");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("returns");
    QTest::newRow("in class") << true << "ab" << 0;
    QTest::newRow("after class") << false << "a" << 1;
}

void TestShortcutFilter::lineEdit()
{
    QFETCH(bool, inClass);
    QFETCH(QString, text);
    QFETCH(int, returns);
    setInClass(inClass);
    QLineEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy returnPressed(&edit, &QLineEdit::returnPressed);
    // Space and Backspace change the text only outside class; Return is seen only outside class.
    QTest::keyClicks(&edit, QStringLiteral("a b"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter);
    QCOMPARE(edit.text(), text);
    QCOMPARE(returnPressed.size(), returns * 2);
    setInClass(false);
}

void TestShortcutFilter::messageBox()
{
    setInClass(true);
    bool stayedOpen = false;
    LuMessageBoxDriver::whenShown([&stayedOpen](LuMessageBox* box) {
        box->activateWindow();
        for (Qt::Key key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Backspace })
            QTest::keyClick(box, key);
        stayedOpen = box->isVisible();
        LuMessageBoxDriver::press(box, QStringLiteral("cancelButton"));
    });
    QVERIFY(!LuMessageBox::showQuestion(QStringLiteral("q"), QStringLiteral("是"), QStringLiteral("否")));
    QVERIFY(stayedOpen);

    // After the class, Enter answers the question again.
    setInClass(false);
    bool closedByKey = false;
    LuMessageBoxDriver::whenShown([&closedByKey](LuMessageBox* box) {
        box->activateWindow();
        QTest::keyClick(box, Qt::Key_Return);
        closedByKey = !box->isVisible();
        if (!closedByKey)
            LuMessageBoxDriver::press(box, QStringLiteral("cancelButton"));
    });
    LuMessageBox::showQuestion(QStringLiteral("q"), QStringLiteral("是"), QStringLiteral("否"));
    QVERIFY(closedByKey);
}

void TestShortcutFilter::webView_data()
{
    QTest::addColumn<bool>("inClass");
    QTest::addColumn<QString>("value");
    QTest::newRow("in class") << true << "xy";
    QTest::newRow("after class") << false << "x ";
}

QVariant TestShortcutFilter::evaluate(const QString& script)
{
    // The answer may come after the wait gave up: it must not write into this frame then.
    struct Answer {
        QVariant value;
        bool done = false;
    };
    const auto answer = std::make_shared<Answer>();
    m_view->page()->runJavaScript(script, [answer](const QVariant& value) {
        answer->value = value;
        answer->done = true;
    });
    if (!QTest::qWaitFor([answer] { return answer->done; }, 20000))
        return QStringLiteral("(no answer from the page)");
    return answer->value;
}

QString TestShortcutFilter::pageValue()
{
    return evaluate(QStringLiteral("document.getElementById('field').value")).toString();
}

void TestShortcutFilter::webView()
{
    QFETCH(bool, inClass);
    QFETCH(QString, value);
    setInClass(inClass);
    m_view->activateWindow();
    m_view->setFocus();
    // The keys go to the field once the page has put the focus there.
    QCOMPARE(evaluate(QStringLiteral("var f = document.getElementById('field'); f.value = ''; f.focus(); "
                                     "document.activeElement === f"))
                 .toBool(),
        true);
    QWidget* target = m_view->focusProxy();
    QVERIFY(target);
    QTest::keyClicks(target, QStringLiteral("x y"));
    QTest::keyClick(target, Qt::Key_Backspace);
    // Every key typed has reached the page once the last one has.
    QTest::keyClick(target, Qt::Key_Z);
    QTRY_VERIFY_WITH_TIMEOUT(pageValue().endsWith(QLatin1Char('z')), 20000);
    QString shown = pageValue();
    shown.chop(1);
    QCOMPARE(shown, value);
    setInClass(false);
}

void TestShortcutFilter::sleepSourceWithoutSystemBus()
{
    // The test runs with a system bus address that leads nowhere: one log line, nothing else.
    QVERIFY(!LuSleepSource::instance()->isListening());
    QCOMPARE(readLogFiles(QStringLiteral("_debug.txt")).count(QStringLiteral("LuSleepSource: 没有系统总线")), 1);
}

int main(int argc, char* argv[])
{
    // No system bus here: the sleep source must do without one.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/lu-system-bus");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestShortcutFilter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shortcutfilter.moc"
