#pragma once
// A small fixed-seed generator for tests that draw random cases: the same
// seed gives the same cases on every machine and every run.

#include <cstdint>

class SeededRandom {
public:
    explicit SeededRandom(uint64_t seed) : state(seed) {}
    // A number in [0, bound).
    unsigned Below(unsigned bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>(state >> 33) % bound;
    }

private:
    uint64_t state;
};
