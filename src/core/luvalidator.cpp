/*
 * Hands out input validators built from regular expressions, each made once in a function-local
 * static and then shared by its callers. Changing a returned validator would therefore change it
 * for every field that uses it, and callers must not delete it.
 */
#include "core/luvalidator.h"

#include <QRegExp>
#include <QRegExpValidator>

namespace {
QRegExpValidator* makeValidator(const QString& pattern)
{
    return new QRegExpValidator(QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp));
}
} // namespace

// Text that could still grow into a match counts as unfinished rather than wrong, so typing is
// possible: "138" is accepted as a beginning, "238" is refused.
QRegExpValidator* LuValidator::phoneNumberValidator()
{
    static QRegExpValidator* const s_validator = makeValidator(QStringLiteral("^1[0-9]{10}"));
    return s_validator;
}

QRegExpValidator* LuValidator::verifyCodeValidator()
{
    static QRegExpValidator* const s_validator = makeValidator(QStringLiteral("[0-9]{6}"));
    return s_validator;
}

QRegExpValidator* LuValidator::digitsValidator()
{
    static QRegExpValidator* const s_validator = makeValidator(QStringLiteral("[0-9]+"));
    return s_validator;
}

QRegExpValidator* LuValidator::integerValidator()
{
    static QRegExpValidator* const s_validator = makeValidator(QStringLiteral("-?[0-9]+"));
    return s_validator;
}

// The point and the decimal are required: "3.5" is complete, "3" is only a beginning and "3.55" is
// refused. The next two differ only in the number of decimals.
QRegExpValidator* LuValidator::oneDecimalValidator()
{
    static QRegExpValidator* const s_validator = makeValidator(QStringLiteral("^[0-9]+(\\.[0-9]{1})"));
    return s_validator;
}

QRegExpValidator* LuValidator::twoDecimalsValidator()
{
    static QRegExpValidator* const s_validator = makeValidator(QStringLiteral("^[0-9]+(\\.[0-9]{2})"));
    return s_validator;
}

QRegExpValidator* LuValidator::threeDecimalsValidator()
{
    static QRegExpValidator* const s_validator = makeValidator(QStringLiteral("^[0-9]+(\\.[0-9]{3})"));
    return s_validator;
}

QRegExpValidator* LuValidator::ipv4Validator()
{
    // Each part allows 0 to 199, 200 to 249 or 250 to 255 by one alternative each, so "256" is
    // refused.
    static QRegExpValidator* const s_validator = makeValidator(QStringLiteral(
        "^([1]?\\d\\d?|2[0-4]\\d|25[0-5])\\.([1]?\\d\\d?|2[0-4]\\d|25[0-5])\\.([1]?\\d\\d?|2[0-4]\\d|25[0-5])"
        "\\.([1]?\\d\\d?|2[0-4]\\d|25[0-5])$"));
    return s_validator;
}

QRegExpValidator* LuValidator::digitsCommasHyphensValidator()
{
    static QRegExpValidator* const s_validator = makeValidator(QStringLiteral("[0-9,-]{20}"));
    return s_validator;
}

QRegExpValidator* LuValidator::noBlankValidator()
{
    static QRegExpValidator* const s_validator = makeValidator(QStringLiteral("^[^ ]{20}"));
    return s_validator;
}
