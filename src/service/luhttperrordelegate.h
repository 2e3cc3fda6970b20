#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Base of the handlers that react in one place to server error codes. A request attaches them with
// LuHttpRequest::setErrorDelegate; they stay on the creating thread and see every answer of the
// request after its own result.
class LuHttpErrorDelegate : public QObject {
    Q_OBJECT

public:
    explicit LuHttpErrorDelegate(QObject* parent = nullptr);

    // ok: the transport result; errorCode: the envelope's, -1 when the body is no envelope.
    virtual void onError(bool ok, int errorCode, const QString& errorMessage) = 0;

public slots:
    void httpErrorSlot(bool ok, const QString& text, const QByteArray& body);
};
