#include "platform/thread_memory.h"

#include <malloc.h>

void ShareOneAllocationArena()
{
    mallopt(M_ARENA_MAX, 1);
    // A size set here stays: the allocator no longer raises it, nor the heap
    // top it keeps after a free.
    mallopt(M_MMAP_THRESHOLD, int(kOwnMappingFrom));
}
