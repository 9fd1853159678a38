/*
 * Follows markup through the config node classes in both directions. Text is cut into blocks by
 * Tokenize, the builder turns these into plain, string or binary nodes, SetText fills in their
 * values, and Written turns a tree back into text that can be parsed again. Tests for single
 * stages come first, followed by whole files with roots, malformed tags and includes, and then the
 * writer and round trips. The helpers in the fixture pull values out of nodes and compare two
 * trees, so that a test can state its result as plain lists.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "XntTestSupport.h"
#include "rv3/entities/RV3ConfigBinary.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3ConfigString.h"
#include "rv3/entities/RV3XMLTag.h"

namespace {

class RV3ConfigTextFormatTest : public XntTest {
protected:
    // The bytes of a binary node.
    static std::string Bytes(const RV3ConfigNode& node) {
        // Casting to a reference throws std::bad_cast when the node is of another class, so
        // callers check the class first.
        const auto& binary = dynamic_cast<const RV3ConfigBinary&>(node);
        // The size is passed along because the data may contain zero bytes, which would otherwise
        // end the string early. A node without data gives an empty string.
        return binary.Data() ? std::string(reinterpret_cast<const char*>(binary.Data()), binary.ByteSize()) : "";
    }
    static std::vector<int32_t> Ints(const RV3ConfigNode& node) {
        std::vector<int32_t> values(static_cast<std::size_t>(node.ValueCount()));
        // GetValueAt converts from the stored type, so this also reads short values. The vector
        // starts out zeroed, so a value that can't be fetched shows up as 0.
        for (int32_t i = 0; i < node.ValueCount(); ++i) node.GetValueAt(i, &values[i], RV3ValueInt, 4);
        return values;
    }
    static std::vector<float> Floats(const RV3ConfigNode& node) {
        std::vector<float> values(static_cast<std::size_t>(node.ValueCount()));
        for (int32_t i = 0; i < node.ValueCount(); ++i) node.GetValueAt(i, &values[i], RV3ValueFloat, 4);
        return values;
    }
    // A buffer holding text, ready to be parsed.
    static std::unique_ptr<RV3Buffer> Buffer(const std::string& text) {
        auto buffer = std::make_unique<RV3Buffer>();
        buffer->WriteStringRaw(text);
        // Writing moved the position, and parsing has to start at the beginning of the text.
        buffer->Seek(0, 0);
        return buffer;
    }
    // Two trees hold the same thing: classes, names, key ids, values and
    // attributes (those that declare how values are stored aside).
    static void ExpectSameTree(const RV3ConfigNode& a, const RV3ConfigNode& b) {
        SCOPED_TRACE("node " + a.GetName());
        const void* raw = nullptr;
        // The written form of such a node has nothing to show its class, so a binary node without
        // data is compared by name and attributes only.
        if (!a.GetRawValues(raw) && !a.HasChildren()) {
            // Written without content, as an empty element: a plain node.
            EXPECT_EQ(typeid(b), typeid(RV3ConfigNode));
            EXPECT_EQ(a.GetName(), b.GetName());
            EXPECT_EQ(OwnAttributes(a), OwnAttributes(b));
            return;
        }
        EXPECT_EQ(typeid(a), typeid(b));
        EXPECT_EQ(a.GetName(), b.GetName());
        EXPECT_EQ(a.GetKeyId(), b.GetKeyId());
        EXPECT_EQ(a.GetValueType(), b.GetValueType());
        EXPECT_EQ(a.ValueCount(), b.ValueCount());
        // The class check above is an EXPECT and does not stop the function, so the classes are
        // tested again before values are read in a way that suits one class only.
        if (typeid(a) == typeid(RV3ConfigString) && typeid(b) == typeid(RV3ConfigString)) {
            EXPECT_EQ(Strings(a), Strings(b));
        }
        if (typeid(a) == typeid(RV3ConfigBinary) && typeid(b) == typeid(RV3ConfigBinary)) {
            EXPECT_EQ(Bytes(a), Bytes(b));
        }
        EXPECT_EQ(OwnAttributes(a), OwnAttributes(b));
        // The loop below tests the end of a's list only. Stopping here when the sizes differ keeps
        // y from running past the end of b's.
        ASSERT_EQ(a.Children().size(), b.Children().size());
        for (auto x = a.Children().begin(), y = b.Children().begin(); x != a.Children().end(); ++x, ++y)
            ExpectSameTree(**x, **y);
    }
    static std::vector<std::string> OwnAttributes(const RV3ConfigNode& node) {
        std::vector<std::string> out;
        // The writer produces type, numvals and encoding from the node itself, so they may differ
        // after a round trip although the content is the same: numbers given as text come back
        // marked as base64.
        for (const RV3ConfigAttribute& attribute : node.Attributes())
            if (attribute.keyId != kRV3KeyType && attribute.keyId != kRV3KeyNumVals &&
                attribute.keyId != kRV3KeyEncoding)
                out.push_back(attribute.name + "=" + attribute.value);
        return out;
    }
    // Writes every top-level element of root, then parses the text again.
    std::unique_ptr<RV3ConfigNode> WrittenAndRead(const RV3ConfigNode& root, std::string* text = nullptr) {
        std::string written;
        // The root only holds the top-level elements and is not written itself. Markup puts a
        // holder around them again, so the original and the reread root can be compared directly.
        for (const auto& child : root.Children()) written += Written(*child);
        if (text) *text = written;
        return Markup(written);
    }
};

TEST_F(RV3ConfigTextFormatTest, StringTextDecodesReferencesSplitsListsAndTrims) {
    // A list is split before references are decoded, so "b&com;c" stays one value with a comma in
    // it. Trimming comes after decoding: "x&#10;" loses its line break, and "&#10;" alone leaves
    // one empty value, where empty text leaves none. Reference names ignore case, unknown ones are
    // dropped, and one that is never closed takes the rest of the text with it. Numbers may be
    // negative bytes: -61 + 256 = 0xC3 and -87 + 256 = 0xA9.
    struct Case {
        const char* text;
        bool list;
        std::vector<std::string> values;
    } cases[] = {
        {"a, b&com;c ,, d", true, {"a", "b,c", "", "d"}},
        {"a, b", false, {"a, b"}},
        {"x&#10;", false, {"x"}},
        {"&#10;", false, {""}},
        {"  lead &amp; trail \t\n", false, {"lead & trail"}},
        {"&lt;&GT;&apos;&dbquot;&Com;", false, {"<>'\",", }},
        {"caf&#-61;&#-87;", false, {"caf\xC3\xA9"}},
        {"a&unknown;b&;c", false, {"abc"}},
        {"kept &lost forever", false, {"kept"}},
        {"open &amp", false, {"open"}},
        {"", false, {}},
        {",", true, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RV3XMLTag tag;
        tag.Parse(c.list ? "<s type=\"StringList\">" : "<s>");
        RV3ConfigString node(&app, tag);
        EXPECT_EQ(node.IsStringList(), c.list);
        EXPECT_EQ(node.SetText(c.text), 1);
        EXPECT_EQ(Strings(node), c.values);
    }
}

TEST_F(RV3ConfigTextFormatTest, BinaryTextReadsNumbersByTheValueType) {
    // Unlike the legacy scanner, this reader honours prefixes: 0x1F is 31 and 010 is octal 8. A
    // short wraps, so 70000 becomes 70000 - 65536 = 4464. Surplus numbers are ignored, but too few
    // give result 0: "1 2 3" is the one number 123, and the other two places stay 0. A count that
    // is zero, negative or as large as 0x7fffffff gives no values to fill, so the result is 0 as
    // well.
    struct Case {
        const char* tag;
        const char* text;
        int result;
        std::vector<int32_t> ints;
    } cases[] = {
        {"<b type=\"int\" numvals=\"3\">", "1,2,3", 1, {1, 2, 3}},
        {"<b type=\"int\" numvals=\"3\">", "1 2 3", 0, {123, 0, 0}},  // a space does not end a number
        {"<b type=\"int\" numvals=\"3\">", "0x1F;010\n-7", 1, {31, 8, -7}},
        {"<b type=\"short\" numvals=\"2\">", "70000, -1", 1, {4464, -1}},
        {"<b type=\"uint\">", "4294967295", 1, {-1}},
        {"<b type=\"int\" numvals=\"2\">", "5 , 6, 7", 1, {5, 6}},
        {"<b type=\"int\">", "zz 12", 1, {12}},
        {"<b type=\"double\">", "1.5", 0, {0}},
        {"<b type=\"int\" numvals=\"0\">", "1", 0, {}},
        {"<b type=\"int\" numvals=\"-4\">", "1", 0, {}},
        {"<b type=\"int\" numvals=\"0x7fffffff\">", "1, 2", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + c.text);
        RV3XMLTag tag;
        tag.Parse(c.tag);
        RV3ConfigBinary node(&app, tag);
        EXPECT_EQ(node.SetText(c.text), c.result);
        std::vector<int32_t> values;
        for (std::size_t i = 0; i < c.ints.size(); ++i) {
            // Starting from 0 gives a defined result when GetValueAt delivers nothing, as in the
            // row for double.
            int32_t value = 0;
            node.GetValueAt(static_cast<int32_t>(i), &value, RV3ValueInt, 4);
            values.push_back(value);
        }
        EXPECT_EQ(values, c.ints);
    }

    RV3XMLTag tag;
    tag.Parse("<v type=\"vector3d\">");
    RV3ConfigBinary vector(&app, tag);
    // The type word alone fixes the count at three floats, with no numvals attribute. The text
    // below also shows that exponents are read: 1e2 is 100.
    EXPECT_EQ(vector.ValueCount(), 3);
    EXPECT_EQ(vector.SetText("1.5, -2, 1e2"), 1);
    EXPECT_EQ(Floats(vector), (std::vector<float>{1.5f, -2.0f, 100.0f}));
}

TEST_F(RV3ConfigTextFormatTest, BinaryBase64MustFillExactlyTheDeclaredValues) {
    // Two ints need 8 bytes. Twelve characters with one "=" decode to exactly 8, sixteen to 12, of
    // which the last 4 are ignored, and eight characters with two "=" to 4, which is too few and
    // is refused.
    struct Case {
        const char* text;
        int result;
    } cases[] = {
        {"AQAAAAIAAAA=", 1},
        {"AQAAAAIAAAADAAAA", 1},  // more than needed: the rest is not read
        {"AQAAAA==", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RV3XMLTag tag;
        tag.Parse("<p type=\"int\" numvals=\"2\" encoding=\"BASE64\">");
        RV3ConfigBinary node(&app, tag);
        EXPECT_EQ(node.Encoding(), RV3ConfigBinary::kEncodingBase64);
        EXPECT_EQ(node.SetText(c.text), c.result);
        if (c.result == 1) {
            EXPECT_EQ(Ints(node), (std::vector<int32_t>{1, 2}));
        }
    }
}

TEST_F(RV3ConfigTextFormatTest, TokenizerCutsDataTagsUnparsedSectionsAndComments) {
    RV3ConfigNode node(&app, "", 0);
    RV3XMLBlockQueue queue;
    const std::string text =
        "  \n lead  <a v=\"x>y\">tail <!-- <b> --><![CDATA[ <raw>&amp; ]]>  <c/>"
        "<![CDATA[open<c/>";
    // Space before a run of text is dropped and space after it kept, so "lead  " loses only its
    // front. A run of nothing but space gives no block, and neither does a comment. An unparsed
    // section keeps its content unchanged and, when it is not closed, runs to the end, so the last
    // "<c/>" is not a tag.
    EXPECT_EQ(node.Tokenize(text.c_str(), text.size(), queue), 1);
    std::vector<std::string> blocks;
    for (const auto& block : queue) {
        if (block->kind == RV3XMLBlock::kData) blocks.push_back("data:" + static_cast<RV3XMLData&>(*block).text);
        if (block->kind == RV3XMLBlock::kUnparsed)
            blocks.push_back("raw:" + static_cast<RV3XMLDataUnparsed&>(*block).text);
        if (block->kind == RV3XMLBlock::kTag) blocks.push_back("tag:" + static_cast<RV3XMLTag&>(*block).name);
    }
    // A ">" in quotes still ends the tag; what follows it is data.
    const std::vector<std::string> expected = {"data:lead  ", "tag:a",        "data:y\">tail ",
                                               "raw: <raw>&amp; ", "tag:c", "raw:open<c/>"};
    EXPECT_EQ(blocks, expected);

    const struct {
        const char* text;
        int result;
        std::size_t blocks;
    } ends[] = {
        {"<a>text", 1, 1},           // a trailing run without "<" is dropped
        {"<a><!-- open", 0, 1},      // unterminated comment
        {"<a>x<b", 0, 2},            // unterminated tag
        {"<![CDATA[ab", 1, 1},       // 9 bytes follow "<": an unparsed section to the end
        {"<![CDATA[", 0, 0},         // 8 bytes follow: no section, and a tag without ">"
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.text);
        RV3XMLBlockQueue q;
        // On failure the queue still holds the blocks cut before the fault: "<a>x<b" returns 0 but
        // leaves the tag and the text.
        EXPECT_EQ(node.Tokenize(e.text, std::strlen(e.text), q), e.result);
        EXPECT_EQ(q.size(), e.blocks);
    }
}

TEST_F(RV3ConfigTextFormatTest, BuilderPicksNodeClassesFromTheTypeAttribute) {
    auto root = Markup(
        "<?xml version=\"1.0\"?>"
        "<s>one</s><l type=\"STRINGLIST\">a,b</l><n type=\"int\">4</n><u type=\"whatever\">4</u>"
        "<e type=\"int\"/><name/><Name/><t>first<x/>second</t><c><![CDATA[a,b]]>c&amp;d</c>");
    std::vector<std::string> shape;
    for (const auto& child : root->Children()) {
        // typeid asks for the exact class, so a string or binary node can't pass as a plain one.
        const char* kind = typeid(*child) == typeid(RV3ConfigString)   ? "string"
                           : typeid(*child) == typeid(RV3ConfigBinary) ? "binary"
                                                                       : "plain";
        shape.push_back(child->GetName() + ":" + kind + ":" + std::to_string(child->GetValueType()) + ":" +
                        std::to_string(child->GetKeyId()));
    }
    // Each entry reads name, class, value type and key id. Text without a type attribute makes a
    // string node, and an unknown type word makes a binary one. An element without content is
    // plain whatever its type says, although e still records value type 0. Key names depend on
    // case: "name" has id 4 and "Name" has none.
    const std::vector<std::string> expected = {
        ":plain:5:0",  "s:string:5:0", "l:string:5:0", "n:binary:0:0", "u:binary:5:0",
        "e:plain:0:0", "name:plain:5:4", "name:plain:5:0", "t:string:5:0", "c:string:5:0",
    };
    EXPECT_EQ(shape, expected);
    EXPECT_EQ(Strings(*Child(*root, "l")), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Child(*root, "u")->ValueCount(), 1);
    const void* raw = nullptr;
    EXPECT_EQ(Child(*root, "u")->GetRawValues(raw), 0);  // an unknown type word holds nothing
    EXPECT_EQ(Strings(*Child(*root, "t")), std::vector<std::string>{"second"});  // the last run wins
    EXPECT_EQ(Strings(*Child(*root, "c")), (std::vector<std::string>{"c&d"}));   // text replaces the section
    auto unparsed = Markup("<c>x<![CDATA[a,b]]></c>");
    // Order matters: a section that follows text is added as a further value, and its comma does
    // not split it, while text that follows a section replaces it, as in the case above.
    EXPECT_EQ(Strings(*Child(*unparsed, "c")), (std::vector<std::string>{"x", "a,b"}));
}

TEST_F(RV3ConfigTextFormatTest, MismatchedEndTagIsAnErrorNamingBothTags) {
    try {
        // Inner is the innermost open element when the end tag arrives, so it is the one compared.
        // Both names appear in lower case in the message.
        Markup("<Outer><Inner></OUTER></Inner>");
        FAIL() << "expected an exception";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ(error.what(), "Error Parsing XML. End tag (outer) does not match start tag (inner).");
    }
    // Missing end tags are not reported.
    auto open = Markup("<a><b>text</b>");
    EXPECT_EQ(Strings(*Child(*open, "a/b")), std::vector<std::string>{"text"});
}

TEST_F(RV3ConfigTextFormatTest, ParseStreamRefusesShortFilesAndAdoptsTheRoot) {
    MountFixtures();
    RV3ConfigNode shortFile(&app, "", 0);
    // A file that is too short is reported through the result and not by an exception, and the
    // node stays empty.
    EXPECT_EQ(ParseFile(shortFile, "short.xnt"), 0);
    EXPECT_FALSE(shortFile.HasChildren());

    RV3ConfigNode config(&app, "", 0);
    // With a root name given, the node itself takes over that element's name and children, so the
    // paths below start at title and not at config/title. The name is matched without regard to
    // case.
    ASSERT_EQ(ParseFile(config, "types.xnt", "CONFIG"), 1);
    EXPECT_EQ(config.GetName(), "config");
    EXPECT_EQ(Strings(*Child(config, "title")), std::vector<std::string>{"Hello, world"});
    EXPECT_EQ(Strings(*Child(config, "plain")), std::vector<std::string>{"a & b"});
    EXPECT_EQ(Strings(*Child(config, "names")), (std::vector<std::string>{"alpha", "beta,gamma", "", "delta"}));
    EXPECT_EQ(Floats(*Child(config, "speed")), std::vector<float>{2.5f});
    EXPECT_EQ(Ints(*Child(config, "count")), (std::vector<int32_t>{1, -2, 16}));
    // Read as unsigned, because the value 4294967295 uses the full 32 bits and would show as -1
    // through Ints.
    uint32_t mask = 0;
    EXPECT_EQ(Child(config, "mask")->GetValueAt(0, &mask, RV3ValueUInt, 4), 1);
    EXPECT_EQ(mask, 4294967295u);
    EXPECT_EQ(Ints(*Child(config, "small")), (std::vector<int32_t>{-5, 7}));
    EXPECT_EQ(Floats(*Child(config, "pos")), (std::vector<float>{1.5f, -2.0f}));
    EXPECT_EQ(Floats(*Child(config, "dir")), (std::vector<float>{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(Floats(*Child(config, "tint")), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(Ints(*Child(config, "packed")), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Child(config, "wide")->GetValueType(), RV3ValueString);
    EXPECT_EQ(Strings(*Child(config, "raw")), std::vector<std::string>{"<kept & raw>"});
    EXPECT_EQ(typeid(*Child(config, "flag")), typeid(RV3ConfigNode));

    RV3ConfigNode missingRoot(&app, "", 0);
    // A root that does not occur in the file gives 0 and no exception.
    EXPECT_EQ(ParseFile(missingRoot, "types.xnt", "absent"), 0);

    // A legacy text stands in for the root only when the flags allow it.
    RV3ConfigNode legacy(&app, "", 0);
    EXPECT_EQ(ParseFile(legacy, "legacy_unit.ent", "entity", RV3ConfigNode::kAcceptLegacyRoot), 1);
    EXPECT_EQ(legacy.GetName(), "legacy");
    RV3ConfigNode strict(&app, "", 0);
    EXPECT_EQ(ParseFile(strict, "legacy_unit.ent", "entity", 0), 0);
}

TEST_F(RV3ConfigTextFormatTest, SpacesInsideNumbersJoinThemAndTheBuilderGoesOn) {
    auto ok = Buffer("<a>\n\t<b type=\"int\" numvals=\"3\">1,2,3</b>\n</a>\n<other/>\n");
    RV3ConfigNode a(&app, "", 0);
    ASSERT_EQ(a.ParseStream(ok.get(), "a", 0), 1);
    EXPECT_EQ(a.GetName(), "a");
    // Only what lies inside the named root is taken over; the element other that follows it is not
    // among the children.
    ASSERT_EQ(a.Children().size(), 1u);
    EXPECT_EQ(Ints(*Child(a, "b")), (std::vector<int32_t>{1, 2, 3}));

    auto joined = Buffer("<a>\n\t<b type=\"int\" numvals=\"3\">1 2 3</b>\n</a>\n<other/>\n");
    RV3ConfigNode b(&app, "", 0);
    // SetText reports failure for these numbers, but the parse does not pass that on: it returns 1
    // and the node keeps 123 with zeros behind it.
    ASSERT_EQ(b.ParseStream(joined.get(), "a", 0), 1);
    EXPECT_EQ(Ints(*Child(b, "b")), (std::vector<int32_t>{123, 0, 0}));
}

TEST_F(RV3ConfigTextFormatTest, MalformedTagsKeepWhatWasReadBeforeTheFault) {
    MountFixtures();
    RV3ConfigNode root(&app, "", 0);
    // Damaged tags do not make the parse fail. The attribute counts below show that whatever
    // followed the fault in a tag is dropped, while later elements are still read.
    ASSERT_EQ(ParseFile(root, "malformed.xnt", "root"), 1);
    // A fault before "/" makes a start tag of what was meant to be empty.
    EXPECT_EQ(typeid(*Child(root, "good")), typeid(RV3ConfigString));
    EXPECT_EQ(Child(root, "good")->GetAttribute("name"), "kept");
    EXPECT_EQ(Child(root, "good")->Attributes().size(), 1u);
    EXPECT_EQ(typeid(*Child(root, "open")), typeid(RV3ConfigNode));
    EXPECT_EQ(Child(root, "open")->GetAttribute("a"), "b");  // a value without "="
    EXPECT_EQ(Child(root, "open")->GetAttribute("c"), "x");
    EXPECT_EQ(Child(root, "quoted")->GetAttribute("value"), "x");
    EXPECT_EQ(Child(root, "quoted")->Attributes().size(), 1u);
    EXPECT_EQ(Strings(*Child(root, "text")), std::vector<std::string>{"stays"});
}

TEST_F(RV3ConfigTextFormatTest, IncludesCopyCachedElementsOrReadTextInPlace) {
    CountingFileSystem& disk = MountMemory();
    disk.AddText("include_main.xnt",
                 "<entity>\n\t<class>unit</class>\n\t<_include file=\"Include_Common.xnt\"/>\n"
                 "\t<_include file=\"inline.xnt\" dontcache=\"TRUE\"/>\n"
                 "\t<_include file=\"absent.xnt\" dontcache=\"true\"/>\n</entity>\n"
                 "<second><_include file=\"INCLUDE_COMMON.XNT\"/></second>\n");
    disk.AddText("include_common.xnt", "<!-- shared -->\n<health type=\"int\">100</health>\n<armor>1.5</armor>\n");
    disk.AddText("inline.xnt", "<speed>3</speed>");

    RV3ConfigNode root(&app, "", 0);
    ASSERT_EQ(ParseFile(root, "include_main.xnt"), 1);
    std::vector<std::string> names;
    for (const auto& child : Child(root, "entity")->Children()) names.push_back(child->GetName());
    // The included elements stand where the include element was, and no _include node remains. The
    // inline file that is absent leaves no trace, although the count below shows that it was
    // looked for.
    EXPECT_EQ(names, (std::vector<std::string>{"class", "health", "armor", "speed"}));
    EXPECT_EQ(Ints(*Child(root, "second/health")), std::vector<int32_t>{100});

    // The second include reuses the cached tree: one open, one store.
    EXPECT_EQ(disk.opens["include_common.xnt"], 1);
    EXPECT_EQ(entities.storeIncludeCalls, 1);
    // The two includes of the common file ask the entity manager, and the first also stores the
    // tree. Those marked dontcache do not ask. File names are looked up in lower case, which is
    // why two spellings share one entry.
    EXPECT_EQ(entities.findIncludeCalls, 2);
    ASSERT_TRUE(entities.includes.count("include_common.xnt"));
    // Two elements have used the cached tree by now and it still has both children, so its nodes
    // are copied and not moved out.
    EXPECT_EQ(entities.includes["include_common.xnt"]->Children().size(), 2u);
    EXPECT_EQ(disk.opens["absent.xnt"], 1);
}

TEST_F(RV3ConfigTextFormatTest, AMissingCachedIncludeIsAnErrorButAMissingInlineOneIsNot) {
    MountFixtures();
    RV3ConfigNode root(&app, "", 0);
    try {
        ParseFile(root, "include_missing.xnt");
        FAIL() << "expected an exception";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ(error.what(), "Entity include file not found: no_such_file.xnt.");
    }
    auto inline_ = Markup("<e><_include file=\"no_such_file.xnt\" dontcache=\"true\"/><k/></e>");
    ASSERT_EQ(Child(*inline_, "e")->Children().size(), 1u);
    // The missing inline file adds nothing and parsing goes on, so k is the only child.
    EXPECT_EQ(Child(*inline_, "e")->Children().front()->GetName(), "k");
}

TEST_F(RV3ConfigTextFormatTest, IncludesComeFromTheEntitiesArchiveOnly) {
    auto other = std::make_unique<FakeFileSystem>("DFLT");
    other->Add(L"common.xnt", "<health type=\"int\">100</health>  <!-- padding to 32 -->");
    files.Mount(std::move(other), RV3MakeId("DFLT"));
    MountMemory();
    try {
        // The file can be found only in the archive mounted as DFLT, which is not searched for
        // includes. The message gives the name in lower case.
        Markup("<e><_include file=\"Common.xnt\"/></e>");
        FAIL() << "expected an exception";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ(error.what(), "Entity include file not found: common.xnt.");
    }
}

TEST_F(RV3ConfigTextFormatTest, IncludeCyclesAreRefusedNamingTheFiles) {
    MountFixtures();
    // The first pair of files uses cached includes and the second inline ones, so both ways of
    // including are guarded. The chain starts at the b file because the a file was opened directly
    // and joins only when b includes it.
    const struct {
        const char* file;
        const char* cycle;
    } cases[] = {
        {"cycle_include_a.xnt", "cycle_include_b.xnt -> cycle_include_a.xnt -> cycle_include_b.xnt"},
        {"cycle_inline_a.xnt", "cycle_inline_b.xnt -> cycle_inline_a.xnt -> cycle_inline_b.xnt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        RV3ConfigNode root(&app, "", 0);
        try {
            ParseFile(root, c.file);
            FAIL() << "expected an exception";
        } catch (const RV3Exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.cycle), std::string::npos) << error.what();
        }
    }
    // A file may still be included by several files that are not in a chain.
    RV3ConfigNode fine(&app, "", 0);
    EXPECT_EQ(ParseFile(fine, "include_main.xnt"), 1);
}

TEST_F(RV3ConfigTextFormatTest, WriterFormatsNodesAsMarkup) {
    RV3ConfigNode plain(&app, "", 0);
    // A node without a name is written as "unknown", so the output is still well-formed.
    EXPECT_EQ(Written(plain), "<unknown />\n");

    RV3ConfigString one(&app, "title", 0, "A, <b> & 'c'\x01\xE9");
    // The comma is written as a reference because a bare one would split the value if it were read
    // as a list. Bytes outside plain text become signed numbers: 0xE9 is 233, and 233 - 256 = -23,
    // which the reader turns back into the same byte.
    EXPECT_EQ(Written(one), "<title type=\"string\">A&com; &lt;b&gt; &amp; &apos;c&apos;&#01;&#-23;</title>\n");

    RV3ConfigString list(&app, "tags", 0, "x");
    list.AddValue("y");
    RV3ConfigNode holder(&app, "holder", 0);
    holder.AddAttribute({kRV3KeyName, "name", "say \"hi\""});
    holder.AddChild(std::make_unique<RV3ConfigString>(&app, "tags", 0, "x"));
    static_cast<RV3ConfigString&>(*holder.Children().back()).AddValue("y");
    // An attribute that contains double quotes is put in single ones. A string node with more than
    // one value is declared as stringlist and its values are joined by commas. Children are
    // indented by one tab.
    EXPECT_EQ(Written(holder), "<holder name='say \"hi\"'>\n\t<tags type=\"stringlist\">x, y</tags>\n</holder>\n");

    std::unique_ptr<uint8_t[]> data(new uint8_t[4]{1, 0, 2, 0});
    // The node takes ownership of the array. 2 is the number of values and 4 the number of bytes,
    // which must agree with the size of a short; the bytes 1 0 2 0 are the little-endian values 1
    // and 2.
    RV3ConfigBinary binary(&app, "v", 0, 2, std::move(data), 4, RV3ValueShort);
    EXPECT_EQ(Written(binary), "<v  type=\"short\" numvals=\"2\" encoding=\"base64\">AQACAA==</v>\n");
}

TEST_F(RV3ConfigTextFormatTest, WrittenTreesReadBackAsTheyWere) {
    MountFixtures();
    const char* files[] = {"types.xnt", "sample.xnt"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        RV3ConfigNode original(&app, "", 0);
        ASSERT_EQ(ParseFile(original, file), 1);
        std::string first;
        std::unique_ptr<RV3ConfigNode> reread = WrittenAndRead(original, &first);
        ExpectSameTree(original, *reread);
        // From then on the text is a fixed point. (The first write may still
        // differ: a binary node without data comes back as a plain node.)
        std::string second;
        std::string third;
        std::unique_ptr<RV3ConfigNode> again = WrittenAndRead(*reread, &second);
        WrittenAndRead(*again, &third);
        // The second text is written from the reread tree and the third from the tree parsed out
        // of the second, so equality shows that another round changes nothing more.
        EXPECT_EQ(second, third);
    }
}

TEST_F(RV3ConfigTextFormatTest, TextEncodedBinaryNodesAndAttributesSurviveWriteBack) {
    auto root = Markup(
        "<v id=\"3\" name=\"pos\" type=\"float\" numvals=\"2\">0.5, -1</v>"
        "<s name=\"n\" note=\"x\">a</s>");
    std::string text;
    std::unique_ptr<RV3ConfigNode> reread = WrittenAndRead(*root, &text);
    // Binary nodes are written as base64 even when they were read from plain numbers. The
    // declaring attributes come first, from the node's own state, and the remaining ones follow in
    // their original order.
    EXPECT_EQ(text,
              "<v  type=\"float\" numvals=\"2\" encoding=\"base64\" id=\"3\" name=\"pos\">AAAAPwAAgL8=</v>\n"
              "<s type=\"string\" name=\"n\" note=\"x\">a</s>\n");
    EXPECT_EQ(Floats(*Child(*reread, "v")), (std::vector<float>{0.5f, -1.0f}));
    EXPECT_EQ(Child(*reread, "v")->GetAttribute("id"), "3");
    // The key id has to be found again when the tag is parsed, as the text carries only the name.
    EXPECT_EQ(Child(*reread, "s")->GetAttributeById(kRV3KeyName), "n");
    EXPECT_EQ(Child(*reread, "s")->GetAttribute("note"), "x");
}

TEST_F(RV3ConfigTextFormatTest, EmptyStringNodesAndPlainParentsReadBackAsStringNodes) {
    RV3ConfigString empty(&app, "e", 0, "");
    EXPECT_EQ(Written(empty), "<e type=\"string\"></e>\n");
    auto reread = Markup(Written(empty));
    EXPECT_EQ(typeid(*Child(*reread, "e")), typeid(RV3ConfigString));
    // The separate end tag is what keeps this a string node, since an empty element would come
    // back plain. Its one empty value is lost, because empty text sets none.
    EXPECT_EQ(Child(*reread, "e")->ValueCount(), 0);

    RV3ConfigNode parent(&app, "p", 0);
    parent.AddChild(std::make_unique<RV3ConfigNode>(&app, "c", 0));
    auto back = Markup(Written(parent));
    // A start tag without a type makes a string node, so a plain parent built in code changes
    // class on the way, while its name and children survive. Trees that came from markup have gone
    // through this already, which is why the round trips above can compare classes.
    EXPECT_EQ(typeid(*Child(*back, "p")), typeid(RV3ConfigString));
    EXPECT_NE(Child(*back, "p/c"), nullptr);
}

}  // namespace
