#pragma once
// An operator in an expression. Unary operators replace the top of the stack
// and do nothing on an empty stack; binary operators pop b (pushed last) and
// a, then push the result, and do nothing with fewer than two values.
// Comparisons and logic give 1 or 0 and take any value but 0 as true. The
// code doubles as the infix compiler's precedence: a lower code binds more
// tightly.

#include <cstdint>

#include "rv3/types/RV3ExpressionNode.h"

class RV3ExpressionOp : public RV3ExpressionNode {
public:
    enum Code : int32_t {
        Increment    = 0,   // "++": top + 1
        Decrement    = 1,   // "--": top - 1
        Min          = 2,   // "min"
        Max          = 3,   // "max"
        Not          = 4,   // "~": 1 when top is 0, else 0
        Negate       = 5,   // "!": -top
        Pow          = 6,   // "pow": a to the power b
        Divide       = 7,   // "/"
        Multiply     = 8,   // "*"
        Modulo       = 9,   // "%": remainder with the sign of a
        Add          = 10,  // "+"
        Subtract     = 11,  // "-"
        Less         = 12,  // "<"
        LessEqual    = 13,  // "<="
        Greater      = 14,  // ">"
        GreaterEqual = 15,  // ">="
        Equal        = 16,  // "=="
        NotEqual     = 17,  // "!="
        Xor          = 18,  // "^": exactly one operand true
        And          = 19,  // "&&", "and"
        Or           = 20,  // "||", "or"
        NoEffect     = 21,  // no token gives it
        Abs          = 22,  // "|": absolute value of top
        TexelCentre  = 23,  // "tex": (a + 0.5) / b, the centre of texel a of b
    };

    explicit RV3ExpressionOp(int32_t code) : m_code(code) {}

    float Evaluate(RV3ExpressionVarResolver* resolver, Stack* stack) const override;
    const RV3ExpressionOp* AsOperator() const override { return this; }
    bool IsOperator() const override { return true; }

    // The operator's code; codes outside the list have no effect.
    int32_t GetCode() const { return m_code; }

protected:
    std::unique_ptr<RV3ExpressionNode> CloneNode() const override;
    float Step(RV3ExpressionVarResolver* resolver, Stack& stack, bool last) const override;

private:
    void Apply(Stack& stack) const;

    int32_t m_code;
};
