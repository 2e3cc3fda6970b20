// From the end of a homework recording to the result page that shows its score and the own-recording
// button, with the real capture, MP3 encoder and speech evaluator, median and worst of 20 recordings:
//   BM_RecordingToResultPage   the capture's end to the result page painted with the score
//   BM_RecordingResults        its reference: the capture's end to the encoder's and the evaluator's
//                              answers alone, without any page
// Needs a display and a sound server with a microphone (scripts/bench-homework.sh provides both).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStackedWidget>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/lupathmanager.h"
#include "homework/luaudioinputcontroller.h"
#include "homework/lumediaplayercontroller.h"
#include "homework/lustudentafterclassworkwidget.h"
#include "homework/lustudentworkproblemwidget.h"
#include "homework/lustudentworkresultwidget.h"
#include "homework/luworkquestionwidget.h"
#include "model/lustudentdatamanager.h"

#include "benchprofile.h"

namespace {

constexpr int s_recordings = 20;

void quietMessages(QtMsgType, const QMessageLogContext&, const QString&) { }

LuSubjectInfo sampleQuestion()
{
    LuSubjectInfo question;
    question.number = 1;
    question.question = QStringLiteral("What is this?");
    question.answer = QStringLiteral("Whale");
    question.recordSeconds = 1;
    return question;
}

// Sets the median and the worst of the samples (milliseconds) as counters.
void report(benchmark::State& state, std::vector<double> samples)
{
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["worst_ms"] = samples.back();
}

// Paints of one widget, counted.
class PaintWatch : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void BM_RecordingToResultPage(benchmark::State& state)
{
    LuStudentDataManager* store = LuStudentDataManager::instance();
    store->setSubjectInfoList({ sampleQuestion() });
    LuStudentAfterClassWorkWidget work;
    work.resize(1345, 1020);
    work.show();
    LuStudentWorkProblemWidget* problem = work.problemPage();
    PaintWatch paints;
    work.resultPage()->installEventFilter(&paints);

    QElapsedTimer sinceCaptureEnd;
    QObject::connect(
        LuAudioInputController::instance(), &LuAudioInputController::audioCaptureStopped, &work, [&](QWidget* owner) {
            if (owner == problem)
                sinceCaptureEnd.start();
        });
    std::vector<double> samples;
    for (auto _ : state) {
        store->setCurrentSubjectNumber(1);
        store->setCurrentSubjectInfo(sampleQuestion());
        work.setStackCurrentWidget(LuWorkProblemPage);
        sinceCaptureEnd.invalidate();
        paints.paints = 0;
        // The question has been heard: the page starts recording.
        emit LuMediaPlayerController::instance()->signalStop(problem->questionWidget());
        QElapsedTimer limit;
        limit.start();
        while (!(work.stack()->currentWidget() == work.resultPage() && paints.paints > 0) && limit.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!sinceCaptureEnd.isValid() || work.stack()->currentWidget() != work.resultPage()) {
            state.SkipWithError("no result page");
            break;
        }
        const double ms = sinceCaptureEnd.nsecsElapsed() / 1e6;
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    report(state, samples);
}
BENCHMARK(BM_RecordingToResultPage)->UseManualTime()->Iterations(s_recordings)->Unit(benchmark::kMillisecond);

void BM_RecordingResults(benchmark::State& state)
{
    LuAudioInputController* capture = LuAudioInputController::instance();
    QWidget owner;
    QElapsedTimer sinceCaptureEnd;
    int results = 0;
    QObject::connect(capture, &LuAudioInputController::audioCaptureStopped, &owner, [&](QWidget* who) {
        if (who == &owner)
            sinceCaptureEnd.start();
    });
    QObject::connect(capture, &LuAudioInputController::signalEncoderComplete, &owner,
        [&](QWidget* who, bool) { results += who == &owner; });
    QObject::connect(capture, &LuAudioInputController::signalEvaluationScore, &owner,
        [&](QWidget* who, bool, float) { results += who == &owner; });
    const QString path = LuPathManager::instance()->privateTempDir() + QStringLiteral("bench-recording.mp3");
    std::vector<double> samples;
    for (auto _ : state) {
        results = 0;
        sinceCaptureEnd.invalidate();
        if (!capture->openInput()) {
            state.SkipWithError("no microphone");
            break;
        }
        capture->setOwnerWidget(&owner);
        capture->setEvaluationEnabled(true, 3, QStringLiteral("Whale"));
        capture->setMp3FilePath(path);
        capture->setMp3Enabled(true);
        capture->setCountdownSeconds(1);
        capture->startCapture();
        QElapsedTimer limit;
        limit.start();
        while (!(sinceCaptureEnd.isValid() && results == 2) && limit.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (results != 2) {
            state.SkipWithError("no results");
            break;
        }
        const double ms = sinceCaptureEnd.nsecsElapsed() / 1e6;
        capture->releaseInput();
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    report(state, samples);
}
BENCHMARK(BM_RecordingResults)->UseManualTime()->Iterations(s_recordings)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A profile of its own, so the benchmark writes nothing into the real one; the sound server is
    // still found.
    const auto profile = useBenchProfile(true);
    if (!profile) {
        std::fprintf(stderr, "cannot create a temporary profile\n");
        return 1;
    }

    QApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    LuPathManager::instance();
    if (!LuAudioInputController::hasAudioInputDevice()) {
        std::fprintf(stderr, "no microphone: run under scripts/bench-homework.sh\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
