#include "service/luhttpgetservertime.h"

#include <QDateTime>
#include <QNetworkRequest>
#include <QtDebug>

#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"
#include "model/lustudentdatamanager.h"
#include "service/luhttpclient.h"

LuHttpGetServerTime::LuHttpGetServerTime(QObject* parent)
    : LuHttpRequest(parent)
{
}

void LuHttpGetServerTime::slotRequest()
{
    const QNetworkRequest request = serviceRequest(QStringLiteral("/qm-common/common/getCurTimeStamp"), true);
    client->sendRequest(2, request, QByteArray());
    logRequest(request.url());
}

void LuHttpGetServerTime::messageParsing(const QByteArray& body)
{
    LuReplyStatus status;
    QString text;
    bool ok = LuJsonCodec::jsonToServerTime(body, &text, &status);
    qint64 seconds = -1;
    if (ok) {
        const QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // An unreadable time must not set the clock to -1 and pass for a success.
        ok = time.isValid();
        if (ok)
            seconds = time.toSecsSinceEpoch();
    }
    if (ok) {
        logOutcome(QStringLiteral("LuHttpGetServerTime"), QStringLiteral("正常返回"));
        qDebug() << "time:" << seconds;
        LuStudentDataManager::instance()->setServerTime(int(seconds));
        emit requestFinishedSignal(true, status.errorCode, status.errorMessage);
    } else {
        logOutcome(QStringLiteral("LuHttpGetServerTime"), QStringLiteral("数据返回异常"));
        emit requestFinishedSignal(false, status.errorCode, status.errorMessage);
    }
    qDebug() << "dateTime:" << text;
    finishRequest();
}
