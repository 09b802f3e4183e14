// The program's one thread pool: row-band splitting for pixel loops.
#pragma once

#include <cstdint>
#include <functional>

// Runs fn(begin, end) over [0, nRows) in bands on a persistent pool of
// threads when the work (nRows * nWorkPerRow, roughly bytes touched) is large
// enough to pay for the hand-over; else on the calling thread. Bands never
// overlap, so a row-independent fn gives the same bytes as one thread. The
// caller works on bands itself, so nested and concurrent calls are safe. An
// exception thrown by fn in any band (out of memory) is rethrown here once
// every band has finished.
void ParallelRows(int nRows, std::int64_t nWorkPerRow, const std::function<void(int, int)>& fn);

// Most threads a call uses, the caller included (tests lower it; 0 = all cores).
void SetParallelThreadLimit(int nThreads);
int ParallelThreadCount();
