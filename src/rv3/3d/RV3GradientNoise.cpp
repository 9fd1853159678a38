#include "rv3/3d/RV3GradientNoise.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "platform/CrtRand.h"

namespace {

constexpr int kMask = RV3GradientNoise::kSize - 1;
// Moves negative coordinates onto positive lattice cells so truncation rounds down.
constexpr double kLatticeOffset = 4096.0;

// A gradient component in [-1, 1) with steps of 1/256.
double DrawComponent() { return static_cast<double>(plat::crt::rand() % 512 - 256) / 256.0; }

// Scales v to unit length. All-zero draws can happen; they stay a zero
// gradient rather than turning into NaN and poisoning every value near them.
template <std::size_t N>
void Normalize(std::array<double, N>& v) {
    double sum = 0.0;
    for (double c : v)
        sum += c * c;
    const double length = std::sqrt(sum);
    if (length == 0.0)
        return;
    for (double& c : v)
        c /= length;
}

// The lattice cell of t (x + offset) modulo 256. Inside the int range this is
// the plain truncating conversion; beyond it (a map's noise scale is outside
// data) the conversion would be undefined, so the cell is taken by remainder,
// which keeps the period of 256 that the plain form has.
int LatticeCell(double t) {
    constexpr double kIntRange = 2147483647.0;
    if (std::fabs(t) < kIntRange)
        return static_cast<int>(t) & kMask;
    const double cell = std::fmod(std::trunc(t), static_cast<double>(RV3GradientNoise::kSize));
    return std::isnan(cell) ? 0 : static_cast<int>(cell) & kMask;
}

double Fade(double t) { return t * t * (3.0 - 2.0 * t); }

double Lerp(double t, double a, double b) { return a + t * (b - a); }

}  // namespace

RV3GradientNoise::RV3GradientNoise() {
    // The draw order (g1, then g2's x and y, then g3's x, y and z, for each i)
    // decides every table, so it must stay exactly this interleaving.
    for (int i = 0; i < kSize; ++i) {
        m_p[i] = i;
        m_g1[i] = DrawComponent();
        for (double& c : m_g2[i])
            c = DrawComponent();
        Normalize(m_g2[i]);
        for (double& c : m_g3[i])
            c = DrawComponent();
        Normalize(m_g3[i]);
    }
    for (int i = kSize - 1; i > 0; --i) {
        const int k = plat::crt::rand() % kSize;
        std::swap(m_p[i], m_p[k]);
    }
    for (int i = 0; i < kSize + 2; ++i) {
        m_p[kSize + i] = m_p[i];
        m_g1[kSize + i] = m_g1[i];
        m_g2[kSize + i] = m_g2[i];
        m_g3[kSize + i] = m_g3[i];
    }
}

double RV3GradientNoise::Noise2D(double x, double y) const {
    const double tx = x + kLatticeOffset;
    const int    bx0 = LatticeCell(tx);
    const int    bx1 = (bx0 + 1) & kMask;
    const double rx0 = tx - std::trunc(tx);
    const double rx1 = rx0 - 1.0;
    const double ty = y + kLatticeOffset;
    const int    by0 = LatticeCell(ty);
    const int    by1 = (by0 + 1) & kMask;
    const double ry0 = ty - std::trunc(ty);
    const double ry1 = ry0 - 1.0;

    const int i = m_p[bx0];
    const int j = m_p[bx1];
    const auto& g00 = m_g2[m_p[i + by0]];
    const auto& g10 = m_g2[m_p[j + by0]];
    const auto& g01 = m_g2[m_p[i + by1]];
    const auto& g11 = m_g2[m_p[j + by1]];

    const double sx = Fade(rx0);
    const double sy = Fade(ry0);
    const double a = Lerp(sx, g00[0] * rx0 + g00[1] * ry0, g10[0] * rx1 + g10[1] * ry0);
    const double b = Lerp(sx, g01[0] * rx0 + g01[1] * ry1, g11[0] * rx1 + g11[1] * ry1);
    return Lerp(sy, a, b);
}

double RV3GradientNoise::Fractal2D(double x, double y, double alpha, double beta, int octaves) const {
    double sum = 0.0;
    double scale = 1.0;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += Noise2D(x, y) / scale;
        scale *= alpha;
        x *= beta;
        y *= beta;
    }
    return sum;
}

namespace {

const RV3GradientNoise& ProcessNoise() {
    static const RV3GradientNoise noise;
    return noise;
}

}  // namespace

double FractalNoise2D(double x, double y, double alpha, double beta, int octaves) {
    if (octaves <= 0)
        return 0.0;
    return ProcessNoise().Fractal2D(x, y, alpha, beta, octaves);
}

double GradientNoise2D(double x, double y) { return ProcessNoise().Noise2D(x, y); }
