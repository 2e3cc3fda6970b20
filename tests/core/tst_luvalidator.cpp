/*
 * Checks which texts the shared input validators accept, reject or regard as unfinished. A table
 * of rows holds a factory function, a text and the expected state, and the test body runs once per
 * row, calling the factory and validating the text. Acceptable means the whole text matches the
 * pattern, Intermediate that typing more could still complete it, and Invalid that no continuation
 * can. A separate test pins down the sharing, ownership and exact patterns of two of the
 * validators.
 */
#include "core/luvalidator.h"

#include <QRegExpValidator>
#include <QtTest>

using Factory = QRegExpValidator* (*)();
// Test data columns are stored by metatype, so addColumn and QFETCH compile for the function
// pointer and the state enum only with these declarations.
Q_DECLARE_METATYPE(Factory)
Q_DECLARE_METATYPE(QValidator::State)

class TstLuValidator : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds the table by the _data suffix, so this slot and validate() must be renamed
    // together.
    void validate_data();
    void validate();
    void sharedWithoutParent();
};

void TstLuValidator::validate_data()
{
    // Each row streams its values in this column order and with these exact types, and QFETCH
    // looks them up by the names given here.
    QTest::addColumn<Factory>("factory");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QValidator::State>("state");

    const Factory code = &LuValidator::verifyCodeValidator;
    QTest::newRow("code six digits") << code << QStringLiteral("123456") << QValidator::Acceptable;
    // Five of six digits is a prefix of a match, hence Intermediate; a seventh digit can't be
    // undone by typing more, hence Invalid.
    QTest::newRow("code five digits") << code << QStringLiteral("12345") << QValidator::Intermediate;
    QTest::newRow("code empty") << code << QString() << QValidator::Intermediate;
    QTest::newRow("code seven digits") << code << QStringLiteral("1234567") << QValidator::Invalid;
    QTest::newRow("code letter") << code << QStringLiteral("12a456") << QValidator::Invalid;
    // Has the full length of six, so this fails on the character class alone.
    QTest::newRow("code trailing letter") << code << QStringLiteral("12345a") << QValidator::Invalid;

    const Factory phone = &LuValidator::phoneNumberValidator;
    QTest::newRow("phone eleven digits") << phone << QStringLiteral("13812345678") << QValidator::Acceptable;
    // Only the leading 1 is fixed: the ten digits after it may be anything, zeros included.
    QTest::newRow("phone other second digit") << phone << QStringLiteral("10000000000") << QValidator::Acceptable;
    QTest::newRow("phone ten digits") << phone << QStringLiteral("1381234567") << QValidator::Intermediate;
    QTest::newRow("phone first digit 2") << phone << QStringLiteral("23812345678") << QValidator::Invalid;
    // One wrong first digit is enough for Invalid, although the text is far too short.
    QTest::newRow("phone first digit 0") << phone << QStringLiteral("0") << QValidator::Invalid;
    QTest::newRow("phone twelve digits") << phone << QStringLiteral("138123456789") << QValidator::Invalid;
    QTest::newRow("phone letter") << phone << QStringLiteral("138a") << QValidator::Invalid;

    QTest::newRow("digits") << Factory(&LuValidator::digitsValidator) << QStringLiteral("0123")
                            << QValidator::Acceptable;
    QTest::newRow("digits letter") << Factory(&LuValidator::digitsValidator) << QStringLiteral("1a")
                                   << QValidator::Invalid;
    QTest::newRow("integer negative") << Factory(&LuValidator::integerValidator) << QStringLiteral("-42")
                                      << QValidator::Acceptable;
    QTest::newRow("integer sign only") << Factory(&LuValidator::integerValidator) << QStringLiteral("-")
                                       << QValidator::Intermediate;
    QTest::newRow("one decimal") << Factory(&LuValidator::oneDecimalValidator) << QStringLiteral("3.5")
                                 << QValidator::Acceptable;
    QTest::newRow("one decimal too many")
        << Factory(&LuValidator::oneDecimalValidator) << QStringLiteral("3.55") << QValidator::Invalid;
    // A bare 3 is still unfinished, because the point and its digit are required.
    QTest::newRow("one decimal no point")
        << Factory(&LuValidator::oneDecimalValidator) << QStringLiteral("3") << QValidator::Intermediate;
    QTest::newRow("two decimals") << Factory(&LuValidator::twoDecimalsValidator) << QStringLiteral("3.55")
                                  << QValidator::Acceptable;
    QTest::newRow("three decimals") << Factory(&LuValidator::threeDecimalsValidator) << QStringLiteral("3.555")
                                    << QValidator::Acceptable;
    QTest::newRow("ipv4") << Factory(&LuValidator::ipv4Validator) << QStringLiteral("192.168.1.254")
                          << QValidator::Acceptable;
    // 256 exceeds the octet range and no further typing repairs it.
    QTest::newRow("ipv4 256") << Factory(&LuValidator::ipv4Validator) << QStringLiteral("256.1.1.1")
                              << QValidator::Invalid;
    QTest::newRow("ipv4 partial") << Factory(&LuValidator::ipv4Validator) << QStringLiteral("10.0.")
                                  << QValidator::Intermediate;
    // Ten digits and ten separators make exactly 20 characters; the three characters of the next
    // row are too few, but still a valid beginning.
    QTest::newRow("digits commas hyphens 20") << Factory(&LuValidator::digitsCommasHyphensValidator)
                                              << QStringLiteral("1,2-3,4-5,6-7,8-9,0-") << QValidator::Acceptable;
    QTest::newRow("digits commas hyphens short")
        << Factory(&LuValidator::digitsCommasHyphensValidator) << QStringLiteral("1,2") << QValidator::Intermediate;
    QTest::newRow("no blank 20") << Factory(&LuValidator::noBlankValidator) << QStringLiteral("abcdefghij0123456789")
                                 << QValidator::Acceptable;
    // Fails because of the blank; a short text without one would be unfinished rather than
    // Invalid.
    QTest::newRow("no blank with blank") << Factory(&LuValidator::noBlankValidator) << QStringLiteral("ab cd")
                                         << QValidator::Invalid;
}

void TstLuValidator::validate()
{
    QFETCH(Factory, factory);
    QFETCH(QString, text);
    QFETCH(QValidator::State, state);
    // validate() takes the cursor position by non-const reference, so it needs a variable; the end
    // of the text is where the cursor stands after typing.
    int position = text.size();
    QCOMPARE(factory()->validate(text, position), state);
}

void TstLuValidator::sharedWithoutParent()
{
    // Two calls give the same pointer, so callers share one object and must not delete it, which
    // is why validate() above doesn't.
    QCOMPARE(LuValidator::phoneNumberValidator(), LuValidator::phoneNumberValidator());
    QVERIFY(LuValidator::phoneNumberValidator() != LuValidator::verifyCodeValidator());
    QCOMPARE(LuValidator::verifyCodeValidator()->parent(), nullptr);
    // No anchors are needed for six digits to be the limit, since the validator matches against
    // the whole text.
    QCOMPARE(LuValidator::verifyCodeValidator()->regExp().pattern(), QStringLiteral("[0-9]{6}"));
    QCOMPARE(LuValidator::phoneNumberValidator()->regExp().pattern(), QStringLiteral("^1[0-9]{10}"));
    QCOMPARE(LuValidator::phoneNumberValidator()->regExp().caseSensitivity(), Qt::CaseSensitive);
}

QTEST_MAIN(TstLuValidator)
#include "tst_luvalidator.moc"
