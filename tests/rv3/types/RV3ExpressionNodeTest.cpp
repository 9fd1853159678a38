/*
 * Chains are evaluated on a stack: a value node pushes, an operator takes its operands and pushes
 * the result, and the last value is the answer. The nodes are built and linked by hand, so neither
 * a parser nor a manager takes part. After the results of the single operators come the rules for
 * stacks that end too full or run too empty. The rest covers ownership: a chain is held through
 * its first node, and copies of chains and pairs have to outlive their originals.
 */
#include "rv3/types/RV3ExpressionNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "rv3/core/RV3Exception.h"
#include "rv3/types/RV3ExpressionConst.h"
#include "rv3/types/RV3ExpressionOp.h"
#include "rv3/types/RV3ExpressionPair.h"
#include "rv3/types/RV3ExpressionVar.h"

namespace {

using Node = std::unique_ptr<RV3ExpressionNode>;

Node Num(float value) { return std::make_unique<RV3ExpressionConst>(value); }
Node Op(int32_t code) { return std::make_unique<RV3ExpressionOp>(code); }
// The id -1 marks a name outside the table of scopes.
Node Var(const char* name) { return std::make_unique<RV3ExpressionVar>(-1, name); }

// Links the nodes into one chain in the order given.
template <class... Rest>
Node Chain(Node first, Rest... rest) {
    // This raw pointer stays valid when first is moved out, because moving a unique_ptr does not
    // move the node it holds. The comma fold below runs from left to right, so each node is
    // attached behind the one before it.
    RV3ExpressionNode* tail = first.get();
    ((tail->SetNext(std::move(rest)), tail = tail->Next()), ...);
    return first;
}

// The chain must not be empty, as it is dereferenced. With a null resolver, variables read as 0.
float Eval(const Node& chain) { return chain->Evaluate(nullptr, nullptr); }

struct OperatorCase {
    const char*        name;
    std::vector<float> operands;
    int32_t            code;
    float              expected;
};

TEST(RV3ExpressionNodeTest, EachOperatorComputesItsResultFromOperandsInPushOrder) {
    using O = RV3ExpressionOp;
    // Binary operators take the operand pushed first as their left side, so {7, 2} divides to 3.5.
    // The texel centre is (1 + 0.5) / 4 = 0.375. The logical operators look only at zero or
    // non-zero, which is why 2 xor -1 gives 0.
    const OperatorCase cases[] = {
        {"increment", {3}, O::Increment, 4},
        {"decrement", {3}, O::Decrement, 2},
        {"min", {5, 2}, O::Min, 2},
        {"max", {2, 5}, O::Max, 5},
        {"logical not of non-zero", {3}, O::Not, 0},
        {"logical not of zero", {0}, O::Not, 1},
        {"bang negates", {3}, O::Negate, -3},
        {"pow", {2, 10}, O::Pow, 1024},
        {"divide a by b", {7, 2}, O::Divide, 3.5f},
        {"multiply", {4, 2.5f}, O::Multiply, 10},
        {"remainder keeps the sign of a", {-7, 3}, O::Modulo, -1},
        {"add", {1, 2}, O::Add, 3},
        {"subtract b from a", {8, 3}, O::Subtract, 5},
        {"less", {1, 2}, O::Less, 1},
        {"less is strict", {2, 2}, O::Less, 0},
        {"less or equal", {2, 2}, O::LessEqual, 1},
        {"greater", {1, 2}, O::Greater, 0},
        {"greater or equal", {2, 2}, O::GreaterEqual, 1},
        {"equal", {2, 2}, O::Equal, 1},
        {"not equal", {2, 3}, O::NotEqual, 1},
        {"xor of one true", {2, 0}, O::Xor, 1},
        {"xor of two true", {2, -1}, O::Xor, 0},
        {"and", {2, 0}, O::And, 0},
        {"or", {0, -1}, O::Or, 1},
        {"absolute value", {-2.5f}, O::Abs, 2.5f},
        {"texel centre", {1, 4}, O::TexelCentre, 0.375f},
        {"code 21 does nothing", {5}, O::NoEffect, 5},
        {"unknown code does nothing", {5}, 99, 5},
    };
    for (const OperatorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs at least one operand, because the first one becomes the head that owns
        // the chain.
        Node chain = Num(c.operands[0]);
        RV3ExpressionNode* tail = chain.get();
        // The number of operands is known only at run time, so the links are made here and not by
        // Chain, which takes a fixed list of arguments.
        for (std::size_t i = 1; i < c.operands.size(); ++i) {
            tail->SetNext(Num(c.operands[i]));
            tail = tail->Next();
        }
        tail->SetNext(Op(c.code));
        EXPECT_FLOAT_EQ(Eval(chain), c.expected);
    }
}

TEST(RV3ExpressionNodeTest, ChainStartingWithConstantMustLeaveNothingOnTheStack) {
    EXPECT_FLOAT_EQ(Eval(Chain(Num(2), Num(3), Op(RV3ExpressionOp::Add))), 5.0f);
    EXPECT_FLOAT_EQ(Eval(Num(4)), 4.0f);

    auto expectDangling = [](const Node& chain) {
        try {
            Eval(chain);
            // Reached only when Eval returns without raising, so a missing exception counts as a
            // failure.
            ADD_FAILURE() << "dangling values were accepted";
        } catch (const RV3Exception& error) {
            EXPECT_STREQ(error.what(), "Bad expression: Dangling stack nodes.");
            EXPECT_STREQ(error.SourceFile(), "Types\\RV3ExpressionManager");
        }
    };
    expectDangling(Chain(Num(1), Num(2)));
    // The addition leaves 5, then 4 is pushed beside it. The last node takes the 4 and the 5
    // remains, which is what raises.
    expectDangling(Chain(Num(2), Num(3), Op(RV3ExpressionOp::Add), Num(4)));
}

TEST(RV3ExpressionNodeTest, ChainsStartingWithVariableOrOperatorAreNotCheckedForLeftovers) {
    // The unknown variable reads as 0 and stays on the stack; the last value wins.
    EXPECT_FLOAT_EQ(Eval(Chain(Var("x"), Num(2))), 2.0f);
    // The addition finds an empty stack and does nothing. Then 1 and 6 are pushed, 6 is the result
    // and the 1 stays behind unreported, because the first node is no constant.
    EXPECT_FLOAT_EQ(Eval(Chain(Op(RV3ExpressionOp::Add), Num(1), Num(6))), 6.0f);
    // With nothing on the stack at the end the result is 0.
    EXPECT_FLOAT_EQ(Eval(Op(RV3ExpressionOp::Add)), 0.0f);
}

TEST(RV3ExpressionNodeTest, OperatorWithMissingOperandDoesNothing) {
    // 5 + : the addition finds one value, leaves it, and the last node pops it.
    EXPECT_FLOAT_EQ(Eval(Chain(Num(5), Op(RV3ExpressionOp::Add))), 5.0f);
    // The first negation has no operand yet and is skipped; the second turns 3 into -3.
    EXPECT_FLOAT_EQ(Eval(Chain(Op(RV3ExpressionOp::Negate), Num(3), Op(RV3ExpressionOp::Negate))), -3.0f);
}

TEST(RV3ExpressionNodeTest, FloatArithmeticFollowsIEEE) {
    // Division by zero raises nothing: infinity and NaN come back as ordinary results, so callers
    // have to expect them.
    EXPECT_TRUE(std::isinf(Eval(Chain(Num(1), Num(0), Op(RV3ExpressionOp::Divide)))));
    EXPECT_TRUE(std::isnan(Eval(Chain(Num(1), Num(0), Op(RV3ExpressionOp::Modulo)))));
}

TEST(RV3ExpressionNodeTest, CloneIsDeepAndIndependentOfTheOriginal) {
    Node original = Chain(Num(1), Num(4), Op(RV3ExpressionOp::TexelCentre));
    Node copy = original->Clone();
    // The original is freed before the copy is used, so nodes shared between the two would be read
    // after their deletion.
    original.reset();
    ASSERT_TRUE(copy);
    EXPECT_FLOAT_EQ(Eval(copy), 0.375f);
    // Checks both links first, since the lines below follow them without a test of their own.
    ASSERT_TRUE(copy->Next() && copy->Next()->Next());
    EXPECT_TRUE(copy->Next()->Next()->IsOperator());
    EXPECT_EQ(copy->Next()->Next()->AsOperator()->GetCode(), RV3ExpressionOp::TexelCentre);
    EXPECT_FALSE(copy->IsOperator());
    EXPECT_EQ(copy->AsOperator(), nullptr);
}

TEST(RV3ExpressionNodeTest, VeryLongChainsEvaluateCopyAndDeleteWithoutDeepRecursion) {
    // 1 1 + 1 + 1 + ... : a recursive walk would exhaust the stack long before
    // the end of this chain.
    constexpr int kAdditions = 200000;
    // The finished chain has 1 + 2 * 200000 = 400001 nodes, but its stack never holds more than
    // two values, as each addition follows its operand at once.
    Node chain = Num(1);
    RV3ExpressionNode* tail = chain.get();
    for (int i = 0; i < kAdditions; ++i) {
        tail->SetNext(Num(1));
        tail->Next()->SetNext(Op(RV3ExpressionOp::Add));
        // Moves on by two nodes, from the last addition to the one just attached.
        tail = tail->Next()->Next();
    }
    // The sum 200001 lies well below 2^24, so a float holds it and every partial sum exactly.
    EXPECT_FLOAT_EQ(Eval(chain), kAdditions + 1.0f);
    Node copy = chain->Clone();
    // Freeing is part of the test: destructors that call each other along the links would nest
    // once per node.
    chain.reset();
    EXPECT_FLOAT_EQ(Eval(copy), kAdditions + 1.0f);
}

TEST(RV3ExpressionNodeTest, PairCopiesAreDeepAndSelfAssignmentKeepsTheChains) {
    RV3ExpressionPair pair(Chain(Num(2), Num(3), Op(RV3ExpressionOp::Multiply)), nullptr);
    // The second chain of the pair is null, so copying has to handle an absent chain as well as
    // clone a present one.
    RV3ExpressionPair copy(pair);
    ASSERT_TRUE(copy.first);
    EXPECT_NE(copy.first.get(), pair.first.get());
    EXPECT_FALSE(copy.second);
    EXPECT_FLOAT_EQ(Eval(copy.first), 6.0f);

    RV3ExpressionPair other(Num(1), Num(2));
    // The target held two chains before. The assignment must replace the first and also drop the
    // second, since the source has none there.
    other = pair;
    EXPECT_FLOAT_EQ(Eval(other.first), 6.0f);
    EXPECT_FALSE(other.second);

    const RV3ExpressionNode* kept = pair.first.get();
    RV3ExpressionPair& alias = pair;
    pair = alias;
    // The pointer is unchanged, so the chain was neither freed nor cloned anew when both sides
    // were the same object.
    EXPECT_EQ(pair.first.get(), kept);
    EXPECT_FLOAT_EQ(Eval(pair.first), 6.0f);
}

}  // namespace
