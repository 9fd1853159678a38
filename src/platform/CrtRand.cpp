/*
 * Two separate per-thread sequences share one step function, so drawing from one leaves the other
 * where it was.
 */
#include "platform/CrtRand.h"

#include <cstdint>

namespace plat::crt {

namespace {

thread_local uint32_t tState = 1;
thread_local uint32_t tShowState = 1;

int Next(uint32_t& state) {
    // Unsigned arithmetic wraps modulo 2^32 by definition. From state 1 this gives 2745024, and
    // the draw is 41.
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

}  // namespace

int rand() { return Next(tState); }

int showRand() { return Next(tShowState); }

void showSrand(unsigned int seed) { tShowState = static_cast<uint32_t>(seed); }

void srand(unsigned int seed) { tState = static_cast<uint32_t>(seed); }

unsigned int state() { return tState; }

}  // namespace plat::crt
