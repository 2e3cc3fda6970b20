/*
 * Hands the parent to the base class and adds nothing more.
 */
#include "classroom/lustudentwegetdatadelegate.h"

LuStudentWEGetDataDelegate::LuStudentWEGetDataDelegate(QObject* parent)
    : LuJSPromptGetDataDelegate(parent)
{
}
