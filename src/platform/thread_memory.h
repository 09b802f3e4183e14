// How the program's threads take memory.
#pragma once

// Every thread allocates from the one main arena. By default each new thread
// gets an allocation arena of its own, each reserving 64 MB of address space
// (up to eight arenas a core) that never holds a picture: under an
// address-space ceiling they crowd the pictures out, and an arena a thread
// makes in the room a refused step gave back makes the next refusal likelier.
// Pictures take mappings of their own (PixelAllocator). The heap's mapping
// size (256 KB) and trimmed top (512 KB) are fixed from the start: measured
// against the allocator's sliding sizes, a save or a rotation on all cores
// costs about a tenth less, as much as with an arena a thread, and the peak
// stays; larger fixed sizes were no faster and raised the peak.
// Call first thing in main, before any other thread runs.
void ShareOneAllocationArena();
