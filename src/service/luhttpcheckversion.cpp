/*
 * Sends one GET without the token and turns the body into a VersionData record; parsed answers and
 * forwarded failures both leave through httpRequestFinished.
 */
#include "service/luhttpcheckversion.h"

#include "model/lujsoncodec.h"

LuHttpCheckVersion::LuHttpCheckVersion(QObject* parent)
    : LuHttpRequest(parent)
{
    registerRecordType<VersionData>("VersionData");
    forwardFailureTo<VersionData>(&LuHttpCheckVersion::httpRequestFinished);
}

void LuHttpCheckVersion::slotRequest()
{
    // The pieces join to "/qm-client/profile/2/4".
    sendCall(LuHttpOperation::Get, QStringLiteral("/qm-client/profile") + QStringLiteral("/2") + QStringLiteral("/4"),
        WithoutToken);
}

void LuHttpCheckVersion::messageParsing(const QByteArray& body)
{
    answerReply(body, &LuJsonCodec::jsonToVersionData, { QStringLiteral("LuHttpCheckVersion"), JsonError }, nullptr,
        &LuHttpCheckVersion::httpRequestFinished);
}
