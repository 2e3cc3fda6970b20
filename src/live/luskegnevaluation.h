#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QTimer;
struct skegn;

// Scores a spoken answer against a reference text with the speech-evaluation kit. Fed 16 kHz,
// 16-bit mono PCM by the block hand-over protocol (status 1 first, 2 next, 4 last), it starts, feeds
// and stops one kit request per stream and answers evaluationFinished(ok, score 0..5) exactly once
// per stream: with the kit's score, or (false, 0) when the stream cannot be scored (no engine, the
// start refused, no first block, an error answer, or no answer within answerTimeout after the end).
// Answers of earlier requests and of requests whose engine was released are dropped.
//
// Lives on an evaluation thread; every call that touches the engine or its settings is made on that
// thread (queued, so that it keeps its order with the audio blocks).
class LuSkegnEvaluation : public QObject {
    Q_OBJECT

public:
    explicit LuSkegnEvaluation(QObject* parent = nullptr);
    ~LuSkegnEvaluation() override;

    // Releases an existing engine and creates one from the configuration; true when the kit made it.
    Q_INVOKABLE bool initEngine(bool cloud);
    Q_INVOKABLE void releaseEngine();
    // 0 word, 1 sentence, 2 paragraph; set before the first block of a stream.
    Q_INVOKABLE void setCoreType(int index);
    Q_INVOKABLE void setRefText(const QString& text);
    // How long to wait for the kit's answer after the end of a stream; 10 s by default.
    Q_INVOKABLE void setAnswerTimeout(int milliseconds);

    // The kit's callback; runs on a thread of the kit.
    static int SkegnCallback(const void* userData, const char* id, int type, const void* message, int size);

public slots:
    void onAudioDataRecord(const QByteArray& block, int status);

signals:
    void evaluationFinished(bool ok, float score);

private:
    QByteArray initEngineConfig() const;
    QByteArray initStartParam();
    void parseResult(const QByteArray& id, const QByteArray& message);
    void finishRequest(bool ok, float score);
    void feedBuffer();
    void endStream();

    int m_coreType = 0;
    int m_status = -1;
    QByteArray m_audioBuffer;
    QByteArray m_config;
    QByteArray m_startParam;
    QString m_refText;
    skegn* m_engine = nullptr;
    int m_overall = 0;
    bool m_cloud = false;

    // The request whose answer is awaited; empty when none.
    QByteArray m_requestId;
    // A stream has begun (status 1) and not yet ended (status 4).
    bool m_streamOpen = false;
    // The open stream got its answer before its end.
    bool m_streamAnswered = false;
    // The engine was released while the stream was open: nobody waits for its answer.
    bool m_streamAbandoned = false;
    int m_answerTimeout = 10000;
    QTimer* m_answerTimer = nullptr;
};
