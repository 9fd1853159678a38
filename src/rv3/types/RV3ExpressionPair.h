#pragma once
// Two expression chains that make one two-component value, such as a
// window's position or size keyframe. Either chain may be null. Copies are
// deep.

#include <memory>

#include "rv3/types/RV3ExpressionNode.h"

class RV3ExpressionPair {
public:
    RV3ExpressionPair() = default;
    RV3ExpressionPair(std::unique_ptr<RV3ExpressionNode> firstChain, std::unique_ptr<RV3ExpressionNode> secondChain)
        : first(std::move(firstChain)), second(std::move(secondChain)) {}
    // Clones both of other's chains.
    RV3ExpressionPair(const RV3ExpressionPair& other);
    // Deletes the own chains, then clones other's; nothing on self-assignment.
    RV3ExpressionPair& operator=(const RV3ExpressionPair& other);
    RV3ExpressionPair(RV3ExpressionPair&&) noexcept = default;
    RV3ExpressionPair& operator=(RV3ExpressionPair&&) noexcept = default;

    std::unique_ptr<RV3ExpressionNode> first;
    std::unique_ptr<RV3ExpressionNode> second;
};
