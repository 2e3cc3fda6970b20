#include "service/lulogmasker.h"

#include <QByteArray>
#include <QRegularExpression>

const QString LuLogMasker::maskedValue = QStringLiteral("******");

namespace {
// Key names are matched without regard to case: the service is not consistent in spelling them.
const QString kKeys = QStringLiteral("(?:smsCode|accessToken|access-token|access_token)");

const QRegularExpression& jsonPattern()
{
    // "key" : "string value"  |  "key" : scalar
    static const QRegularExpression pattern(
        QStringLiteral("(\"") + kKeys + QStringLiteral("\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\]\\s\"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& escapedJsonPattern()
{
    // The same inside a JSON string: \"key\" : \"value\"  |  \"key\" : scalar
    static const QRegularExpression pattern(QStringLiteral("(\\\\\"") + kKeys
            + QStringLiteral("\\\\\"\\s*:\\s*)(\\\\\"(?:[^\\\\]|\\\\[^\"])*?\\\\\"|[^,}\\]\\s\\\\\"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& queryPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("([?&;]") + kKeys + QStringLiteral("=)[^&#\\s\"]*"), QRegularExpression::CaseInsensitiveOption);
    return pattern;
}
} // namespace

QString LuLogMasker::mask(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString masked = text;
    masked.replace(jsonPattern(), QStringLiteral("\\1\"") + maskedValue + QStringLiteral("\""));
    masked.replace(escapedJsonPattern(), QStringLiteral("\\1\\\"") + maskedValue + QStringLiteral("\\\""));
    masked.replace(queryPattern(), QStringLiteral("\\1") + maskedValue);
    return masked;
}

QString LuLogMasker::mask(const QByteArray& utf8)
{
    return mask(QString::fromUtf8(utf8));
}
