// How the program's threads take memory.
#pragma once

#include <cstddef>

// Blocks from this size up are mapped on their own and unmapped when freed.
constexpr std::size_t kOwnMappingFrom = std::size_t(128) << 10;

// Every thread allocates from the one main arena. By default each new thread
// gets an allocation arena of its own, each reserving 64 MB of address space
// (up to eight arenas a core) that never holds a picture: under an
// address-space ceiling they crowd the pictures out, and an arena a thread
// makes in the room a refused step gave back makes the next refusal likelier.
// The threads allocate little besides pictures, whose blocks are mapped on
// their own from kOwnMappingFrom up, always: left to itself the allocator
// raises that size to the largest mapped block freed (up to 32 MB), so after
// a picture is closed the next pictures go into the heap, whose top is kept
// once freed, and each refused step leaves the address space it took.
// Call first thing in main, before any other thread runs.
void ShareOneAllocationArena();
