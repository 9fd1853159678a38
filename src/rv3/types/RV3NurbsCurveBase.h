#pragma once
// The part of a NURBS curve that does not depend on its point type: one
// rational weight per control point, the degree of the B-spline basis and the
// way the knot values are formed. Camera paths are made of such curves.

#include <cstdint>
#include <vector>

class RV3NurbsCurveBase {
public:
    // How the knot values are formed; the values are stored in files by name.
    enum CurveType : int32_t {
        Uniform  = 0,
        Endpoint = 1,
        Bezier   = 2,
    };

    // No weights, degree 3, uniform knots.
    RV3NurbsCurveBase() = default;

    // Evaluation (RV3NurbsCurveEval.cpp). n is the index of the first control
    // point of the segment evaluated for the bezier type, 0 otherwise.
    // Knot k of the knot vector the curve type forms; knots are not stored.
    uint32_t Knot(uint32_t k, uint32_t n) const;
    // The B-spline basis function i of degree q at x (Cox-de Boor).
    float Basis(uint32_t i, uint32_t q, float x, uint32_t n) const;
    // Basis i times weight i over the weighted sum of all bases; 0 without
    // weights or when that sum is 0.
    float RationalBasis(uint32_t i, uint32_t q, float x, uint32_t n) const;
    // The bases of degree q at x that can be other than 0, among i in [first, last): those whose
    // knots knot(i) ... knot(i + q + 1) hold x, at most q + 2 where the knots differ. Sets
    // [low, high] and answers true, or answers false when none can.
    bool NonZeroRange(uint32_t first, uint32_t last, uint32_t q, float x, uint32_t n, uint32_t& low,
                      uint32_t& high) const;
    // Bases low ... high of degree q at x into out, in one table of the recursion's levels: each
    // value is the one Basis gives, for about the cost of one Basis call.
    void Bases(uint32_t low, uint32_t high, uint32_t q, float x, uint32_t n, std::vector<float>& out) const;

    std::vector<float> weights;              // one per control point, in point order
    uint32_t           degree = 3;
    CurveType          type   = Uniform;
};
