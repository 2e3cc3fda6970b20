// The schedule from its reply to the first card on screen, for 1, 7 and 500 lessons, beside the
// bare decode of the same reply: the page must add no cost that grows with the number of lessons
// (two cards serve every lesson). And the notice list painted with 500 rows beside 10.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include "app/lumainwindow.h"
#include "model/lujsoncodec.h"
#include "model/lustudentdatamanager.h"
#include "schedule/luclassbriefwidget.h"
#include "schedule/luclassbriefwidgetview.h"
#include "schedule/lulessoninfolistwidget.h"
#include "schedule/lustudentattendclasswidget.h"
#include "schedulereply.h"

namespace {

LuStudentAttendClassWidget* page()
{
    static LuStudentAttendClassWidget* s_page = [] {
        auto* widget = new LuStudentAttendClassWidget(LuMainWindow::instance());
        widget->resize(1345, 1060);
        return widget;
    }();
    return s_page;
}

// Decoded, stored (which signals the page), shown: the first card carries the first lesson's name.
void BM_ScheduleReplyToFirstCard(benchmark::State& state)
{
    const QByteArray body = scheduleReply(int(state.range(0)));
    LuStudentAttendClassWidget* attend = page();
    LuStudentDataManager* store = LuStudentDataManager::instance();
    for (auto _ : state) {
        LuCourseBriefInfoList list;
        LuReplyStatus status;
        LuJsonCodec::jsonToCourseBriefInfoList(body, &list, &status);
        store->setCourseBriefInfoList(list);
        attend->getCourseBriefDataListFinished(true, 0, QString());
        const QString shown = attend->pager()->shownCard()->findChild<QLabel*>(QStringLiteral("cnNameLabel"))->text();
        if (shown != list.first().courseDetailCnName)
            state.SkipWithError("first card not shown");
        benchmark::DoNotOptimize(shown);
    }
}

void BM_ScheduleDecodeOnly(benchmark::State& state)
{
    const QByteArray body = scheduleReply(int(state.range(0)));
    for (auto _ : state) {
        LuCourseBriefInfoList list;
        LuReplyStatus status;
        benchmark::DoNotOptimize(LuJsonCodec::jsonToCourseBriefInfoList(body, &list, &status));
        benchmark::DoNotOptimize(list);
    }
}

void BM_NoticeListPaint(benchmark::State& state)
{
    LuLessonInfoListWidget list;
    list.resize(943, 627);
    for (int i = 0; i < state.range(0); ++i) {
        LuCoursePartDetailInfo lesson;
        lesson.id = i;
        lesson.cnName = QStringLiteral("第%1课").arg(i + 1);
        lesson.enName = QStringLiteral("Lesson %1 of the course").arg(i + 1);
        lesson.isUse = i < 6;
        list.addLesson(lesson);
    }
    list.show();
    QApplication::processEvents();
    QImage image(list.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        list.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}

} // namespace

BENCHMARK(BM_ScheduleReplyToFirstCard)->Arg(1)->Arg(7)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScheduleDecodeOnly)->Arg(1)->Arg(7)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoticeListPaint)->Arg(10)->Arg(500)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The page writes a debug line per update; the terminal is not what is measured.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    LuMainWindow::deleteInstance();
    return 0;
}
