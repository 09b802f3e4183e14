// The global allocation functions of a test program (or a library preloaded
// into the real one), refusing each block for which RefuseAllocation(size),
// defined by the includer before this header, says so. Include it in exactly
// one source file of a program: a second would define them twice.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

void* operator new(std::size_t n)
{
    if (RefuseAllocation(n))
        throw std::bad_alloc();
    // As the library's own: a real shortage goes to the new handler, which
    // frees memory and has it tried again, or throws.
    for (;;) {
        if (void* p = std::malloc(n ? n : 1))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}
void* operator new[](std::size_t n) { return ::operator new(n); }
// The nothrow forms are failure points too, and their blocks come from the
// same malloc, so the one free below returns every block.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return ::operator new(n, tag); }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
