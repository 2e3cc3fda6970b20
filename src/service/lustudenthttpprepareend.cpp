/*
 * Posts the end of a lesson preview and reports the award count from the reply. Success and
 * failure leave through the same lambda from answerOf, so listeners get one signal shape for both.
 */
#include "service/lustudenthttpprepareend.h"

#include <QJsonValue>
#include <QMap>
#include <QtDebug>

#include "model/lujsoncodec.h"
#include "model/lustudentdatamanager.h"
#include "service/lulogmasker.h"

namespace {
// The answer carries no code and no message.
auto answerOf(LuStudentHttpPrepareEnd* request)
{
    // The lambda keeps a plain pointer, so it must not be called after the request is destroyed.
    // Signals are public in Qt 5 and later, which lets this free function emit one.
    return [request](
               bool ok, int, const QString&, int awardCount) { emit request->httpEndPrepareFinished(ok, awardCount); };
}
} // namespace

LuStudentHttpPrepareEnd::LuStudentHttpPrepareEnd(QObject* parent)
    : LuStudentRequestBase(TokenDelegate, parent)
    , m_classSchId(LuStudentDataManager::instance()->currentCourseBriefInfo().id)
{
    // The type int must match the award count that the lambda takes.
    forwardFailureTo<int>(answerOf(this));
}

void LuStudentHttpPrepareEnd::slotRequest()
{
    const LuStudentDataManager* store = LuStudentDataManager::instance();
    QMap<QString, QJsonValue> members;
    members.insert(QStringLiteral("stuId"), store->userData().id);
    members.insert(QStringLiteral("classSchId"), m_classSchId);
    sendCall(LuHttpOperation::Post, QStringLiteral("/qm-client/stu-prepare-detail/end"), WithToken,
        LuJsonCodec::toJsonBody(members));
}

void LuStudentHttpPrepareEnd::messageParsing(const QByteArray& body)
{
    // The reply is masked before it is printed, so keep the mask call when changing this line.
    qDebug().noquote() << QStringLiteral("LuStudentHttpPrepareEnd::messageParsing********************")
                       << LuLogMasker::mask(body);
    answerReply(body, &LuJsonCodec::endPreparejsonToData, { QStringLiteral("LuStudentHttpPrepareEnd"), JsonError },
        nullptr, answerOf(this));
}
