// Evening out supplies among neighbouring objects. The only file that
// includes the linear solver.
#include <cmath>
#include <vector>

#include <libalglib/solvers.h>

#include "game/world/KVCmdObject.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// A solved transfer larger than this, in either direction, makes ShareSupplies throw.
constexpr double kMaxTransfer = 1e10;

// Solves the sharing system; false when it is singular (or numerically so).
bool SolveSharing(const std::vector<double>& weights, const std::vector<double>& rightSide, std::vector<double>& x) {
    const auto n = static_cast<alglib::ae_int_t>(weights.size());
    alglib::real_2d_array matrix;
    matrix.setlength(n, n);
    alglib::real_1d_array b;
    b.setlength(n);
    for (alglib::ae_int_t i = 0; i < n; ++i) {
        for (alglib::ae_int_t j = 0; j < n; ++j) matrix[i][j] = 1.0;
        // The sum over all x puts a 1 in every cell; the diagonal also carries the sharer's own
        // weight, from bringing w_i x_i to the left side.
        matrix[i][i] = weights[static_cast<size_t>(i)] + 1.0;
        b[i] = rightSide[static_cast<size_t>(i)];
    }
    alglib::ae_int_t info = 0;
    alglib::densesolverreport report;
    alglib::real_1d_array solution;
    alglib::rmatrixsolve(matrix, n, b, info, report, solution);
    // Two sharers with a weight of 0 give two equal rows, one way to end here; x is left
    // untouched.
    if (info <= 0) return false;
    x.resize(static_cast<size_t>(n));
    for (alglib::ae_int_t i = 0; i < n; ++i) x[static_cast<size_t>(i)] = solution[i];
    return true;
}

}  // namespace

// x_i moves from sharer i to this object so that afterwards every sharer's
// fill ratio equals this object's: S + sum(x) = w_i (s_i - x_i).
float KVCmdObject::ShareSupplies(float& budget, KVCmdObject* const* sharers, uint32_t count) {
    if (count == 0) return 0.0f;
    const float own = GetCargo(kCargoSupplies);
    std::vector<double> weights(count), rightSide(count);
    for (uint32_t i = 0; i < count; ++i) {
        weights[i] = GetSupplyRatio(sharers[i]);
        rightSide[i] = weights[i] * sharers[i]->GetCargo(kCargoSupplies) - own;
    }
    // With own 0, two weights of 1 and sharers holding 90 and 0, the solution is 60 and -30, and
    // all three end at 30.
    std::vector<double> x;
    if (!SolveSharing(weights, rightSide, x)) return 0.0f;

    double volume = 0.0;
    // This loop finishes before any cargo moves, so a throw leaves every object's supplies as they
    // were.
    for (uint32_t i = 0; i < count; ++i) {
        if (std::fabs(x[i]) > kMaxTransfer)
            RV3_THROW(RV3Exception,
                      FormatString("Invalid transfer amount (%.2f) when sharing supples. %.2f, %.2f, %.2f", x[i],
                                   static_cast<double>(own), static_cast<double>(sharers[i]->GetCargo(kCargoSupplies)),
                                   static_cast<double>(GetSupplyRatio(sharers[i]))),
                      "KVCmdObject");
        volume += static_cast<double>(std::fabs(static_cast<float>(x[i])));
    }
    if (volume <= 0.0) return 0.0f;

    // One factor for all transfers keeps their proportions, and it never exceeds 1. A budget of 45
    // against a volume of 60 + 30 = 90 gives 0.5: the transfers are 30 and -15, the net result is
    // 15, and the budget falls to 0.
    const double scale = std::min(1.0, static_cast<double>(budget) / volume);
    float result = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const auto amount = static_cast<float>(scale * x[i]);
        AddCargo(kCargoSupplies, amount);
        sharers[i]->AddCargo(kCargoSupplies, -amount);
        result += amount;
    }
    budget -= static_cast<float>(volume * scale);
    return result;
}
