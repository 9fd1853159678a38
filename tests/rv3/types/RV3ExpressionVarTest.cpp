/*
 * Variables get their values from resolvers, and these cases fix which resolver is asked and with
 * which part of the path. An ordinary path goes whole to the resolver handed to Evaluate. A path
 * that starts with the global scope uses its second segment to find a registered resolver and
 * hands on what follows. That lookup goes through the process-wide manager at evaluation time, so
 * the state of the manager counts then and not when the text was compiled. FakeResolver logs each
 * question, which lets a test prove that a resolver was left alone.
 */
#include "rv3/types/RV3ExpressionVar.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "rv3/types/ParseTypedXMLValue.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/types/RV3ExpressionVarResolver.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

// The dotted path from var on, each segment with its scope id: "parent:4.width:7".
std::string PathOf(const RV3ExpressionVar* var) {
    // Dots inside a quoted name are not marked, so a segment named a.b prints as "a.b:-1"; the id
    // shows where the segment ends.
    std::string path;
    for (; var; var = var->GetMember()) {
        if (!path.empty()) path += '.';
        path += var->GetName() + ":" + std::to_string(var->GetScopeId());
    }
    return path;
}

// Answers the paths it holds, converting like a real owner of variables,
// and records every question.
class FakeResolver : public RV3ExpressionVarResolver {
public:
    explicit FakeResolver(std::map<std::string, float> values) : m_values(std::move(values)) {}

    bool ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) override {
        const std::string path = PathOf(var);
        // Logged before the lookup, so questions that get no answer show up in asked as well.
        asked.push_back(path + (write ? " write " : " read ") + std::to_string(kind));
        const auto found = m_values.find(path);
        // False means not answered. Writes are refused even for a known path, so the stored values
        // stay fixed.
        if (found == m_values.end() || write) return false;
        // The stored float is converted to the kind asked for, and a failed conversion is passed
        // on as not answered.
        return ParseTypedXMLValue(value, kind, &found->second, RV3ValueFloat);
    }

    std::vector<std::string> asked;

private:
    // The keys are texts as PathOf makes them, ids included: "parent:4.width:7" matches,
    // "parent.width" would not.
    std::map<std::string, float> m_values;
};

class RV3ExpressionVarTest : public testing::Test {
protected:
    void SetUp() override { manager.Initialize(nullptr); }

    float Eval(const char* text, RV3ExpressionVarResolver* resolver) {
        std::unique_ptr<RV3ExpressionNode> chain = manager.CompileExpression(text);
        // The -1 stands for a text that gave no chain and keeps this apart from 0, the value of an
        // unanswered variable.
        return chain ? chain->Evaluate(resolver, nullptr) : -1.0f;
    }

    RV3ExpressionManager manager;
};

TEST_F(RV3ExpressionVarTest, ReadsTheWholePathAsFloatThroughTheGivenResolver) {
    FakeResolver window({{"parent:4.width:7", 300.0f}});
    EXPECT_FLOAT_EQ(Eval("parent.width 2 /", &window), 150.0f);
    // One entry means the variable was asked for once, with its full path. The trailing 3 is the
    // kind requested.
    EXPECT_EQ(window.asked, std::vector<std::string>{"parent:4.width:7 read 3"});

    // A lone variable is read without a stack.
    EXPECT_FLOAT_EQ(Eval("parent.width", &window), 300.0f);
}

TEST_F(RV3ExpressionVarTest, UnansweredVariablesReadAsZero) {
    FakeResolver window({});
    EXPECT_FLOAT_EQ(Eval("missing 1 +", &window), 1.0f);
    EXPECT_FLOAT_EQ(Eval("missing", nullptr), 0.0f);
    EXPECT_FLOAT_EQ(Eval("missing 1 +", nullptr), 1.0f);
}

TEST_F(RV3ExpressionVarTest, GlobalScopeAsksTheRegisteredResolverForTheRestOfThePath) {
    FakeResolver sound({{"duration:-1.intro:-1", 2.5f}});
    // This resolver could answer the full path with 99, so a wrongly routed question would give
    // 198 and not 5.
    FakeResolver context({{"Global:30.sound:-1.duration:-1.intro:-1", 99.0f}});
    manager.RegisterResolver("sound", &sound);

    EXPECT_FLOAT_EQ(Eval("Global.sound.duration.intro 2 *", &context), 5.0f);
    EXPECT_EQ(sound.asked, std::vector<std::string>{"duration:-1.intro:-1 read 3"});
    EXPECT_TRUE(context.asked.empty());

    // Registry keys are exact: "Sound" is another name.
    EXPECT_FLOAT_EQ(Eval("Global.Sound.duration.intro", &context), 0.0f);
    // Nothing to hand on: no resolver is asked.
    EXPECT_FLOAT_EQ(Eval("Global.sound", &context), 0.0f);
    EXPECT_FLOAT_EQ(Eval("Global", &context), 0.0f);
    // The single question comes from the first evaluation; none of the three later texts reached
    // this resolver.
    EXPECT_EQ(sound.asked.size(), 1u);
    EXPECT_TRUE(context.asked.empty());
}

TEST_F(RV3ExpressionVarTest, RegisteringANameAgainReplacesTheResolver) {
    FakeResolver first({{"x:-1", 1.0f}});
    FakeResolver second({{"x:-1", 2.0f}});
    manager.RegisterResolver("r", &first);
    manager.RegisterResolver("r", &second);
    // The registry returns the pointer it was given and not a copy, so a resolver has to stay
    // alive as long as paths may be sent to it.
    EXPECT_EQ(manager.FindResolver("r"), &second);
    EXPECT_EQ(manager.FindResolver("R"), nullptr);
    // The scope word "global" is matched ignoring case, but the "r" behind it has to match its key
    // exactly.
    EXPECT_FLOAT_EQ(Eval("global.r.x", nullptr), 2.0f);
}

TEST_F(RV3ExpressionVarTest, GlobalScopeReadsZeroWhenNoManagerIsInitialized) {
    FakeResolver sound({{"x:-1", 1.0f}});
    manager.RegisterResolver("sound", &sound);
    // Compiled while the manager of the fixture is still the instance; only the evaluation below
    // comes after the change.
    std::unique_ptr<RV3ExpressionNode> chain = manager.CompileExpression("Global.sound.x");
    {
        // A later manager takes over as the process-wide instance and then
        // goes away: nothing is left to consult.
        RV3ExpressionManager other;
        other.Initialize(nullptr);
        EXPECT_EQ(RV3ExpressionManager::Instance(), &other);
    }
    EXPECT_EQ(RV3ExpressionManager::Instance(), nullptr);
    EXPECT_FLOAT_EQ(chain->Evaluate(nullptr, nullptr), 0.0f);
    // The resolver is still registered with the living manager of the fixture, but the lookup
    // starts at Instance, which is null now.
    EXPECT_TRUE(sound.asked.empty());
}

TEST_F(RV3ExpressionVarTest, CloneCopiesTheWholePath) {
    std::unique_ptr<RV3ExpressionNode> chain = manager.ParseExpression("Root.'a.b'.Height", false);
    std::unique_ptr<RV3ExpressionNode> copy = chain->Clone();
    // Frees the original path first, so segments shared with the copy would no longer be there to
    // read.
    chain.reset();
    const auto* var = dynamic_cast<const RV3ExpressionVar*>(copy.get());
    ASSERT_NE(var, nullptr);
    EXPECT_EQ(PathOf(var), "Root:28.a.b:-1.Height:6");
}

}  // namespace
