/*
 * Runs the xntdump tool on fixture files and on files written here, then judges it by its exit
 * code and its output. The tests cover the printed tree, the markup produced by --write, the
 * messages for input that cannot be read, and the reach of includes. For --write the output is
 * also parsed in the test itself with RV3ConfigNode, so the tool and the parser are held against
 * each other.
 */
#include <gtest/gtest.h>

#include "ToolRun.h"
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "XntTestSupport.h"
#include "rv3/entities/RV3ConfigNode.h"

namespace {

// Error output is merged into standard output, so result.out holds the tool's messages as well as
// its tree.
ToolRunResult RunXntdump(const std::string& arguments) { return RunTool("xntdump", arguments + " 2>&1"); }

// The path is quoted for the shell, so a data folder with blanks in its name stays one argument.
std::string Fixture(const std::string& name) {
    return "'" + std::string(KESTRION_TEST_DATA_DIR) + "/xnt/" + name + "'";
}

class XntDumpToolTest : public XntTest {};

TEST_F(XntDumpToolTest, PrintsTheParsedTree) {
    const ToolRunResult result = RunXntdump(Fixture("sample.xnt"));
    ASSERT_EQ(result.exitCode, 0) << result.out;
    const char* expectedLines[] = {
        "entity  string  {name=\"Spearman\" id=\"7\"}\n",
        "  tooltip  string = \"A sturdy & cheap soldier\"\n",
        "  tags  stringlist = \"infantry\", \"melee\", \"cheap\"  {type=\"stringlist\"}\n",
        "  cost  int[3] text = 40 10 0  {type=\"int\" numvals=\"3\"}\n",
        "  offset  float[3] base64 = 0 1 0  {type=\"vector3d\" encoding=\"base64\"}\n",
        "    spacing  float[1] text = 1.25  {type=\"float\"}\n",
        "  marker\n",
    };
    // Each line is looked for on its own, so their order is not checked; the newline at the end
    // makes sure nothing follows on that line.
    for (const char* line : expectedLines) EXPECT_NE(result.out.find(line), std::string::npos) << line << result.out;
}

TEST_F(XntDumpToolTest, WrittenOutputParsesBackToTheSameTree) {
    const ToolRunResult result = RunXntdump("--write " + Fixture("sample.xnt"));
    ASSERT_EQ(result.exitCode, 0) << result.out;
    RV3Buffer buffer;
    buffer.WriteStringRaw(result.out);
    // Writing leaves the position at the end, and parsing has to start at the first byte.
    buffer.Seek(0, 0);
    RV3ConfigNode parsed(&app, "", 0);
    ASSERT_EQ(parsed.ParseStream(&buffer, "", 0), 1);
    ASSERT_EQ(parsed.Children().size(), 1u);
    EXPECT_EQ(Written(*parsed.Children().front()), result.out);

    RV3ConfigNode& tree = *Child(parsed, "entity");
    EXPECT_EQ(tree.GetAttribute("name"), "Spearman");
    EXPECT_EQ(tree.GetAttributeById(kRV3KeyId), "7");
    EXPECT_EQ(Strings(*Child(tree, "tags")), (std::vector<std::string>{"infantry", "melee", "cheap"}));
    float offset[3] = {};
    // Child moved the tree's cursor to "tags" above, so the search for "offset" starts over.
    // GetChildFloats then reads the child that FindChild stopped at.
    tree.Rewind();
    tree.FindChild("offset");
    ASSERT_EQ(tree.GetChildFloats(offset, 3), 1);
    // The middle value is the only one that differs from the zeros the array began with.
    EXPECT_FLOAT_EQ(offset[1], 1.0f);
    int16_t rows = 0;
    ASSERT_NE(Child(tree, "formation/rows"), nullptr);
    EXPECT_EQ(Child(tree, "formation/rows")->GetValues(&rows, RV3ValueShort, 2, 1), 1);
    EXPECT_EQ(rows, 4);

    // With a root the file's node itself is written: a plain node, so no type.
    const ToolRunResult root = RunXntdump("--write --root entity " + Fixture("sample.xnt"));
    ASSERT_EQ(root.exitCode, 0) << root.out;
    std::string expected = result.out;
    // Only the first occurrence goes, the one on the outermost element, together with its trailing
    // blank. If the text were absent, erase would throw and fail the test.
    expected.erase(expected.find("type=\"string\" "), std::string("type=\"string\" ").size());
    EXPECT_EQ(root.out, expected);
}

TEST_F(XntDumpToolTest, ReportsFilesItCannotRead) {
    struct Case {
        const char* arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {"", 2, "usage: xntdump"},
        {"--bogus x.xnt", 2, "usage: xntdump"},
        {"/nonexistent/none.xnt", 1, "cannot open /nonexistent/none.xnt"},
        {"--root absent SAMPLE", 1, "holds no configuration tree named absent"},
        {"SHORT", 1, "holds no configuration tree"},
        {"CYCLE", 1, "cycle_include_b.xnt -> cycle_include_a.xnt -> cycle_include_b.xnt"},
    };
    for (const Case& c : cases) {
        // The table names fixtures by placeholder, because their paths are built at run time:
        // "--root absent SAMPLE" becomes --root absent followed by the quoted path of sample.xnt.
        std::string arguments = c.arguments;
        const std::pair<const char*, const char*> names[] = {
            {"SAMPLE", "sample.xnt"}, {"SHORT", "short.xnt"}, {"CYCLE", "cycle_include_a.xnt"}};
        for (const auto& [placeholder, file] : names)
            if (const std::size_t at = arguments.find(placeholder); at != std::string::npos)
                arguments.replace(at, std::string(placeholder).size(), Fixture(file));
        SCOPED_TRACE(arguments);
        const ToolRunResult result = RunXntdump(arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.out;
        EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
    }
}

// Includes resolve in the folder the file lies in and never above it: a
// markup include that climbs out is an include not found, a legacy one reads
// nothing, and the file outside stays unread.
TEST_F(XntDumpToolTest, IncludesThatLeaveTheFilesFolderAreNotFound) {
    namespace fs = std::filesystem;
    const fs::path top = fs::path(KESTRION_TEST_HOME) / "xntdump-escape";
    fs::remove_all(top);
    fs::create_directories(top / "data" / "sub");
    const std::string secret = "<secret>the secret value of the file outside</secret>\n";
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the tool reads it.
    std::ofstream(top / "secret.xnt") << secret;
    std::ofstream(top / "data" / "sub" / "inside.xnt") << "<inside>the value of the file inside</inside>\n";
    // A path counts as leaving if it climbs above the folder at any step, so
    // "../data/sub/inside.xnt" is refused although it ends inside. In the last case the folder x
    // does not exist on disk, yet the include is found: "sub/x/.." is reduced to "sub" as text.
    struct Case {
        const char* include;
        int exitCode;
        std::string message;
    } cases[] = {
        {"../secret.xnt", 1, "Entity include file not found: ../secret.xnt."},
        {"..\\secret.xnt", 1, "Entity include file not found: ..\\secret.xnt."},
        {"sub/../../secret.xnt", 1, "Entity include file not found: sub/../../secret.xnt."},
        {"../data/sub/inside.xnt", 1, "Entity include file not found: ../data/sub/inside.xnt."},
        {"sub/x/../inside.xnt", 0, "the value of the file inside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.include);
        std::ofstream(top / "data" / "main.xnt")
            << "<main>\n<_include file=\"" << c.include << "\"/>\n<kept>1</kept>\n</main>\n";
        const ToolRunResult markup = RunXntdump("'" + (top / "data" / "main.xnt").string() + "'");
        EXPECT_EQ(markup.exitCode, c.exitCode) << markup.out;
        EXPECT_NE(markup.out.find(c.message), std::string::npos) << markup.out;
        EXPECT_EQ(markup.out.find("secret value"), std::string::npos) << markup.out;

        std::ofstream(top / "data" / "main.ent") << "# legacy form\nname = main\n_include = " << c.include << "\n";
        const ToolRunResult legacy = RunXntdump("'" + (top / "data" / "main.ent").string() + "'");
        // The legacy form exits with 0 for each of these paths, so only the absence of the outside
        // text shows that the file was not read.
        EXPECT_EQ(legacy.exitCode, 0) << legacy.out;
        EXPECT_EQ(legacy.out.find("secret value"), std::string::npos) << legacy.out;
    }
}

}  // namespace
