/*
 * Reads legacy "key = value" text into config nodes and checks what each form of entry becomes: a
 * string, a string list, a typed number array or a nested node, gathered under an element named
 * "legacy" when a file is parsed. It also covers the flags that decide whether a legacy file is
 * accepted, and how the content of a block picks its kind. The last test writes a parsed tree as
 * markup and reads it again, so the values must survive the change of format.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "XntTestSupport.h"
#include "rv3/entities/RV3ConfigBinary.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3ConfigScanner.h"
#include "rv3/entities/RV3ConfigString.h"

namespace {

class RV3ConfigLegacyTest : public XntTest {
protected:
    void SetUp() override { MountFixtures(); }
};

TEST_F(RV3ConfigLegacyTest, EntriesBecomeStringsListsNumberArraysAndNestedNodes) {
    RV3ConfigNode root(&app, "", 0);
    ASSERT_EQ(ParseFile(root, "legacy_unit.ent"), 1);
    ASSERT_EQ(root.Children().size(), 1u);
    RV3ConfigNode& legacy = *root.Children().front();
    EXPECT_EQ(legacy.GetName(), "legacy");
    // typeid compares the exact class, so a derived node such as RV3ConfigString fails here, where
    // a dynamic_cast would let it pass.
    EXPECT_EQ(typeid(legacy), typeid(RV3ConfigNode));

    std::vector<std::string> names;
    for (const auto& child : legacy.Children()) names.push_back(child->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"class", "type", "radius", "names", "motto", "damage", "frames",
                                               "banner", "weapon"}));

    EXPECT_EQ(Strings(*Child(legacy, "class")), std::vector<std::string>{"unit"});
    EXPECT_EQ(Strings(*Child(legacy, "radius")), std::vector<std::string>{"4.5"});
    EXPECT_EQ(Child(legacy, "radius")->GetKeyId(), 0);

    RV3ConfigNode& list = *Child(legacy, "names");
    EXPECT_EQ(Strings(list), (std::vector<std::string>{"first", "second, with comma", "third"}));
    ASSERT_EQ(list.Attributes().size(), 1u);
    // A list is marked with the same type attribute that markup uses; a single string such as
    // motto carries no attribute.
    EXPECT_EQ(list.Attributes()[0].keyId, kRV3KeyType);
    EXPECT_EQ(list.Attributes()[0].value, "stringlist");
    EXPECT_TRUE(Child(legacy, "motto")->Attributes().empty());
    EXPECT_EQ(Strings(*Child(legacy, "motto")), std::vector<std::string>{"Stones fly"});

    // The cast to a reference throws when the node is of another class, which fails the test
    // before any value is read.
    const auto& damage = dynamic_cast<const RV3ConfigBinary&>(*Child(legacy, "damage"));
    EXPECT_EQ(damage.GetValueType(), RV3ValueFloat);
    EXPECT_EQ(damage.ValueCount(), 3);
    EXPECT_EQ(damage.ByteSize(), 12);
    EXPECT_EQ(damage.Encoding(), RV3ConfigBinary::kEncodingBase64);
    float floats[3] = {};
    // The last two arguments are the size of one element in bytes and the number of elements: 4
    // times 3 matches the 12 bytes above.
    ASSERT_EQ(damage.GetValues(floats, RV3ValueFloat, 4, 3), 1);
    EXPECT_FLOAT_EQ(floats[0], 1.5f);
    EXPECT_FLOAT_EQ(floats[1], 2.5f);
    EXPECT_FLOAT_EQ(floats[2], -3.0f);

    const auto& frames = dynamic_cast<const RV3ConfigBinary&>(*Child(legacy, "frames"));
    EXPECT_EQ(frames.GetValueType(), RV3ValueShort);
    EXPECT_EQ(frames.ByteSize(), 6);
    int16_t shorts[3] = {};
    ASSERT_EQ(frames.GetValues(shorts, RV3ValueShort, 2, 3), 1);
    EXPECT_EQ(shorts[2], 30);

    // The spaces at both ends belong to the value and are not trimmed.
    EXPECT_EQ(Strings(*Child(legacy, "banner")), std::vector<std::string>{" Red and gold "});
    EXPECT_EQ(Strings(*Child(legacy, "weapon/kind")), std::vector<std::string>{"sling"});
    EXPECT_EQ(Strings(*Child(legacy, "weapon/range")), std::vector<std::string>{"30"});
}

TEST_F(RV3ConfigLegacyTest, FirstEntryMustBeClassOrTypeWhenAsked) {
    RV3ConfigNode strict(&app, "", 0);
    // The same file reads as 1 without the flag, so this 0 is a refusal and not a failed read, and
    // a refused file leaves no children behind.
    EXPECT_EQ(ParseFile(strict, "legacy_other.ent", "", RV3ConfigNode::kRequireClassOrType), 0);
    EXPECT_FALSE(strict.HasChildren());
    RV3ConfigNode lenient(&app, "", 0);
    ASSERT_EQ(ParseFile(lenient, "legacy_other.ent", "", 0), 1);
    EXPECT_EQ(Strings(*Child(lenient, "legacy/name")), std::vector<std::string>{"stray"});
}

// Without a decimal point a block is short and with one it is float, but the x in "1, 2, x.5"
// makes the whole block a single string. Commas separate the values, so "1 2" counts as one short,
// and "---" is taken as one although it has no digit. An empty block, or one holding just "##",
// adds no child at all.
TEST_F(RV3ConfigLegacyTest, BlocksAreClassifiedByTheirFirstBytes) {
    struct Case {
        const char* block;
        const char* kind;
        int32_t count;
    } cases[] = {
        {"@ { 1, 2, 3 }", "short", 3},
        {"@ { 1, 2.5 }", "float", 2},
        {"@ { -.5 }", "float", 1},
        {"@ { 1, 2, x.5 }", "string", 1},
        {"@ { 1 2 }", "short", 1},
        {"@ { --- }", "short", 1},
        {"@ { ## }", nullptr, 0},
        {"@ {}", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const std::string text = std::string("class = test\nblock = ") + c.block + "\n";
        RV3ConfigNode root(&app, "legacy", 0);
        RV3ConfigScanner scanner(&app, 0);
        ASSERT_TRUE(scanner.LoadFromMemory(text.data(), text.size()));
        // The entries go straight into this root, so there is no "legacy" element between it and
        // the block.
        root.ParseLegacyEntries(scanner);
        RV3ConfigNode* block = Child(root, "block");
        if (!c.kind) {
            EXPECT_EQ(block, nullptr);
            continue;
        }
        ASSERT_NE(block, nullptr);
        const bool isString = typeid(*block) == typeid(RV3ConfigString);
        const char* kind = isString ? "string" : block->GetValueType() == RV3ValueFloat ? "float" : "short";
        EXPECT_STREQ(kind, c.kind);
        EXPECT_EQ(block->ValueCount(), c.count);
    }
}

TEST_F(RV3ConfigLegacyTest, LegacyDefinitionsWrittenAsMarkupReadBack) {
    RV3ConfigNode root(&app, "", 0);
    // The caller asks for "entity" elements, and the flag lets a file with legacy content through
    // all the same.
    ASSERT_EQ(ParseFile(root, "legacy_unit.ent", "entity", RV3ConfigNode::kAcceptLegacyRoot), 1);
    auto reread = Markup(Written(root));
    RV3ConfigNode& copy = *Child(*reread, "legacy");
    EXPECT_EQ(Strings(*Child(copy, "names")), (std::vector<std::string>{"first", "second, with comma", "third"}));
    float floats[3] = {};
    ASSERT_EQ(Child(copy, "damage")->GetValues(floats, RV3ValueFloat, 4, 3), 1);
    EXPECT_FLOAT_EQ(floats[2], -3.0f);
    EXPECT_EQ(Strings(*Child(copy, "weapon/kind")), std::vector<std::string>{"sling"});
}

}  // namespace
