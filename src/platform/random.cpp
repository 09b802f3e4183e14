/*
 * Holds the shared generator, seeded with 1 on first use, so runs that never reseed it repeat the
 * same sequence.
 */
#include "platform/random.h"

RandomGenerator& GlobalRandom()
{
    static RandomGenerator generator(1);
    return generator;
}
