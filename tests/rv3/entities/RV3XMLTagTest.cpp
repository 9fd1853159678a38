/*
 * Checks how RV3XMLTag turns the text of one tag into a name, flags and attributes, and how known
 * names map to key ids. A table drives the grammar test, which compares each field of the parsed
 * tag even when Parse reports a malformed one. The other tests cover finding and converting
 * attributes and the mapping between key names and ids.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rv3/entities/RV3ConfigAttribute.h"
#include "rv3/entities/RV3XMLTag.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

// One tag text with the outcome expected of Parse. Attributes are listed in the order of the text
// and keep their case, while the tag's own name is expected in lower case.
struct TagCase {
    const char* text;
    bool wellFormed;
    const char* name;
    int32_t keyId;
    bool endTag;
    bool emptyElement;
    std::vector<std::pair<std::string, std::string>> attributes;
};

std::vector<std::pair<std::string, std::string>> AttributesOf(const RV3XMLTag& tag) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const RV3ConfigAttribute& attribute : tag.attributes) out.emplace_back(attribute.name, attribute.value);
    return out;
}

TEST(RV3XMLTagTest, ParsesTheTagGrammar) {
    // The key id follows the spelling in the text, not the lowered name: "name" gives 4 and "Name"
    // gives 0, though both are stored as "name". An unquoted value stops at a slash, so href=a/b
    // yields "a" and marks the element as empty.
    const TagCase cases[] = {
        {"<Item>", true, "item", 0, false, false, {}},
        {"<name>", true, "name", 4, false, false, {}},
        {"<Name>", true, "name", 0, false, false, {}},
        {"  <  a:b_1 >", true, "a:b_1", 0, false, false, {}},
        {"</Entity>", true, "entity", 0, true, false, {}},
        {"< / entity >", true, "entity", 0, true, false, {}},
        {"<flag/>", true, "flag", 0, false, true, {}},
        {"<x a=\"1\" B='two'/>", true, "x", 0, false, true, {{"a", "1"}, {"B", "two"}}},
        // "=" is optional, blanks may surround it, and leading blanks inside quotes are dropped.
        {"<x a = 1 b \"  q\" c=>", true, "x", 0, false, false, {{"a", "1"}, {"b", "q"}, {"c", ""}}},
        {"<x v=\"it's\" w='say \"hi\"'>", true, "x", 0, false, false, {{"v", "it's"}, {"w", "say \"hi\""}}},
        {"<x colour=#ff0000 n=-1.5/>", true, "x", 0, false, true, {{"colour", "#ff0000"}, {"n", "-1.5"}}},
        {"<x href=a/b>", true, "x", 0, false, true, {{"href", "a"}}},
        {"<x data-id=7>", true, "x", 0, false, false, {{"data-id", "7"}}},
        {"<?xml version=\"1.0\"?>", true, "", 0, false, true, {}},
        {"<!DOCTYPE x>", true, "", 0, false, true, {}},
        // Malformed tags keep what came before the fault.
        {"<a b*=\"lost\">", false, "a", 0, false, false, {}},
        {"<a ok=1 b/>", false, "a", 0, false, false, {{"ok", "1"}}},
        {"<a v=\"x\"y/>", false, "a", 0, false, false, {{"v", "x"}}},
        {"<a v=x\"y\">", false, "a", 0, false, false, {}},
        {"<a v=x_y>", false, "a", 0, false, false, {}},
        {"</a/>", false, "a", 0, true, false, {}},
        {"<>", false, "", 0, false, false, {}},
        {"<a.b>", false, "", 0, false, false, {}},
        {"x<a>", false, "", 0, false, false, {}},
        // Out of bytes: an attribute whose value never ended is dropped.
        {"<a v=\"x>", true, "a", 0, false, false, {}},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A new tag for each case, so that no field carries over from the one before.
        RV3XMLTag tag;
        EXPECT_EQ(tag.Parse(c.text), c.wellFormed);
        EXPECT_EQ(tag.name, c.name);
        EXPECT_EQ(tag.keyId, c.keyId);
        EXPECT_EQ(tag.isEndTag, c.endTag);
        EXPECT_EQ(tag.isEmptyElement, c.emptyElement);
        EXPECT_EQ(AttributesOf(tag), c.attributes);
    }
}

TEST(RV3XMLTagTest, AttributesKeepKeyIdsAndAreFoundByIdOrByNameIgnoringCase) {
    RV3XMLTag tag;
    ASSERT_TRUE(tag.Parse("<v type=\"int\" NumVals=\"0x10\" numvals=\"010\" encoding=base64>"));
    ASSERT_EQ(tag.attributes.size(), 4u);
    EXPECT_EQ(tag.attributes[0].keyId, kRV3KeyType);
    EXPECT_EQ(tag.attributes[1].keyId, kRV3KeyUnknown);
    EXPECT_EQ(tag.attributes[2].keyId, kRV3KeyNumVals);
    EXPECT_EQ(tag.attributes[3].keyId, kRV3KeyEncoding);

    // The two lookups land on different attributes. By name, case is ignored and the first match,
    // NumVals, wins; by id, only the exactly spelt numvals carries kRV3KeyNumVals.
    EXPECT_EQ(tag.GetAttributeText("NUMVALS"), "0x10");
    EXPECT_EQ(tag.GetAttributeTextById(kRV3KeyNumVals), "010");
    EXPECT_EQ(tag.GetAttributeText("missing"), "");

    int32_t count = -1;
    EXPECT_EQ(tag.GetAttribute(kRV3KeyNumVals, &count, RV3ValueInt), 1);
    EXPECT_EQ(count, 8);  // octal: the radix follows the text
    // An absent attribute returns 0 and leaves the target alone, so count keeps the 8 from the
    // call before.
    EXPECT_EQ(tag.GetAttribute(kRV3KeyId, &count, RV3ValueInt), 0);
    EXPECT_EQ(count, 8);
}

TEST(RV3XMLTagTest, KeyIdsMatchNamesExactly) {
    EXPECT_EQ(AttributeKeyId("type"), kRV3KeyType);
    EXPECT_EQ(AttributeKeyId("encoding"), kRV3KeyEncoding);
    EXPECT_EQ(AttributeKeyId("numvals"), kRV3KeyNumVals);
    EXPECT_EQ(AttributeKeyId("name"), kRV3KeyName);
    EXPECT_EQ(AttributeKeyId("id"), kRV3KeyId);
    // Case and the whole word both count, so neither "ID" nor "names" passes for a known key.
    EXPECT_EQ(AttributeKeyId("ID"), kRV3KeyUnknown);
    EXPECT_EQ(AttributeKeyId("names"), kRV3KeyUnknown);
    EXPECT_EQ(AttributeKeyId("unknown"), kRV3KeyUnknown);
    EXPECT_STREQ(AttributeKeyName(kRV3KeyNumVals), "numvals");
    // An id that stands for no key is named "unknown", a text that itself maps back to
    // kRV3KeyUnknown.
    EXPECT_STREQ(AttributeKeyName(42), "unknown");
}

}  // namespace
