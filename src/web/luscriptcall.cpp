/*
 * Builds script source that carries text into a page. The text passes through stringLiteral(), so
 * quotes or line breaks in it cannot end the literal early.
 */
#include "web/luscriptcall.h"

#include <QJsonDocument>

QString LuScriptCall::call(const QString& function, const QString& json)
{
    // The function name is inserted as it stands. The argument arrives as a string, not an object:
    // f with {"a":1} gives f("{\"a\":1}").
    return function + QLatin1Char('(') + stringLiteral(json) + QLatin1Char(')');
}

QString LuScriptCall::postMessage(const QString& text)
{
    return QStringLiteral("window.postMessage(") + stringLiteral(text) + QStringLiteral(", \"*\")");
}

QString LuScriptCall::compact(const QString& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    // Text that does not parse comes back unchanged; { "a": 1 } becomes {"a":1}.
    if (error.error != QJsonParseError::NoError || document.isNull())
        return json;
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

QString LuScriptCall::stringLiteral(const QString& text)
{
    QString literal;
    // Room for the text and its two quotes; escapes make it grow further.
    literal.reserve(text.size() + 2);
    literal += QLatin1Char('"');
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '"':
            literal += QLatin1String("\\\"");
            break;
        case '\\':
            literal += QLatin1String("\\\\");
            break;
        case '\n':
            literal += QLatin1String("\\n");
            break;
        case '\r':
            literal += QLatin1String("\\r");
            break;
        case '\t':
            literal += QLatin1String("\\t");
            break;
        default:
            // Control characters, the two characters that end a line in script, quotes of the other
            // kind and '<' (so that no "</script>" can ever appear in the text) as \uXXXX.
            if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029 || u == '\'' || u == '<' || u == '>')
                literal += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            else
                literal += c;
        }
    }
    literal += QLatin1Char('"');
    return literal;
}
