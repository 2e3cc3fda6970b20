/*
 * Walks the sample world of the local service over real HTTP and checks that nothing in it leads
 * nowhere. initTestCase() adds all routes to one service and starts it; both tests then talk to it
 * through send() and upload(), which wait for the reply and return it as an Answer. The first test
 * gathers addresses from the JSON answers and the XML documents and fetches them. The second
 * uploads two recordings, hands them in as homework and measures the audio file that comes back.
 */
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include "coursewareroutes.h"
#include "homeworkroutes.h"
#include "localservice.h"
#include "mineroutes.h"
#include "scheduleroutes.h"
#include "signinroutes.h"
#include "studentroutes.h"
#include "support/testaudio.h"
#include "support/testmp3.h"
#include "updateroutes.h"

using lutest::LocalService;
using lutest::StudentRoutes;

namespace {

// The status stays 0 when no reply came within the time limit or the connection failed, so
// comparing it with 200 covers those cases too.
struct Answer {
    int status = 0;
    QByteArray body;
};

// A body that is not a JSON object, or has no data, gives an undefined value. Its toArray() is
// empty, so a loop over it simply does not run; callers that rely on entries have to check for
// them.
QJsonValue dataOf(const Answer& answer)
{
    return QJsonDocument::fromJson(answer.body).object().value(QStringLiteral("data"));
}

// Every address of the service named in a JSON value.
void collectUrls(const QJsonValue& value, const QString& base, QStringList& urls)
{
    // Only strings that begin with the base address count, so empty picture fields and plain texts
    // drop out. Repeated addresses are appended again.
    if (value.isString() && value.toString().startsWith(base)) {
        urls.append(value.toString());
    } else if (value.isArray()) {
        for (const QJsonValue& item : value.toArray())
            collectUrls(item, base, urls);
    } else if (value.isObject()) {
        // Iterating over a QJsonObject yields its values, so addresses are found under any key and
        // at any depth.
        for (const QJsonValue& item : value.toObject())
            collectUrls(item, base, urls);
    }
}

} // namespace

// The sample world of the local service program, as a new user walks it: every address that its
// answers name answers, and the work audio that it composes from a homework's recordings tells a
// player its whole length.
class TestDemoWorld : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs the slots in the order of declaration, so this walk sees the service before the
    // next test uploads and hands in a homework.
    void everySampleAddressAnswers();
    void workAudioTellsItsWholeLength();

private:
    Answer send(const QString& method, const QString& path, const QByteArray& json = QByteArray());
    Answer upload(const QList<QByteArray>& files);

    // Declared before the route objects, and so destroyed after them: they are built on this
    // service, and StudentRoutes requires that it outlives its routes.
    LocalService m_service;
    // The route objects take the service in their constructors and are held as members, so that
    // they live through both tests and not just through initTestCase().
    std::unique_ptr<lutest::HomeworkRoutes> m_homework;
    std::unique_ptr<lutest::ScheduleRoutes> m_schedule;
    std::unique_ptr<lutest::MineRoutes> m_mine;
    std::unique_ptr<lutest::SigninRoutes> m_signin;
    std::unique_ptr<lutest::UpdateRoutes> m_updates;
    std::unique_ptr<lutest::CoursewareRoutes> m_courseware;
    QNetworkAccessManager m_network;
};

void TestDemoWorld::initTestCase()
{
    // As lu-local-service sets its routes up.
    StudentRoutes::install(m_service);
    m_homework = std::make_unique<lutest::HomeworkRoutes>(m_service);
    m_schedule = std::make_unique<lutest::ScheduleRoutes>(m_service, lutest::ScheduleRoutes::defaultMediaDir());
    m_mine = std::make_unique<lutest::MineRoutes>(m_service);
    m_signin = std::make_unique<lutest::SigninRoutes>(m_service);
    m_updates = std::make_unique<lutest::UpdateRoutes>(m_service);
    m_courseware = std::make_unique<lutest::CoursewareRoutes>(m_service);
    // When this check fails, Qt Test does not run the test functions, which could not reach a
    // service anyway.
    QVERIFY(m_service.start());
}

// Takes a path below the service or a full address, so the addresses found in answers can be
// passed on unchanged. Any method other than POST is sent as GET, and json is then ignored.
Answer TestDemoWorld::send(const QString& method, const QString& path, const QByteArray& json)
{
    QNetworkRequest request(QUrl(path.startsWith(QLatin1String("http")) ? path : m_service.baseUrl() + path));
    request.setRawHeader("access-token", LocalService::sampleToken().toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = method == QLatin1String("POST") ? m_network.post(request, json) : m_network.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    Answer answer;
    // wait() counts only signals that arrive after it is called, so a reply that has already
    // finished must be checked first or the full 15 seconds would pass for nothing.
    if (reply->isFinished() || finished.wait(15000)) {
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
    }
    reply->deleteLater();
    return answer;
}

Answer TestDemoWorld::upload(const QList<QByteArray>& files)
{
    auto* parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (int i = 0; i < files.size(); ++i) {
        QHttpPart part;
        // All parts share the field name "file" and differ in the file name, answer0.mp3,
        // answer1.mp3 and so on, in the order of the list.
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
            QStringLiteral("form-data; name=\"file\"; filename=\"answer%1.mp3\"").arg(i));
        part.setBody(files.at(i));
        parts->append(part);
    }
    QNetworkRequest request(QUrl(m_service.baseUrl() + QStringLiteral("/file/upload")));
    QNetworkReply* reply = m_network.post(request, parts);
    // The parts must exist until the upload is over. As a child of the reply they are deleted
    // together with it by deleteLater() below.
    parts->setParent(reply);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    Answer answer;
    if (reply->isFinished() || finished.wait(15000)) {
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
    }
    reply->deleteLater();
    return answer;
}

void TestDemoWorld::everySampleAddressAnswers()
{
    const QString base = m_service.baseUrl();
    QJsonObject signIn;
    signIn.insert(QStringLiteral("phone"), lutest::SigninRoutes::samplePhones().first());
    signIn.insert(QStringLiteral("smsCode"), QString::fromLatin1(lutest::SigninRoutes::s_sampleCode));
    signIn.insert(QStringLiteral("channel"), QStringLiteral("PC"));
    QList<Answer> answers { send(QStringLiteral("POST"), QStringLiteral("/qm-common/oauth/sms/stu"),
        QJsonDocument(signIn).toJson(QJsonDocument::Compact)) };
    const QString student = QString::number(StudentRoutes::s_sampleStudentId);
    for (const QString& path : { QStringLiteral("/qm-common/oauth/refresh"),
             QString(QStringLiteral("/qm-common/user-stu/") + student), QStringLiteral("/qm-client/profile/2/4") })
        answers.append(send(QStringLiteral("GET"), path));
    // The schedule, the courses and the class records, and what each of their entries leads to.
    const Answer schedule = send(QStringLiteral("GET"), QStringLiteral("/qm-client/class-sch/listByStuId"));
    const Answer courses = send(QStringLiteral("GET"), QStringLiteral("/qm-client/course-info"));
    const Answer records = send(QStringLiteral("GET"), QStringLiteral("/qm-client/stu-lesson-detail/") + student);
    answers << schedule << courses << records;
    for (const QJsonValue& lesson : dataOf(schedule).toArray())
        answers.append(send(QStringLiteral("GET"),
            QStringLiteral("/qm-client/class-sch/%1").arg(lesson.toObject().value(QStringLiteral("id")).toInt())));
    for (const QJsonValue& course : dataOf(courses).toArray())
        answers.append(send(QStringLiteral("GET"),
            QStringLiteral("/qm-client/course-detail/%1").arg(course.toObject().value(QStringLiteral("id")).toInt())));
    // An empty list would skip the loop below without a failure, leaving the performance and
    // homework calls untested.
    QVERIFY(!dataOf(records).toArray().isEmpty());
    for (const QJsonValue& record : dataOf(records).toArray()) {
        const int id = record.toObject().value(QStringLiteral("classSchId")).toInt();
        answers.append(send(QStringLiteral("GET"),
            QStringLiteral("/qm-client/stu-lesson-detail/listOnSameClass?classSchId=%1").arg(id)));
        answers.append(send(QStringLiteral("GET"),
            QStringLiteral("/qm-client/stu-work-detail/getByStuIdAndClassSchId?classSchId=%1").arg(id)));
    }

    QStringList urls;
    for (const Answer& answer : qAsConst(answers)) {
        QCOMPARE(answer.status, 200);
        collectUrls(dataOf(answer), base, urls);
    }
    // Names one address that must turn up, so that a walk which collects nothing cannot pass.
    QVERIFY(urls.contains(base + QStringLiteral("/uploads/sample/portrait.png")));
    // Documents name further addresses (the homework's clips and pictures).
    const QRegularExpression address(QRegularExpression::escape(base) + QStringLiteral("[^\"<>\\s]*"));
    QStringList failures;
    // Uses an index and asks for size() each time because the list grows inside the loop;
    // iterators would become invalid on append. It ends because an address found in a document is
    // added only if it is not in the list yet.
    for (int i = 0; i < urls.size(); ++i) {
        const Answer answer = send(QStringLiteral("GET"), urls.at(i));
        // An empty body counts as a failure even with status 200. Failures are collected rather
        // than checked at once, so that one run reports all of them.
        if (answer.status != 200 || answer.body.isEmpty())
            failures.append(QStringLiteral("%1 %2").arg(answer.status).arg(urls.at(i)));
        if (urls.at(i).endsWith(QLatin1String(".xml"))) {
            auto it = address.globalMatch(QString::fromUtf8(answer.body));
            while (it.hasNext()) {
                const QString found = it.next().captured();
                if (!urls.contains(found))
                    urls.append(found);
            }
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    // Counts list entries, repeats included, so at least eleven are needed.
    QVERIFY(urls.size() > 10);
}

void TestDemoWorld::workAudioTellsItsWholeLength()
{
    // Two answers as the program records them: one second of a tone, then three of silence.
    QTemporaryDir folder;
    const QByteArray tone = LuTestAudio::sineTone(660, 1000);
    const QByteArray silence = LuTestAudio::silence(3000);
    const QList<QByteArray> recordings { LuTestMp3::lameReference(tone, folder.path()),
        LuTestMp3::lameReference(silence, folder.path()) };
    // Stops here if no recording could be made, since the length and tone checks below would say
    // nothing about the service then.
    QVERIFY(!recordings.at(0).isEmpty() && !recordings.at(1).isEmpty());
    const Answer uploaded = upload(recordings);
    QCOMPARE(uploaded.status, 200);

    m_homework->setCompositionFetches(0);
    QJsonObject handIn;
    handIn.insert(QStringLiteral("classSchId"), StudentRoutes::s_firstRecordId);
    handIn.insert(QStringLiteral("questionCnt"), 2);
    handIn.insert(QStringLiteral("smileCnt"), 1);
    // The upload's data is passed on as it came. The tone was uploaded first, and the checks below
    // expect it first in the composed audio.
    handIn.insert(QStringLiteral("audioUrls"), dataOf(uploaded).toArray());
    QCOMPARE(send(QStringLiteral("POST"), QStringLiteral("/qm-client/stu-work-detail/do"),
                 QJsonDocument(handIn).toJson(QJsonDocument::Compact))
                 .status,
        200);
    const QString workUrl
        = dataOf(send(QStringLiteral("GET"),
                     QStringLiteral("/qm-client/stu-work-detail/getByStuIdAndClassSchId?classSchId=%1")
                         .arg(StudentRoutes::s_firstRecordId)))
              .toObject()
              .value(QStringLiteral("url"))
              .toString();
    // The homework route in StudentRoutes always leaves url empty, so a filled one shows that the
    // hand-in was taken up by other routes.
    QVERIFY(!workUrl.isEmpty());
    const Answer work = send(QStringLiteral("GET"), workUrl);
    QCOMPARE(work.status, 200);
    const QString path = folder.filePath(QStringLiteral("work.mp3"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(work.body);
    // Closing writes out what is still buffered, before the decoder and the player open the file
    // by its path.
    file.close();

    // It holds both answers, one after the other ...
    const LuTestMp3::Decoded decoded = LuTestMp3::decode(path);
    QVERIFY(decoded.ok);
    const int second = decoded.sampleRate;
    // Frames divided by the sample rate give seconds: at 44100 per second, 176400 frames are 4.0.
    // The margin of 0.3 leaves room for the padding that MP3 encoding adds.
    QVERIFY(std::abs(double(decoded.frames()) / second - 4.0) < 0.3);
    // The tone has to be heard at the beginning and be gone later on; recordings joined the other
    // way round would fail here.
    QVERIFY(LuTestAudio::containsTone(decoded.channel(0).left(second * 2), second, 660));
    QVERIFY(!LuTestAudio::containsTone(decoded.channel(0).mid(second * 2 * 2), second, 660));
    // ... and a player reads the length of both, as the evaluate page shows it.
    QMediaPlayer player;
    QSignalSpy length(&player, &QMediaPlayer::durationChanged);
    player.setMedia(QUrl::fromLocalFile(path));
    // Pausing makes the player load the file without playing it through. Loading is asynchronous,
    // so the duration is polled until it is above 0.
    player.pause();
    QTRY_VERIFY_WITH_TIMEOUT(player.duration() > 0, 15000);
    // The duration is in milliseconds, so 3701 to 4299 passes. A file that still told the length
    // of its first recording would give about 1000 and fail, even though it decodes to four
    // seconds.
    QVERIFY2(std::abs(player.duration() - 4000) < 300, qPrintable(QString::number(player.duration())));
}

// Supplies main() with an application object, whose event loop the network and the player need.
// The moc include below is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestDemoWorld)
#include "tst_demoworld.moc"
