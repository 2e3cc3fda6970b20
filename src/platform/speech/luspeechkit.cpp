/*
 * Keeps one process-wide record behind a mutex: the scripted behaviour and the log of calls. Until
 * setBehaviour stores a script, current goes back to the environment variable on each reading, and
 * resetBehaviour returns to that state. Engine threads and test code may therefore use it at the
 * same time.
 */
#include "platform/speech/luspeechkit.h"

#include <QMutex>
#include <QMutexLocker>

#include "platform/speech/luspeechscorer.h"

namespace {
constexpr int kMaxCalls = 5000;

struct KitState {
    QMutex mutex;
    bool scripted = false;
    LuSpeechKit::Behaviour behaviour = LuSpeechKit::Behaviour::Score;
    double fixedOverall = 0.0;
    QStringList calls;
};

// A function-local static is built on first use, with initialisation that C++ makes thread-safe,
// so no caller can meet it before it exists.
KitState& state()
{
    static KitState s;
    return s;
}

// The behaviour that LU_SPEECH_KIT asks for; scoring when unset or not understood.
void behaviourFromEnvironment(LuSpeechKit::Behaviour* behaviour, double* fixedOverall)
{
    // Read again on each unscripted query, so a changed variable takes effect at the next reading.
    const QString value = qEnvironmentVariable("LU_SPEECH_KIT").trimmed();
    *behaviour = LuSpeechKit::Behaviour::Score;
    *fixedOverall = 0.0;
    if (value == QLatin1String("fail-create")) {
        *behaviour = LuSpeechKit::Behaviour::FailCreate;
    } else if (value == QLatin1String("fail-start")) {
        *behaviour = LuSpeechKit::Behaviour::FailStart;
    } else if (value == QLatin1String("error")) {
        *behaviour = LuSpeechKit::Behaviour::ErrorAnswer;
    } else if (value == QLatin1String("never")) {
        *behaviour = LuSpeechKit::Behaviour::NeverAnswer;
    } else if (value.startsWith(QLatin1String("fixed:"))) {
        // "fixed:72.5" answers 72.5, while "fixed:abc" fails the conversion and leaves the scoring
        // default set above.
        bool ok = false;
        const double overall = value.mid(6).toDouble(&ok);
        if (ok) {
            *behaviour = LuSpeechKit::Behaviour::FixedScore;
            *fixedOverall = overall;
        }
    }
}
} // namespace

void LuSpeechKit::setBehaviour(Behaviour behaviour, double fixedOverall)
{
    KitState& s = state();
    QMutexLocker locker(&s.mutex);
    s.scripted = true;
    s.behaviour = behaviour;
    s.fixedOverall = fixedOverall;
}

LuSpeechKit::Behaviour LuSpeechKit::behaviour()
{
    // Needs no initial values, because current writes both on either of its paths.
    Behaviour behaviour;
    double overall;
    current(&behaviour, &overall);
    return behaviour;
}

double LuSpeechKit::fixedOverall()
{
    Behaviour behaviour;
    double overall;
    current(&behaviour, &overall);
    return overall;
}

void LuSpeechKit::current(Behaviour* behaviour, double* fixedOverall)
{
    KitState& s = state();
    QMutexLocker locker(&s.mutex);
    if (!s.scripted) {
        behaviourFromEnvironment(behaviour, fixedOverall);
        return;
    }
    *behaviour = s.behaviour;
    *fixedOverall = s.fixedOverall;
}

void LuSpeechKit::resetBehaviour()
{
    KitState& s = state();
    QMutexLocker locker(&s.mutex);
    // The stored behaviour and score stay in place but are ignored until setBehaviour sets the
    // flag again.
    s.scripted = false;
}

int LuSpeechKit::overallFor(const QByteArray& pcm, int sampleRate, int channels, const QString& refText)
{
    LuSpeechScorer scorer(sampleRate, channels, refText);
    scorer.feed(pcm);
    return scorer.overall();
}

QStringList LuSpeechKit::calls()
{
    KitState& s = state();
    QMutexLocker locker(&s.mutex);
    // Returns a copy taken under the lock, so later calls to record do not change the caller's
    // list.
    return s.calls;
}

void LuSpeechKit::clearCalls()
{
    KitState& s = state();
    QMutexLocker locker(&s.mutex);
    s.calls.clear();
}

void LuSpeechKit::record(const QString& call)
{
    KitState& s = state();
    QMutexLocker locker(&s.mutex);
    s.calls.append(call);
    while (s.calls.size() > kMaxCalls)
        s.calls.removeFirst();
}
