#include "platform/thread_memory.h"

#include <malloc.h>

void ShareOneAllocationArena()
{
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 256 << 10);
    mallopt(M_TRIM_THRESHOLD, 512 << 10);
}
