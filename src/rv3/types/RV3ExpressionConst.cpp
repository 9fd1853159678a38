#include "rv3/types/RV3ExpressionConst.h"

#include <string>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

float RV3ExpressionConst::Evaluate(RV3ExpressionVarResolver* resolver, Stack* stack) const {
    if (stack) return RunChain(resolver, *stack);
    if (!Next()) return m_value;
    Stack own;
    const float result = RunChain(resolver, own);
    if (!own.empty())
        RV3_THROW(RV3Exception, std::string("Bad expression: Dangling stack nodes."), "Types\\RV3ExpressionManager");
    return result;
}

std::unique_ptr<RV3ExpressionNode> RV3ExpressionConst::CloneNode() const {
    return std::make_unique<RV3ExpressionConst>(m_value);
}

float RV3ExpressionConst::Step(RV3ExpressionVarResolver*, Stack& stack, bool) const {
    stack.push_back(m_value);
    return m_value;
}
