#pragma once

#include <QString>
#include <QStringList>

// How the local speech-evaluation kit behaves, and what it was asked. The kit scores from the audio
// it is fed: overall = round(100 × voiced time / expected time), voiced time counting the 20 ms
// frames at or above -40 dBFS, expected time 500 ms per word of the reference text kept between 500
// and 8000 ms, and never above 100. Tests script other behaviours; the environment variable
// LU_SPEECH_KIT sets the behaviour of a whole process ("score", "fixed:<overall>", "fail-create",
// "fail-start", "error", "never"). Thread-safe.
class LuSpeechKit {
public:
    enum class Behaviour {
        Score, // score the audio
        FixedScore, // answer fixedOverall whatever was heard
        FailCreate, // skegn_new refuses every configuration
        FailStart, // skegn_start refuses every request
        ErrorAnswer, // answer an error message without "result"
        NeverAnswer, // take the audio and never call back
    };

    static void setBehaviour(Behaviour behaviour, double fixedOverall = 0.0);
    static Behaviour behaviour();
    static double fixedOverall();
    // Both at once, as one consistent reading.
    static void current(Behaviour* behaviour, double* fixedOverall);
    // Back to the behaviour of LU_SPEECH_KIT (scoring when unset).
    static void resetBehaviour();

    // Overall score of mono or interleaved 16-bit PCM against a reference text, as the kit computes it.
    static int overallFor(const QByteArray& pcm, int sampleRate, int channels, const QString& refText);

    // The calls received, oldest first, each as "name(arguments)" (a started request adds
    // " -> <request id>") and the answers as "callback(<message>)"; the configuration's keys are
    // masked. Keeps the last 5000.
    static QStringList calls();
    static void clearCalls();
    static void record(const QString& call);
};
