// How the program's threads take memory.
#pragma once

// Every thread allocates from the one main arena. By default each new thread
// gets an allocation arena of its own, each reserving 64 MB of address space
// (up to eight arenas a core) that never holds a picture: under an
// address-space ceiling they crowd the pictures out, and an arena a thread
// makes in the room a refused step gave back makes the next refusal likelier.
// The mapping size is left to the allocator, which raises it to the largest
// block freed: pictures take mappings of their own (PixelAllocator), so the
// blocks it keeps in its heap are the short-lived buffers of a save or a
// filter, reused from one call to the next instead of mapped, faulted in and
// unmapped each time, each unmapping stopping every core the program runs on.
// Call first thing in main, before any other thread runs.
void ShareOneAllocationArena();
