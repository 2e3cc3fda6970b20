/*
 * Turns a stream of audio blocks into one kit request and one score. onAudioDataRecord starts,
 * feeds and stops the request; the kit answers through SkegnCallback on its own thread, which only
 * queues the message for parseResult on the evaluator's thread. finishRequest closes a request and
 * emits the signal. m_requestId decides which answer still counts, and the three stream flags let
 * endStream decide whether to report failure, wait with the timer or stay silent. An engine and
 * the reference text have to be set before the first block.
 */
#include "live/luskegnevaluation.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cmath>

#include "core/luserversettings.h"
#include "platform/speech/skegn.h"

namespace {
const char* const kCoreTypes[] = { "word.eval", "sent.eval", "para.eval" };
} // namespace

// The timer is a child, so moveToThread takes it along and it fires on the evaluator's thread.
LuSkegnEvaluation::LuSkegnEvaluation(QObject* parent)
    : QObject(parent)
    , m_answerTimer(new QTimer(this))
{
    m_answerTimer->setSingleShot(true);
    connect(m_answerTimer, &QTimer::timeout, this, [this] {
        if (m_requestId.isEmpty())
            return;
        qDebug().noquote() << QStringLiteral("skegn no answer, request ") + QString::fromLatin1(m_requestId);
        finishRequest(false, 0.0f);
    });
}

// The kit holds a bare pointer to this object for its callback, so the engine has to go first.
LuSkegnEvaluation::~LuSkegnEvaluation()
{
    releaseEngine();
}

// On failure m_engine stays null, and streams that follow end with (false, 0).
bool LuSkegnEvaluation::initEngine(bool cloud)
{
    m_cloud = cloud;
    releaseEngine();
    m_config = initEngineConfig();
    m_engine = skegn_new(m_config.constData());
    return m_engine != nullptr;
}

void LuSkegnEvaluation::releaseEngine()
{
    if (!m_engine)
        return;
    // Once skegn_delete has returned the kit calls back no more; an answer it posted before is
    // dropped, since no request is awaited any longer.
    skegn_delete(m_engine);
    m_engine = nullptr;
    m_requestId.clear();
    m_answerTimer->stop();
    // Tells endStream to report nothing for this stream. A request already waiting after its
    // stream's end is dropped silently too.
    if (m_streamOpen)
        m_streamAbandoned = true;
}

void LuSkegnEvaluation::setCoreType(int index)
{
    m_coreType = index;
}

void LuSkegnEvaluation::setRefText(const QString& text)
{
    m_refText = text;
}

void LuSkegnEvaluation::setAnswerTimeout(int milliseconds)
{
    m_answerTimeout = milliseconds;
}

QByteArray LuSkegnEvaluation::initEngineConfig() const
{
    QJsonObject config;
    config.insert(QStringLiteral("appKey"), LuServerSettings::speechAppKey());
    config.insert(QStringLiteral("secretKey"), LuServerSettings::speechSecretKey());
    // The engine gets either a cloud section or a local resource, and initStartParam names the
    // same choice in its request.
    if (m_cloud) {
        QJsonObject cloud;
        cloud.insert(QStringLiteral("server"), LuServerSettings::speechServer());
        cloud.insert(QStringLiteral("enable"), 1);
        cloud.insert(QStringLiteral("serverList"), QString());
        config.insert(QStringLiteral("cloud"), cloud);
    } else {
        config.insert(QStringLiteral("native"), QStringLiteral("native.res"));
    }
    config.insert(
        QStringLiteral("vad"), QJsonObject { { QStringLiteral("enable"), 1 }, { QStringLiteral("seek"), 60 } });
    return QJsonDocument(config).toJson(QJsonDocument::Indented);
}

QByteArray LuSkegnEvaluation::initStartParam()
{
    // A text of several words is always evaluated as a sentence.
    if (m_refText.contains(QLatin1Char(' ')))
        m_coreType = 1;
    // An index outside the table falls back to word evaluation: 7 gives "word.eval".
    const int coreType = (m_coreType >= 0 && m_coreType <= 2) ? m_coreType : 0;

    QJsonObject params;
    params.insert(QStringLiteral("coreProvideType"), m_cloud ? QStringLiteral("cloud") : QStringLiteral("native"));
    params.insert(QStringLiteral("app"), QJsonObject { { QStringLiteral("userId"), QStringLiteral("574") } });
    // Describes the PCM that the blocks must carry: 16000 samples x 1 channel x 2 bytes, or 32000
    // bytes a second.
    QJsonObject audio;
    audio.insert(QStringLiteral("audioType"), QStringLiteral("wav"));
    audio.insert(QStringLiteral("sampleRate"), 16000);
    audio.insert(QStringLiteral("channel"), 1);
    audio.insert(QStringLiteral("sampleBytes"), 2);
    params.insert(QStringLiteral("audio"), audio);
    QJsonObject request;
    request.insert(QStringLiteral("coreType"), QString::fromLatin1(kCoreTypes[coreType]));
    request.insert(QStringLiteral("refText"), m_refText);
    params.insert(QStringLiteral("request"), request);
    return QJsonDocument(params).toJson(QJsonDocument::Indented);
}

void LuSkegnEvaluation::feedBuffer()
{
    const int result = skegn_feed(m_engine, m_audioBuffer.constData(), m_audioBuffer.size());
    if (result != 0)
        qDebug().noquote() << QStringLiteral("skegn_feed error = %1").arg(result);
    // Cleared even when the feed was refused, so those bytes are not sent again.
    m_audioBuffer.clear();
}

void LuSkegnEvaluation::onAudioDataRecord(const QByteArray& block, int status)
{
    if (status == 1) {
        // A new stream: whatever the previous one still awaited is dropped.
        m_streamOpen = true;
        m_streamAnswered = false;
        m_streamAbandoned = false;
        m_requestId.clear();
        m_answerTimer->stop();
    }
    // Without an engine the audio is dropped, but the last block must still close the stream so
    // that the listener hears of the failure.
    if (!m_engine) {
        if (status == 4)
            endStream();
        return;
    }

    m_audioBuffer.append(block);
    m_status = status;
    switch (status) {
    case 1: {
        // Built at the first block, so later changes of text or core type count only for the next
        // stream.
        m_startParam = initStartParam();
        qDebug().noquote() << QStringLiteral("initStartParam = ") + QString::fromUtf8(m_startParam);
        char id[SKEGN_REQUEST_ID_SIZE] = {};
        // An answer that comes before this call returns is not lost: it is queued to this thread,
        // and m_requestId is set by the time parseResult runs.
        const int result = skegn_start(m_engine, m_startParam.constData(), id, &LuSkegnEvaluation::SkegnCallback, this);
        // A refused start leaves m_requestId empty, which endStream later reports as a failure.
        if (result != 0)
            qDebug().noquote() << QStringLiteral("skegn_start error = %1").arg(result);
        else
            m_requestId = QByteArray(id, int(qstrnlen(id, SKEGN_REQUEST_ID_SIZE)));
        feedBuffer();
        break;
    }
    case 2:
        feedBuffer();
        break;
    case 4: {
        // The last block carries audio too and has to be fed before the request is stopped.
        feedBuffer();
        const int result = skegn_stop(m_engine);
        if (result != 0)
            qDebug().noquote() << QStringLiteral("skegn_stop error = %1").arg(result);
        endStream();
        break;
    }
    default:
        // Stays in the buffer and goes out with the next feed.
        break;
    }
}

// A stream already answered or abandoned gets no further report. One that never had a first block,
// or has no request or engine, fails at once; otherwise the timer limits the wait for the answer.
void LuSkegnEvaluation::endStream()
{
    if (!m_streamAbandoned && !m_streamAnswered) {
        if (!m_streamOpen || m_requestId.isEmpty() || !m_engine)
            finishRequest(false, 0.0f);
        else
            m_answerTimer->start(m_answerTimeout);
    }
    m_streamOpen = false;
    m_streamAnswered = false;
    m_streamAbandoned = false;
}

int LuSkegnEvaluation::SkegnCallback(const void* userData, const char* id, int type, const void* message, int size)
{
    Q_UNUSED(type);
    // Copies the bytes, since the message is read later on another thread. A negative size becomes
    // 0, because QByteArray would take it as a request to measure the text itself.
    const QByteArray text(static_cast<const char*>(message), qMax(0, size));
    const QByteArray requestId(id ? id : "");
    qDebug().noquote() << QStringLiteral("SkegnCallback = ") + QString::fromUtf8(text);
    // The evaluator decides on its own thread; skegn_delete in releaseEngine waits for this callback,
    // so the evaluator is alive here, and an event posted to it is dropped if it goes meanwhile.
    auto* evaluation = const_cast<LuSkegnEvaluation*>(static_cast<const LuSkegnEvaluation*>(userData));
    QMetaObject::invokeMethod(
        evaluation, [evaluation, requestId, text] { evaluation->parseResult(requestId, text); }, Qt::QueuedConnection);
    return 0;
}

void LuSkegnEvaluation::parseResult(const QByteArray& id, const QByteArray& message)
{
    // Drops answers that come after a timeout, a release or the start of a newer stream, as their
    // id no longer matches.
    if (m_requestId.isEmpty() || id != m_requestId)
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        finishRequest(false, 0.0f);
        return;
    }
    const QJsonValue result = document.object().value(QStringLiteral("result"));
    if (!result.isObject()) {
        finishRequest(false, 0.0f);
        return;
    }
    const QJsonValue overall = result.toObject().value(QStringLiteral("overall"));
    if (!overall.isDouble())
        return; // not the final answer yet; the request stays open
    // Rounded, not cut: 87.5 is 88. The kit's scale is 0 to 100.
    m_overall = int(std::lround(qBound(0.0, overall.toDouble(), 100.0)));
    // Maps 0 to 100 onto 0 to 5 after rounding: 87.5 becomes 88 and then 4.4.
    const float score = float(m_overall / 20.0);
    qDebug().noquote() << QStringLiteral("qnvale score = %1").arg(double(score));
    finishRequest(true, score);
}

// Settles the request before emitting, so later answers with the same id are ignored. If the
// stream is still open, the flag keeps endStream from reporting a second time.
void LuSkegnEvaluation::finishRequest(bool ok, float score)
{
    m_requestId.clear();
    m_answerTimer->stop();
    if (m_streamOpen)
        m_streamAnswered = true;
    emit evaluationFinished(ok, score);
}
