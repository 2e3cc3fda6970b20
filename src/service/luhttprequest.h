#pragma once

#include <cstddef>
#include <type_traits>

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

#include "model/lureplystatus.h"
#include "service/luhttpoperation.h"

class QNetworkRequest;
class QUrl;
class LuHttpClient;
class LuHttpErrorDelegate;

// The class of a pointer to member function.
template <typename T> struct LuMemberClass;
template <typename R, typename C, typename... A> struct LuMemberClass<R (C::*)(A...)> {
    using Type = C;
};

// Base of every service request: one object per call. The creator makes it without parent, sets
// its parameters, moves it to its worker thread, connects its result and calls startRequest();
// slotRequest() then builds and sends the request on that thread. The request answers exactly once
// (requestFinishedSignal or a typed signal), then disconnects everything and deletes itself.
// A call that does not reach the service, or that is not answered within
// LuServerSettings::requestTimeoutMs(), answers (false, -1, "网络异常").
class LuHttpRequest : public QObject {
    Q_OBJECT

public:
    explicit LuHttpRequest(QObject* parent = nullptr);
    ~LuHttpRequest() override;

    void startRequest();
    // Each delegate sees every answer of the client, after the request's own result; it is deleted
    // with the request. Null is ignored.
    void setErrorDelegate(LuHttpErrorDelegate* delegate);
    // Ends an open call, which then answers as a failure. Call on the request's thread.
    void abort();

signals:
    void requestFinishedSignal(bool ok, int code, const QString& message);
    void startRequestSignal();

public slots:
    virtual void slotRequest() = 0;
    void requestFinished(bool ok, const QString& text, const QByteArray& body);

protected:
    // Decodes a body that arrived without a network error, answers and calls finishRequest(); as a
    // rule by one call of answerReply().
    virtual void messageParsing(const QByteArray& body) = 0;
    virtual void post(const QUrl& url, const QByteArray& body);
    virtual void get(const QUrl& url);
    // Called once the reply has ended, before anything is logged or answered.
    virtual void replyFinished() { }

    enum TokenUse { WithoutToken, WithToken };
    // What the send log line holds: nothing, the URL, or the URL directly followed by the body.
    enum SendLog { NoSendLog, LogUrl, LogUrlAndBody };
    // The word logged after the label when a reply does not decode.
    enum FailureWord { JsonError, DataError };
    // How a request logs its answer: the label, a blank and "正常返回" or the failure word. An
    // empty label logs nothing.
    struct ReplyLog {
        QString label;
        FailureWord failure = JsonError;
    };
    template <typename Record> using Decoder = bool (*)(const QByteArray& body, Record* record, LuReplyStatus* status);
    using StatusDecoder = bool (*)(const QByteArray& body, LuReplyStatus* status);

    // Sends one call to the serverApi value followed by pathAndQuery (serviceRequest), with the
    // Content-Length of body for PUT and POST, then writes the send log line (secrets masked).
    void sendCall(LuHttpOperation operation, const QString& pathAndQuery, TokenUse token,
        const QByteArray& body = QByteArray(), SendLog log = LogUrl);

    // The tail of every messageParsing, in this order: decodes body into record (whose given value
    // stays where the reply is silent); when it decoded, onSuccess(record) or onSuccess(record,
    // status) stores what the call stores or adjusts the record (answering false turns the success
    // into a failure); logs the outcome; answers; finishRequest(). answer is a callable or a member function of the
    // request taking (bool ok, int code, const QString& message, const Record& record); by default the answer is
    // requestFinishedSignal(ok, code, message).
    template <typename Record, typename OnSuccess = std::nullptr_t, typename Answer = std::nullptr_t>
    void answerReply(const QByteArray& body, Decoder<Record> decode, const ReplyLog& log, OnSuccess onSuccess = nullptr,
        Answer answer = nullptr, Record record = Record())
    {
        LuReplyStatus status;
        bool ok = decode(body, &record, &status);
        if (ok)
            ok = runOnSuccess(onSuccess, record, status);
        logOutcome(log, ok);
        if constexpr (std::is_null_pointer_v<Answer>)
            emit requestFinishedSignal(ok, status.errorCode, status.errorMessage);
        else
            invokeAnswer(answer, ok, status.errorCode, status.errorMessage, record);
        finishRequest();
    }
    // The same for a call whose reply carries nothing but the envelope.
    void answerReply(const QByteArray& body, StatusDecoder decode, const ReplyLog& log);

    // For a request whose callers listen to a typed result signal only: the base's own failure
    // answer (false, -1, "网络异常") reaches it with a default Record. Called by the constructor.
    template <typename Record, typename Answer> void forwardFailureTo(Answer answer)
    {
        connect(this, &LuHttpRequest::requestFinishedSignal, this,
            [this, answer](
                bool ok, int code, const QString& message) { invokeAnswer(answer, ok, code, message, Record()); });
    }
    // Registers a record type for queued signals under its name and under its name followed by "&".
    template <typename Record> static void registerRecordType(const char* name)
    {
        qRegisterMetaType<Record>(name);
        const QByteArray reference = QByteArray(name) + '&';
        qRegisterMetaType<Record>(reference.constData());
    }

    // A request for LuServerSettings::serverApi() followed by pathAndQuery, with the JSON content
    // type and, when withToken, the saved access token in the "access-token" header.
    static QNetworkRequest serviceRequest(const QString& pathAndQuery, bool withToken);
    // Writes a URL (and body) to the debug log with its secrets masked.
    static void logRequest(const QUrl& url, const QByteArray& body = QByteArray());
    // Writes label, a blank and words to the debug log.
    static void logOutcome(const QString& label, const QString& words);
    static void logOutcome(const ReplyLog& log, bool ok);
    // Disconnects everything and deletes the object later: the end of every answer.
    void finishRequest();

    LuHttpClient* m_client;
    // Whether the reply body goes to the debug log; operation reports (which carry the system
    // report) turn it off.
    bool m_logReplyBody = true;

private:
    template <typename OnSuccess, typename Record>
    static bool runOnSuccess(OnSuccess& onSuccess, Record& record, const LuReplyStatus& status)
    {
        if constexpr (std::is_null_pointer_v<OnSuccess>) {
            return true;
        } else {
            auto call = [&]() -> decltype(auto) {
                if constexpr (std::is_invocable_v<OnSuccess&, Record&, const LuReplyStatus&>)
                    return onSuccess(record, status);
                else
                    return onSuccess(record);
            };
            if constexpr (std::is_void_v<decltype(call())>) {
                call();
                return true;
            } else {
                return bool(call());
            }
        }
    }
    template <typename Answer, typename Record>
    void invokeAnswer(const Answer& answer, bool ok, int code, const QString& message, const Record& record)
    {
        if constexpr (std::is_member_function_pointer_v<Answer>)
            (static_cast<typename LuMemberClass<Answer>::Type*>(this)->*answer)(ok, code, message, record);
        else
            answer(ok, code, message, record);
    }

    QList<QPointer<LuHttpErrorDelegate>> m_delegates;
};
