#include "service/lulogmasker.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

const QString LuLogMasker::s_maskedValue = QStringLiteral("******");

namespace {
// Key names are matched without regard to case: the service is not consistent in spelling them.
const QStringList s_secretKeys = { QStringLiteral("smsCode"), QStringLiteral("accessToken"),
    QStringLiteral("access-token"), QStringLiteral("access_token") };
// A query also names the token plainly (the lesson-hours page's address carries "token=").
const QStringList s_secretQueryKeys = s_secretKeys + QStringList { QStringLiteral("token") };
// Keys whose value is masked in a text that is not JSON as a whole: the secrets, and the
// telephone number, whose value keeps its first 3 and last 4 characters.
const QString s_keyPattern = QStringLiteral("(smsCode|accessToken|access-token|access_token|phone)");
const QString s_phoneKey = QStringLiteral("phone");

bool isSecret(const QString& key, const QStringList& keys)
{
    for (const QString& secret : keys) {
        if (key.compare(secret, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isPhone(const QString& key)
{
    return key.compare(s_phoneKey, Qt::CaseInsensitive) == 0;
}

// The logged form of a telephone number: a value too short to keep anything is masked whole.
QString maskPhone(const QString& value)
{
    if (value.size() < 8)
        return LuLogMasker::s_maskedValue;
    return value.left(3) + QString(value.size() - 7, QLatin1Char('*')) + value.right(4);
}

// Patterns for text that is not JSON as a whole (a URL followed by a text, a line with a JSON
// fragment in it). Captures: 1 the key, 2 the value.
const QRegularExpression& jsonPattern()
{
    // "key" : "string value"  |  "key" : scalar
    static const QRegularExpression s_pattern(
        QStringLiteral("\"") + s_keyPattern + QStringLiteral("\"\\s*:\\s*(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\]\\s\"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return s_pattern;
}

const QRegularExpression& escapedJsonPattern()
{
    // The same inside a JSON string: \"key\" : \"value\"  |  \"key\" : scalar
    static const QRegularExpression s_pattern(QStringLiteral("\\\\\"") + s_keyPattern
            + QStringLiteral("\\\\\"\\s*:\\s*(\\\\\"(?:[^\\\\]|\\\\[^\"])*?\\\\\"|[^,}\\]\\s\\\\\"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return s_pattern;
}

// Replaces the value of every match of pattern by its masked form between the given quotes.
QString maskMatches(const QString& text, const QRegularExpression& pattern, const QString& quote)
{
    QString out;
    int copied = 0;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString value = match.captured(2);
        if (value.startsWith(quote) && value.size() >= 2 * quote.size())
            value = value.mid(quote.size(), value.size() - 2 * quote.size());
        out += text.midRef(copied, match.capturedStart(2) - copied);
        out += quote + (isPhone(match.captured(1)) ? maskPhone(value) : LuLogMasker::s_maskedValue) + quote;
        copied = match.capturedEnd(2);
    }
    if (copied == 0)
        return text;
    out += text.midRef(copied);
    return out;
}

const QRegularExpression& queryItemPattern()
{
    // One "key=value" item of a query or a form: at the start, or after "?", "&" or ";".
    static const QRegularExpression s_pattern(QStringLiteral("(^|[?&;])([^=&#\\s\"?;]+)=([^&#\\s\"]*)"));
    return s_pattern;
}

// Masks the value of every query item whose key, %-decoded, is a secret or the telephone number.
QString maskQueryItems(const QString& text)
{
    QString out;
    int copied = 0;
    QRegularExpressionMatchIterator it = queryItemPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QByteArray encodedKey = match.captured(2).toUtf8();
        encodedKey.replace('+', ' ');
        const QString key = QUrl::fromPercentEncoding(encodedKey);
        const bool phone = isPhone(key);
        if (!phone && !isSecret(key, s_secretQueryKeys))
            continue;
        out += text.midRef(copied, match.capturedStart(3) - copied);
        out += phone ? maskPhone(match.captured(3)) : LuLogMasker::s_maskedValue;
        copied = match.capturedEnd(3);
    }
    if (copied == 0)
        return text;
    out += text.midRef(copied);
    return out;
}

QString maskPlainText(const QString& text)
{
    QString masked = maskMatches(text, jsonPattern(), QStringLiteral("\""));
    masked = maskMatches(masked, escapedJsonPattern(), QStringLiteral("\\\""));
    return maskQueryItems(masked);
}

bool isJsonDocument(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('{')) && !trimmed.startsWith(QLatin1Char('[')))
        return false;
    QJsonParseError error;
    QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError;
}

QString maskText(const QString& text);

// Rewrites one well-formed JSON document, keeping its text as it stands (layout, key order,
// numbers) but for the values that must not be logged. Keys are compared decoded, so escapes in a
// key do not hide it; a string value is masked as a text of its own (a JSON document or a URL
// carried in a string).
class JsonMasker {
public:
    explicit JsonMasker(const QString& text)
        : m_text(text)
    {
    }

    QString run()
    {
        QString out;
        out.reserve(m_text.size());
        enum { Plain, Secret, Phone } value = Plain;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == QLatin1Char('"')) {
                const int start = m_pos;
                skipString();
                const QString token = m_text.mid(start, m_pos - start);
                if (followedByColon()) {
                    const QString key = decodeString(token);
                    value = isSecret(key, s_secretKeys) ? Secret : isPhone(key) ? Phone : Plain;
                    out += token;
                } else {
                    out += maskStringToken(token);
                }
            } else if (c == QLatin1Char(':')) {
                out += c;
                ++m_pos;
                if (value != Plain) {
                    while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
                        out += m_text.at(m_pos++);
                    const int start = m_pos;
                    skipValue();
                    const QString raw = m_text.mid(start, m_pos - start);
                    out += value == Phone ? encodeString(maskPhone(phoneText(raw)))
                                          : QLatin1Char('"') + LuLogMasker::s_maskedValue + QLatin1Char('"');
                    value = Plain;
                }
            } else {
                out += c;
                ++m_pos;
            }
        }
        return out;
    }

private:
    void skipString()
    {
        ++m_pos; // the opening quote
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('\\'))
                ++m_pos;
            else if (c == QLatin1Char('"'))
                return;
        }
    }

    void skipValue()
    {
        if (m_pos >= m_text.size())
            return;
        const QChar first = m_text.at(m_pos);
        if (first == QLatin1Char('"')) {
            skipString();
            return;
        }
        if (first == QLatin1Char('{') || first == QLatin1Char('[')) {
            int depth = 0;
            while (m_pos < m_text.size()) {
                const QChar c = m_text.at(m_pos);
                if (c == QLatin1Char('"')) {
                    skipString();
                    continue;
                }
                ++m_pos;
                if (c == QLatin1Char('{') || c == QLatin1Char('['))
                    ++depth;
                else if ((c == QLatin1Char('}') || c == QLatin1Char(']')) && --depth == 0)
                    return;
            }
            return;
        }
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == QLatin1Char(',') || c == QLatin1Char('}') || c == QLatin1Char(']') || c.isSpace())
                return;
            ++m_pos;
        }
    }

    bool followedByColon() const
    {
        int at = m_pos;
        while (at < m_text.size() && m_text.at(at).isSpace())
            ++at;
        return at < m_text.size() && m_text.at(at) == QLatin1Char(':');
    }

    static bool isClosedString(const QString& token)
    {
        if (token.size() < 2 || !token.endsWith(QLatin1Char('"')))
            return false;
        int backslashes = 0;
        for (int at = token.size() - 2; at > 0 && token.at(at) == QLatin1Char('\\'); --at)
            ++backslashes;
        return backslashes % 2 == 0;
    }

    static QString decodeString(const QString& token)
    {
        const QJsonDocument wrapped = QJsonDocument::fromJson((QLatin1Char('[') + token + QLatin1Char(']')).toUtf8());
        return wrapped.array().at(0).toString();
    }

    static QString encodeString(const QString& value)
    {
        const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
    }

    // A telephone number as a text: a string decoded, a number as written; anything else has no
    // text to keep.
    static QString phoneText(const QString& raw)
    {
        if (raw.startsWith(QLatin1Char('"')))
            return decodeString(raw);
        if (raw.startsWith(QLatin1Char('{')) || raw.startsWith(QLatin1Char('[')))
            return QString();
        return raw;
    }

    static QString maskStringToken(const QString& token)
    {
        // A string that the cut of a long text left open does not decode: its text is masked by
        // pattern as it stands.
        if (!isClosedString(token))
            return maskPlainText(token);
        const QString value = decodeString(token);
        const QString masked = maskText(value);
        return masked == value ? token : encodeString(masked);
    }

    const QString& m_text;
    int m_pos = 0;
};

QString maskText(const QString& text)
{
    if (isJsonDocument(text))
        return JsonMasker(text).run();
    return maskPlainText(text);
}

// A secret key whose quoted value runs to the end of the text, plain or inside a JSON string: the cut
// of a long text went through the value.
const QRegularExpression& openValueAtEndPattern()
{
    static const QRegularExpression s_pattern(QStringLiteral("(\"") + s_keyPattern
            + QStringLiteral("\"\\s*:\\s*\"(?:[^\"\\\\]|\\\\.)*\\\\?|\\\\\"") + s_keyPattern
            + QStringLiteral("\\\\\"\\s*:\\s*\\\\\"(?:[^\\\\]|\\\\[^\"])*\\\\?)$"),
        QRegularExpression::CaseInsensitiveOption);
    return s_pattern;
}
} // namespace

QString LuLogMasker::mask(const QString& text)
{
    if (text.isEmpty())
        return text;
    return maskText(text);
}

QString LuLogMasker::mask(const QByteArray& utf8)
{
    return mask(QString::fromUtf8(utf8));
}

QString LuLogMasker::maskedHead(const QString& text, int maxLength, qint64* leftOut)
{
    // Twice the line: an escape takes two characters or more, a masked value may be shorter than the
    // secret, and the line must still be full.
    const int headLength = 2 * qMax(0, maxLength) + 64;
    if (text.size() <= headLength) {
        *leftOut = 0;
        return mask(text);
    }
    *leftOut = text.size() - headLength;
    QString head = text.left(headLength);
    if (head.at(head.size() - 1).isHighSurrogate()) {
        head.chop(1);
        ++*leftOut;
    }
    // The head of a JSON document is no document of its own: its keys are still found by walking
    // its tokens (escaped key names included), and by pattern as well.
    const QString trimmed = head.trimmed();
    if (trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1Char('[')))
        head = JsonMasker(head).run();
    head = maskPlainText(head);
    // Nothing of a secret that the cut went through is kept, not even its key.
    const QRegularExpressionMatch open = openValueAtEndPattern().match(head);
    if (open.hasMatch()) {
        *leftOut += head.size() - open.capturedStart();
        head.truncate(open.capturedStart());
    }
    return head;
}

QString LuLogMasker::maskedHead(const QByteArray& utf8, int maxLength, qint64* leftOut)
{
    // A character takes at most four bytes: this many hold the head of the text.
    const int headBytes = 4 * (2 * qMax(0, maxLength) + 64);
    if (utf8.size() <= headBytes)
        return maskedHead(QString::fromUtf8(utf8), maxLength, leftOut);
    QString head = maskedHead(QString::fromUtf8(utf8.constData(), headBytes), maxLength, leftOut);
    // The characters of the bytes not decoded: every byte but those that continue a character.
    qint64 rest = 0;
    for (const char *at = utf8.constData() + headBytes, *end = utf8.constData() + utf8.size(); at < end; ++at)
        rest += (static_cast<unsigned char>(*at) & 0xC0) != 0x80;
    *leftOut += rest;
    return head;
}

QString LuLogMasker::maskedLine(const QByteArray& utf8, int maxLength)
{
    qint64 leftOut = 0;
    const QString head = maskedHead(utf8, maxLength, &leftOut);
    return oneLine(head, maxLength, leftOut);
}

QString LuLogMasker::maskedLine(const QString& text, int maxLength)
{
    qint64 leftOut = 0;
    const QString head = maskedHead(text, maxLength, &leftOut);
    return oneLine(head, maxLength, leftOut);
}

QString LuLogMasker::oneLine(const QString& masked, int maxLength, qint64 leftOut)
{
    QString line;
    line.reserve(qMin(masked.size(), maxLength) + 16);
    int taken = 0;
    for (; taken < masked.size(); ++taken) {
        const QChar c = masked.at(taken);
        const char16_t u = c.unicode();
        QString piece;
        if (u == '\n')
            piece = QStringLiteral("\\n");
        else if (u == '\r')
            piece = QStringLiteral("\\r");
        else if ((u < 0x20 && u != '\t') || u == 0x7f || u == 0x85 || u == 0x2028 || u == 0x2029)
            piece = QStringLiteral("\\u%1").arg(static_cast<int>(u), 4, 16, QLatin1Char('0'));
        else
            piece = c;
        if (line.size() + piece.size() > maxLength)
            break;
        line += piece;
    }
    // Never leave half of a surrogate pair at the cut.
    if (taken < masked.size() && taken > 0 && masked.at(taken - 1).isHighSurrogate()) {
        line.chop(1);
        --taken;
    }
    if (taken < masked.size() || leftOut > 0)
        line += QStringLiteral(" ...[+%1]").arg(masked.size() - taken + leftOut);
    return line;
}
