#pragma once

#include <QByteArray>
#include <QString>

#include "service/luhttprequest.h"

class LuHttpErrorDelegate;

// The steps that every student request of the service shares: which error delegates it carries,
// and how one call is built, sent and written to the send log. Adds no virtual operation: each
// request still implements slotRequest and messageParsing itself.
class LuStudentRequestBase : public LuHttpRequest {
    Q_OBJECT

public:
    // The error delegates a request carries, attached in this order by the constructor.
    enum DelegateSet { NoDelegates, TokenDelegate, TokenAndCourseEmptyDelegates };
    enum DelegateKind { TokenErrorDelegate, CourseEmptyDelegate };
    // Makes the delegate of one kind; null attaches nothing. Called on the creator's thread.
    using DelegateFactory = LuHttpErrorDelegate* (*)(DelegateKind kind);
    // Replaces the factory (null restores the built-in one); returns the previous factory.
    static DelegateFactory setDelegateFactory(DelegateFactory factory);

protected:
    explicit LuStudentRequestBase(DelegateSet delegates, QObject* parent = nullptr);

    // Sends one call to the serverApi value followed by pathAndQuery, with the JSON content type,
    // the saved access token when withToken, and for PUT (3) and POST (4) the Content-Length of
    // body. Then logs the URL, followed directly by the body when logBody (secrets masked).
    void sendCall(int operation, const QString& pathAndQuery, bool withToken, const QByteArray& body, bool logBody);
};
