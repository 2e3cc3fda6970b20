#pragma once

// How the C library's allocator serves the program's threads.
class LuAllocatorPolicy {
public:
    // At most two allocation pools for the whole process. By default the C library gives threads
    // pools of their own, up to eight per processor core. The program starts and ends threads all
    // the time (one network thread per request, the speech kit's worker for each class), and each of
    // them leaves a few long-lived blocks behind in whichever pool it had. Those pages can then
    // never go back to the system, so every re-entry into a class left the process a little
    // larger. Call it first thing in main, before any thread starts. Without that allocator it
    // does nothing.
    static void limitArenas();
    static constexpr int s_maxArenas = 2;
};
