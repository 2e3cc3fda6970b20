// Decoding a 500-lesson schedule reply: the codec against a bare QJsonDocument parse with the
// same field reads, on the same bytes.
#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/lujsoncodec.h"
#include "schedulereply.h"

namespace {

// Supplies one shared reply to two benchmarks that turn it into the same list type, one through
// the codec and one through hand-written field reads. The static is filled on the first call and
// lives until exit, so the references stay valid. Both fetch it before their loops, which keeps
// generating it out of the figures.
const QByteArray& reply()
{
    static const QByteArray s_bytes = scheduleReply(500);
    return s_bytes;
}

void BM_LuJsonCodecSchedule(benchmark::State& state)
{
    const QByteArray& body = reply();
    for (auto _ : state) {
        // A fresh list each pass, as in the other benchmark, so both figures include filling and
        // freeing it.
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
        // If parsing fails, the document is null and object() is empty, so ok becomes false and
        // the list stays empty.
        const QJsonObject envelope = QJsonDocument::fromJson(body).object();
        // The default of -1 makes a missing or non-numeric errorCode count as failure; toInt()
        // alone would return 0 and pass as success.
        const bool ok = envelope.value(QStringLiteral("success")).toBool()
            && envelope.value(QStringLiteral("errorCode")).toInt(-1) == 0;
        const QJsonArray data = envelope.value(QStringLiteral("data")).toArray();
        for (const QJsonValue& element : data) {
            const QJsonObject object = element.toObject();
            LuCourseBriefInfo info;
            // A missing key does not stop the loop: these reads then give 0, false or an empty
            // string.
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
        // Nothing else reads ok, so this keeps the envelope check from being optimised away.
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * body.size());
}

} // namespace

BENCHMARK(BM_LuJsonCodecSchedule)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareQJsonDocumentSchedule)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
