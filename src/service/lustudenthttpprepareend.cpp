#include "service/lustudenthttpprepareend.h"

#include <QJsonValue>
#include <QMap>
#include <QtDebug>

#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "model/lustudentdatamanager.h"
#include "service/lulogmasker.h"

LuStudentHttpPrepareEnd::LuStudentHttpPrepareEnd(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
{
    // The base reports a transport failure untyped only; callers listen to the typed signal.
    connect(this, &LuHttpRequest::requestFinishedSignal, this,
        [this](bool ok, int, const QString&) { emit httpEndPrepareFinished(ok, 0); });
}

void LuStudentHttpPrepareEnd::slotRequest()
{
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    QMap<QString, QJsonValue> members;
    members.insert(QStringLiteral("stuId"), store->userData().id);
    members.insert(QStringLiteral("classSchId"), store->currentCourseBriefInfo().id);
    sendCall(4, QStringLiteral("/qm-client/stu-prepare-detail/end"), true, LuJsonCodec::toJsonBody(members), false);
}

void LuStudentHttpPrepareEnd::messageParsing(const QByteArray& body)
{
    qDebug().noquote() << QStringLiteral("LuStudentHttpPrepareEnd::messageParsing********************")
                       << LuLogMasker::mask(body);
    LuReplyStatus status;
    int awardCount = 0;
    const bool ok = LuJsonCodec::endPreparejsonToData(body, &awardCount, &status);
    logOutcome(
        QStringLiteral("LuStudentHttpPrepareEnd"), ok ? QStringLiteral("正常返回") : QStringLiteral("json解析异常"));
    emit httpEndPrepareFinished(ok, awardCount);
    finishRequest();
}
