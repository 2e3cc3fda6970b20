/*
 * Attaches the error delegates while a request is being constructed, taking each from a
 * replaceable factory function held in one static pointer.
 */
#include "service/lustudentrequestbase.h"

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

// Read during construction, so a replacement affects later requests and leaves the delegates
// already attached alone.
LuStudentRequestBase::DelegateFactory s_delegateFactory = &builtInDelegateFactory;
} // namespace

LuStudentRequestBase::DelegateFactory LuStudentRequestBase::setDelegateFactory(DelegateFactory factory)
{
    const DelegateFactory previous = s_delegateFactory;
    // Null falls back to the built-in factory, so the constructor can call the pointer without a
    // check.
    s_delegateFactory = factory ? factory : &builtInDelegateFactory;
    return previous;
}

LuStudentRequestBase::LuStudentRequestBase(DelegateSet delegates, QObject* parent)
    : LuHttpRequest(parent)
{
    // The token delegate goes first, so it sees an answer before the course-empty delegate.
    if (delegates == TokenDelegate || delegates == TokenAndCourseEmptyDelegates)
        setErrorDelegate(s_delegateFactory(TokenErrorDelegate));
    // TokenAndCourseEmptyDelegates passes both tests and attaches two delegates, TokenDelegate
    // passes only the first, NoDelegates neither.
    if (delegates == TokenAndCourseEmptyDelegates)
        setErrorDelegate(s_delegateFactory(CourseEmptyDelegate));
}
