// Decoding a 500-lesson schedule reply: the codec against a bare QJsonDocument parse with the
// same field reads, on the same bytes.
#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/lujsoncodec.h"

namespace {

QByteArray scheduleReply(int lessons)
{
    QJsonArray data;
    for (int i = 0; i < lessons; ++i) {
        QJsonObject lesson;
        lesson.insert(QStringLiteral("id"), 10000 + i);
        lesson.insert(
            QStringLiteral("classDate"), QStringLiteral("2021-09-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        lesson.insert(QStringLiteral("courseDetailEnName"), QStringLiteral("Unit %1: Colours and shapes").arg(i));
        lesson.insert(QStringLiteral("courseDetailCnName"), QStringLiteral("第%1课 颜色和形状").arg(i));
        lesson.insert(QStringLiteral("courseDetailDescription"),
            QStringLiteral("Children name the colours and shapes around them and answer in full sentences."));
        lesson.insert(
            QStringLiteral("courseDetailCoverHPhoto"), QStringLiteral("https://cdn.example.com/cover/%1.png").arg(i));
        lesson.insert(
            QStringLiteral("courseDetailPrepareUrl"), QStringLiteral("https://cdn.example.com/prepare/%1.mp4").arg(i));
        lesson.insert(QStringLiteral("startTime"), QStringLiteral("18:30"));
        lesson.insert(QStringLiteral("duration"), 1500);
        lesson.insert(QStringLiteral("isPay"), i % 3 != 0);
        lesson.insert(QStringLiteral("remainLessonCnt"), 500 - i);
        data.append(lesson);
    }
    QJsonObject envelope;
    envelope.insert(QStringLiteral("success"), true);
    envelope.insert(QStringLiteral("errorCode"), 0);
    envelope.insert(QStringLiteral("errorMessage"), QString());
    envelope.insert(QStringLiteral("total"), lessons);
    envelope.insert(QStringLiteral("data"), data);
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

const QByteArray& reply()
{
    static const QByteArray bytes = scheduleReply(500);
    return bytes;
}

void BM_LuJsonCodecSchedule(benchmark::State& state)
{
    const QByteArray& body = reply();
    for (auto _ : state) {
        LuCourseBriefInfoList list;
        LuReplyStatus status;
        const bool ok = LuJsonCodec::jsonToCourseBriefInfoList(body, &list, &status);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * body.size());
}

void BM_BareQJsonDocumentSchedule(benchmark::State& state)
{
    const QByteArray& body = reply();
    for (auto _ : state) {
        LuCourseBriefInfoList list;
        const QJsonObject envelope = QJsonDocument::fromJson(body).object();
        const bool ok = envelope.value(QStringLiteral("success")).toBool()
            && envelope.value(QStringLiteral("errorCode")).toInt(-1) == 0;
        const QJsonArray data = envelope.value(QStringLiteral("data")).toArray();
        for (const QJsonValue& element : data) {
            const QJsonObject object = element.toObject();
            LuCourseBriefInfo info;
            info.id = object.value(QStringLiteral("id")).toInt();
            info.classDate = object.value(QStringLiteral("classDate")).toString();
            info.courseDetailEnName = object.value(QStringLiteral("courseDetailEnName")).toString();
            info.courseDetailCnName = object.value(QStringLiteral("courseDetailCnName")).toString();
            info.courseDetailDescription = object.value(QStringLiteral("courseDetailDescription")).toString();
            info.courseDetailCoverHPhoto = object.value(QStringLiteral("courseDetailCoverHPhoto")).toString();
            info.courseDetailPrepareUrl = object.value(QStringLiteral("courseDetailPrepareUrl")).toString();
            info.startTime = object.value(QStringLiteral("startTime")).toString();
            info.duration = object.value(QStringLiteral("duration")).toInt();
            info.isPay = object.value(QStringLiteral("isPay")).toBool();
            info.remainLessonCnt = object.value(QStringLiteral("remainLessonCnt")).toInt();
            list.append(info);
        }
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * body.size());
}

} // namespace

BENCHMARK(BM_LuJsonCodecSchedule)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareQJsonDocumentSchedule)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
