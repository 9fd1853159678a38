/*
 * Checks how a KVScenarioIncludes opens nested scenario files through the game's file manager,
 * which names it refuses and how it counts the files open at once. The tests write their files
 * into a folder mounted for them, then open them with a Scope, which leaves the file at the end of
 * its block, or with a bare Enter that has to be paired with Leave. A refusal comes as a
 * KVScenarioLoadRecoverableException, and the tests look for fragments of its message.
 */
#include "game/session/KVScenarioIncludes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "SessionFixture.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The game's data folder: a disk system rooted in a folder of the test's own.
class sessionScenarioIncludesTest : public sessiontest::SessionFixture {
protected:
    sessionScenarioIncludesTest() {
        // Creates the data folder along with sub, so the folder exists before the file system is
        // mounted on it.
        std::filesystem::create_directories(DataFolder() + "/sub");
        app.GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(DataFolder())), RV3MakeId("DFLT"));
    }
    // One level below the saves folder, so a file written straight into the saves folder is
    // outside the data yet reachable as "../".
    std::string DataFolder() { return SavesFolder() + "/data"; }
    void Put(const std::string& name, const std::string& bytes) { WriteBytes(DataFolder() + "/" + name, bytes); }

    // The message Enter raises for file, empty when it raises nothing.
    static std::string Refusal(KVScenarioIncludes& includes, const std::wstring& file) {
        try {
            includes.Enter(file);
        } catch (const KVScenarioLoadRecoverableException& error) {
            return error.what();
        }
        // Reached when Enter succeeded: the matching Leave puts the depth back, so an accepted
        // file does not stay open after this helper.
        includes.Leave();
        return std::string();
    }
};

TEST_F(sessionScenarioIncludesTest, NestedIncludesReadInEitherFormAndAreOpenUntilLeft) {
    Put("outer.xml", "<scenario><include file=\"sub/inner.fi\"/></scenario>");
    RV3XMLTree inner(L"scenario");
    inner.AddChild(new RV3XMLTree(L"difficulty"));
    std::ostringstream binary;
    // The inner file is written in the binary form and the outer one as text, so a single nesting
    // covers both readers.
    inner.WriteFastInfoset(binary);
    Put("sub/inner.fi", binary.str());

    KVScenarioIncludes includes(app.GetFileManager());
    {
        KVScenarioIncludes::Scope outer(includes, L"outer.xml");
        EXPECT_EQ(L"scenario", outer.Tree().GetName());
        EXPECT_EQ(1, includes.GetDepth());
        {
            // The file on disk is "sub/inner.fi": the lookup has to accept a backslash and other
            // letter case.
            KVScenarioIncludes::Scope nested(includes, L"Sub\\Inner.fi");
            EXPECT_EQ(2, includes.GetDepth());
            EXPECT_TRUE(nested.Tree().IsEqual(inner));
        }
        // A file read before may be included again once it is done.
        KVScenarioIncludes::Scope again(includes, L"./sub//inner.fi");
        // Two and not three, because nested was left at the end of its block while outer is still
        // open.
        EXPECT_EQ(2, includes.GetDepth());
    }
    EXPECT_EQ(0, includes.GetDepth());
}

TEST_F(sessionScenarioIncludesTest, NamesOutsideTheDataFoldersAndUnreadableFilesAreRefused) {
    Put("ok.xml", "<scenario/>");
    Put("broken.xml", "<scenario><unclosed></scenario>");
    Put("empty.xml", "");
    // This file exists, so "../outside.xml" is refused for its name and not for want of a file.
    WriteBytes(SavesFolder() + "/outside.xml", "<scenario/>");

    // The error fragment tells one cause of refusal from another. "sub/../ok.xml" would end inside
    // the data folder and is refused all the same, for its ".." step.
    const struct {
        const wchar_t* file;
        const char*    error;
    } cases[] = {
        {L"", "relative path"},
        {L"/etc/hostname", "relative path"},
        {L"\\ok.xml", "relative path"},
        {L"C:\\ok.xml", "relative path"},
        {L"~/ok.xml", "relative path"},
        {L"../outside.xml", "relative path"},
        {L"sub\\..\\..\\outside.xml", "relative path"},
        {L"sub/../ok.xml", "relative path"},
        {L"missing.xml", "not in the game's data folders"},
        {L"broken.xml", "broken.xml"},
        {L"empty.xml", "no document"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.file));
        KVScenarioIncludes includes(app.GetFileManager());
        const std::string message = Refusal(includes, c.file);
        EXPECT_NE(std::string::npos, message.find("could not be read")) << message;
        EXPECT_NE(std::string::npos, message.find(ToUTF8(c.file))) << message;
        EXPECT_NE(std::string::npos, message.find(c.error)) << message;
        EXPECT_EQ(0, includes.GetDepth()) << "a refused file is not left open";
    }

    // With no file manager a well-formed name is reported as a missing file, although ok.xml was
    // written above.
    KVScenarioIncludes withoutFiles(nullptr);
    EXPECT_NE(std::string::npos, Refusal(withoutFiles, L"ok.xml").find("not in the game's data folders"));
}

TEST_F(sessionScenarioIncludesTest, AFileBeingReadIsRefusedHoweverItIsSpelt) {
    Put("sub/a.xml", "<scenario/>");
    Put("top.xml", "<scenario/>");
    KVScenarioIncludes includes(app.GetFileManager());
    KVScenarioIncludes::Scope open(includes, L"sub/a.xml");
    // The spellings differ in case, slash direction, doubled slashes and "." steps, so names have
    // to be brought to one form before they are compared.
    for (const wchar_t* spelling : {L"sub/a.xml", L"SUB\\A.XML", L"./sub//a.xml", L"sub/./A.xml"}) {
        SCOPED_TRACE(ToUTF8(spelling));
        EXPECT_NE(std::string::npos, Refusal(includes, spelling).find("being read already"));
    }
    EXPECT_EQ(1, includes.GetDepth());

    // The document the includes start from counts as being read.
    KVScenarioIncludes fromTop(app.GetFileManager(), L"Top.xml");
    EXPECT_NE(std::string::npos, Refusal(fromTop, L"top.xml").find("being read already"));
}

TEST_F(sessionScenarioIncludesTest, IncludesNestAtMostEightDeep) {
    // Nine files for eight levels: the ninth exists, so its refusal can come from the depth alone.
    for (int i = 1; i <= 9; ++i) Put("level" + std::to_string(i) + ".xml", "<scenario/>");
    KVScenarioIncludes includes(app.GetFileManager());
    // Bare Enter calls without a Leave keep all eight levels open for the checks below.
    for (int i = 1; i <= KVScenarioIncludes::kMaxDepth; ++i) includes.Enter(L"level" + std::to_wstring(i) + L".xml");
    EXPECT_EQ(8, includes.GetDepth());
    EXPECT_NE(std::string::npos, Refusal(includes, L"level9.xml").find("at most 8 deep"));
    includes.Leave();
    // Seven files are open after the Leave, so level9.xml is accepted as the eighth; the helper
    // then leaves it again.
    EXPECT_EQ(std::string(), Refusal(includes, L"level9.xml")) << "a level is free again once left";
}

}  // namespace
