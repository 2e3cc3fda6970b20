#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include "service/luhttpoperation.h"

class QHttpMultiPart;
class QNetworkReply;
class QTimer;
class QUrl;
class LuNetworkAccessManager;

// One HTTP exchange at a time: sends a request through its own manager, collects the body and
// reports the end once per call with requestFinished(ok, text, body); text is the error string on
// failure and the content type on success. Lives on one thread; nothing is locked.
//
// A reply body larger than the client's limit (16 MiB unless set otherwise) is not kept: the call
// fails with an error-log line as soon as the body passes the limit.
//
// Only a 3xx answer is a redirect: a Location header on any other status is part of that answer.
// Redirects are followed at most 10 times, and only to the same scheme, host and port; a POST, PUT
// or multipart upload is never sent again. A redirect that is not followed fails the call.
// TLS errors are never ignored.
//
// With a time-out set, a call is aborted and fails, with an error-log line, when it has not ended
// that many milliseconds after it was sent (redirects included), or, for a transfer, when nothing
// moved for that long: its clock starts again on every bit of progress of the upload or the
// download, so a slow transfer runs as long as its bytes keep flowing.
class LuHttpClient : public QObject {
    Q_OBJECT

public:
    explicit LuHttpClient(QObject* parent = nullptr);
    // Aborts an open reply without reporting it.
    ~LuHttpClient() override;

    // The returned reply is never null for a value of the enumeration.
    QNetworkReply* sendRequest(LuHttpOperation operation, const QNetworkRequest& request, const QByteArray& body);
    QNetworkReply* get(const QUrl& url);
    // The caller keeps ownership of multiPart and must keep it alive until the call has ended.
    QNetworkReply* postMultiPart(const QNetworkRequest& request, QHttpMultiPart* multiPart);
    // Ends an open call, which reports its failure at once (requestFinished(false, ...)); without an
    // open call, nothing happens. The client takes its next call as usual.
    void abort();
    // What the time-out bounds: the whole call (a small service call), or a stall of a transfer.
    enum class Bound { WholeCall, Stall };
    // The time-out in milliseconds and what it bounds, from the next call on; 0 (the default) for
    // no limit.
    void setTimeout(int ms, Bound bound = Bound::WholeCall);
    int timeout() const;
    Bound timeoutBound() const;
    // The largest reply body accepted, in bytes.
    void setReplyLimit(qint64 bytes);
    qint64 replyLimit() const;
    static constexpr qint64 s_defaultReplyLimit = 16 * 1024 * 1024;
    QString url() const;

    // A redirect from one URL to the next may be followed: same scheme, host and port.
    // Downloads accept only absolute http(s) URLs with a host.
    static bool isHttpUrl(const QUrl& url);
    static bool isRedirectAllowed(const QUrl& from, const QUrl& to);

signals:
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void requestFinished(bool ok, const QString& text, const QByteArray& body);

public slots:
    void readyRead();
    void requestFinished();
    void downloadProgressed(qint64 bytesReceived, qint64 bytesTotal);

private:
    // Progress of the open reply: a transfer's clock starts again.
    void moved();
    // Sends without starting the call's clock: the first send of a call and its redirects.
    QNetworkReply* issue(LuHttpOperation operation, const QNetworkRequest& request, const QByteArray& body);
    void startClock();
    void timedOut();
    void dropReply();
    void watchReply(QNetworkReply* newReply);
    void fail(const QString& text);
    // Moves what the reply has to the body; false (and the call failed) past the limit.
    bool appendAvailable();

    QByteArray m_receivedData;
    QNetworkReply* m_reply = nullptr;
    int m_redirectCount = 0;
    // Set while the client is destroyed: its reply then reports nothing.
    bool m_aborted = false;
    LuHttpOperation m_operation = LuHttpOperation::Get;
    LuNetworkAccessManager* m_manager = nullptr;
    QByteArray m_requestBody;
    QNetworkRequest m_request;
    // The open reply belongs to a multipart upload, which has nothing stored to send again.
    bool m_multiPartReply = false;
    qint64 m_replyLimit = s_defaultReplyLimit;
    int m_timeoutMs = 0;
    Bound m_timeoutBound = Bound::WholeCall;
    QTimer* m_timeoutTimer = nullptr;
};
