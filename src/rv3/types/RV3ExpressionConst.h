#pragma once
// A number in an expression: pushes its value. A chain that starts with a
// constant must consume everything it pushes, or evaluating it raises
// RV3Exception "Bad expression: Dangling stack nodes.".

#include "rv3/types/RV3ExpressionNode.h"

class RV3ExpressionConst : public RV3ExpressionNode {
public:
    explicit RV3ExpressionConst(float value) : m_value(value) {}

    float Evaluate(RV3ExpressionVarResolver* resolver, Stack* stack) const override;

    // The number this node pushes.
    float Value() const { return m_value; }

protected:
    std::unique_ptr<RV3ExpressionNode> CloneNode() const override;
    float Step(RV3ExpressionVarResolver* resolver, Stack& stack, bool last) const override;

private:
    float m_value;
};
