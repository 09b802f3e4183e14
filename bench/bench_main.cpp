// The main of the benchmarks without one of their own: memory is set up as
// the editor's main sets it up, so that every figure is the editor's.
#include "bench_support.h"
#include "platform/thread_memory.h"

int main(int argc, char** argv)
{
    ShareOneAllocationArena(); // before any thread starts
    SizeThreadStacks();
    return RunBenchmarks(argc, argv);
}
