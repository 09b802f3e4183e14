// The entry of every thread the program starts. An exception that leaves a
// thread ends the whole program, so each body runs inside a catch; what the
// body held (a turn, its place among the running) is given back by its own
// guards as the exception passes, and its caller reports the failure in its
// own way (an empty cell, the out-of-memory message).
#pragma once

#include <pthread.h>

#include <utility>

// Runs body on the calling thread, first naming the thread name in the
// system's thread list (15 characters at most) when one is given. True when
// body returned, false when it threw.
template <class Body>
bool RunThreadBody(const char* name, Body&& body) noexcept
{
    if (name)
        pthread_setname_np(pthread_self(), name);
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        return false;
    }
}
