/*
 * Reads the status envelope from a reply body and hands its code and message, with the transport
 * result, to the subclass's onError.
 */
#include "service/luhttperrordelegate.h"

#include "model/lujsoncodec.h"
#include "model/lureplystatus.h"

LuHttpErrorDelegate::LuHttpErrorDelegate(QObject* parent)
    : QObject(parent)
{
}

void LuHttpErrorDelegate::httpErrorSlot(bool ok, const QString& text, const QByteArray& body)
{
    Q_UNUSED(text)
    LuReplyStatus status;
    LuJsonCodec::parseReply(body, &status);
    onError(ok, status.errorCode, status.errorMessage);
}
