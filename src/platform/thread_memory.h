// How the program's threads take memory.
#pragma once

// Every thread allocates from the one main arena. By default each new thread
// gets an allocation arena of its own, each reserving 64 MB of address space
// (up to eight arenas a core) that never holds a picture: under an
// address-space ceiling they crowd the pictures out, and an arena a thread
// makes in the room a refused step gave back makes the next refusal likelier.
// The threads allocate little besides pictures, whose blocks are mapped on
// their own. Call first thing in main, before any other thread runs.
void ShareOneAllocationArena();
