#include "platform/thread_memory.h"

#include <malloc.h>

void ShareOneAllocationArena()
{
    mallopt(M_ARENA_MAX, 1);
}
