#include "platform/CrtRand.h"

#include <cstdint>

namespace plat::crt {

namespace {

thread_local uint32_t tState = 1;

}  // namespace

int rand() {
    tState = tState * 214013u + 2531011u;
    return static_cast<int>((tState >> 16) & 0x7FFF);
}

void srand(unsigned int seed) { tState = static_cast<uint32_t>(seed); }

unsigned int state() { return tState; }

}  // namespace plat::crt
