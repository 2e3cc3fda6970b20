/*
 * Posts a finished homework built from the recordings' addresses and the stored questions, then
 * reports awards and score through httpRequestFinished. HomeworkResult carries both values as one
 * record between decoding and the signal.
 */
#include "service/lustudenthttpuploadhomeworkdetail.h"

#include "core/lustudentsettings.h"
#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "model/lustudentdatamanager.h"

namespace {
// What a handed-in homework earned.
struct HomeworkResult {
    // These defaults are what a failure reports.
    int awardCnt = 0;
    float score = 0.0f;
};

// Adapts the codec's two separate outputs to the single record that answerReply works with.
bool decodeResult(const QByteArray& body, HomeworkResult* result, LuReplyStatus* status)
{
    return LuJsonCodec::jsonToHomeworkUploadResult(body, &result->awardCnt, &result->score, status);
}

// Splits the record into the two signal arguments, for failures and replies alike.
auto answerOf(LuStudentHttpUploadHomeworkDetail* request)
{
    return [request](bool ok, int code, const QString& message, const HomeworkResult& result) {
        emit request->httpRequestFinished(ok, code, message, result.awardCnt, result.score);
    };
}
} // namespace

LuStudentHttpUploadHomeworkDetail::LuStudentHttpUploadHomeworkDetail(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
    forwardFailureTo<HomeworkResult>(answerOf(this));
}

void LuStudentHttpUploadHomeworkDetail::setClassSchId(int id)
{
    m_classSchId = id;
}

void LuStudentHttpUploadHomeworkDetail::setAudioUrls(const QStringList& urls)
{
    m_audioUrls = urls;
}

void LuStudentHttpUploadHomeworkDetail::slotRequest()
{
    // The questions are read at send time, so the store must still hold those of this homework
    // when the request runs.
    const QByteArray body = LuJsonCodec::toHomeworkUploadJson(
        LuStudentSettings::userId(), m_classSchId, LuStudentDataManager::instance()->subjectInfoList(), m_audioUrls);
    sendCall(LuHttpOperation::Post, QStringLiteral("/qm-client/stu-work-detail/do"), WithToken, body, LogUrlAndBody);
}

void LuStudentHttpUploadHomeworkDetail::messageParsing(const QByteArray& body)
{
    answerReply(body, &decodeResult, { QStringLiteral("LuStudentHttpUploadHomeworkDetail"), JsonError }, nullptr,
        answerOf(this));
}
