/*
 * Sends page prompts whose tag is a number in the broadcast range on to the classroom socket as
 * JSON text, and leaves the prompt itself unanswered.
 */
#include "web/lustudentwebroadcastdelegate.h"

#include <QJsonDocument>

#include "connection/lustudentwebsocktcontroller.h"

LuStudentWEBroadcastDelegate::LuStudentWEBroadcastDelegate(QObject* parent)
    : LuJSPromptDelegate(parent)
{
}

bool LuStudentWEBroadcastDelegate::handlePrompt(const QString& msgTag, const QJsonObject& request, QString* result)
{
    Q_UNUSED(result)
    bool isNumber = false;
    const int tag = msgTag.toInt(&isNumber, 10);
    if (!isNumber || tag < 3000 || tag > 4999)
        return false;
    // The request arrives without its tag as a separate argument's value, so a copy gets it back,
    // replacing any "msgTag" member it already had.
    QJsonObject message = request;
    message.insert(QStringLiteral("msgTag"), msgTag);
    LuStudentWebSocktController::instance()->sendMessage(QString::fromUtf8(QJsonDocument(message).toJson()));
    return false;
}
