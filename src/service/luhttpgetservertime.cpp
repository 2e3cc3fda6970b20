#include "service/luhttpgetservertime.h"

#include <QDateTime>
#include <QtDebug>

#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "model/lustudentdatamanager.h"

namespace {
struct ServerTime {
    QString text;
    qint64 seconds = -1;
};

// The service's "yyyy-MM-dd HH:mm:ss" into whole seconds since 1970 UTC. A time that does not read
// is a failure: it must not set the clock to -1 and pass for a success.
bool decodeServerTime(const QByteArray& body, ServerTime* time, LuReplyStatus* status)
{
    if (!LuJsonCodec::jsonToServerTime(body, &time->text, status))
        return false;
    const QDateTime read = QDateTime::fromString(time->text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (read.isValid())
        time->seconds = read.toSecsSinceEpoch();
    return read.isValid();
}
} // namespace

LuHttpGetServerTime::LuHttpGetServerTime(QObject* parent)
    : LuHttpRequest(parent)
{
}

void LuHttpGetServerTime::slotRequest()
{
    sendCall(LuHttpOperation::Get, QStringLiteral("/qm-common/common/getCurTimeStamp"), WithToken);
}

void LuHttpGetServerTime::messageParsing(const QByteArray& body)
{
    answerReply(
        body, &decodeServerTime, { QStringLiteral("LuHttpGetServerTime"), DataError },
        [](const ServerTime& time) {
            qDebug() << "time:" << time.seconds;
            LuStudentDataManager::instance()->setServerTime(int(time.seconds));
        },
        [this](bool ok, int code, const QString& message, const ServerTime& time) {
            emit requestFinishedSignal(ok, code, message);
            qDebug() << "dateTime:" << time.text;
        });
}
