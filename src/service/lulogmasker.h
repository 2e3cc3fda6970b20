#pragma once

#include <QString>

class QByteArray;

// Hides secrets before a text reaches a log: the value of every "smsCode", "accessToken",
// "access-token" and "access_token" key (any case) is replaced by asterisks, and the value of a
// "phone" key keeps only its first 3 and last 4 characters. A text that is a JSON
// document is masked on its parsed keys at any depth, JSON documents and URLs carried in its strings
// included, and otherwise keeps its text as it stands; other texts are masked by pattern. In query
// and form items ("key=value"), keys are compared %-decoded, and "token" is a secret too.
// Stateless; safe on any thread.
class LuLogMasker {
public:
    LuLogMasker() = delete;

    static QString mask(const QString& text);
    static QString mask(const QByteArray& utf8);
    // A text from outside for one log line: masked, every line break and other control character
    // written as an escape ("\n", "\r", "\uXXXX"), so that the text cannot start a log line of its
    // own, and cut after maxLength characters with a note of how many were left out.
    static QString maskedLine(const QString& text, int maxLength = s_maxLineLength);
    // The same for a text that is masked already.
    static QString oneLine(const QString& text, int maxLength = s_maxLineLength);

    // The longest text of one log line made from a body or a message from outside.
    static constexpr int s_maxLineLength = 2000;

    // What a masked value reads as in the logs.
    static const QString s_maskedValue;
};
