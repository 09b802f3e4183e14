/*
 * Sets process-wide glibc defaults for heap and thread stacks; if the stack attributes cannot be
 * read or changed, the default stack size stays.
 */
#include "platform/thread_memory.h"

#include <malloc.h>
#include <pthread.h>

void ShareOneAllocationArena()
{
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 256 << 10);
    mallopt(M_TRIM_THRESHOLD, 512 << 10);
}

void SizeThreadStacks() noexcept
{
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) != 0)
        return;
    if (pthread_attr_setstacksize(&attr, kThreadStackBytes) == 0)
        pthread_setattr_default_np(&attr);
    pthread_attr_destroy(&attr);
}
