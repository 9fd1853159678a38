// Configuration files nested deeper than the tree may grow: read up to the
// limit, refused past it with an error naming the file, never a crash. The
// texts are made here; bench_loaders holds the time it takes.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "XntTestSupport.h"
#include "rv3/entities/RV3ConfigNode.h"

namespace {

constexpr int32_t kLimit = RV3ConfigNode::kMaxDepth;

std::string Repeated(const std::string& text, int32_t times) {
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(times));
    for (int32_t i = 0; i < times; ++i) out += text;
    return out;
}

// Elements named "a" nested levels deep, the innermost holding a value.
std::string NestedMarkup(int32_t levels) { return Repeated("<a>", levels - 1) + "<v>1</v>" + Repeated("</a>", levels - 1); }

// Legacy blocks nested so that the innermost key sits levels below the root
// (the "legacy" element is the first level).
std::string NestedLegacy(int32_t levels) {
    return "# deep blocks\n" + Repeated("a = @{\n", levels - 2) + "v = 1\n" + Repeated("}\n", levels - 2);
}

// How many levels the tree below root spans.
int32_t Depth(const RV3ConfigNode& root) {
    int32_t depth = 0;
    for (const RV3ConfigNode* node = &root; !node->Children().empty(); node = node->Children().front().get()) ++depth;
    return depth;
}

class RV3ConfigDepthTest : public XntTest {
protected:
    // Parses text as the file name through ParseStream; the error text, or "" when it was read.
    std::string Parse(RV3ConfigNode& root, const std::string& text, const std::string& name) {
        RV3Buffer file;
        file.WriteStringRaw(text);
        file.Seek(0, 0);
        try {
            EXPECT_EQ(root.ParseStream(&file, "", 0, name), 1);
        } catch (const RV3Exception& error) {
            return error.what();
        }
        return "";
    }
};

TEST_F(RV3ConfigDepthTest, FilesNestedPastTheLimitAreRefusedNamingTheFile) {
    const std::string refusal = "Configuration file deep.xnt nests more than 256 levels deep.";
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // "" when the file reads whole
    } cases[] = {
        {"markup at the limit", NestedMarkup(kLimit), ""},
        {"markup one level past it", NestedMarkup(kLimit + 1), refusal},
        {"markup 100,000 levels deep", NestedMarkup(100000), refusal},
        {"legacy at the limit", NestedLegacy(kLimit), ""},
        {"legacy one level past it", NestedLegacy(kLimit + 1), refusal},
        {"legacy 100,000 levels deep", NestedLegacy(100000), refusal},
        // Braces nest blocks, so text whose braces nest too deep is refused whole.
        {"legacy braces in a value", "# deep braces\nv = " + Repeated("{", kLimit + 1) + Repeated("}", kLimit + 1),
         refusal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RV3ConfigNode root(&app, "", 0);
        EXPECT_EQ(Parse(root, c.text, "deep.xnt"), c.error);
        if (c.error.empty()) {
            EXPECT_EQ(Depth(root), kLimit);
        }
    }
}

TEST_F(RV3ConfigDepthTest, TextWithoutAFileIsRefusedAsText) {
    const std::string text = NestedMarkup(kLimit + 1);
    RV3ConfigNode root(&app, "", 0);
    try {
        root.ParseText(text.c_str(), text.size());
        FAIL() << "read " << Depth(root) << " levels";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ(error.what(), "Configuration text nests more than 256 levels deep.");
    }
}

// An included file's elements land inside the including one: together they
// may not nest deeper than the limit either.
TEST_F(RV3ConfigDepthTest, IncludesCountTowardsTheDepthOfTheFileThatIncludesThem) {
    CountingFileSystem& archive = MountMemory();
    archive.AddText("inner.xnt", NestedMarkup(200));
    const auto outer = [](int32_t levels) {
        return Repeated("<o>", levels) + "<_include file=\"inner.xnt\"/>" + Repeated("</o>", levels);
    };
    RV3ConfigNode fits(&app, "", 0);
    EXPECT_EQ(Parse(fits, outer(kLimit - 200), "outer.xnt"), "");
    EXPECT_EQ(Depth(fits), kLimit);

    RV3ConfigNode deeper(&app, "", 0);
    EXPECT_EQ(Parse(deeper, outer(kLimit - 199), "outer.xnt"),
              "Configuration file outer.xnt nests more than 256 levels deep.");
}

// A tree at the limit can be copied and written, the walks that recurse.
TEST_F(RV3ConfigDepthTest, ATreeAtTheLimitCopiesAndWritesBack) {
    RV3ConfigNode root(&app, "", 0);
    ASSERT_EQ(Parse(root, NestedLegacy(kLimit), "deep.ent"), "");
    const std::unique_ptr<RV3ConfigNode> copy = root.Clone();
    EXPECT_EQ(Depth(*copy), kLimit);
    const std::string written = Written(*root.Children().front());
    RV3ConfigNode reread(&app, "", 0);
    EXPECT_EQ(Parse(reread, written, "written.xnt"), "");
    EXPECT_EQ(Depth(reread), kLimit);
}

}  // namespace
