// How the program's threads take memory.
#pragma once

#include <cstddef>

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

// The stack every thread reserves: the system's default is the stack limit
// (8 MB), address space that a score of threads keep from the pictures under
// a ceiling. The deepest work a thread does (each decoder and encoder, each
// filter, the outline tracer) takes under a quarter of this: 75 KB, reading
// PSD and PICT through ImageMagick; a test measures it.
constexpr std::size_t kThreadStackBytes = std::size_t(512) << 10;
// Makes kThreadStackBytes the stack of every thread started after it (the
// libraries' too, where they leave the size to the system). Call first thing
// in main, before any other thread runs.
void SizeThreadStacks() noexcept;
