#pragma once
// One node of a compiled expression. An expression is a chain of nodes in
// postfix order (operands before their operator) evaluated on a stack of
// floats; each node owns the rest of the chain after it.
//
// Chains are walked in loops, never by recursion, so a chain of any length
// is evaluated, copied and deleted in constant stack depth.

#include <deque>
#include <memory>

class RV3ExpressionOp;
class RV3ExpressionVarResolver;

class RV3ExpressionNode {
public:
    using Stack = std::deque<float>;

    RV3ExpressionNode() = default;
    RV3ExpressionNode(const RV3ExpressionNode&) = delete;
    RV3ExpressionNode& operator=(const RV3ExpressionNode&) = delete;
    // Deletes the rest of the chain.
    virtual ~RV3ExpressionNode();

    // The value of the chain from this node on. Callers outside the chain
    // pass no stack; resolver answers the variables and may be null.
    virtual float Evaluate(RV3ExpressionVarResolver* resolver, Stack* stack) const = 0;
    // A deep copy of this node and of the rest of its chain.
    std::unique_ptr<RV3ExpressionNode> Clone() const;
    // This node as an operator, or null.
    virtual const RV3ExpressionOp* AsOperator() const { return nullptr; }
    // True only for operators.
    virtual bool IsOperator() const { return false; }

    // The following node, or null at the end of the chain.
    RV3ExpressionNode* Next() const { return m_next.get(); }
    // Makes next the rest of the chain; the previous rest is deleted.
    void SetNext(std::unique_ptr<RV3ExpressionNode> next);
    // The last node of the chain from this node on.
    RV3ExpressionNode* Last();

protected:
    // A copy of this node alone, without the rest of the chain.
    virtual std::unique_ptr<RV3ExpressionNode> CloneNode() const = 0;
    // Does this node's work on the stack; when the node ends the chain, the
    // result is the value of the whole evaluation.
    virtual float Step(RV3ExpressionVarResolver* resolver, Stack& stack, bool last) const = 0;
    // Runs every node from this one to the end of the chain on stack.
    float RunChain(RV3ExpressionVarResolver* resolver, Stack& stack) const;

private:
    std::unique_ptr<RV3ExpressionNode> m_next;
};
