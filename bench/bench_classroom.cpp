// Decoding one classroom room update (msgTag 5001) with a teacher and four students: the classroom
// decoder (with the frame splitter in front, as the socket runs it) against a bare QJsonDocument
// parse of the same text.
#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

#include "connection/luwebsocketframesplitter.h"
#include "model/lujsoncodec.h"
#include "model/luwebsocketlogindata.h"

namespace {

// Builds one room update as text and times three ways of handling it: split plus decode, a plain
// JSON parse, and the split alone. Each benchmark builds the text before its loop, so building it
// is never timed. Comparing the first figure with the other two shows how much of the decoding
// time goes to splitting and how much to work beyond a generic parse.
QString roomUpdate()
{
    QJsonObject teacher;
    teacher.insert(QStringLiteral("userId"), 9001);
    teacher.insert(QStringLiteral("cnName"), QStringLiteral("李老师"));
    teacher.insert(QStringLiteral("enName"), QStringLiteral("Miss Lee"));
    teacher.insert(QStringLiteral("online"), 1);
    QJsonArray students;
    for (int i = 0; i < 4; ++i) {
        QJsonObject student;
        student.insert(QStringLiteral("userId"), 1234 + i);
        student.insert(QStringLiteral("cnName"), QStringLiteral("学生%1").arg(i));
        student.insert(QStringLiteral("enName"), QStringLiteral("Student %1").arg(i));
        student.insert(QStringLiteral("awardCount"), 3 * i);
        // Alternates over the four students: 0, 1, 0, 1, so both values of the flag occur in the
        // text.
        student.insert(QStringLiteral("online"), i % 2);
        students.append(student);
    }
    QJsonObject message;
    message.insert(QStringLiteral("msgTag"), 5001);
    message.insert(QStringLiteral("channelName"), QStringLiteral("lu-class-3001"));
    message.insert(QStringLiteral("companionUrl"), QStringLiteral("https://cdn.example.com/companion/3001.xml"));
    message.insert(QStringLiteral("currentTime"), QStringLiteral("2021-09-01 18:35:12"));
    message.insert(QStringLiteral("startTime"), 1630492200);
    message.insert(QStringLiteral("pageIndex"), 3);
    message.insert(QStringLiteral("pageStep"), 1);
    message.insert(QStringLiteral("roomId"), 3001);
    message.insert(QStringLiteral("realRoomId"), 73001);
    message.insert(QStringLiteral("stageIndex"), 2);
    message.insert(QStringLiteral("heartbeatInterval"), 10);
    message.insert(QStringLiteral("leaseExpirationDuration"), 30);
    message.insert(QStringLiteral("teacher"), teacher);
    message.insert(QStringLiteral("student"), students);
    // QJsonObject keeps its keys sorted, so the text lists them alphabetically, not in the order
    // inserted above; msgTag is not the first key.
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// The handler is process-wide and is not restored, so benchmarks that run later stay quiet too.
void silence()
{
    // The decoder writes debug lines; a terminal would dominate the figure.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

void BM_DecodeRoomUpdate(benchmark::State& state)
{
    silence();
    const QString text = roomUpdate();
    LuWebSocketLoginData stored;
    for (auto _ : state) {
        const QStringList pieces = LuWebSocketFrameSplitter::split(text);
        // Each pass starts from a copy of the same default state, so nothing decoded in one pass
        // carries over into the next. The copy is part of the measured time.
        LuWebSocketLoginData login = stored;
        int msgTag = 0;
        QVariant payload;
        benchmark::DoNotOptimize(LuJsonCodec::parseWebSocketMessage(pieces.constFirst(), &msgTag, &payload, &login));
        benchmark::DoNotOptimize(login.students.size());
    }
    // Counts UTF-8 bytes, not QString characters: the teacher's three-character Chinese name
    // counts as 9.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.toUtf8().size());
}
BENCHMARK(BM_DecodeRoomUpdate);

void BM_BareJsonParse(benchmark::State& state)
{
    const QString text = roomUpdate();
    for (auto _ : state) {
        // fromJson takes bytes, so the conversion from QString stays inside the loop and belongs
        // to the cost of this route.
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        benchmark::DoNotOptimize(document.object().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.toUtf8().size());
}
BENCHMARK(BM_BareJsonParse);

void BM_SplitOnly(benchmark::State& state)
{
    const QString text = roomUpdate();
    // Using the size keeps the compiler from dropping the split as unused work.
    for (auto _ : state)
        benchmark::DoNotOptimize(LuWebSocketFrameSplitter::split(text).size());
}
BENCHMARK(BM_SplitOnly);

} // namespace

BENCHMARK_MAIN();
