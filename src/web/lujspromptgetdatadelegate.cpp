/*
 * Builds one JSON answer from the requested keys, hands it to the page and logs a masked copy.
 */
#include "web/lujspromptgetdatadelegate.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/lulogger.h"
#include "core/lustudentsettings.h"
#include "service/lulogmasker.h"

LuJSPromptGetDataDelegate::LuJSPromptGetDataDelegate(QObject* parent)
    : LuJSPromptDelegate(parent)
{
}

bool LuJSPromptGetDataDelegate::handlePrompt(const QString& msgTag, const QJsonObject& request, QString* result)
{
    if (msgTag != QLatin1String("getClientDataSync"))
        return false;
    QJsonObject answer;
    // Missing "data", or a value that is no array, gives an empty list; the answer is then an
    // empty object and still counts as handled.
    const QJsonArray keys = request.value(QStringLiteral("data")).toArray();
    for (const QJsonValue& key : keys) {
        // An entry that is not a string reads as empty and matches nothing; a repeated key just
        // overwrites itself.
        if (key.toString() == QLatin1String("token"))
            answer.insert(QStringLiteral("token"), LuStudentSettings::accessToken());
    }
    const QString text = QString::fromUtf8(QJsonDocument(answer).toJson());
    if (result)
        *result = text;
    // The token under "token" is masked like every access token of the logs.
    QJsonObject logged = answer;
    // Masking changes only the copy; the page's text was made before.
    if (logged.contains(QStringLiteral("token")))
        logged.insert(QStringLiteral("token"), LuLogMasker::s_maskedValue);
    LuLogger::instance()->debugLog(
        QStringLiteral("LuStudentWEGetDataDelegate return ") + QString::fromUtf8(QJsonDocument(logged).toJson()));
    return true;
}
