/*
 * Text goes in as one token, as postfix text or as infix text, and comes out as a linked chain of
 * nodes whose order and shape are compared as one string. Describe produces that string, and the
 * compiler cases also evaluate the chain to show what its order means for the result. The fixture
 * gives each test a manager of its own and initializes it first, because the name table that turns
 * scope names into ids is empty until then. Initializing also registers the manager process-wide,
 * a shared state that the last test follows through the destruction of a second manager.
 */
#include "rv3/types/RV3ExpressionManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "rv3/types/RV3ExpressionConst.h"
#include "rv3/types/RV3ExpressionOp.h"
#include "rv3/types/RV3ExpressionVar.h"

namespace {

// One word per node: a number as %g, an operator as "op<code>", a variable
// path as "[name:id]" per segment.
std::string Describe(const RV3ExpressionNode* node) {
    // Two links are walked: Next from node to node, GetMember along the segments of one variable.
    // A null node gives an empty text, not "null".
    std::string text;
    for (; node; node = node->Next()) {
        if (!text.empty()) text += ' ';
        if (const auto* op = node->AsOperator()) {
            text += "op" + std::to_string(op->GetCode());
        } else if (const auto* number = dynamic_cast<const RV3ExpressionConst*>(node)) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(number->Value()));
            text += buffer;
        } else if (const auto* var = dynamic_cast<const RV3ExpressionVar*>(node)) {
            // Only var moves here, so the outer loop still continues from the whole variable.
            // Segments are joined without a blank, which tells one path "[a:-1][b:-1]" from two
            // variables "[a:-1] [b:-1]".
            for (; var; var = var->GetMember()) text += "[" + var->GetName() + ":" + std::to_string(var->GetScopeId()) + "]";
        } else {
            text += "?";
        }
    }
    return text;
}

class RV3ExpressionManagerTest : public testing::Test {
protected:
    void SetUp() override { manager.Initialize(nullptr); }

    // Returns "null" when the token yields no node, so that a missing node can be an expected
    // value in a table like any other.
    std::string Token(const char* token, bool operandOnly) {
        std::unique_ptr<RV3ExpressionNode> node = manager.ParseExpression(token, operandOnly);
        return node ? Describe(node.get()) : "null";
    }

    RV3ExpressionManager manager;
};

TEST_F(RV3ExpressionManagerTest, ParseExpressionTurnsOneTokenIntoOneNode) {
    struct Case {
        const char* token;
        bool        operandOnly;
        const char* expected;
    };
    // The number after a name is its id in the name table, or -1 for a name that is not in it.
    // PARENT and parent both get 4, but the node keeps the spelling of the text. Empty segments
    // vanish, so ".a..b." has two segments and "..." has none and gives no node.
    const Case cases[] = {
        // numbers: the longest leading decimal number, the rest ignored
        {"-5", false, "-5"},
        {"5abc", false, "5"},
        {"-x", false, "0"},
        {"0.016f", false, "0.016"},
        {"2.5e2", false, "250"},
        {" \t12\r\n", false, "12"},
        // "-" is an operator only as a whole token; with operandOnly a
        // leading minus still makes a number and a leading digit a name
        {"-", false, "op11"},
        {"-", true, "0"},
        {"-5", true, "-5"},
        {"5", true, "[5:-1]"},
        {"+", true, "[+:-1]"},
        // variable paths: names matched ignoring case, quotes keep dots
        {"PARENT", false, "[PARENT:4]"},
        {"parent.width", false, "[parent:4][width:7]"},
        {"Parent.'my.name'", false, "[Parent:4][my.name:-1]"},
        {"\"a b\".c", false, "[a b:-1][c:-1]"},
        {".a..b.", false, "[a:-1][b:-1]"},
        {"Global.sound.duration", true, "[Global:30][sound:-1][duration:-1]"},
        {"...", false, "null"},
        {"''", false, "null"},
        {" \t\r\n", false, "null"},
        {"", false, "null"},
        // some operator words match exactly, others ignoring case
        {"and", false, "op19"},
        {"AND", false, "[AND:-1]"},
        {"Or", false, "[Or:-1]"},
        {"MIN", false, "op2"},
        {"Tex", false, "op23"},
        {"pOw", false, "op6"},
        {"max", true, "[max:-1]"},
    };
    for (const Case& c : cases) {
        // The expectations below do not stop the loop, so the trace is what tells which row
        // failed.
        SCOPED_TRACE(c.token);
        EXPECT_EQ(Token(c.token, c.operandOnly), c.expected);
    }
}

TEST_F(RV3ExpressionManagerTest, EveryOperatorTokenGivesItsCode) {
    // Codes are not unique to a token: "&&" and "and" share 19, "||" and "or" share 20. No token
    // here stands for 21.
    const std::pair<const char*, int32_t> tokens[] = {
        {"++", 0},  {"--", 1},  {"min", 2},  {"max", 3},  {"~", 4},  {"!", 5},  {"pow", 6},
        {"/", 7},   {"*", 8},   {"%", 9},    {"+", 10},   {"-", 11}, {"<", 12}, {"<=", 13},
        {">", 14},  {">=", 15}, {"==", 16},  {"!=", 17},  {"^", 18}, {"&&", 19}, {"and", 19},
        {"||", 20}, {"or", 20}, {"|", 22},   {"tex", 23},
    };
    for (const auto& [token, code] : tokens) {
        SCOPED_TRACE(token);
        EXPECT_EQ(Token(token, false), "op" + std::to_string(code));
    }
}

TEST_F(RV3ExpressionManagerTest, NameTableHoldsTheScopesInIdOrderIgnoringCase) {
    // The position in this array is the expected id: Parent is at 4, Width at 7 and Global at 30.
    // Inserting or moving a name shifts the ids of those after it, and other tests spell such ids
    // out as numbers.
    const char* names[] = {"App",      "Game",      "Input",   "Scene",      "Parent",   "Aspect",  "Height",
                           "Width",    "PosX",      "PosY",    "PosZ",       "Angle",    "Name",    "Alpha",
                           "Disabled", "Visible",   "Lit",     "Clicked",    "Pressed",  "OptionGroup",
                           "Text",     "TextWidth", "TextHeight", "Controls", "Elements", "Dialogs", "Self",
                           "Params",   "Root",      "Vars",    "Global"};
    // The bound has to match the length of names: a smaller one leaves names unchecked, a larger
    // one reads past the array.
    for (int32_t id = 0; id < 31; ++id) {
        SCOPED_TRACE(names[id]);
        EXPECT_EQ(manager.LookupName(names[id]), id);
    }
    EXPECT_EQ(manager.LookupName("oPTIONgROUP"), RV3ExpressionManager::OptionGroup);
    // The whole name has to match, so a known name with one more letter is not found.
    EXPECT_EQ(manager.LookupName("Widths"), -1);
    EXPECT_EQ(manager.LookupName(""), -1);

    // The scopes enter the table in Initialize, so before that call even a scope name gives -1.
    RV3ExpressionManager uninitialized;
    EXPECT_EQ(uninitialized.LookupName("Parent"), -1);
}

// One text with the parser to use, the chain expected from it and the value of that chain. An
// infix row goes to ParseWordList, the others to CompileExpression.
struct CompileCase {
    const char* text;
    bool        infix;
    const char* chain;
    float       value;
};

TEST_F(RV3ExpressionManagerTest, CompilersOrderTokensPostfix) {
    // In infix text a waiting operator is put out before a new one only if its code is lower. In
    // "2 * 3 + 1" the waiting 8 leaves before 10 is stored, giving 2*3 and then +1; in "1 + 2 * 3"
    // the 10 stays until the 8 has gone. In "8 - 4 - 2" the equal 11 stays too, so 4-2=2 is taken
    // first and 8-2 gives 6. The last literal is split because "3" would otherwise be read as part
    // of the hex escape.
    const CompileCase cases[] = {
        {"2 3 +", false, "2 3 op10", 5},
        {"2 3 -", false, "2 3 op11", -1},
        {"1 4 tex", false, "1 4 op23", 0.375f},
        {"3 !", false, "3 op5", -3},
        {"3 ~", false, "3 op4", 0},
        {"0 ~", false, "0 op4", 1},
        {"1 + 2 * 3", true, "1 2 3 op8 op10", 7},
        {"2 * 3 + 1", true, "2 3 op8 1 op10", 7},
        // equal codes do not pop each other: a - b - c is a - (b - c)
        {"8 - 4 - 2", true, "8 4 2 op11 op11", 6},
        {"8 / 4 / 2", true, "8 4 2 op7 op7", 4},
        // "/" (7) binds more tightly than "*" (8)
        {"2 * 6 / 3", true, "2 6 3 op7 op8", 4},
        // parentheses are dropped, so they regroup nothing
        {"(1 + 2) * 3", true, "1 2 3 op8 op10", 7},
        {"((2 3 +))", false, "2 3 op10", 5},
        {"1 < 2 && 3 > 4", true, "1 2 op12 3 4 op14 op19", 0},
        {"5 + ! 3", true, "5 3 op5 op10", 2},
        // tokens end at blanks, control bytes and bytes of 0x80 and above
        {"2\t3\n\r+", false, "2 3 op10", 5},
        {"2\xC3\xA9" "3 +", false, "2 3 op10", 5},
    };
    for (const CompileCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<RV3ExpressionNode> chain =
            c.infix ? manager.ParseWordList(c.text) : manager.CompileExpression(c.text);
        // Stops the test here on a null chain, because Evaluate below is called through the
        // pointer.
        ASSERT_TRUE(chain);
        EXPECT_EQ(Describe(chain.get()), c.chain);
        // Null is enough for the resolver, since these rows hold constants and operators but no
        // variable.
        EXPECT_FLOAT_EQ(chain->Evaluate(nullptr, nullptr), c.value);
    }
}

TEST_F(RV3ExpressionManagerTest, BothNotationsGiveTheSameChainForAVariablePath) {
    std::unique_ptr<RV3ExpressionNode> postfix = manager.CompileExpression("parent.width 2 /");
    std::unique_ptr<RV3ExpressionNode> infix = manager.ParseWordList("parent.width / 2");
    ASSERT_TRUE(postfix && infix);
    // One chain is held against a literal and the other against the first, so a mistake shared by
    // both parsers would still show.
    EXPECT_EQ(Describe(postfix.get()), "[parent:4][width:7] 2 op7");
    EXPECT_EQ(Describe(infix.get()), Describe(postfix.get()));
}

TEST_F(RV3ExpressionManagerTest, QuotedStretchesKeepBlanksAndParentheses) {
    std::unique_ptr<RV3ExpressionNode> chain = manager.CompileExpression("Vars.'my (odd) var' \"x y\" +");
    ASSERT_TRUE(chain);
    // The quotes cover just one segment of the first path, yet the whole path remains one token.
    // The quotes themselves do not become part of the name.
    EXPECT_EQ(Describe(chain.get()), "[Vars:29][my (odd) var:-1] [x y:-1] op10");

    // An unclosed quote runs to the end of the text.
    chain = manager.ParseWordList("a + 'b + c");
    ASSERT_TRUE(chain);
    // The plus sign inside the quote belongs to the name, so the chain has just the one operator
    // in front of the quote.
    EXPECT_EQ(Describe(chain.get()), "[a:-1] [b + c:-1] op10");
}

TEST_F(RV3ExpressionManagerTest, TextsWithoutTokensGiveNoChain) {
    // The texts reach the null result in different ways: some hold only separators, "( )" loses
    // its parentheses, and "..." is a token without a single named segment. Both parsers then
    // return null and not an empty chain, so a caller has to test the pointer before evaluating.
    for (const char* text : {"", " \t\r\n", "( )", "\x80\xFF", "..."}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(manager.CompileExpression(text), nullptr);
        EXPECT_EQ(manager.ParseWordList(text), nullptr);
    }
}

TEST_F(RV3ExpressionManagerTest, InitializeMakesTheManagerTheProcessWideInstance) {
    EXPECT_EQ(RV3ExpressionManager::Instance(), &manager);
    {
        // The inner block ends the life of this manager while the one of the fixture goes on
        // living.
        RV3ExpressionManager later;
        EXPECT_TRUE(later.Initialize(nullptr));
        EXPECT_EQ(RV3ExpressionManager::Instance(), &later);
    }
    // Destroying the current instance clears the pointer. It does not go back to the manager that
    // was registered before, although that one still exists.
    EXPECT_EQ(RV3ExpressionManager::Instance(), nullptr);
}

}  // namespace
