// Loaded into a test program (LD_PRELOAD): while PaintRefuseThreads(1)
// holds, every thread creation fails as it does when the system has no room
// for one more (EAGAIN). The test finds the switch with dlsym.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<bool> g_refuse{false};

} // namespace

extern "C" {

void PaintRefuseThreads(int refuse) { g_refuse = refuse != 0; }

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg)
{
    if (g_refuse)
        return EAGAIN;
    static const auto next = reinterpret_cast<decltype(&::pthread_create)>(::dlsym(RTLD_NEXT, "pthread_create"));
    return next(thread, attr, start, arg);
}

} // extern "C"
