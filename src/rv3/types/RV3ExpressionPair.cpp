/*
 * Gives the pair its deep copies: each chain is cloned through its first node, and a null chain
 * stays null.
 */
#include "rv3/types/RV3ExpressionPair.h"

namespace {

std::unique_ptr<RV3ExpressionNode> CloneChain(const std::unique_ptr<RV3ExpressionNode>& chain) {
    return chain ? chain->Clone() : nullptr;
}

}  // namespace

RV3ExpressionPair::RV3ExpressionPair(const RV3ExpressionPair& other)
    : first(CloneChain(other.first)), second(CloneChain(other.second)) {}

RV3ExpressionPair& RV3ExpressionPair::operator=(const RV3ExpressionPair& other) {
    // Without this check, self-assignment would delete the chains before they could be cloned.
    if (this == &other) return *this;
    first.reset();
    second.reset();
    first = CloneChain(other.first);
    second = CloneChain(other.second);
    return *this;
}
