/*
 * Checks the entity base classes through one probe type: how variable paths resolve, which
 * mistakes raise errors, how instances are counted, and what the base operations answer by
 * default. The tests in the fixture build a type from a snippet of XML children, and most then
 * make an entity from it and call the entity directly. Variable lookups are expected to leave the
 * caller's value alone when nothing answers or an error is raised, so tests seed outputs with
 * sentinel values and compare them afterwards. Instance counts live on the type and follow the
 * lifetime of the owning pointers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EntityTestSupport.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

// Turns a raised engine error into its text so that a test can compare the whole message. An
// action that raises nothing yields "no exception", which makes the comparison fail with a
// readable reason. Exceptions that are not RV3Exception pass through.
std::string EngineMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const RV3Exception& error) {
        return error.what();
    }
    return "no exception";
}

class entity_base : public EntityTest {
protected:
    // A probe type from the definition's extra children, and one entity of it.
    RV3EntityBaseType* Type(const std::string& extra) {
        // The definition has a fixed name, so a second call in the same test would be refused as a
        // duplicate and give null. Errors raised while the definition is read are not caught here.
        const RV3EntityTypeKey* key = entities.LoadEntityType(Definition(Entity("probe", "t", extra)), false);
        return key ? entities.FindEntityType(key->className, key->typeName, kRV3ClassUNKN) : nullptr;
    }
    std::unique_ptr<RV3EntityBase> Instance(RV3EntityBaseType* type) {
        return RV3EntityManager::CreateEntityFromType(type);
    }
};

TEST_F(entity_base, VarsAreReadThroughSelfAndVarsPaths) {
    // Worked through: ten is 4 + 6 = 10, twenty is 10 * 2 = 20 and half is 10 / 2 = 5. The vars
    // with a missing or an empty id must not make the definition fail.
    RV3EntityBaseType* type = Type(
        "<var id=\"ten\">4 6 +</var>"
        "<var id=\"ten\">99</var>"
        "<var>5</var>"
        "<var id=\"\">7</var>"
        "<var id=\"twenty\">self.vars.ten 2 *</var>"
        "<var id=\"half\">vars.ten 2 /</var>");
    ASSERT_TRUE(type);
    auto entity = Instance(type);
    struct Case {
        const char* path;
        bool answered;
        float value;
    };
    const Case cases[] = {
        {"vars.ten", true, 10.0f},       // the first var of an id counts
        {"self.vars.ten", true, 10.0f},  // Self hands the rest of the path back
        {"self.self.vars.twenty", true, 20.0f},
        {"Vars.half", true, 5.0f},       // scope names ignore case
        {"vars", false, -1.0f},          // no variable named
        {"width", false, -1.0f},         // scopes of windows are not the base's
        {"self", false, -1.0f},
        {"12", false, -1.0f},            // not a variable at all
    };
    for (const Case& c : cases) {
        // Reset for each path, so an unanswered path must leave exactly -1 behind and cannot pass
        // on a value from the previous case.
        float value = -1.0f;
        EXPECT_EQ(entity->ResolveExpression(c.path, &value, RV3ValueFloat, false), c.answered) << c.path;
        EXPECT_FLOAT_EQ(value, c.value) << c.path;
    }
    // The value kind has to match the storage behind the pointer: here the same variable is
    // delivered as an integer.
    int32_t whole = 0;
    EXPECT_TRUE(entity->ResolveExpression("vars.twenty", &whole, RV3ValueInt, false));
    EXPECT_EQ(whole, 20);

    // Expressions that name the variables read them through the entity.
    const auto expression = expressions.CompileExpression("vars.twenty vars.ten -");
    EXPECT_FLOAT_EQ(expression->Evaluate(entity.get(), nullptr), 10.0f);
}

TEST_F(entity_base, UnknownVarsAndWritesAreErrors) {
    RV3EntityBaseType* type = Type("<var id=\"ten\">10</var>");
    auto entity = Instance(type);
    // None of the calls below may change this 3, whether they raise or just return false.
    float value = 3.0f;
    // An unknown name after the vars scope raises, while the bare path "vars" is merely
    // unanswered.
    EXPECT_EQ(EngineMessage([&] { entity->ResolveExpression("vars.nope", &value, RV3ValueFloat, false); }),
              "Bad Expression: Could not find variable 'nope'.");
    EXPECT_EQ(EngineMessage([&] { entity->ResolveExpression("vars.ten", &value, RV3ValueFloat, true); }),
              "Programmer error: Not implemented.");
    EXPECT_EQ(EngineMessage([&] { entity->ResolveExpression("self.vars.nope", &value, RV3ValueFloat, true); }),
              "Programmer error: Not implemented.")
        << "writing fails before the name is looked up";
    EXPECT_FALSE(entity->ResolveVariable(nullptr, &value, RV3ValueFloat, false));
    EXPECT_FLOAT_EQ(value, 3.0f);
}

TEST_F(entity_base, VarsThatReachThemselvesRaiseInsteadOfOverflowingTheStack) {
    // The loop var reaches itself directly, whereas ping and pong reach each other, one step going
    // through self. The last var has no references and serves as the control.
    RV3EntityBaseType* type = Type(
        "<var id=\"loop\">vars.loop 1 +</var>"
        "<var id=\"ping\">vars.pong</var>"
        "<var id=\"pong\">self.vars.ping</var>"
        "<var id=\"fine\">2</var>");
    auto entity = Instance(type);
    float value = 0.0f;
    EXPECT_EQ(EngineMessage([&] { entity->ResolveExpression("vars.loop", &value, RV3ValueFloat, false); }),
              "Bad Expression: Variable 'loop' refers to itself or nests too deeply.");
    // Just the tail of the message is compared, which leaves open which of the two variables gets
    // named.
    EXPECT_NE(EngineMessage([&] { entity->ResolveExpression("vars.ping", &value, RV3ValueFloat, false); })
                  .find("refers to itself or nests too deeply"),
              std::string::npos)
        << "a cycle through two variables";
    // This has to be the same entity that raised twice above; a fresh one would not show whether
    // its state was restored.
    EXPECT_TRUE(entity->ResolveExpression("vars.fine", &value, RV3ValueFloat, false))
        << "the depth is given back after an error";
    EXPECT_FLOAT_EQ(value, 2.0f);
}

TEST_F(entity_base, AVarWithoutAnExpressionFailsTheDefinition) {
    // The missing expression is noticed while the type is being defined, before an entity exists,
    // so the message carries the class and type prefix.
    EXPECT_EQ(EngineMessage([&] { Type("<var id=\"empty\"></var>"); }),
              "Error creating entity. Class: probe, Type: t\nExpected 1 expressions, found 0.");
}

TEST_F(entity_base, CloneMakesAFreshEntityAndCountsIt) {
    RV3EntityBaseType* type = Type("");
    auto original = Instance(type);
    EXPECT_EQ(type->GetInstanceCount(), 1);
    {
        auto copy = original->Clone();
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.get(), original.get());
        EXPECT_EQ(copy->GetType(), type);
        EXPECT_EQ(type->GetInstanceCount(), 2);
    }
    EXPECT_EQ(type->GetInstanceCount(), 1);
}

TEST_F(entity_base, BaseOperationsAnswerNeutrallyAndTouchNothing) {
    RV3EntityBaseType* type = Type("");
    auto entity = Instance(type);
    // Seeds for the getters below, which return 0 and must not write to their output arguments;
    // the checks after the calls compare against these values.
    int32_t i = 7;
    bool b = true;
    std::string s = "kept";
    float f = 1.5f;
    EXPECT_EQ(entity->SetIntProperty(512, 1), 0);
    EXPECT_EQ(entity->SetBoolProperty(1025, false), 0);
    EXPECT_EQ(entity->SetStringProperty(771, "x"), 0);
    EXPECT_EQ(entity->SetFloatProperty(513, 2.0f), 0);
    EXPECT_EQ(entity->GetIntProperty(512, i), 0);
    EXPECT_EQ(entity->GetBoolProperty(1027, b), 0);
    EXPECT_EQ(entity->GetStringProperty(1026, s), 0);
    EXPECT_EQ(entity->GetFloatProperty(517, f), 0);
    EXPECT_EQ(type->SetIntProperty(257, 1), 0);
    EXPECT_EQ(type->SetBoolProperty(1, true), 0);
    EXPECT_EQ(type->SetStringProperty(258, "x"), 0);
    EXPECT_EQ(type->SetFloatProperty(257, 1.0f), 0);
    EXPECT_EQ(type->GetIntProperty(257, i), 0);
    EXPECT_EQ(type->GetBoolProperty(1, b), 0);
    EXPECT_EQ(type->GetStringProperty(258, s), 0);
    EXPECT_EQ(type->GetFloatProperty(258, f), 0);
    EXPECT_EQ(type->SetVector2Property(260, 0.5f, 0.5f), 0);
    EXPECT_EQ(i, 7);
    EXPECT_TRUE(b);
    EXPECT_EQ(s, "kept");
    EXPECT_FLOAT_EQ(f, 1.5f);
    entity->Think(16.0f);
    EXPECT_EQ(entity->Draw(), 1);
    EXPECT_EQ(type->Load(nullptr), 1);

    // The flag follows the last call: false on a new type, true after caching, false again after
    // flushing.
    EXPECT_FALSE(type->AreResourcesCached());
    EXPECT_EQ(type->CacheResources(false), 1);
    EXPECT_TRUE(type->AreResourcesCached());
    EXPECT_EQ(type->FlushResources(), 1);
    EXPECT_FALSE(type->AreResourcesCached());
}

TEST_F(entity_base, TheBaseTypeAnswersOnlyTheAnyClassId) {
    // Overrides nothing but the creation of instances, so the answers below come straight from the
    // base. With null for both constructor arguments, the names stay empty.
    class BareType : public RV3EntityBaseType {
    public:
        BareType() : RV3EntityBaseType(nullptr, nullptr) {}
        std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
    } bare;
    EXPECT_TRUE(bare.IsA(kRV3ClassUNKN));
    // Walking the id table means that an id added there is checked without a change here.
    for (const RV3EntityClassIdName& entry : kRV3EntityClassIdNames) {
        if (entry.id == kRV3ClassUNKN) continue;
        EXPECT_FALSE(bare.IsA(entry.id)) << entry.text;
    }
    EXPECT_TRUE(bare.GetClassName().empty());
    EXPECT_TRUE(bare.GetTypeName().empty());
    EXPECT_EQ(bare.GetInstanceCount(), 0);
}

}  // namespace
