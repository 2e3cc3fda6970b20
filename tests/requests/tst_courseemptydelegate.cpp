/*
 * Checks what a class-entry error leads to: which message box appears, what its button says, and
 * which pages are then asked for through the shared signal object. One test calls the error slot
 * directly with made-up replies; the other sends a real request to a local service and checks the
 * order of the caller's answer and the box. An event filter on the application notes each box
 * shown, and a driver presses a button in it, so a press has to be armed before the box can
 * appear.
 */
#include <QApplication>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include "app/lumainwindow.h"
#include "core/globalsignal.h"
#include "core/luserversettings.h"
#include "core/threadmanager.h"
#include "localservice.h"
#include "model/lumetatypes.h"
#include "service/lustudenthttpenterclass.h"
#include "service/lustudentnetcourseemptydelegate.h"
#include "studentroutes.h"
#include "support/messageboxdriver.h"
#include "widgets/lumessagebox.h"

namespace {
// Counts the message boxes that are shown.
class BoxCounter : public QObject {
public:
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sits on the application, so it sees the events of many kinds of objects; the
        // cast lets only message boxes through. Returning false leaves the event to its receiver.
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<LuMessageBox*>(watched))
                texts.append(LuMessageBoxDriver::read(box).text);
        }
        return false;
    }
};

// Builds a reply whose success flag follows the code: 0 gives true, 2001 gives false. The message
// is a plain m, so the texts expected below cannot have come from the reply.
QByteArray envelope(int errorCode)
{
    return QStringLiteral(R"({"errorCode":%1,"success":%2,"errorMessage":"m","data":null})")
        .arg(errorCode)
        .arg(errorCode == 0 ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}
} // namespace

// The course-empty delegate as it is: its texts, its buttons, and what it asks of the hub.
class TestCourseEmptyDelegate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void answers_data();
    void answers();
    void classEntryAnsweredWithNoHoursLeft();

private:
    BoxCounter m_boxes;
    lutest::LocalService m_service;
};

void TestCourseEmptyDelegate::initTestCase()
{
    registerLuMetaTypes();
    qApp->installEventFilter(&m_boxes);
    lutest::StudentRoutes::install(m_service);
    QVERIFY(m_service.start());
    QSettings settings(QStringLiteral("LuServer.ini"), QSettings::IniFormat);
    settings.setValue(LuServerSettings::serverGroup() + QStringLiteral("/serverApi"), m_service.baseUrl());
    // Writes the address to the file at once, so that settings objects opened later can read it.
    settings.sync();
    ThreadManager::ensureStarted(ThreadManager::httpThread());
}

void TestCourseEmptyDelegate::init()
{
    m_boxes.texts.clear();
}

void TestCourseEmptyDelegate::cleanupTestCase()
{
    qApp->removeEventFilter(&m_boxes);
    ThreadManager::releaseThreads();
    m_service.stop();
    // The main window is deleted while the application object still exists, which widgets need.
    LuMainWindow::deleteInstance();
}

void TestCourseEmptyDelegate::answers_data()
{
    QTest::addColumn<bool>("transportOk");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<int>>("hub");

    const QString noHours = QStringLiteral("课时已经不够啦，快去购课吧!");
    // "购课" opens the account area, then its lesson-hours page.
    QTest::newRow("no hours left, buy") << true << envelope(2001) << "wideButton" << noHours << "购课"
                                        << QList<int> { LuUserActionMine, LuMineLessonHoursPage };
    QTest::newRow("no hours left, closed")
        << true << envelope(2001) << "closeButton" << noHours << "购课" << QList<int> {};
    QTest::newRow("transport failed") << false << QByteArray() << "wideButton"
                                      << "网络开小差了，请检查网络设置。"
                                      << "确定" << QList<int> {};
    QTest::newRow("body not an envelope") << false << QByteArray("<html>") << "wideButton"
                                          << "网络开小差了，请检查网络设置。"
                                          << "确定" << QList<int> {};
    QTest::newRow("server error") << true << envelope(3) << "wideButton"
                                  << "进入课堂失败!"
                                  << "确认" << QList<int> {};
    QTest::newRow("success") << true << envelope(0) << QString() << QString() << QString() << QList<int> {};
    // The same unreadable body gives a box when the transport failed, but none here, where the
    // transport succeeded.
    QTest::newRow("answered body not an envelope")
        << true << QByteArray("<html>") << QString() << QString() << QString() << QList<int> {};
    // The token-error delegate speaks for a 102.
    QTest::newRow("token error") << true << envelope(102) << QString() << QString() << QString() << QList<int> {};
}

void TestCourseEmptyDelegate::answers()
{
    QFETCH(bool, transportOk);
    QFETCH(QByteArray, body);
    QFETCH(QString, press);
    QFETCH(QString, text);
    QFETCH(QString, button);
    QFETCH(QList<int>, hub);

    QList<int> requested;
    // Receiver of both connections. It is destroyed before requested at the end of the row, which
    // cuts the lambdas off from the list they hold by reference, while the signal object lives on.
    QObject context;
    connect(GlobalSignal::instance(), &GlobalSignal::userActionButtonClick, &context,
        [&requested](LuUserActionButtonEnum action) { requested.append(action); });
    connect(GlobalSignal::instance(), &GlobalSignal::mineMenuButtonClick, &context,
        [&requested](LuMineMenuButtonEnum page) { requested.append(page); });

    LuMessageBoxView seen;
    if (!press.isEmpty()) {
        // The checks below follow the slot call directly, so the box has to be opened, read and
        // closed before httpErrorSlot returns; the press is therefore set up first.
        LuMessageBoxDriver::pressWhenShown(press, [&seen](LuMessageBox* box) { seen = LuMessageBoxDriver::read(box); });
    }
    LuStudentNetCourseEmptyDelegate delegate;
    delegate.httpErrorSlot(transportOk, QString(), body);

    if (text.isEmpty()) {
        // Rows without a text expect silence: a single message box fails them.
        QVERIFY(m_boxes.texts.isEmpty());
    } else {
        QCOMPARE(m_boxes.texts, QStringList { text });
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.wideCaption, button);
        QCOMPARE(seen.visibleButtons.contains(QStringLiteral("wideButton")), true);
    }
    QCOMPARE(requested, hub);
}

void TestCourseEmptyDelegate::classEntryAnsweredWithNoHoursLeft()
{
    // Through a real class-entry request: the token-error delegate lets 2001 pass, the course-empty
    // delegate asks, after the caller has its own answer.
    lutest::Script noHours;
    noHours.errorCode = 2001;
    noHours.success = false;
    noHours.errorMessage = QStringLiteral("课时不足");
    m_service.script(QStringLiteral("/qm-client/stu-lesson-detail/start"), noHours);

    QList<QString> order;
    auto* request = new LuStudentHttpEnterClass;
    request->moveToThread(ThreadManager::httpThread());
    // The receiver lives in the test's thread, so the lambda runs there and not in the request
    // thread; order is touched by one thread alone.
    connect(request, &LuHttpRequest::requestFinishedSignal, this, [&order](bool ok, int code, const QString&) {
        order.append(QStringLiteral("caller %1 %2").arg(ok).arg(code));
    });
    LuMessageBoxDriver::pressWhenShown(QStringLiteral("closeButton"),
        [&order](LuMessageBox* box) { order.append(QStringLiteral("box ") + LuMessageBoxDriver::read(box).text); });
    QPointer<LuHttpRequest> watched = request;
    request->startRequest();
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 10000);
    // The flag is written as a number, hence 0 for false.
    QCOMPARE(
        order, (QList<QString> { QStringLiteral("caller 0 2001"), QStringLiteral("box 课时已经不够啦，快去购课吧!") }));
    // The request deletes itself once it is done, so the guarded pointer turns null.
    QTRY_VERIFY(watched.isNull());
    QCOMPARE(m_boxes.texts, QStringList { QStringLiteral("课时已经不够啦，快去购课吧!") });
}

QTEST_MAIN(TestCourseEmptyDelegate)
#include "tst_courseemptydelegate.moc"
