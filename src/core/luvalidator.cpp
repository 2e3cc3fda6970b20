#include "core/luvalidator.h"

#include <QRegExp>
#include <QRegExpValidator>

namespace {
QRegExpValidator* makeValidator(const QString& pattern)
{
    return new QRegExpValidator(QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp));
}
} // namespace

QRegExpValidator* LuValidator::phoneNumberValidator()
{
    static QRegExpValidator* const validator = makeValidator(QStringLiteral("^1[0-9]{10}"));
    return validator;
}

QRegExpValidator* LuValidator::verifyCodeValidator()
{
    static QRegExpValidator* const validator = makeValidator(QStringLiteral("[0-9]{6}"));
    return validator;
}

QRegExpValidator* LuValidator::digitsValidator()
{
    static QRegExpValidator* const validator = makeValidator(QStringLiteral("[0-9]+"));
    return validator;
}

QRegExpValidator* LuValidator::integerValidator()
{
    static QRegExpValidator* const validator = makeValidator(QStringLiteral("-?[0-9]+"));
    return validator;
}

QRegExpValidator* LuValidator::oneDecimalValidator()
{
    static QRegExpValidator* const validator = makeValidator(QStringLiteral("^[0-9]+(\\.[0-9]{1})"));
    return validator;
}

QRegExpValidator* LuValidator::twoDecimalsValidator()
{
    static QRegExpValidator* const validator = makeValidator(QStringLiteral("^[0-9]+(\\.[0-9]{2})"));
    return validator;
}

QRegExpValidator* LuValidator::threeDecimalsValidator()
{
    static QRegExpValidator* const validator = makeValidator(QStringLiteral("^[0-9]+(\\.[0-9]{3})"));
    return validator;
}

QRegExpValidator* LuValidator::ipv4Validator()
{
    static QRegExpValidator* const validator = makeValidator(QStringLiteral(
        "^([1]?\\d\\d?|2[0-4]\\d|25[0-5])\\.([1]?\\d\\d?|2[0-4]\\d|25[0-5])\\.([1]?\\d\\d?|2[0-4]\\d|25[0-5])"
        "\\.([1]?\\d\\d?|2[0-4]\\d|25[0-5])$"));
    return validator;
}

QRegExpValidator* LuValidator::digitsCommasHyphensValidator()
{
    static QRegExpValidator* const validator = makeValidator(QStringLiteral("[0-9,-]{20}"));
    return validator;
}

QRegExpValidator* LuValidator::noBlankValidator()
{
    static QRegExpValidator* const validator = makeValidator(QStringLiteral("^[^ ]{20}"));
    return validator;
}
