// One entry of an undo or redo list.
#pragma once

#include <cstddef>

class CPaintImage;

struct UndoStep {
    virtual ~UndoStep() = default;
    int nCode = 0;          // history code, an index of the UndoActionInfo table
    std::size_t nBytes = 0; // size of the saved data
};
