#pragma once

#include <atomic>
#include <mutex>
#include <type_traits>

#include <QObject>
#include <QtGlobal>
#include <QSemaphore>
#include <QThread>

// The one pattern of the program's process-wide objects. A class T derives publicly from
// LuSingleton<T> (after QObject, when it is one), declares `friend class LuSingleton<T>;` and keeps
// its constructor and destructor private:
//   T::instance()         creates the object on the first call and answers it; never null. Creation
//                         is guarded, so a first call from two threads makes one object; a QObject
//                         belongs to the thread that created it.
//   T::destroyInstance()  deletes the object and forgets it; the next instance() makes a new one.
//                         A QObject whose thread still runs is deleted on that thread (the call waits).
// An object deleted another way (a widget going with its parent) forgets itself, so that
// destroyInstance then does nothing. T may declare a private `static T* createInstance()` to be
// constructed differently (with a parent, for example). The application scope
// (app/luapplicationscope.cpp) calls destroyInstance() of every singleton, in a fixed order.
template <typename T> class LuSingleton {
public:
    static T* instance()
    {
        T* object = s_instance.load(std::memory_order_acquire);
        if (object)
            return object;
        // A constructor that asks for its own object again would wait on itself.
        if (s_creating)
            qFatal("LuSingleton: instance() called again while its object is being constructed");
        std::lock_guard<std::mutex> lock(s_createMutex);
        object = s_instance.load(std::memory_order_acquire);
        if (!object) {
            s_creating = true;
            object = T::createInstance();
            s_creating = false;
            s_self.store(object, std::memory_order_release);
            s_instance.store(object, std::memory_order_release);
        }
        return object;
    }

    static void destroyInstance()
    {
        T* object = s_instance.exchange(nullptr, std::memory_order_acq_rel);
        s_self.store(nullptr, std::memory_order_release);
        if (!object)
            return;
        if constexpr (std::is_base_of_v<QObject, T>) {
            QThread* thread = object->thread();
            if (thread && thread != QThread::currentThread() && thread->isRunning()) {
                QSemaphore gone;
                QObject::connect(object, &QObject::destroyed, [&gone] { gone.release(); });
                object->deleteLater();
                gone.acquire();
                return;
            }
        }
        delete object;
    }

    // Whether the object exists now; creates nothing.
    static bool hasInstance() { return s_instance.load(std::memory_order_acquire) != nullptr; }

protected:
    LuSingleton() = default;
    ~LuSingleton()
    {
        LuSingleton* self = this;
        if (s_self.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel))
            s_instance.store(nullptr, std::memory_order_release);
    }

    static T* createInstance() { return new T; }

private:
    LuSingleton(const LuSingleton&) = delete;
    LuSingleton& operator=(const LuSingleton&) = delete;

    static inline std::atomic<T*> s_instance { nullptr };
    static inline std::atomic<LuSingleton*> s_self { nullptr };
    static inline std::mutex s_createMutex;
    static inline thread_local bool s_creating = false;
};
