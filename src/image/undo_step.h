// One entry of an undo or redo list. Restoring is a swap: the step's saved
// data goes into the image and what the image held goes into the step, so the
// same step serves undo and redo.
#pragma once

#include <cstddef>

class CPaintImage;

struct UndoStep {
    virtual ~UndoStep() = default;
    int nCode = 0;          // history code, an index of the UndoActionInfo table
    std::size_t nBytes = 0; // size of the saved data

    // Swaps the saved data with the image; direction 0 undo, 1 redo (both
    // alike). Returns 1; 0, the image and the step unchanged, when memory
    // runs out. A step without data restores nothing.
    virtual int Restore(CPaintImage& image, int direction)
    {
        (void)image;
        (void)direction;
        return 1;
    }
    // Frees the saved data early; reason 0 when the document ends, 1 for redo
    // and trimmed steps. The destructor frees whatever is left.
    virtual void Release(int reason) { (void)reason; }
    // True when what the step keeps is what the image still shows: the
    // operation since its recording changed nothing the step would restore.
    // False when that is not known.
    virtual bool Unchanged(const CPaintImage& image) const
    {
        (void)image;
        return false;
    }

    // Taking back the step just recorded for an operation that ran out of
    // memory, when the step is forgotten next (no redo). Reserve runs after
    // the step is recorded and before the operation changes anything: it
    // sets aside what TakeBack will need (throws std::bad_alloc). TakeBack
    // puts the saved data back one way, reusing the image's own buffers, so
    // that while the image keeps the shapes it had when the step was recorded
    // it asks for no memory; 1, or 0 and nothing changed. Unreserve gives the
    // room back once the operation is done.
    virtual void Reserve(const CPaintImage& image) { (void)image; }
    virtual int TakeBack(CPaintImage& image) { return Restore(image, 0); }
    virtual void Unreserve() noexcept {}
};
