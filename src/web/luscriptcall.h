#pragma once

#include <QString>

// Builds every script with which native code calls into a page. Data never becomes script source:
// it travels as one JavaScript string literal (holding compact JSON for the page's webapi calls),
// escaped so that every character of the data reaches the page unchanged and nothing in it runs.
class LuScriptCall {
public:
    LuScriptCall() = delete;

    // `function("<json>")`: the page function called with one string holding the JSON text.
    static QString call(const QString& function, const QString& json);
    // `window.postMessage("<text>", "*")`: the text handed to the page's message listeners as data.
    static QString postMessage(const QString& text);
    // The compact form of a JSON text (blanks and line feeds inside values kept); a text that is not
    // JSON comes back as it is.
    static QString compact(const QString& json);
    // A double-quoted JavaScript string literal of the text. Quotes, backslashes, control
    // characters, the line and paragraph separators and '<' are written as escapes.
    static QString stringLiteral(const QString& text);
};
