#pragma once

#include <QString>

class QByteArray;

// Hides secrets before a text reaches a log: the value of every "smsCode", "accessToken" and
// "access-token" key is replaced by asterisks, in JSON at any depth (also JSON escaped inside a
// JSON string) and in URL queries. Stateless; safe on any thread.
class LuLogMasker {
public:
    LuLogMasker() = delete;

    static QString mask(const QString& text);
    static QString mask(const QByteArray& utf8);

    // What a masked value reads as in the logs.
    static const QString maskedValue;
};
