// Cutting received classroom frames into JSON texts, decoding the pieces, and the texts of the
// messages the student client sends.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "connection/luwebsocketframesplitter.h"
#include "connection/luwebsocketloginmessage.h"
#include "connection/luwebsocketlogoutmessage.h"
#include "connection/luwebsocketmessage.h"
#include "connection/luwebsocketteacherpagetobroadcastmessage.h"
#include "connection/luwebsokctawardbroadcastmessage.h"
#include "connection/luwebsokctendclassbroadcastmessage.h"
#include "connection/luwebsokctjschoicemessage.h"
#include "connection/luwebsokctstageindexmessage.h"
#include "model/lucoursebriefinfo.h"
#include "model/lujsoncodec.h"
#include "model/lumetatypes.h"
#include "model/lustudentdatamanager.h"

// Checks the way from a received text frame to decoded messages, and the JSON that outgoing
// messages produce. The split and decode tests are table-driven: a frame goes through
// LuWebSocketFrameSplitter::split(), and decodePieces() hands the resulting pieces one by one to
// LuJsonCodec. The message tests go the other way, building message objects and parsing their
// toJson() text back. These depend on the user and lesson that initTestCase() puts into the shared
// LuStudentDataManager, since the expected userId, roomId and accessToken are the values stored
// there.
class TestClassroomFrames : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void split_data();
    void split();
    void decodePieces_data();
    void decodePieces();
    void messageMembers_data();
    void messageMembers();
    void serialisedTwice();
};

void TestClassroomFrames::initTestCase()
{
    registerLuMetaTypes();
    // These values come back as literals in the message tests: 1234 as userId, "tok-123" as the
    // login's accessToken and 3001 as roomId. Change them in both places. Qt Test runs
    // initTestCase() before the data functions, so the store is already filled when
    // messageMembers_data() constructs the messages.
    UserData user;
    user.id = 1234;
    user.accessToken = QStringLiteral("tok-123");
    LuStudentDataManager::instance()->setUserData(user);
    LuCourseBriefInfo lesson;
    lesson.id = 3001;
    LuStudentDataManager::instance()->setCurrentCourseBriefInfo(lesson);
}

void TestClassroomFrames::split_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QStringList>("pieces");

    QTest::newRow("one object") << R"({"msgTag":11})" << QStringList { R"({"msgTag":11})" };
    // The splitter cuts between the two braces, so each piece keeps its own: the closing brace
    // stays with the left piece and the opening one starts the right piece.
    QTest::newRow("three glued, in order")
        << R"({"msgTag":11}{"msgTag":2007,"pageIndex":2}{"msgTag":2009})"
        << QStringList { R"({"msgTag":11})", R"({"msgTag":2007,"pageIndex":2})", R"({"msgTag":2009})" };
    QTest::newRow("}{ inside a string value") << R"({"msgTag":3000,"t":"a}{b"}{"msgTag":11})"
                                              << QStringList { R"({"msgTag":3000,"t":"a}{b"})", R"({"msgTag":11})" };
    QTest::newRow("escaped quote before }{ in a string")
        << R"({"msgTag":3001,"t":"say \"}{\" \\"}{"msgTag":11})"
        << QStringList { R"({"msgTag":3001,"t":"say \"}{\" \\"})", R"({"msgTag":11})" };
    QTest::newRow("nested objects are not cut")
        << R"({"msgTag":5003,"student":{"userId":1}}{"msgTag":11})"
        << QStringList { R"({"msgTag":5003,"student":{"userId":1}})", R"({"msgTag":11})" };
    // The frame is not valid JSON, yet it must stay whole: the }{ lies inside the outer object and
    // its array, and only a boundary at the outermost level counts.
    QTest::newRow("}{ between nested values stays")
        << R"({"a":[{"b":1}{"c":2}]})" << QStringList { R"({"a":[{"b":1}{"c":2}]})" };
    QTest::newRow("not JSON, no boundary") << "hello world" << QStringList { "hello world" };
    // An empty frame gives a list with one empty piece, not an empty list.
    QTest::newRow("empty") << "" << QStringList { "" };
    QTest::newRow("blank between objects is no boundary")
        << R"({"msgTag":11} {"msgTag":11})" << QStringList { R"({"msgTag":11} {"msgTag":11})" };
    // A closing brace without an opening one must not upset the nesting count: the }{ after "x"
    // still counts as outermost and is cut.
    QTest::newRow("stray closing brace") << "x}{y" << QStringList { "x}", "{y" };
    // The string opened before "a" is closed only by the quote in front of msgTag, so the }{ lies
    // inside it. The quote after msgTag then opens another string that runs to the end, and no cut
    // is made.
    QTest::newRow("unterminated string swallows the rest")
        << R"({"t":"a}{"msgTag":11})" << QStringList { R"({"t":"a}{"msgTag":11})" };
}

void TestClassroomFrames::split()
{
    QFETCH(QString, frame);
    QFETCH(QStringList, pieces);
    const QStringList result = LuWebSocketFrameSplitter::split(frame);
    QCOMPARE(result, pieces);
    // Splitting must lose and add nothing: the pieces joined without a separator give back the
    // frame, character for character.
    QCOMPARE(result.join(QString()), frame);
}

void TestClassroomFrames::decodePieces_data()
{
    QTest::addColumn<QString>("frame");
    // Per piece: the decoder's result, and the msgTag when it returned 0.
    QTest::addColumn<QList<int>>("results");
    // A tag of -1 means that the decoder left the caller's variable alone, because decodePieces()
    // sets it to -1 before each call. Each row needs one tag per result.
    QTest::addColumn<QList<int>>("tags");

    QTest::newRow("glued heartbeat, page turn, end of class")
        << R"({"msgTag":11}{"msgTag":2007,"pageIndex":3,"pageStep":2}{"msgTag":2009})" << QList<int> { 0, 0, 0 }
        << QList<int> { 11, 2007, 2009 };
    // Cut at every "}{", the award's name broke into pieces that decoded as 101 and ended the class.
    QTest::newRow("}{ in a name stays one award")
        << R"({"msgTag":5003,"count":1,"student":{"userId":7,"awardCount":9,"enName":"}{"}})" << QList<int> { 0 }
        << QList<int> { 5003 };
    QTest::newRow("not JSON") << "not json" << QList<int> { 101 } << QList<int> { -1 };
    QTest::newRow("JSON array") << "[1,2]" << QList<int> { 101 } << QList<int> { -1 };
    QTest::newRow("no msgTag") << R"({"page":1})" << QList<int> { 101 } << QList<int> { -1 };
    // An errorCode other than 0 becomes the result and wins over a msgTag in the same object: the
    // second piece returns 106 and its msgTag 101 is not reported. An errorCode that is not a
    // number gives -1.
    QTest::newRow("error codes") << R"({"errorCode":102}{"errorCode":106,"msgTag":101}{"errorCode":"x"})"
                                 << QList<int> { 102, 106, -1 } << QList<int> { -1, -1, -1 };
    QTest::newRow("errorCode 0 is a message")
        << R"({"errorCode":0,"msgTag":2009})" << QList<int> { 0 } << QList<int> { 2009 };
}

void TestClassroomFrames::decodePieces()
{
    QFETCH(QString, frame);
    QFETCH(QList<int>, results);
    QFETCH(QList<int>, tags);
    const QStringList pieces = LuWebSocketFrameSplitter::split(frame);
    // Checked before the loop because results.at(i) needs an entry for each piece; on a mismatch
    // QCOMPARE leaves the function.
    QCOMPARE(pieces.size(), results.size());
    for (int i = 0; i < pieces.size(); ++i) {
        int tag = -1;
        QVariant payload;
        LuWebSocketLoginData login;
        QCOMPARE(LuJsonCodec::parseWebSocketMessage(pieces.at(i), &tag, &payload, &login), results.at(i));
        QCOMPARE(tag, tags.at(i));
    }
}

void TestClassroomFrames::messageMembers_data()
{
    // The rows hold different subclasses behind one base pointer. The shared pointer lets the test
    // table copy and fetch a row without copying or slicing the message.
    QTest::addColumn<QSharedPointer<LuWebSocketMessage>>("message");
    QTest::addColumn<int>("msgTag");
    // The members beyond the common ones, with their values.
    QTest::addColumn<QJsonObject>("own");
    QTest::addColumn<bool>("clientReceivers");

    using Message = QSharedPointer<LuWebSocketMessage>;
    QTest::newRow("heartbeat") << Message(new LuWebSocketMessage(11)) << 11 << QJsonObject() << true;
    QTest::newRow("login") << Message(new LuWebSocketLoginMessage) << 101
                           << QJsonObject { { "accessToken", "tok-123" } } << false;
    QTest::newRow("logout") << Message(new LuWebSocketLogoutMessage) << 102 << QJsonObject() << false;
    QTest::newRow("choice") << Message(new LuWebSokctJSChoiceMessage(2)) << 2008 << QJsonObject { { "select", 2 } }
                            << false;
    // The award and the stage message share msgTag 6001; only their own members, dstUserId and
    // count against stageIndex, tell them apart.
    QTest::newRow("award") << Message(new LuWebSokctAwardBroadcastMessage(77, 3)) << 6001
                           << QJsonObject { { "dstUserId", 77 }, { "count", 3 } } << false;
    QTest::newRow("stage") << Message(new LuWebSokctStageIndexMessage(4)) << 6001 << QJsonObject { { "stageIndex", 4 } }
                           << false;
    QTest::newRow("page turn") << Message(new LuWebSocketTeacherPageToBroadcastMessage(5, 1)) << 2007
                               << QJsonObject { { "pageIndex", 5 }, { "pageStep", 1 } } << false;
    QTest::newRow("end of class") << Message(new LuWebSokctEndClassBroadcastMessage) << 2009 << QJsonObject() << false;
}

void TestClassroomFrames::messageMembers()
{
    QFETCH(QSharedPointer<LuWebSocketMessage>, message);
    QFETCH(int, msgTag);
    QFETCH(QJsonObject, own);
    QFETCH(bool, clientReceivers);

    const QString text = message->toJson();
    const QJsonObject json = QJsonDocument::fromJson(text.toUtf8()).object();
    // Qt's indented form: keys in order, four blanks, a line feed at the end.
    QCOMPARE(text, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented)));
    // The line feed and the four blanks pin msgTag to the top level of the indented text, and the
    // missing quotes around the value show that it is written as a number.
    QVERIFY(text.contains(QStringLiteral("\n    \"msgTag\": %1").arg(msgTag)));

    QStringList expectedKeys { "msgTag", "userId", "roomId", "platform", "role", "source", "h5Receivers", "timestamp",
        "uuid" };
    if (clientReceivers)
        expectedKeys << "clientReceivers";
    expectedKeys << own.keys();
    // Both lists are sorted and compared whole, so a missing member fails as well as an unexpected
    // one. The award, for example, must have exactly 11 keys: the nine common ones plus dstUserId
    // and count.
    QStringList keys = json.keys();
    keys.sort();
    expectedKeys.sort();
    QCOMPARE(keys, expectedKeys);

    QCOMPARE(json.value("msgTag").toInt(), msgTag);
    QCOMPARE(json.value("userId").toInt(), 1234);
    QCOMPARE(json.value("roomId").toInt(), 3001);
    QCOMPARE(json.value("platform").toString(), QStringLiteral("WIN"));
    QCOMPARE(json.value("role").toString(), QStringLiteral("STUDENT"));
    QCOMPARE(json.value("source").toString(), QStringLiteral("CLIENT"));
    QCOMPARE(json.value("h5Receivers").toArray(), QJsonArray());
    if (clientReceivers)
        QCOMPARE(json.value("clientReceivers").toArray(), QJsonArray());
    // The timestamp is in whole seconds since the epoch. Two seconds of tolerance cover the time
    // between making the message and this check.
    QVERIFY(qAbs(json.value("timestamp").toVariant().toLongLong() - QDateTime::currentSecsSinceEpoch()) <= 2);
    // The uuid is 32 lowercase hex digits, without the braces and hyphens of the usual notation.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(json.value("uuid").toString()).hasMatch());
    // The comparison is between JSON values, so the type counts too: a select of "2" would not
    // equal 2.
    for (auto it = own.constBegin(); it != own.constEnd(); ++it)
        QCOMPARE(json.value(it.key()), it.value());
}

// One message object may be serialised more than once: each toJson() call makes a new uuid, while
// the timestamp is the same in both texts.
void TestClassroomFrames::serialisedTwice()
{
    LuWebSocketMessage heartbeat(11);
    const QJsonObject first = QJsonDocument::fromJson(heartbeat.toJson().toUtf8()).object();
    const QJsonObject second = QJsonDocument::fromJson(heartbeat.toJson().toUtf8()).object();
    QVERIFY(first.value("uuid") != second.value("uuid"));
    QCOMPARE(first.value("timestamp"), second.value("timestamp"));
}

// The guiless main creates a QCoreApplication, so this test needs no display, and widgets cannot
// be used in it.
QTEST_GUILESS_MAIN(TestClassroomFrames)
#include "tst_classroomframes.moc"
