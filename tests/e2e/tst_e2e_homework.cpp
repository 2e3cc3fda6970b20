// The real program under X against the local service, doing a homework the way a student does:
// sign-in, the after-class area, the own card's way to the homework, "开始", two questions answered
// into the test microphone (a tone, then silence), "完成", the award notice and the evaluate page.
// Driven from outside only (clicks, typed keys, pictures of the screen, the speaker's sound).
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>

#include "homeworkroutes.h"
#include "localservice.h"
#include "programdriver.h"
#include "signinroutes.h"
#include "studentroutes.h"
#include "support/testaudio.h"
#include "updateroutes.h"

using lutest::HomeworkRoutes;
using lutest::LocalService;
using lutest::Pace;
using lutest::RecordedRequest;
using lutest::SigninRoutes;
using lutest::StudentRoutes;
using lutest::UpdateRoutes;

Q_DECLARE_METATYPE(lutest::Pace)

namespace {
const QString s_phone = QStringLiteral("13800138000");

// Points on a 1920 x 1080 screen, from the design sizes at scale 1.0. The page area starts below
// the 20-pixel title bar; the navigation bar stands at (320, 94) in it and the area pages at x 575.
// "课 后", the second button of the navigation bar (0, 458, 255 x 147 in the bar).
const QPoint s_afterClassButton(320 + 127, 20 + 94 + 458 + 73);
// The record page's list at (61, 314) in the area; the own card first; its orange "暂无作品 前往作业"
// at (150, 275, 211 x 26).
const QPoint s_ownWorkButton(575 + 61 + 150 + 60, 20 + 314 + 275 + 13);
const QRect s_ownWorkText(575 + 61 + 150, 20 + 314 + 275, 211, 26);
// The work area's pages at (61, 214) in the area, 943 x 781: the start button centred at y 675,
// 361 x 109; the result page's next button at (482, 665), 202 x 110; the evaluate page's first star
// at (w / 2 - 363 / 2, 101), 74 x 72.
const QPoint s_startButton(575 + 61 + 471, 20 + 214 + 675 + 54);
const QPoint s_nextButton(575 + 61 + 482 + 101, 20 + 214 + 665 + 85);
const QPoint s_firstStar(575 + 61 + 290 + 37, 20 + 214 + 101 + 40);
// The notice with a picture, 584 x 316, and its one button (116, 188, 351 x 97 in it).
const QSize s_noticeSize(584, 316);
const QPoint s_noticeButton(116 + 175, 188 + 48);

const QColor s_orange(255, 173, 31);
const QColor s_yellowButton(255, 201, 60);
const QColor s_orangeButton(255, 170, 51);
const QColor s_brightStar(255, 194, 43);

bool nearColour(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= 16 && qAbs(a.green() - b.green()) <= 16 && qAbs(a.blue() - b.blue()) <= 16;
}

// Whether the screen shows the colour somewhere in the rectangle (the strokes of a text, say).
bool screenShows(const QRect& area, const QColor& colour, const QString& name)
{
    const QImage screen = ProgramDriver::screenshot(name);
    if (screen.isNull())
        return false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (nearColour(screen.pixelColor(x, y), colour))
                return true;
        }
    }
    return false;
}
} // namespace

class TestHomeworkRoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void homeworkFromAfterClass_data();
    void homeworkFromAfterClass();

private:
    bool waitForScreen(const QRect& area, const QColor& colour, const QString& name, int timeoutMs = 15000);

    std::unique_ptr<LocalService> m_service;
    std::unique_ptr<SigninRoutes> m_signins;
    std::unique_ptr<UpdateRoutes> m_updates;
    std::unique_ptr<HomeworkRoutes> m_homework;
    std::unique_ptr<ProgramDriver> m_driver;
    QProcess* m_tone = nullptr;
};

void TestHomeworkRoad::initTestCase()
{
    for (const char* tool : { "xdotool", "import" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP("xdotool and ImageMagick are needed");
    }
    if (!LuTestAudio::available())
        QSKIP("no test sound server");
    QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
}

void TestHomeworkRoad::init()
{
    // Each road starts from a new student on a service of its own, so that one road's hand-in is not
    // the next one's.
    ProgramDriver::resetProfile();
    m_service = std::make_unique<LocalService>();
    StudentRoutes::install(*m_service);
    m_signins = std::make_unique<SigninRoutes>(*m_service);
    m_updates = std::make_unique<UpdateRoutes>(*m_service);
    m_homework = std::make_unique<HomeworkRoutes>(*m_service);
    QVERIFY(m_service->start());
    m_driver = std::make_unique<ProgramDriver>();
    m_driver->setServerApi(m_service->baseUrl());
}

void TestHomeworkRoad::cleanup()
{
    if (m_tone) {
        m_tone->kill();
        m_tone->waitForFinished(3000);
        delete m_tone;
        m_tone = nullptr;
    }
    if (QTest::currentTestFailed() && m_driver)
        m_driver->reportFailure();
    m_driver.reset();
    if (m_service)
        m_service->stop();
}

bool TestHomeworkRoad::waitForScreen(const QRect& area, const QColor& colour, const QString& name, int timeoutMs)
{
    return m_driver->waitUntil([&] { return screenShows(area, colour, name); }, timeoutMs);
}

void TestHomeworkRoad::homeworkFromAfterClass_data()
{
    QTest::addColumn<Pace>("pace");
    QTest::newRow("memory speed") << Pace {};
    // A home line: files come at 2 MB/s in 64 kB pieces and the recordings go up at 40 kB/s.
    Pace home;
    home.bytesPerSecond = 2'000'000;
    home.readBytesPerSecond = 40'000;
    QTest::newRow("home line") << home;
}

void TestHomeworkRoad::homeworkFromAfterClass()
{
    QFETCH(Pace, pace);
    m_service->setPace(pace);
    QVERIFY(m_driver->start());
    QVERIFY(m_driver->waitForWindow(ProgramDriver::s_mainWindowSize, 30000));
    QVERIFY(ProgramDriver::typeSignIn(s_phone, QString::fromLatin1(SigninRoutes::s_sampleCode)));
    // The sign-in loads the schedule under the wait overlay; the frame takes clicks once it is in.
    QVERIFY(m_driver->waitForSchedule(1));

    // The after-class area shows the latest lesson; the own card leads to its homework.
    const QString lessonPath = QStringLiteral("/qm-client/stu-lesson-detail/listOnSameClass");
    QVERIFY(ProgramDriver::click(s_afterClassButton));
    QVERIFY(m_driver->waitUntil([&] { return !m_service->requestsTo(lessonPath).isEmpty(); }, 10000));
    QVERIFY(waitForScreen(s_ownWorkText, s_orange, QStringLiteral("homework-record-page")));
    QVERIFY(ProgramDriver::click(s_ownWorkButton));
    QVERIFY(waitForScreen(QRect(s_startButton, QSize(1, 1)), s_yellowButton, QStringLiteral("homework-start-page")));

    LuMonitorRecorder speaker;
    QVERIFY(speaker.start());
    QVERIFY(ProgramDriver::click(s_startButton));

    // Question 1: the example, then the student's turn, answered with a tone.
    QVERIFY(speaker.waitForTone(680, 20000));
    m_tone = LuTestAudio::play(LuTestAudio::sineTone(1000, 15000), 16000, LuTestAudio::microphoneSink(), this);
    QVERIFY(m_tone);
    QVERIFY(speaker.waitForTone(2200, 15000));
    QVERIFY(
        waitForScreen(QRect(s_nextButton, QSize(1, 1)), s_orangeButton, QStringLiteral("homework-result-1"), 20000));
    m_tone->kill();
    m_tone->waitForFinished(3000);
    delete m_tone;
    m_tone = nullptr;
    speaker.clear();
    QVERIFY(ProgramDriver::click(s_nextButton));

    // Question 2: answered with silence; its result page offers "完成".
    QVERIFY(speaker.waitForTone(980, 20000));
    QVERIFY(speaker.waitForTone(2200, 15000));
    QVERIFY(
        waitForScreen(QRect(s_nextButton, QSize(1, 1)), s_orangeButton, QStringLiteral("homework-result-2"), 20000));
    QVERIFY(ProgramDriver::click(s_nextButton));
    QElapsedTimer handingIn;
    handingIn.start();

    // Both recordings go up, the homework is handed in with one smiling answer, the award is
    // announced; then the evaluate page shows the stars of 2.5 points.
    const std::optional<MappedWindow> notice = m_driver->waitForWindow(s_noticeSize, 20000);
    QVERIFY(notice);
    const QList<RecordedRequest> uploads = m_service->requestsTo(QStringLiteral("/file/upload"));
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads.first().parts.size(), 2);
    qint64 uploaded = 0;
    for (const lutest::RecordedPart& part : uploads.first().parts)
        uploaded += part.content.size();
    qInfo("hand-in: %lld bytes of recordings up, the notice after %lld ms", static_cast<long long>(uploaded),
        static_cast<long long>(handingIn.elapsed()));
    const QJsonObject handIn = m_homework->lastSubmission();
    QCOMPARE(handIn.value(QStringLiteral("questionCnt")).toInt(), 2);
    QCOMPARE(handIn.value(QStringLiteral("smileCnt")).toInt(), 1);
    QCOMPARE(handIn.value(QStringLiteral("version")).toInt(), 2);
    QCOMPARE(handIn.value(QStringLiteral("audioUrls")).toArray().size(), 2);
    ProgramDriver::screenshot(QStringLiteral("homework-notice"));
    QVERIFY(ProgramDriver::click(notice->geometry.topLeft() + s_noticeButton));
    QVERIFY(m_driver->waitForNoWindow(s_noticeSize));
    QVERIFY(waitForScreen(QRect(s_firstStar, QSize(1, 1)), s_brightStar, QStringLiteral("homework-evaluate-page")));
}

QTEST_MAIN(TestHomeworkRoad)
#include "tst_e2e_homework.moc"
