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
    // Only the head of a long text is masked (a reply of megabytes costs no more than a short one);
    // a secret that the cut runs through is dropped with the rest.
    static QString maskedLine(const QString& text, int maxLength = s_maxLineLength);
    static QString maskedLine(const QByteArray& utf8, int maxLength = s_maxLineLength);
    // The same for a text that is masked already; leftOut characters were cut off before it.
    static QString oneLine(const QString& text, int maxLength = s_maxLineLength, qint64 leftOut = 0);
    // The masked head of a text, long enough for a line of maxLength characters; leftOut is set to
    // the characters of the text that were cut off unread.
    static QString maskedHead(const QString& text, int maxLength, qint64* leftOut);
    // The same for UTF-8 bytes; only the head is decoded.
    static QString maskedHead(const QByteArray& utf8, int maxLength, qint64* leftOut);

    // The longest text of one log line made from a body or a message from outside.
    static constexpr int s_maxLineLength = 2000;

    // What a masked value reads as in the logs.
    static const QString s_maskedValue;
};
