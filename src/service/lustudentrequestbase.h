#pragma once

#include "service/luhttprequest.h"

class LuHttpErrorDelegate;

// What the student requests of the service add to the shared base: the error delegates each one
// carries. Adds no virtual operation: each request still implements slotRequest and messageParsing.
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
};
