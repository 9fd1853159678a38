/*
 * Applies one operator of an expression to a stack of floats that the chain's nodes share.
 * Evaluate runs the chain on the caller's stack or on a fresh one, and Step is this node's part of
 * the run: it lets Apply rewrite the top of the stack and, at the last node, takes the result off.
 * The operator code is the index into a table of operand counts and functions.
 */
#include "rv3/types/RV3ExpressionOp.h"

#include <cmath>
#include <iterator>

namespace {

float Truth(bool value) { return value ? 1.0f : 0.0f; }

struct Operation {
    int arity;                   // 0: no effect
    float (*apply)(float a, float b);  // unary operators get their operand as a
};

// Indexed by operator code.
constexpr Operation kOperations[] = {
    {1, [](float a, float) { return a + 1.0f; }},
    {1, [](float a, float) { return a - 1.0f; }},
    {2, [](float a, float b) { return a < b ? a : b; }},
    {2, [](float a, float b) { return a > b ? a : b; }},
    {1, [](float a, float) { return Truth(a == 0.0f); }},
    {1, [](float a, float) { return -a; }},
    {2, [](float a, float b) { return std::pow(a, b); }},
    {2, [](float a, float b) { return a / b; }},
    {2, [](float a, float b) { return a * b; }},
    {2, [](float a, float b) { return std::fmod(a, b); }},
    {2, [](float a, float b) { return a + b; }},
    {2, [](float a, float b) { return a - b; }},
    {2, [](float a, float b) { return Truth(a < b); }},
    {2, [](float a, float b) { return Truth(a <= b); }},
    {2, [](float a, float b) { return Truth(a > b); }},
    {2, [](float a, float b) { return Truth(a >= b); }},
    {2, [](float a, float b) { return Truth(a == b); }},
    {2, [](float a, float b) { return Truth(a != b); }},
    {2, [](float a, float b) { return Truth((a != 0.0f) != (b != 0.0f)); }},
    {2, [](float a, float b) { return Truth(a != 0.0f && b != 0.0f); }},
    {2, [](float a, float b) { return Truth(a != 0.0f || b != 0.0f); }},
    {0, nullptr},
    {1, [](float a, float) { return std::fabs(a); }},
    {2, [](float a, float b) { return (a + 0.5f) / b; }},
};
// A row added or left out stops the build, but two swapped rows do not, so the rows must follow
// the order of Code.
static_assert(std::size(kOperations) == RV3ExpressionOp::TexelCentre + 1);

}  // namespace

// With a null stack the chain starts from an empty one that lasts for this call only.
float RV3ExpressionOp::Evaluate(RV3ExpressionVarResolver* resolver, Stack* stack) const {
    if (stack) return RunChain(resolver, *stack);
    Stack own;
    return RunChain(resolver, own);
}

void RV3ExpressionOp::Apply(Stack& stack) const {
    // The code may be any integer, so it is checked before it indexes the table; -1 or 24 leaves
    // the stack as it was.
    if (m_code < 0 || m_code >= static_cast<int32_t>(std::size(kOperations))) return;
    const Operation& operation = kOperations[m_code];
    if (operation.arity == 1 && !stack.empty()) {
        stack.back() = operation.apply(stack.back(), 0.0f);
    } else if (operation.arity == 2 && stack.size() >= 2) {
        // The right operand comes off first: with 7 then 2 pushed, Subtract gets a = 7 and b = 2,
        // and 5 overwrites the 7.
        const float b = stack.back();
        stack.pop_back();
        const float a = stack.back();
        stack.back() = operation.apply(a, b);
    }
}

std::unique_ptr<RV3ExpressionNode> RV3ExpressionOp::CloneNode() const {
    return std::make_unique<RV3ExpressionOp>(m_code);
}

float RV3ExpressionOp::Step(RV3ExpressionVarResolver*, Stack& stack, bool last) const {
    Apply(stack);
    // Before the last node the result stays on the stack for later operators and the 0 returned is
    // only a filler; an empty stack also gives 0.
    if (!last || stack.empty()) return 0.0f;
    const float top = stack.back();
    stack.pop_back();
    return top;
}
