#include "service/lustudentrequestbase.h"

#include <QNetworkRequest>

#include "service/luhttpclient.h"
#include "service/luhttperrordelegate.h"
#include "service/lustudentnetcourseemptydelegate.h"
#include "service/lustudentnettokenerrordelegate.h"

namespace {
LuHttpErrorDelegate* builtInDelegateFactory(LuStudentRequestBase::DelegateKind kind)
{
    if (kind == LuStudentRequestBase::TokenErrorDelegate)
        return new LuStudentNetTokenErrorDelegate;
    return new LuStudentNetCourseEmptyDelegate;
}

LuStudentRequestBase::DelegateFactory g_delegateFactory = &builtInDelegateFactory;
} // namespace

LuStudentRequestBase::DelegateFactory LuStudentRequestBase::setDelegateFactory(DelegateFactory factory)
{
    const DelegateFactory previous = g_delegateFactory;
    g_delegateFactory = factory ? factory : &builtInDelegateFactory;
    return previous;
}

LuStudentRequestBase::LuStudentRequestBase(DelegateSet delegates, QObject* parent)
    : LuHttpRequest(parent)
{
    // The token delegate goes first, so it sees an answer before the course-empty delegate.
    if (delegates == TokenDelegate || delegates == TokenAndCourseEmptyDelegates)
        setErrorDelegate(g_delegateFactory(TokenErrorDelegate));
    if (delegates == TokenAndCourseEmptyDelegates)
        setErrorDelegate(g_delegateFactory(CourseEmptyDelegate));
}

void LuStudentRequestBase::sendCall(
    int operation, const QString& pathAndQuery, bool withToken, const QByteArray& body, bool logBody)
{
    QNetworkRequest request = serviceRequest(pathAndQuery, withToken);
    if (operation == 3 || operation == 4)
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    client->sendRequest(operation, request, body);
    logRequest(request.url(), logBody ? body : QByteArray());
}
