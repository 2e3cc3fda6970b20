// The students' video surfaces on and off the courseware stage in a whole class, and the shade of the
// exit question over them wherever they stand. What a person sees is read from the X server's pixels;
// what a person clicks is clicked with the X pointer.
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include "app/lumainwindow.h"
#include "app/lustudentcentralwidget.h"
#include "classfixture.h"
#include "connection/lustudentwebsocktcontroller.h"
#include "core/lustudentsettings.h"
#include "core/threadmanager.h"
#include "engine/agoraobject.h"
#include "live/lustudentlivecontroller.h"
#include "live/lustudentlivewidget.h"
#include "live/lustudentvideowidget.h"
#include "live/luteachervideowidget.h"
#include "model/lustudentdatamanager.h"
#include "platform/rtc/lurtcengine.h"
#include "platform/rtc/lurtcvideo.h"
#include "rtcpeer.h"
#include "support/messageboxdriver.h"
#include "support/realpointer.h"
#include "support/screenshot.h"
#include "web/luwebengineview.h"
#include "widgets/lumessagebox.h"

namespace {
const QColor s_star(0xff, 0xc2, 0x1a); // the star of the on-stage picture
const QColor s_waitingBlue(127, 200, 238); // the camera or the teacher of the waiting pictures
const QColor s_lilyGreen(32, 200, 64);
const QColor s_teacherRed(224, 32, 32);

LuStudentVideoWidget* ownTile()
{
    return LuStudentDataManager::instance()->studentVideoWidgets().value(0);
}

QImage shown(const QRect& screenArea)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, screenArea.x(), screenArea.y(), screenArea.width(), screenArea.height())
        .toImage();
}

QRect onScreen(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Share of the pixels within 16 of a colour in every channel.
double shareOf(const QImage& image, const QColor& colour)
{
    if (image.isNull())
        return 0;
    int hits = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            hits += qAbs(c.red() - colour.red()) <= 16 && qAbs(c.green() - colour.green()) <= 16
                && qAbs(c.blue() - colour.blue()) <= 16;
        }
    }
    return double(hits) / (image.width() * image.height());
}

double brightness(const QImage& image)
{
    if (image.isNull())
        return 0;
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    }
    return double(sum) / (image.width() * image.height());
}

// The colour of the own camera's test picture.
QColor ownCameraColour()
{
    return LuRtcVideo::testPattern(ClassFixture::studentId, 0).pixelColor(4, 4);
}

// Where a tile keeps its surface: the picture area of its design, at the tile's scale.
QRect placeInTile(const LuStudentVideoWidget* tile)
{
    const float s = tile->scaleFactor();
    return QRect(int(14 * s), int(90 * s), int(288 * s), int(216 * s));
}
} // namespace

class TestStage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void offTheStage_data();
    void offTheStage();
    void shadeCoversTheSurfaces_data();
    void shadeCoversTheSurfaces();

private:
    bool enterClass(bool camera);
    // Presses a button of the courseware page with the pointer.
    bool clickPageButton(const QString& id);
    // Puts the own tile on the stage with the page's button; the test has failed when it did not go.
    void goOnStage();

    ClassFixture m_class;
};

void TestStage::initTestCase()
{
    // As the program: native video surfaces do not turn their siblings native.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    qputenv("LU_RTC_TEST_CAMERA", "1");
    QVERIFY(m_class.start());
}

void TestStage::cleanupTestCase()
{
    LuStudentLiveController::destroyInstance();
    LuStudentWebSocktController::destroyInstance();
    LuMainWindow::deleteInstance();
    AgoraObject::destroyInstance();
    ThreadManager::releaseThreads();
}

void TestStage::cleanup()
{
    if (LuStudentDataManager::instance()->isInLiveRoom())
        m_class.quitClass();
    LuRtcEngine::create()->setScriptedDevices(LuRtc::VideoCaptureDevice, std::nullopt);
}

bool TestStage::enterClass(bool camera)
{
    LuStudentSettings::setUserId(ClassFixture::studentId);
    if (!camera)
        LuRtcEngine::create()->setScriptedDevices(LuRtc::VideoCaptureDevice, QList<LuRtcEngine::Device> {});
    if (!m_class.enterClass())
        return false;
    // The page knows its students once the client has passed the class to it.
    return !m_class.waitForReports(QStringLiteral("passInformation")).isEmpty();
}

bool TestStage::clickPageButton(const QString& id)
{
    const QString script
        = QStringLiteral("JSON.stringify(document.getElementById('%1').getBoundingClientRect())").arg(id);
    const QJsonObject box = QJsonDocument::fromJson(m_class.evaluate(script).toString().toUtf8()).object();
    const auto number = [&box](const char* key) { return box.value(QLatin1String(key)).toDouble(); };
    const QPoint centre(int(number("left") + number("width") / 2), int(number("top") + number("height") / 2));
    return !box.isEmpty() && LuRealPointer::click(m_class.view()->mapToGlobal(centre));
}

void TestStage::goOnStage()
{
    LuStudentVideoWidget* own = ownTile();
    QVERIFY(clickPageButton(QStringLiteral("stageOn")));
    QTRY_COMPARE_WITH_TIMEOUT(own->videoSurface()->parentWidget(), LuMainWindow::instance(), 10000);
    // The move over the courseware has ended.
    auto* move = own->findChild<QPropertyAnimation*>();
    QTRY_COMPARE(move->state(), QAbstractAnimation::Stopped);
    QCOMPARE(own->videoState(), 1);
}

void TestStage::offTheStage_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("camera");
    QTest::newRow("page takes the own tile off, camera") << "own" << true;
    QTest::newRow("page takes the own tile off, no camera") << "own" << false;
    QTest::newRow("page takes everyone off, camera") << "everyone" << true;
    QTest::newRow("page takes everyone off, no camera") << "everyone" << false;
    QTest::newRow("channel left") << "leave" << true;
}

// Off the stage the surface is back in its tile, in the tile's picture area and shown, and the tile
// no longer says it is on the stage: the own video, or without a camera the picture of a camera
// waiting, is what the tile shows.
void TestStage::offTheStage()
{
    QFETCH(QString, way);
    QFETCH(bool, camera);
    QVERIFY(enterClass(camera));
    LuStudentVideoWidget* own = ownTile();
    QWidget* surface = own->videoSurface();
    if (camera)
        QTRY_COMPARE_WITH_TIMEOUT(own->videoState(), 4, 10000);
    goOnStage();
    if (QTest::currentTestFailed())
        return;
    LuScreenshot::grabScreen(QStringLiteral("stage-on-") + way + (camera ? "" : "-no-camera"));

    if (way == QLatin1String("own")) {
        QVERIFY(clickPageButton(QStringLiteral("stageOff")));
    } else if (way == QLatin1String("everyone")) {
        m_class.post(QJsonObject { { QStringLiteral("msgTag"), QStringLiteral("stage") },
            { QStringLiteral("userId"), 0 }, { QStringLiteral("stageIndex"), 0 } });
    } else {
        m_class.quitClass();
    }
    QTRY_COMPARE_WITH_TIMEOUT(surface->parentWidget(), own, 10000);
    QCOMPARE(surface->geometry(), placeInTile(own));
    QVERIFY(surface->isVisibleTo(own));
    QCOMPARE(own->videoState(), 4);
    if (way == QLatin1String("leave"))
        return;

    // What the tile shows at its picture area.
    QVERIFY(surface->isVisible());
    if (camera) {
        QTRY_VERIFY(shareOf(shown(onScreen(surface)), ownCameraColour()) > 0.3);
    } else {
        QTRY_VERIFY(shareOf(shown(onScreen(surface)), s_waitingBlue) > 0.03);
    }
    QVERIFY2(shareOf(shown(onScreen(surface)), s_star) < 0.005,
        qPrintable(LuScreenshot::grabScreen(QStringLiteral("stage-off-") + way + (camera ? "" : "-no-camera"))));
    LuScreenshot::grabScreen(QStringLiteral("stage-off-") + way + (camera ? "" : "-no-camera"));
}

void TestStage::shadeCoversTheSurfaces_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<bool>("camera");
    QTest::newRow("never on the stage") << "never" << true;
    QTest::newRow("on the stage") << "on" << true;
    QTest::newRow("on the stage, no camera") << "on" << false;
    QTest::newRow("after the stage") << "after" << true;
    QTest::newRow("after the stage, no camera") << "after" << false;
    QTest::newRow("the teacher's video gone") << "teacher gone" << true;
}

// The exit question's shade dims every video surface, the teacher's and the classmate's in their
// tiles and the own one in its tile or on the stage, and lifts from them when the question is
// answered.
void TestStage::shadeCoversTheSurfaces()
{
    QFETCH(QString, stage);
    QFETCH(bool, camera);
    const auto peerOptions = [this](quint32 uid, const QColor& colour) {
        lutest::RtcPeer::Options options;
        options.hub = QUrl(m_class.hub().url());
        options.channel = m_class.channelName();
        options.uid = uid;
        options.colour = colour;
        options.sendAudio = false;
        return options;
    };
    lutest::RtcPeer teacher(peerOptions(ClassFixture::teacherId, s_teacherRed));
    lutest::RtcPeer lily(peerOptions(ClassFixture::lilyId, s_lilyGreen));
    QSignalSpy teacherJoined(&teacher, &lutest::RtcPeer::joined);
    QSignalSpy lilyJoined(&lily, &lutest::RtcPeer::joined);
    teacher.start();
    lily.start();
    QVERIFY(teacherJoined.wait());
    QVERIFY(lilyJoined.count() == 1 || lilyJoined.wait());

    QVERIFY(enterClass(camera));
    LuStudentVideoWidget* own = ownTile();
    LuStudentVideoWidget* lilyTile = LuStudentDataManager::instance()->studentVideoWidgets().value(1);
    LuTeacherVideoWidget* teacherTile = LuStudentDataManager::instance()->teacherVideoWidget();
    QTRY_COMPARE_WITH_TIMEOUT(lilyTile->videoState(), 4, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(shareOf(shown(onScreen(lilyTile->videoSurface())), s_lilyGreen) > 0.3, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(teacherTile->videoState(), 4, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(shareOf(shown(onScreen(teacherTile->videoSurface())), s_teacherRed) > 0.3, 5000);
    if (stage == QLatin1String("teacher gone")) {
        // The teacher's video leaves the channel: her seat waits for her again.
        QMetaObject::invokeMethod(&teacher, &lutest::RtcPeer::stop);
        QTRY_VERIFY_WITH_TIMEOUT(shareOf(shown(onScreen(teacherTile->videoSurface())), s_waitingBlue) > 0.03, 10000);
    }
    if (camera)
        QTRY_COMPARE_WITH_TIMEOUT(own->videoState(), 4, 10000);
    if (stage == QLatin1String("on") || stage == QLatin1String("after")) {
        goOnStage();
        if (QTest::currentTestFailed())
            return;
    }
    if (stage == QLatin1String("after")) {
        QVERIFY(clickPageButton(QStringLiteral("stageOff")));
        QTRY_COMPARE(own->videoSurface()->parentWidget(), own);
    }
    // The own surface shows a picture: the camera's, or the tile's own.
    if (camera) {
        QTRY_VERIFY(shareOf(shown(onScreen(own->videoSurface())), ownCameraColour()) > 0.3);
    }

    const QList<QWidget*> surfaces { own->videoSurface(), lilyTile->videoSurface(), teacherTile->videoSurface() };
    QList<double> bright;
    for (QWidget* surface : surfaces) {
        QVERIFY(surface->isVisible());
        bright.append(brightness(shown(onScreen(surface))));
    }
    const auto allDimmed = [&] {
        for (int i = 0; i < surfaces.size(); ++i) {
            if (brightness(shown(onScreen(surfaces.at(i)))) > 0.6 * bright.at(i))
                return false;
        }
        return true;
    };
    const QString name = QStringLiteral("stage-shade-") + stage + (camera ? "" : "-no-camera");

    // The student asks to leave and stays: the question is answered with the pointer.
    bool asked = false;
    bool dimmed = false;
    LuMessageBoxDriver::whenShown([&](LuMessageBox* box) {
        asked = true;
        QDeadlineTimer deadline(5000);
        while (!allDimmed() && !deadline.hasExpired())
            QTest::qWait(20);
        dimmed = allDimmed();
        LuScreenshot::grabScreen(name);
        LuRealPointer::click(box->findChild<QWidget*>(QStringLiteral("cancelButton")));
    });
    QVERIFY(LuRealPointer::click(m_class.liveWidget()->findChild<QPushButton*>(QStringLiteral("liveBackButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(asked && !m_class.central()->isShadeOn(), 10000);
    QVERIFY2(dimmed, qPrintable(name));
    for (int i = 0; i < surfaces.size(); ++i)
        QTRY_VERIFY(brightness(shown(onScreen(surfaces.at(i)))) > 0.8 * bright.at(i));
    QVERIFY(LuStudentDataManager::instance()->isInLiveRoom());

    m_class.quitClass();
    QMetaObject::invokeMethod(&teacher, &lutest::RtcPeer::stop);
    QMetaObject::invokeMethod(&lily, &lutest::RtcPeer::stop);
}

QTEST_MAIN(TestStage)
#include "tst_stage.moc"
