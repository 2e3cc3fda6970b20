// The local speech-evaluation kit: every engine has a thread of its own that takes the requests in
// order, scores the audio as it is fed and answers through the callback from that thread.
#include "platform/speech/skegn.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/speech/luspeechkit.h"
#include "platform/speech/luspeechscorer.h"

namespace {

// Numbering starts at 1 because 0 is the success answer of the C functions.
enum ErrorCode {
    NoEngine = 1,
    BadParams = 2,
    NoRequest = 3,
    NotStarted = 4,
    BadAudio = 5,
    BadData = 6,
    Refused = 7,
};

// The error that ErrorAnswer makes the kit answer.
constexpr int kScriptedErrorId = 41030;

// One entry of an engine's queue. Start uses the fields after data, Feed uses only data, and Stop
// and Cancel need the kind alone. The tasks are built with positional braces, so a change in field
// order must be carried to each of those places.
struct Task {
    enum Kind { Start, Feed, Stop, Cancel } kind;
    QByteArray data;
    QByteArray id;
    QString refText;
    int sampleRate = 16000;
    int channels = 1;
    skegn_callback callback = nullptr;
    const void* userData = nullptr;
};

// The evaluation in progress. Only the worker's run loop holds it, so the scorer needs no lock of
// its own.
struct Request {
    QByteArray id;
    QString refText;
    LuSpeechScorer scorer;
    skegn_callback callback;
    const void* userData;
};

// Text that is no JSON object, or an empty one, is logged only by its size, so that keys in a
// malformed configuration do not reach the log.
QString maskedConfig(const char* config)
{
    const QByteArray text(config ? config : "");
    QJsonObject object = QJsonDocument::fromJson(text).object();
    if (object.isEmpty())
        return QStringLiteral("<%1 bytes, no JSON object>").arg(text.size());
    for (const QString& key : { QStringLiteral("appKey"), QStringLiteral("secretKey") }) {
        // Only keys that are present get masked, so a missing key can still be recognised in the
        // log.
        if (object.contains(key))
            object.insert(key, QStringLiteral("***"));
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Both keys must be non-empty strings. A number does not pass, since toString gives an empty
// string for it.
bool acceptedConfig(const char* config)
{
    if (!config)
        return false;
    const QJsonObject object = QJsonDocument::fromJson(QByteArray(config)).object();
    return !object.value(QStringLiteral("appKey")).toString().isEmpty()
        && !object.value(QStringLiteral("secretKey")).toString().isEmpty();
}

// Builds the answer on the worker thread when the Stop task is reached. The behaviour is read at
// that moment, so a script set after skegn_start still decides the answer.
QByteArray answerFor(const Request& request)
{
    LuSpeechKit::Behaviour behaviour;
    double fixedOverall;
    LuSpeechKit::current(&behaviour, &fixedOverall);
    QJsonObject answer;
    answer.insert(QStringLiteral("recordId"), QString::fromLatin1(request.id));
    answer.insert(QStringLiteral("refText"), request.refText);
    answer.insert(QStringLiteral("eof"), 1);
    if (behaviour == LuSpeechKit::Behaviour::ErrorAnswer) {
        answer.insert(QStringLiteral("errId"), kScriptedErrorId);
        answer.insert(QStringLiteral("error"), QStringLiteral("evaluation service unavailable"));
        return QJsonDocument(answer).toJson(QJsonDocument::Compact);
    }
    QJsonObject result;
    if (behaviour == LuSpeechKit::Behaviour::FixedScore)
        result.insert(QStringLiteral("overall"), fixedOverall);
    else
        result.insert(QStringLiteral("overall"), request.scorer.overall());
    // The times come from the audio even when the overall score is scripted.
    result.insert(QStringLiteral("duration_ms"), request.scorer.durationMs());
    result.insert(QStringLiteral("voiced_ms"), request.scorer.voicedMs());
    answer.insert(QStringLiteral("result"), result);
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

} // namespace

// The mutex guards the queue and the three flags. Callers change them and post tasks; the worker
// alone takes tasks out and carries them out in order.
struct skegn {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> tasks;
    bool quitting = false;
    // Whether an evaluation was started and not yet stopped or cancelled, as the caller sees it.
    bool requestOpen = false;
    // Set when skegn_delete ran on the engine's own thread, which then frees the engine itself.
    bool freeOnExit = false;
    std::thread worker;

    // The caller must hold the mutex, since nothing is locked here. That lets the C functions
    // change requestOpen and queue the matching task in one step.
    void post(Task task)
    {
        tasks.push_back(std::move(task));
        wake.notify_one();
    }

    // The worker's loop. It holds the mutex while it handles a task, including the scoring, and
    // gives it up only while waiting and during the callback. LuSpeechKit's mutex may be taken
    // inside this one; the reverse order does not occur and would risk a deadlock.
    void run()
    {
        std::unique_ptr<Request> current;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // The condition is tested before sleeping, so a task posted before the worker got here
            // is not missed and a spurious wake-up does no harm.
            wake.wait(lock, [this] { return quitting || !tasks.empty(); });
            // Tested before the queue is read: tasks still waiting when the engine is deleted are
            // dropped without an answer.
            if (quitting)
                break;
            Task task = std::move(tasks.front());
            tasks.pop_front();
            switch (task.kind) {
            case Task::Start:
                // Replacing the pointer destroys an evaluation that was not stopped, which is why
                // it gets no answer.
                current.reset(new Request { task.id, task.refText,
                    LuSpeechScorer(task.sampleRate, task.channels, task.refText), task.callback, task.userData });
                break;
            case Task::Feed:
                if (current)
                    current->scorer.feed(task.data);
                break;
            case Task::Cancel:
                current.reset();
                break;
            case Task::Stop: {
                if (!current)
                    break;
                // Moved out of current, so the request and its id live until the callback returns
                // and current is empty for the next Start.
                std::unique_ptr<Request> finished = std::move(current);
                if (LuSpeechKit::behaviour() == LuSpeechKit::Behaviour::NeverAnswer)
                    break;
                const QByteArray message = answerFor(*finished);
                LuSpeechKit::record(QStringLiteral("callback(%1)").arg(QString::fromUtf8(message)));
                // The callback runs unlocked, so that it may call the kit again.
                lock.unlock();
                finished->callback(finished->userData, finished->id.constData(), SKEGN_MESSAGE_TYPE_JSON,
                    message.constData(), message.size());
                // The loop needs the lock again before it reads the flags; the callback may have
                // called skegn_delete and set quitting.
                lock.lock();
                break;
            }
            }
        }
        // Read while locked. The mutex is then released before the engine goes, because destroying
        // a locked mutex is undefined.
        const bool freeSelf = freeOnExit;
        lock.unlock();
        if (freeSelf)
            delete this;
    }
};

extern "C" {

struct skegn* skegn_new(const char* config)
{
    LuSpeechKit::record(QStringLiteral("skegn_new(%1)").arg(maskedConfig(config)));
    if (LuSpeechKit::behaviour() == LuSpeechKit::Behaviour::FailCreate || !acceptedConfig(config))
        return nullptr;
    auto* engine = new skegn;
    // The thread may run before this assignment finishes; that is harmless because run does not
    // use worker.
    engine->worker = std::thread([engine] { engine->run(); });
    return engine;
}

int skegn_start(struct skegn* engine, const char* params, char id[SKEGN_REQUEST_ID_SIZE], skegn_callback callback,
    const void* userData)
{
    // Built first but recorded at each exit, since only a successful start adds the request id to
    // the line.
    const QString call = QStringLiteral("skegn_start(%1)").arg(QString::fromUtf8(params ? params : ""));
    if (!engine) {
        LuSpeechKit::record(call);
        return NoEngine;
    }
    if (!params || !id || !callback) {
        LuSpeechKit::record(call);
        return BadParams;
    }
    if (LuSpeechKit::behaviour() == LuSpeechKit::Behaviour::FailStart) {
        LuSpeechKit::record(call);
        return Refused;
    }
    const QJsonObject object = QJsonDocument::fromJson(QByteArray(params)).object();
    const QJsonObject request = object.value(QStringLiteral("request")).toObject();
    if (object.isEmpty() || request.isEmpty()) {
        LuSpeechKit::record(call);
        // "[]" or "{}" gives BadParams, while {"audio":{}} gives NoRequest.
        return object.isEmpty() ? BadParams : NoRequest;
    }
    const QJsonObject audio = object.value(QStringLiteral("audio")).toObject();
    Task task { Task::Start, {}, {}, {}, 16000, 1, callback, userData };
    // Absent audio fields, or ones that are not numbers, count as 16000 Hz, one channel and two
    // bytes per sample.
    task.sampleRate = audio.value(QStringLiteral("sampleRate")).toInt(16000);
    task.channels = audio.value(QStringLiteral("channel")).toInt(1);
    if (audio.value(QStringLiteral("sampleBytes")).toInt(2) != 2 || task.sampleRate <= 0 || task.channels <= 0) {
        LuSpeechKit::record(call);
        return BadAudio;
    }
    task.refText = request.value(QStringLiteral("refText")).toString();
    task.id = QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    // Zero-filling the buffer and copying at most 63 bytes keeps the id terminated. The id itself
    // is 32 hexadecimal digits.
    std::memset(id, 0, SKEGN_REQUEST_ID_SIZE);
    std::memcpy(id, task.id.constData(), size_t(qMin(task.id.size(), SKEGN_REQUEST_ID_SIZE - 1)));
    // Recorded before the task is posted, so the start stands ahead of its own answer in the call
    // log.
    LuSpeechKit::record(call + QStringLiteral(" -> ") + QString::fromLatin1(task.id));

    std::lock_guard<std::mutex> lock(engine->mutex);
    engine->requestOpen = true;
    engine->post(std::move(task));
    return 0;
}

int skegn_feed(struct skegn* engine, const void* data, int size)
{
    LuSpeechKit::record(QStringLiteral("skegn_feed(%1)").arg(size));
    if (!engine)
        return NoEngine;
    // A null pointer is accepted with size 0; the queued feed is then empty.
    if (size < 0 || (size > 0 && !data))
        return BadData;
    std::lock_guard<std::mutex> lock(engine->mutex);
    if (!engine->requestOpen)
        return NotStarted;
    // QByteArray copies the bytes, so the caller may reuse its buffer as soon as this returns.
    engine->post(Task { Task::Feed, QByteArray(static_cast<const char*>(data), size), {}, {}, 0, 0, nullptr, nullptr });
    return 0;
}

int skegn_stop(struct skegn* engine)
{
    LuSpeechKit::record(QStringLiteral("skegn_stop()"));
    if (!engine)
        return NoEngine;
    std::lock_guard<std::mutex> lock(engine->mutex);
    if (!engine->requestOpen)
        return NotStarted;
    // Cleared when the stop is queued, not when it is answered. A second stop gets NotStarted, yet
    // a new start may follow at once; the queue still delivers the earlier answer first.
    engine->requestOpen = false;
    engine->post(Task { Task::Stop, {}, {}, {}, 0, 0, nullptr, nullptr });
    return 0;
}

int skegn_cancel(struct skegn* engine)
{
    LuSpeechKit::record(QStringLiteral("skegn_cancel()"));
    if (!engine)
        return NoEngine;
    std::lock_guard<std::mutex> lock(engine->mutex);
    engine->requestOpen = false;
    // Succeeds even with nothing open. A Stop queued earlier is ahead of this task, so its answer
    // can still arrive after the cancel.
    engine->post(Task { Task::Cancel, {}, {}, {}, 0, 0, nullptr, nullptr });
    return 0;
}

int skegn_delete(struct skegn* engine)
{
    LuSpeechKit::record(QStringLiteral("skegn_delete()"));
    if (!engine)
        return NoEngine;
    // A thread cannot join itself, so a call made inside the callback takes the other way out.
    const bool fromCallback = std::this_thread::get_id() == engine->worker.get_id();
    {
        std::lock_guard<std::mutex> lock(engine->mutex);
        engine->quitting = true;
        engine->freeOnExit = fromCallback;
        engine->wake.notify_one();
    }
    if (fromCallback) {
        // Must precede the delete in run, because destroying a joinable std::thread ends the
        // program. The order holds since both happen on this thread.
        engine->worker.detach();
        return 0;
    }
    // Waits for a running callback to return, after which nothing else uses the engine.
    engine->worker.join();
    delete engine;
    return 0;
}

} // extern "C"
