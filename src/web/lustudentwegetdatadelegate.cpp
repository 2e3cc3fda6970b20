/*
 * Passes the parent on; all prompt handling is inherited unchanged.
 */
#include "web/lustudentwegetdatadelegate.h"

LuStudentWEGetDataDelegate::LuStudentWEGetDataDelegate(QObject* parent)
    : LuJSPromptGetDataDelegate(parent)
{
}
