/*
 * Imitates the homework part of the server: the work list, class records, classmates' results,
 * submission of recordings and the finished work audio. A submission is stored under its class
 * schedule id, and from then on the class list, the homework record and the audio route all answer
 * from it. The audio is put together from the uploaded recordings each time it is requested. One
 * mutex guards the submissions, the last body and the counters, which handlers and test calls
 * share.
 */
#include "homeworkroutes.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QUrlQuery>

#include <httplib.h>

#include <mutex>

#include "localservice.h"
#include "mp3composer.h"
#include "studentroutes.h"

namespace lutest {

namespace {

    Reply dataReply(const QJsonValue& data, int total = 0)
    {
        Reply reply;
        reply.data = data;
        reply.total = total;
        return reply;
    }

    // A key that is absent or not a number gives the fallback, so a request without a class id is
    // answered for the first sample record.
    int queryInt(const RecordedRequest& request, const QString& key, int fallback)
    {
        bool ok = false;
        const int value = QUrlQuery(request.query).queryItemValue(key).toInt(&ok);
        return ok ? value : fallback;
    }

    // The base must come without a trailing slash, as the media path follows it directly.
    QString media(const QString& baseUrl, const char* file)
    {
        return baseUrl + QLatin1String(HomeworkRoutes::s_mediaPath) + QLatin1Char('/') + QLatin1String(file);
    }

    // Status 0 earns no work awards and any other status earns 3; preparation counts 2 for
    // everyone. With 7 lesson awards the total is 7 + 2 + 0 = 9 at status 0 and 7 + 2 + 3 = 12 at
    // status 2.
    QJsonObject performance(int id, int stuId, const QString& cnName, const QString& enName, int lessonAwards, bool mvp,
        const QString& portrait, int workStatus, const QString& workUrl)
    {
        QJsonObject entry;
        entry.insert(QStringLiteral("id"), id);
        entry.insert(QStringLiteral("stuId"), stuId);
        entry.insert(QStringLiteral("isMvp"), mvp ? 1 : 0);
        entry.insert(QStringLiteral("stuCnName"), cnName);
        entry.insert(QStringLiteral("stuEnName"), enName);
        entry.insert(QStringLiteral("lessonAwardCnt"), lessonAwards);
        entry.insert(QStringLiteral("prepareAwardCnt"), 2);
        entry.insert(QStringLiteral("workAwardCnt"), workStatus == 0 ? 0 : 3);
        entry.insert(QStringLiteral("totalAwardCnt"), lessonAwards + 2 + (workStatus == 0 ? 0 : 3));
        entry.insert(QStringLiteral("stuPortrait"), portrait);
        entry.insert(QStringLiteral("workUrl"), workUrl);
        entry.insert(QStringLiteral("workStatus"), workStatus);
        return entry;
    }

} // namespace

// Shared by the route handlers and the HomeworkRoutes object, so it stays alive while either holds
// it. The service is only pointed to, not owned, and has to outlive the handlers' use of it.
struct HomeworkRoutes::State {
    LocalService* service = nullptr;
    mutable std::mutex mutex;
    // Copied into each new submission as its fetchesLeft. With 1, the first fetch of the record
    // after a submission has a score but no audio address, and the second has both.
    int compositionFetches = 1;
    // Per class schedule id: the uploaded recordings of the submission, the score, and the fetches of
    // the record still to answer without the work audio.
    struct Submission {
        QStringList audioUrls;
        double score = 0.0;
        int fetchesLeft = 0;
    };
    QMap<int, Submission> submissions;
    QJsonObject lastBody;
    int count = 0;
};

QString HomeworkRoutes::defaultMediaDir()
{
#ifdef LU_HOMEWORK_MEDIA_DIR
    // The macro must expand to a quoted string, since it is pasted into a string literal. Without
    // it the path is empty, which the constructor takes as no media folder.
    return QStringLiteral(LU_HOMEWORK_MEDIA_DIR);
#else
    return QString();
#endif
}

QByteArray HomeworkRoutes::sampleWorkList(const QString& baseUrl)
{
    // The texts go into the XML unescaped, so a question or answer must not contain characters
    // such as & or <. Passing all six values in one arg call matters too: a percent sign within
    // one value is not taken for the place of another.
    const auto work = [&](const char* image, const char* question, const char* answer, const QString& questionText,
                          const QString& answerText, bool sentence) {
        return QStringLiteral("  <work>\n"
                              "    <image>%1</image>\n"
                              "    <audioQuestion>%2</audioQuestion>\n"
                              "    <audioAnswer>%3</audioAnswer>\n"
                              "    <question>%4</question>\n"
                              "    <answer>%5</answer>\n"
                              "    <sentence>%6</sentence>\n"
                              "  </work>\n")
            .arg(media(baseUrl, image), media(baseUrl, question), media(baseUrl, answer), questionText, answerText,
                sentence ? QStringLiteral("true") : QStringLiteral("false"));
    };
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<works>\n")
        + work("question1.png", "question1.mp3", "answer1.mp3", QStringLiteral("What is this?"),
            QStringLiteral("Whale"), false)
        + work("question2.png", "question2.mp3", "answer2.mp3", QStringLiteral("Where does the dolphin live?"),
            QStringLiteral("The dolphin lives in the sea."), true)
        + QStringLiteral("</works>\n");
    return xml.toUtf8();
}

QJsonArray HomeworkRoutes::sampleClassRecords(const QString& baseUrl)
{
    QJsonArray records = StudentRoutes::sampleClassRecords();
    // Array elements come out as copies, so each changed record has to be put back with replace.
    // The first record gets the marine course and the others the colours course, while the photos
    // are the same for all.
    for (int i = 0; i < records.size(); ++i) {
        QJsonObject record = records.at(i).toObject();
        record.insert(
            QStringLiteral("courseDetailCnName"), i == 0 ? QStringLiteral("海洋动物") : QStringLiteral("颜色"));
        record.insert(QStringLiteral("courseDetailEnName"),
            i == 0 ? QStringLiteral("Marine Mammals") : QStringLiteral("Colours"));
        record.insert(QStringLiteral("courseDetailCoverHPhoto"), media(baseUrl, "cover.png"));
        record.insert(QStringLiteral("courseDetailGroupPcPhoto"), media(baseUrl, "group.png"));
        records.replace(i, record);
    }
    return records;
}

HomeworkRoutes::HomeworkRoutes(LocalService& service, const QString& mediaDir)
    : m_state(std::make_shared<State>())
{
    m_state->service = &service;
    // The test for an empty path is needed in addition to exists(), because QDir takes an empty
    // path as the working directory, which would then be served. Without a usable folder the
    // routes still work, but the media addresses they hand out have no folder behind them.
    if (!mediaDir.isEmpty() && QDir(mediaDir).exists())
        service.serveFolder(QString::fromLatin1(s_mediaPath), mediaDir);

    const std::shared_ptr<State> state = m_state;
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");

    service.addRoute(get, QString::fromLatin1(s_workListPath), [state](const RecordedRequest&) {
        Reply reply;
        // The base address is asked for on each request instead of being kept from construction,
        // so the links match the address that the service has when it answers.
        reply.rawBody = sampleWorkList(state->service->baseUrl());
        reply.contentType = "application/xml;charset=UTF-8";
        return reply;
    });
    service.addRoute(get, QStringLiteral("/qm-client/stu-lesson-detail/[0-9]+"), [state](const RecordedRequest&) {
        const QJsonArray records = sampleClassRecords(state->service->baseUrl());
        return dataReply(records, records.size());
    });
    service.addRoute(
        get, QStringLiteral("/qm-client/stu-lesson-detail/listOnSameClass"), [state](const RecordedRequest& request) {
            const int classSchId = queryInt(request, QStringLiteral("classSchId"), StudentRoutes::s_firstRecordId);
            const QString base = state->service->baseUrl();
            // The sample student's own row starts at status 0 without a work address. A stored
            // submission for this class turns it into status 2 with the address of the composed
            // audio. Unlike the homework record, this list shows the address at once and uses up
            // none of the delayed fetches.
            int ownStatus = 0;
            QString ownWork;
            {
                // The lock covers only the look into the submissions; the rows are built from
                // local copies after it is released.
                std::lock_guard<std::mutex> lock(state->mutex);
                if (state->submissions.contains(classSchId)) {
                    ownStatus = 2;
                    ownWork = QString(base + QStringLiteral("/homework-works/%1.mp3").arg(classSchId));
                }
            }
            QJsonArray list;
            // The row ids append a digit to the class id, so class 12 has rows 121, 122 and 123
            // and neighbouring classes do not collide. Only the middle row depends on a
            // submission; the two classmates are fixed.
            list.append(performance(classSchId * 10 + 1, 1235, QStringLiteral("小红"), QStringLiteral("Lily"), 9, true,
                media(base, "head-lily.png"), 2, media(base, "classmate-work.mp3")));
            list.append(performance(classSchId * 10 + 2, StudentRoutes::s_sampleStudentId, QStringLiteral("小明"),
                QStringLiteral("Tom"), 7, false, QString(), ownStatus, ownWork));
            list.append(performance(classSchId * 10 + 3, 1236, QStringLiteral("小刚"), QStringLiteral("Sam"), 5, false,
                media(base, "head-sam.png"), 1, QString()));
            return dataReply(list, list.size());
        });
    service.addRoute(get, QStringLiteral("/qm-client/stu-work-detail/getByStuIdAndClassSchId"),
        [state](const RecordedRequest& request) {
            const int classSchId = queryInt(request, QStringLiteral("classSchId"), StudentRoutes::s_firstRecordId);
            const QString base = state->service->baseUrl();
            QJsonObject homework;
            // Class 12345 gets the record id 5345. Classes whose ids differ by a multiple of 1000
            // share an id, so it does not identify a class by itself.
            homework.insert(QStringLiteral("id"), 5000 + classSchId % 1000);
            // These are the values of a class without a submission. Inserting the same key again
            // further down replaces them.
            homework.insert(QStringLiteral("status"), 0);
            homework.insert(QStringLiteral("score"), 0.0);
            homework.insert(QStringLiteral("url"), QString());
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                auto it = state->submissions.find(classSchId);
                if (it != state->submissions.end()) {
                    homework.insert(QStringLiteral("status"), 2);
                    homework.insert(QStringLiteral("score"), it->score);
                    // Each fetch made while the counter is above zero uses up one and leaves the
                    // address empty, which lets a client be tested while it waits for the
                    // composition. With a count of 2 the address appears on the third fetch. The
                    // counter changes under the lock, so two requests at once cannot use up the
                    // same fetch.
                    if (it->fetchesLeft > 0)
                        --it->fetchesLeft;
                    else
                        homework.insert(QStringLiteral("url"),
                            QString(base + QStringLiteral("/homework-works/%1.mp3").arg(classSchId)));
                }
            }
            homework.insert(QStringLiteral("courseDetailCnName"), QStringLiteral("海洋动物"));
            homework.insert(QStringLiteral("courseDetailEnName"), QStringLiteral("Marine Mammals"));
            homework.insert(QStringLiteral("courseDetailWorkUrl"), QString(base + QLatin1String(s_workListPath)));
            homework.insert(QStringLiteral("courseDetailCoverHPhoto"), media(base, "cover.png"));
            homework.insert(QStringLiteral("courseDetailGroupMpPhoto"), media(base, "group.png"));
            homework.insert(QStringLiteral("courseDetailGroupPcPhoto"), media(base, "group.png"));
            return dataReply(homework);
        });
    service.addRoute(post, QStringLiteral("/qm-client/stu-work-detail/do"), [state](const RecordedRequest& request) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const int classSchId = body.value(QStringLiteral("classSchId")).toInt();
        const int questions = body.value(QStringLiteral("questionCnt")).toInt();
        const int smiles = body.value(QStringLiteral("smileCnt")).toInt();
        State::Submission submission;
        for (const QJsonValue& url : body.value(QStringLiteral("audioUrls")).toArray())
            submission.audioUrls.append(url.toString());
        // The factor 5.0 comes first so that the division is done in floating point: 3 smiles in 4
        // questions give 3.75. Without questions the score is 0 and nothing is divided by zero.
        submission.score = questions > 0 ? 5.0 * smiles / questions : 0.0;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            // The count is fixed at this moment, so a later setCompositionFetches does not affect
            // this submission.
            submission.fetchesLeft = state->compositionFetches;
            // A second submission for the same class replaces the first, along with its recordings
            // and score, and its delay starts over. The submission count still goes up.
            state->submissions.insert(classSchId, submission);
            state->lastBody = body;
            ++state->count;
        }
        QJsonObject result;
        // The award count is the same for every submission, whatever the score.
        result.insert(QStringLiteral("awardCnt"), StudentRoutes::s_homeworkAwardCount);
        result.insert(QStringLiteral("score"), submission.score);
        return dataReply(result);
    });
    // The work audio: the submitted recordings one after the other, in one MP3 whose header tells
    // the length of the whole.
    service.addRoute(get, QStringLiteral("/homework-works/[0-9]+\\.mp3"), [state](const RecordedRequest& request) {
        // The last part of the path is cut at its first dot, so "/homework-works/12.mp3" gives 12.
        // The route admits only digits there.
        const int classSchId = request.path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0).toInt();
        QStringList urls;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            // An unknown class yields a default submission with an empty list, and value() does
            // not add one to the map. Copying the addresses lets the lock go before the uploads
            // are read and joined.
            urls = state->submissions.value(classSchId).audioUrls;
        }
        Reply reply;
        QList<QByteArray> recordings;
        for (const QString& url : urls)
            recordings.append(state->service->uploadedFile(url));
        const QByteArray audio = Mp3Composer::compose(recordings);
        // This one check covers every case in which the composer returns no audio, so the client
        // gets a 404 and not an empty MP3.
        if (audio.isEmpty()) {
            reply.status = 404;
            reply.rawBody = QByteArray("not found");
            return reply;
        }
        reply.rawBody = audio;
        reply.contentType = "audio/mpeg";
        return reply;
    });
}

// Applies to submissions made from now on. With 0 the very first fetch of the record already
// carries the audio address.
void HomeworkRoutes::setCompositionFetches(int fetches)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->compositionFetches = fetches;
}

// Forgets the submissions, so every class shows status 0 again and its composed audio has no
// recordings left. The number of composition fetches is kept, so a test that changed it must set
// it back itself.
void HomeworkRoutes::reset()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->submissions.clear();
    m_state->lastBody = QJsonObject();
    m_state->count = 0;
}

// Returns a copy of the body as it was posted, including fields that the handler does not read. It
// is empty before the first submission and after a reset.
QJsonObject HomeworkRoutes::lastSubmission() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->lastBody;
}

// Counts every post since the start or the last reset, repeated ones for the same class included,
// so it can exceed the number of stored submissions.
int HomeworkRoutes::submissionCount() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->count;
}

} // namespace lutest
