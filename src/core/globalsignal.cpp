#include "core/globalsignal.h"

GlobalSignal* GlobalSignal::instance()
{
    static GlobalSignal* const hub = new GlobalSignal;
    return hub;
}

GlobalSignal::GlobalSignal()
    : QObject(nullptr)
{
    qRegisterMetaType<LuUserActionButtonEnum>("LuUserActionButtonEnum");
    qRegisterMetaType<LuMineMenuButtonEnum>("LuMineMenuButtonEnum");
    qRegisterMetaType<LuAfterClassPageEnum>("LuAfterClassPageEnum");
}
