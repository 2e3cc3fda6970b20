#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

class QUrl;

// Base of the handlers of a page's JSON prompts. A page calls prompt() with one JSON object text
// whose "msgTag" names the request; the delegate that knows the tag acts on it and may answer with
// a text, which the page receives as prompt()'s return value.
class LuJSPromptDelegate : public QObject {
    Q_OBJECT

public:
    explicit LuJSPromptDelegate(QObject* parent = nullptr);

    // Acts on one request; true when result holds the answer for the page.
    virtual bool handlePrompt(const QString& msgTag, const QJsonObject& request, QString* result) = 0;

public slots:
    // Reads the message as HTML, takes its plain text and parses it as a JSON object; a malformed
    // message is logged and answered false. Otherwise hands "msgTag" (a string, else empty) and the
    // object without it to handlePrompt.
    bool javaScriptPromptSlot(const QUrl& origin, const QString& message, const QString& defaultValue, QString* result);
};
