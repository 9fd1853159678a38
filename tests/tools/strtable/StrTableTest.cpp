// The string-list tool, run as the build runs it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "rv3/core/RV3Language.h"

namespace {

// Gives the running test an empty folder named after it. It must be called from inside a test,
// because current_test_info returns null elsewhere, and a second call in the same test wipes what
// the first one held.
std::string TestFolder() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string folder = std::string(KESTRION_TEST_HOME) + "/strtable/" + test->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Binary mode keeps carriage returns and line ends as written. A file that can't be opened reads
// as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ToolRun {
    int exitCode;
    std::string errors;
};

ToolRun RunTool(const std::string& folder, const std::string& list, const std::string& arguments) {
    std::ofstream(folder + "/list.tsv", std::ios::binary) << list;
    const std::string command = std::string(KESTRION_TOOLS_DIR) + "/strtable " + folder + "/list.tsv " + arguments +
                                " 2>" + folder + "/errors.txt";
    const int status = std::system(command.c_str());
    // The value from std::system is a wait status, so the exit code has to be unpacked from it.
    return {WEXITSTATUS(status), ReadFile(folder + "/errors.txt")};
}

}  // namespace

TEST(StrTable, RefusesBrokenLists) {
    // Each row breaks one rule and names a part of the message it must raise. The index 65536 is
    // one more than sixteen bits can hold, and it is refused with the same words as an index that
    // holds letters.
    const struct {
        const char* what;
        const char* list;
        const char* message;
    } cases[] = {
        {"missing text column", "1\tName\n", "line 1: expected INDEX, NAME and TEXT"},
        {"index zero", "0\tName\tText\n", "index '0' is not a number"},
        {"index with letters", "1x\tName\tText\n", "index '1x' is not a number"},
        {"index too large for a pair record", "65536\tName\tText\n", "index '65536' is not a number"},
        {"falling index", "2\tA\ta\n1\tB\tb\n", "line 2: index 1 does not follow index 2"},
        {"repeated index", "1\tA\ta\n1\tB\tb\n", "index 1 does not follow index 1"},
        {"repeated name", "1\tA\ta\n2\tA\tb\n", "name 'A' is listed twice"},
        {"name that opens a block", "1\t<<A\ta\n", "starts with <<"},
        {"bad escape", "1\tA\tone\\qtwo\n", "text of 'A' has a bad escape"},
        {"unlisted owner", "1\tNAME\tn\n2\tCity::NAME\tc\n", "owner of 'City::NAME' is not listed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the folder for each row keeps the errors and output of the row before from
        // being taken for this one's.
        const std::string folder = TestFolder();
        const ToolRun run = RunTool(folder, c.list, "--str " + folder + "/out.str");
        EXPECT_EQ(1, run.exitCode);
        EXPECT_NE(std::string::npos, run.errors.find(c.message)) << run.errors;
    }
}

// A round trip: the tool writes the string file and the engine's own RV3Language reads it, so
// writer and reader must agree on the format.
TEST(StrTable, LanguageFileLoadsBackEveryText) {
    const std::string folder = TestFolder();
    // The rows hold texts that could be taken for file syntax: one starts like a block, one
    // contains lines that look like terminators, one is empty. Doubled backslashes in this source
    // are single ones in the list, so \\n reaches the tool as an escape. Fields after the text are
    // categories, and the indices jump from 4 to 7.
    const std::string list =
        "# a comment\r\n"
        "\n"
        "1\tPlain\tHello, world\tGreetings\tShort\n"
        "2\tLines\tfirst\\nsecond\\r\\n\\tthird\n"
        "3\tLooksLikeBlock\t<<END\n"
        "4\tHoldsTerminator\tEND_OF_STRING\\nEND_OF_STRING2\\nafter\n"
        "7\tOwner\t\n"
        "8\tOwner::Plain\tcompound\\\\\n";
    const ToolRun run = RunTool(folder, list, "--str " + folder + "/out.str --language Deutsch");
    ASSERT_EQ(0, run.exitCode) << run.errors;

    RV3Language table;
    // The language name has to match the one given to the tool with --language.
    table.LoadFile(folder + "/out.str", "Deutsch");
    const struct {
        const char* name;
        const wchar_t* text;
    } expected[] = {
        {"Plain", L"Hello, world"},
        {"Lines", L"first\nsecond\r\n\tthird"},
        {"LooksLikeBlock", L"<<END"},
        {"HoldsTerminator", L"END_OF_STRING\nEND_OF_STRING2\nafter"},
        {"Owner", L""},
        {"Owner::Plain", L"compound\\"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.text, table.GetStringByName(e.name)->text);
    }
    EXPECT_EQ(6u, table.IndexCount());  // skipped indices have no text to load
    EXPECT_EQ(1u, table.GetEntriesInCategory("Short").size());
    EXPECT_EQ((std::set<std::string>{"Greetings", "Short"}), table.GetStringByName("Plain")->categories);
}

TEST(StrTable, NameIndexFillsSkippedIndicesAndListsPairs) {
    const std::string folder = TestFolder();
    // Index 2 is left out on purpose, and 5 has a last part, OTHER, that is not a listed name.
    const std::string list =
        "1\tNAME\tName\n"
        "3\tCity\tCity\n"
        "4\tCity::NAME\tAbdera\n"
        "5\tCity::OTHER\tno pair: OTHER is not listed\n"
        "6\tCity::NAME::NAME\tnested\n";
    const ToolRun run = RunTool(folder, list,
                            "--str " + folder + "/out.str --cpp " + folder +
                                "/out.cpp --function TestModule --module KV --file Resources/x.str");
    ASSERT_EQ(0, run.exitCode) << run.errors;

    const std::string source = ReadFile(folder + "/out.cpp");
    // Names are placed by index, so the unused index 2 needs a filler, Unassigned2, to keep City
    // at 3.
    EXPECT_NE(std::string::npos,
              source.find("    \"NAME\",\n    \"Unassigned2\",\n    \"City\",\n    \"City::NAME\",\n"))
        << source;
    // A pair holds the index of the compound name, of its owner and of its last part. City::NAME
    // is 4, owned by City (3) with NAME (1). City::NAME::NAME splits at its last "::", giving 6,
    // owner 4 and again 1. City::OTHER makes no pair.
    EXPECT_NE(std::string::npos, source.find("    {4, 3, 1},\n    {6, 4, 1},\n};")) << source;
    EXPECT_NE(std::string::npos,
              source.find("const RV3LanguageModule& TestModule() {\n"
                          "    static const RV3LanguageModule module{RV3MakeId(\"KV\"), kNames, kPairs, "
                          "\"Resources/x.str\"};"))
        << source;
}

TEST(StrTable, RefusesIncompleteCommandLines) {
    const std::string folder = TestFolder();
    // In order: nothing at all, no --str, --cpp without --function, a module name that is too
    // long, and an unknown option.
    const char* const arguments[] = {
        "",
        "--cpp x.cpp",
        "--str x.str --cpp x.cpp --module KV --file f",
        "--str x.str --cpp x.cpp --function F --module TOOLONG --file f",
        "--str x.str --unknown",
    };
    for (const char* a : arguments) {
        SCOPED_TRACE(a);
        // The list itself is valid, so status 2 can come just from the arguments; a broken list
        // gives 1.
        EXPECT_EQ(2, RunTool(folder, "1\tA\ta\n", a).exitCode);
    }
}
