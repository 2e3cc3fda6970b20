/*
 * Checks the log masker from two sides. The first pair of methods feeds whole texts through the
 * masker and compares the result character for character, so a row also proves that spacing, key
 * order and neighbouring values stay as they were. The second pair builds long texts whose secret
 * lies across a cut and looks for leaked pieces in the shortened line. The data methods supply
 * rows to the test of the same name, and each text is tried as a QString and as its UTF-8 bytes.
 */
#include <QtTest>

#include "service/lulogmasker.h"

// What reaches a log: every secret masked, everything else as it stands.
class TstLogMasker : public QObject {
    Q_OBJECT

private slots:
    void masks_data();
    void masks();
    void cutLine_data();
    void cutLine();
};

void TstLogMasker::masks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("indented body") << "{\n    \"channel\": \"PC\",\n    \"phone\": \"13800000000\",\n    \"smsCode\": "
                                      "\"864213\"\n}\n"
                                   << "{\n    \"channel\": \"PC\",\n    \"phone\": \"138****0000\",\n    \"smsCode\": "
                                      "\"******\"\n}\n";
    QTest::newRow("nested reply") << R"({"data":{"user":{"accessToken":"SECRET","id":42}},"success":true})"
                                  << R"({"data":{"user":{"accessToken":"******","id":42}},"success":true})";
    // A masked value comes out as a JSON string even if it was something else before: the number
    // 864213 becomes "******" with quotes added, and the object in the next row is replaced as a
    // whole.
    QTest::newRow("number value") << R"({"smsCode":864213})"
                                  << R"({"smsCode":"******"})";
    QTest::newRow("object value") << R"({"accessToken":{"v":"SECRET"},"id":1})"
                                  << R"({"accessToken":"******","id":1})";
    QTest::newRow("spellings and case")
        << R"([{"ACCESS-TOKEN":"SECRET"},{"access_token":"SECRET","AccessToken":"S"}])"
        << R"([{"ACCESS-TOKEN":"******"},{"access_token":"******","AccessToken":"******"}])";
    QTest::newRow("JSON in a string") << R"({"data":"{\"accessToken\":\"SECRET\",\"id\":1}"})"
                                      << R"({"data":"{\"accessToken\":\"******\",\"id\":1}"})";
    // Inside the nested text the value is x"ySECRET, with its quote escaped once there and again
    // in the outer string. A masker that stopped at that quote would leave ySECRET in view.
    QTest::newRow("escaped quote in a nested value") << R"({"data":"{\"accessToken\":\"x\\\"ySECRET\"}"})"
                                                     << R"({"data":"{\"accessToken\":\"******\"}"})";
    QTest::newRow("key written with an escape") << R"({"access\u0054oken":"SECRET"})"
                                                << R"({"access\u0054oken":"******"})";
    QTest::newRow("URL in a string") << R"({"url":"https://h.example/p?accessToken=SECRET&a=1"})"
                                     << R"({"url":"https://h.example/p?accessToken=******&a=1"})";
    QTest::newRow("query") << "https://api.example.com/qm-common/sms?phone=13912345678&smsCode=864213"
                           << "https://api.example.com/qm-common/sms?phone=139****5678&smsCode=******";
    // The key is recognised in its decoded form, where %54 is T, but it is written back as it
    // came.
    QTest::newRow("%-encoded query key") << "https://api.example.com/x?access%54oken=SECRET&a=1"
                                         << "https://api.example.com/x?access%54oken=******&a=1";
    QTest::newRow("token in a query") << "https://pay.example.com/hours?token=SECRET&stuId=42"
                                      << "https://pay.example.com/hours?token=******&stuId=42";
    QTest::newRow("URL followed by a body") << R"(https://api.example.com/a{"smsCode": "864213"})"
                                            << R"(https://api.example.com/a{"smsCode": "******"})";
    QTest::newRow("not JSON") << R"({"accessToken":"SECRET",)"
                              << R"({"accessToken":"******",)";
    // Key names must match as a whole: phones, tokenCount and tokens contain a masked name but
    // pass unchanged.
    QTest::newRow("nothing secret") << R"({"phones":2,"tokenCount":3,"u":"https://h.example/?tokens=1"})"
                                    << R"({"phones":2,"tokenCount":3,"u":"https://h.example/?tokens=1"})";

    // The telephone number keeps its first 3 and last 4 characters, wherever it stands.
    QTest::newRow("phone in a user record")
        << R"({"data":{"id":42,"phone":"13800138000","students":[{"PHONE":"15912345678"}]}})"
        << R"({"data":{"id":42,"phone":"138****8000","students":[{"PHONE":"159****5678"}]}})";
    QTest::newRow("phone as a number") << R"({"phone":13800138000})"
                                       << R"({"phone":"138****8000"})";
    // Seven digits would be shown in full by a first 3 and last 4, so this value is masked
    // completely.
    QTest::newRow("phone too short to keep anything") << R"({"phone":"1380013"})"
                                                      << R"({"phone":"******"})";
    QTest::newRow("phone in JSON in a string") << R"({"data":"{\"phone\":\"13800138000\"}"})"
                                               << R"({"data":"{\"phone\":\"138****8000\"}"})";
    QTest::newRow("phone after a URL") << R"(https://api.example.com/a{"phone": "13800138000", "smsCode": "1"})"
                                       << R"(https://api.example.com/a{"phone": "138****8000", "smsCode": "******"})";
    QTest::newRow("phone in a broken text") << R"({"phone":"13800138000",)"
                                            << R"({"phone":"138****8000",)";
}

void TstLogMasker::masks()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(LuLogMasker::mask(text), expected);
    QCOMPARE(LuLogMasker::mask(text.toUtf8()), expected);
}

void TstLogMasker::cutLine_data()
{
    // %1 pads the text so that the secret %2 runs through the end of the masked head; the secret of
    // 180 'A' before it is masked to a few characters, which brings that end into the line.
    QTest::addColumn<QString>("text");
    const QString early(180, QLatin1Char('A'));
    const QString rest(3000, QLatin1Char('r'));
    QTest::newRow("JSON value") << QStringLiteral(R"({"pad":"%1","accessToken":")") + early
            + QStringLiteral(R"(","smsCode":"%2","text":")") + rest + QStringLiteral(R"("})");
    QTest::newRow("JSON in a string") << QStringLiteral(R"({"pad":"%1","data":"{"accessToken":")") + early
            + QStringLiteral(R"(","access_token":"%2","text":")") + rest + QStringLiteral(R"("}"})");
    QTest::newRow("key written with an escape") << QStringLiteral(R"({"pad":"%1","accessToken":")") + early
            + QStringLiteral(R"(","accessToken":"%2","text":")") + rest + QStringLiteral(R"("})");
    QTest::newRow("not JSON") << QStringLiteral(R"(reply %1 "accessToken":")") + early
            + QStringLiteral(R"(", "smsCode": "%2", "text": ")") + rest;
    QTest::newRow("query") << QStringLiteral("https://h.example/p?pad=%1&accessToken=") + early
            + QStringLiteral("&token=%2&text=") + rest;
}

void TstLogMasker::cutLine()
{
    // A long text is masked only as far as its line reaches: a secret that the cut runs through must
    // be masked or dropped, never shown in part.
    QFETCH(QString, text);
    constexpr int maxLength = 100;
    // The secret is 80 characters long, so 20 of them fall before the end of the head and 60 after
    // it. Its start and its run of Q are both easy to find if a part leaks.
    const QString secret = QStringLiteral("tok-") + QString(76, QLatin1Char('Q'));
    const int headLength = 2 * maxLength + 64;
    // indexOf finds %2 while %1 still takes two characters, hence the - 2. After the padding goes
    // in, the secret starts at 264 - 20 = 244 in each row. In the "JSON value" row %2 stands at
    // 220, so 26 characters of padding give 26 + 218 = 244.
    const int padding = headLength - 20 - (text.indexOf(QLatin1String("%2")) - 2);
    QVERIFY(padding >= 0);
    // The two-argument arg() fills both places in one pass, so neither inserted text is searched
    // for further markers.
    text = text.arg(QString(padding, QLatin1Char('p')), secret);
    // Guards the set-up: if a row's text changes so that the secret no longer crosses the end of
    // the head, the test fails here instead of passing without testing the cut.
    QVERIFY(text.indexOf(secret) < headLength && text.indexOf(secret) + secret.size() > headLength);

    const QString line = LuLogMasker::maskedLine(text, maxLength);
    for (const QString& piece : { QStringLiteral("tok-"), QStringLiteral("QQ"), QStringLiteral("AA") })
        QVERIFY2(!line.contains(piece), qPrintable(line));
    // One line of the length asked for, with a note of how much of the text was left out.
    const QRegularExpressionMatch note = QRegularExpression(QStringLiteral(" \\.\\.\\.\\[\\+(\\d+)\\]$")).match(line);
    QVERIFY2(note.hasMatch(), qPrintable(line));
    // The note is extra to the length asked for: the text before it may take up to 100 characters.
    QVERIFY(note.capturedStart() <= maxLength);
    // Everything past the head of 264 characters has to be counted as left out; what was dropped
    // inside the head can only raise the number.
    QVERIFY2(note.captured(1).toInt() >= text.size() - headLength, qPrintable(line));
    QCOMPARE(LuLogMasker::maskedLine(text.toUtf8(), maxLength), line);
}

QTEST_GUILESS_MAIN(TstLogMasker)
#include "tst_logmasker.moc"
