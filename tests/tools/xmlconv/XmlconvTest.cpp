// The conversion tool, run as a person runs it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Written in the very layout that --pretty prints, with tabs, single quotes and an escaped
// ampersand, so that output can be compared byte for byte.
const char kDocument[] = "<save turn='7'>\n\t<name>Sparta &amp; Athens</name>\n\t<units count='3'/>\n</save>\n";

// Gives each test its own folder holding in.xml and runs xmlconv from within it, so tests can use
// bare file names and don't see each other's output.
class Xmlconv : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        folder = std::string(KESTRION_TEST_HOME) + "/xmlconv/" + test->name();
        // Removing the old folder first keeps results of an earlier run from standing in for files
        // the tool failed to write.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/in.xml", std::ios::binary) << kDocument;
    }

    struct Run {
        int exitCode;
        std::string out;
        std::string errors;
    };

    // Changes into the test's folder in the child shell only, so the test program's own working
    // directory stays as it was. Relative names in the arguments therefore mean files in that
    // folder. Both output streams go to files that the next call overwrites, which is why they are
    // read into the result at once.
    Run Tool(const std::string& arguments) const {
        const std::string command = "cd " + folder + " && " + KESTRION_TOOLS_DIR + "/xmlconv " + arguments +
                                    " >out.txt 2>errors.txt";
        const int status = std::system(command.c_str());
        return {WEXITSTATUS(status), Read("out.txt"), Read("errors.txt")};
    }

    // A missing file gives an empty string and no failure, so callers check the exit code or the
    // size first where that matters.
    std::string Read(const std::string& name) const {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    std::string folder;
};

TEST_F(Xmlconv, ConvertsTextToFastInfosetAndBack) {
    ASSERT_EQ(Tool("--to-fi in.xml doc.fi").exitCode, 0);
    const std::string binary = Read("doc.fi");
    ASSERT_GE(binary.size(), 2u);
    // A Fast Infoset document starts with the bytes E0 00. The explicit length 2 is needed because
    // the zero byte would otherwise end the string after one character.
    EXPECT_EQ(binary.substr(0, 2), std::string("\xE0\x00", 2));

    const Run pretty = Tool("--pretty doc.fi");
    EXPECT_EQ(pretty.exitCode, 0);
    EXPECT_EQ(pretty.out, "<save turn='7'>\n\t<name>Sparta &amp; Athens</name>\n\t<units count='3'/>\n</save>\n");

    ASSERT_EQ(Tool("--to-text doc.fi back.xml").exitCode, 0);
    RV3XMLTree original;
    RV3XMLTree back;
    original.LoadTextFromMemory(kDocument);
    back.LoadTextFromMemory(Read("back.xml"));
    // The trees are compared, not the texts, so the way back may differ in layout as long as the
    // content is equal.
    EXPECT_TRUE(back.IsEqual(original));
}

TEST_F(Xmlconv, ReportsErrorsAndMisuse) {
    const std::string strings = std::string("--strings ") + KESTRION_TEST_DATA_DIR "/lang ";
    // Status 1 marks a run that failed on a file or folder, 2 a command line that was not
    // accepted. The first two rows name the same missing file but expect different wording, since
    // --strings makes the tool take its messages from the test's own tables.
    const struct {
        std::string arguments;
        int exitCode;
        std::string errorsStart;
    } cases[] = {
        {strings + "--to-text missing.xml -", 1, "xmlconv: In 'missing.xml':\nCould not open file"},
        {"--to-text missing.xml -", 1, "xmlconv: Error in XML file 'missing.xml': Could not open file\n"},
        {"--strings no/such --to-text in.xml -", 1, "xmlconv: Could not load lang.txt.\n"},
        {strings + "--to-fi in.xml no/such/folder/out.fi", 1, "xmlconv: cannot create no/such/folder/out.fi"},
        {"--to-fi in.xml", 2, "usage: xmlconv"},
        {"--convert in.xml out.xml", 2, "usage: xmlconv"},
        {"", 2, "usage: xmlconv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Run run = Tool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Just the start is compared, so the rest of the usage text can change without touching
        // these rows.
        EXPECT_EQ(run.errors.substr(0, c.errorsStart.size()), c.errorsStart);
    }
}

// Run from a folder without string tables, as a user runs it from the
// build tree: the tool finds the tables the build made and gives the reason.
TEST_F(Xmlconv, ExplainsADocumentCutShortWithTheBuiltStringTables) {
    ASSERT_EQ(Tool("--to-fi in.xml whole.fi").exitCode, 0);
    const std::string whole = Read("whole.fi");
    // Half of the file still has the opening bytes of the binary format but ends in the middle of
    // the document.
    std::ofstream(folder + "/cut.fi", std::ios::binary) << whole.substr(0, whole.size() / 2);
    // A lang.txt here could supply the messages and the test would no longer show that the tool
    // finds its tables elsewhere.
    ASSERT_FALSE(std::filesystem::exists(folder + "/lang.txt"));

    const Run run = Tool("--to-text cut.fi out.xml");
    EXPECT_EQ(run.exitCode, 1);
    const std::string reason = "xmlconv: Error in XML file 'cut.fi': ";
    EXPECT_EQ(run.errors.substr(0, reason.size()), reason);
    // The prefix alone would also match if the reason's text were missing from the tables, so that
    // failed lookup is ruled out separately.
    EXPECT_EQ(run.errors.find("Could not find string"), std::string::npos) << run.errors;
}

// The reference codec of Debian's libfastinfoset-java must read what we
// write as the same infoset, and we must read what it writes. Skipped where
// Java or the codec is not installed.
TEST_F(Xmlconv, InteroperatesWithTheReferenceCodec) {
    const std::string jar = "/usr/share/java/FastInfoset.jar";
    // GTEST_SKIP leaves the test at once, so nothing below runs without both Java and the jar.
    if (std::system("command -v java >/dev/null 2>&1") != 0 || !std::filesystem::exists(jar))
        GTEST_SKIP() << "java or " << jar << " is not installed";
    // Ends in a dot so that the name of a converter class can be appended: FI_SAX_XML reads binary
    // and writes text, XML_SAX_FI does the reverse.
    const std::string java = "java -cp " + jar + " com.sun.xml.fastinfoset.tools.";

    for (const char* name : {"attributes", "nested", "text"}) {
        SCOPED_TRACE(name);
        const std::string xml = std::string(KESTRION_TEST_DATA_DIR "/fi/") + name + ".xml";
        RV3XMLTree expected;
        expected.LoadFile(ToWide(xml));

        ASSERT_EQ(Tool("--to-fi " + xml + " ours.fi").exitCode, 0);
        // These commands don't pass through Tool and so don't start in the test's folder; their
        // file names need the full path.
        ASSERT_EQ(std::system((java + "FI_SAX_XML " + folder + "/ours.fi " + folder + "/theirs.xml").c_str()), 0);
        RV3XMLTree decodedThere;
        decodedThere.LoadFile(ToWide(folder + "/theirs.xml"));
        EXPECT_TRUE(decodedThere.IsEqual(expected));

        // The other direction starts again from the source document, not from our own output, so
        // an error in our writer can't affect the check of our reader.
        ASSERT_EQ(std::system((java + "XML_SAX_FI " + xml + " " + folder + "/theirs.fi").c_str()), 0);
        ASSERT_EQ(Tool("--to-text theirs.fi back.xml").exitCode, 0);
        RV3XMLTree decodedHere;
        decodedHere.LoadFile(ToWide(folder + "/back.xml"));
        EXPECT_TRUE(decodedHere.IsEqual(expected));
    }
}

}  // namespace
