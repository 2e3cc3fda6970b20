#pragma once

class QRegExpValidator;

// Shared validators for line edits. Each is created on first use, has no parent and lives until
// the process ends; the whole text must match the pattern. GUI thread only.
class LuValidator {
public:
    static QRegExpValidator* phoneNumberValidator();
    static QRegExpValidator* verifyCodeValidator();
    static QRegExpValidator* digitsValidator();
    static QRegExpValidator* integerValidator();
    static QRegExpValidator* oneDecimalValidator();
    static QRegExpValidator* twoDecimalsValidator();
    static QRegExpValidator* threeDecimalsValidator();
    static QRegExpValidator* ipv4Validator();
    static QRegExpValidator* digitsCommasHyphensValidator();
    static QRegExpValidator* noBlankValidator();
};
