#pragma once
// Two-dimensional coherent noise for terrain painting: classic gradient noise
// over 256-entry permutation and gradient tables (lattice offset 4096, fade
// t^2 (3 - 2t)), summed over octaves by FractalNoise2D. The tables are drawn
// from the C runtime generator's current sequence, so painting that seeds it
// just before the first noise call gets the same tables on every run.
//
// RV3GradientNoise holds one set of tables; FractalNoise2D and GradientNoise2D
// use one process-wide set, built at their first call and never again.

#include <array>

class RV3GradientNoise {
public:
    static constexpr int kSize = 256;               // lattice cells before the noise repeats
    static constexpr int kTableSize = kSize * 2 + 2;  // entries 256.. repeat 0..257 so corner lookups need no wrap

    // Builds the tables from the next draws of this thread's C runtime generator.
    RV3GradientNoise();

    // One octave of noise at (x, y): 0 at every lattice point, period 256 in x and y.
    double Noise2D(double x, double y) const;
    // Octaves of Noise2D: octave k is sampled at (x, y) * beta^k and weighted 1 / alpha^k.
    double Fractal2D(double x, double y, double alpha, double beta, int octaves) const;

    // Entry i (below kTableSize) of the permutation table.
    int Permutation(int i) const { return m_p[i]; }
    // Component c (0 x, 1 y) of the two-dimensional unit gradient i (below kTableSize).
    double Gradient2D(int i, int c) const { return m_g2[i][c]; }

private:
    std::array<int, kTableSize>                   m_p{};
    std::array<double, kTableSize>                m_g1{};
    std::array<std::array<double, 2>, kTableSize> m_g2{};
    std::array<std::array<double, 3>, kTableSize> m_g3{};
};

// Octave sum of the process-wide noise; 0 octaves or fewer answer 0 without building the tables.
double FractalNoise2D(double x, double y, double alpha, double beta, int octaves);
// One octave of the process-wide noise.
double GradientNoise2D(double x, double y);
