// How much stack a piece of work takes: it runs on a thread of its own whose
// stack was filled with a mark beforehand; what it wrote over is what it used.
#pragma once

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>

// Bytes of stack job took (its thread record and static TLS, which share the
// stack's mapping, included); the stack of 8 MB is guarded below, so a job
// that needs more ends the program. ~0 when no thread could be had.
inline std::size_t StackUsed(const std::function<void()>& job)
{
    constexpr unsigned char kMark = 0xA5;
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t size = std::size_t(8) << 20;
    auto* base = static_cast<unsigned char*>(
        mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (base == MAP_FAILED)
        return ~std::size_t(0);
    mprotect(base, page, PROT_NONE);
    unsigned char* stack = base + page;
    std::memset(stack, kMark, size);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack, size);
    pthread_t thread;
    auto body = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    const bool started = pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&job)) == 0;
    pthread_attr_destroy(&attr);
    if (started)
        pthread_join(thread, nullptr);
    // The stack grows down: the lowest byte touched tells the depth.
    const std::size_t untouched =
        std::size_t(std::find_if(stack, stack + size, [](unsigned char b) { return b != kMark; }) - stack);
    munmap(base, size + page);
    return started ? size - untouched : ~std::size_t(0);
}
