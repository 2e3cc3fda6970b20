/*
 * Turns the text of a page's prompt into a tag and a JSON object and passes both to the subclass
 * through the virtual handlePrompt(), whose return value goes back unchanged.
 */
#include "web/lujspromptdelegate.h"

#include <QJsonDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QtDebug>

#include "core/lulogger.h"
#include "service/lulogmasker.h"

LuJSPromptDelegate::LuJSPromptDelegate(QObject* parent)
    : QObject(parent)
{
}

bool LuJSPromptDelegate::javaScriptPromptSlot(
    const QUrl& origin, const QString& message, const QString& defaultValue, QString* result)
{
    Q_UNUSED(origin)
    Q_UNUSED(defaultValue)
    const QString plainText = QTextDocumentFragment::fromHtml(message).toPlainText();
    qDebug() << "LuWebEngineDelegate" << LuLogMasker::mask(plainText);

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(plainText.toUtf8(), &error);
    // An array such as [1] is valid JSON but is refused too. The result text stays untouched on
    // this path.
    if (error.error != QJsonParseError::NoError || document.isNull() || !document.isObject()) {
        LuLogger::instance()->debugLog(QStringLiteral("LuWebEngineDelegate::javaScriptPromptSlot json格式错误"));
        return false;
    }
    QJsonObject request = document.object();
    // take() also removes the tag: {"msgTag":"a","data":[]} reaches the handler as {"data":[]}.
    const QString msgTag = request.take(QStringLiteral("msgTag")).toString();
    return handlePrompt(msgTag, request, result);
}
