#include "service/lustudenthttpuploadhomeworkdetail.h"

#include "core/lustudentsettings.h"
#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "model/lustudentdatamanager.h"

LuStudentHttpUploadHomeworkDetail::LuStudentHttpUploadHomeworkDetail(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
    // The base reports a transport failure untyped only; callers listen to the typed signal.
    connect(this, &LuHttpRequest::requestFinishedSignal, this,
        [this](bool ok, int code, const QString& message) { emit httpRequestFinished(ok, code, message, 0, 0.0f); });
}

void LuStudentHttpUploadHomeworkDetail::setClassSchId(int id)
{
    classSchId = id;
}

void LuStudentHttpUploadHomeworkDetail::setAudioUrls(const QStringList& urls)
{
    audioUrls = urls;
}

void LuStudentHttpUploadHomeworkDetail::slotRequest()
{
    const QByteArray body = LuJsonCodec::toHomeworkUploadJson(
        LuStudentSettings::userId(), classSchId, LuStudentDataManager::instance()->subjectInfoList(), audioUrls);
    sendCall(4, QStringLiteral("/qm-client/stu-work-detail/do"), true, body, true);
}

void LuStudentHttpUploadHomeworkDetail::messageParsing(const QByteArray& body)
{
    LuReplyStatus status;
    int awardCnt = 0;
    float score = 0.0f;
    const bool ok = LuJsonCodec::jsonToHomeworkUploadResult(body, &awardCnt, &score, &status);
    logOutcome(QStringLiteral("LuStudentHttpUploadHomeworkDetail"),
        ok ? QStringLiteral("正常返回") : QStringLiteral("json解析异常"));
    emit httpRequestFinished(ok, status.errorCode, status.errorMessage, awardCnt, score);
    finishRequest();
}
