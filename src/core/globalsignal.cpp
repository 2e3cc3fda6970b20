/*
 * Registers the signals' enums with Qt's meta-type system by name, as queued delivery needs.
 */
#include "core/globalsignal.h"

GlobalSignal::GlobalSignal()
    : QObject(nullptr)
{
    qRegisterMetaType<LuUserActionButtonEnum>("LuUserActionButtonEnum");
    qRegisterMetaType<LuMineMenuButtonEnum>("LuMineMenuButtonEnum");
    qRegisterMetaType<LuAfterClassPageEnum>("LuAfterClassPageEnum");
}
