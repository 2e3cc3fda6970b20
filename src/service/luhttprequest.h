#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkRequest;
class QUrl;
class LuHttpClient;
class LuHttpErrorDelegate;

// Base of every service request: one object per call. The creator makes it without parent, sets
// its parameters, moves it to its worker thread, connects its result and calls startRequest();
// slotRequest() then builds and sends the request on that thread. The request answers exactly once
// (requestFinishedSignal or a typed signal), then disconnects everything and deletes itself.
// A call that does not reach the service answers (false, -1, "网络异常").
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
    // Decodes a body that arrived without a network error, answers and calls finishRequest().
    virtual void messageParsing(const QByteArray& body) = 0;
    virtual void post(const QUrl& url, const QByteArray& body);
    virtual void get(const QUrl& url);
    // Called once the reply has ended, before anything is logged or answered.
    virtual void replyFinished() { }

    // A request for LuServerSettings::serverApi() followed by pathAndQuery, with the JSON content
    // type and, when withToken, the saved access token in the "access-token" header.
    static QNetworkRequest serviceRequest(const QString& pathAndQuery, bool withToken);
    // Writes a URL (and body) to the debug log with its secrets masked.
    static void logRequest(const QUrl& url, const QByteArray& body = QByteArray());
    // Writes label, a blank and words to the debug log.
    static void logOutcome(const QString& label, const QString& words);
    // Disconnects everything and deletes the object later: the end of every answer.
    void finishRequest();

    LuHttpClient* client;
    // Whether the reply body goes to the debug log; operation reports (which carry the system
    // report) turn it off.
    bool logReplyBody = true;

private:
    QList<QPointer<LuHttpErrorDelegate>> delegates;
};
