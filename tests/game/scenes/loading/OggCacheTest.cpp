// The start's conversion of the game's Ogg sounds into wave copies: which
// files the two lists make pending, what the cache's list holds afterwards,
// the notice, the files that cannot be converted and the listed paths that
// would leave the cache; "-decompress" and "rv3-sound index".

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ScopedLanguageTables.h"
#include "SoundFixtures.h"
#include "ToolRun.h"
#include "game/KVLanguageModule.h"
#include "game/session/KVGameText.h"
#include "game/session/OggConvertLoadItem.h"
#include "platform/DebugOutput.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A program folder with its shipped list and Ogg files, and a shared data
// folder with the cache, both of the running test's own.
class OggCacheTest : public testing::Test {
protected:
    OggCacheTest() {
        static const RV3LanguageModule* const modules[] = {&RV3EngineLanguageModule(), &RV3XMLLanguageModule(),
                                                           &KVLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
        root = fs::path(KESTRION_TEST_HOME) / "oggcache" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        program = root / "program";
        shared = root / "shared";
        fs::create_directories(program);
        plat::CaptureDebugOutput(true);
        plat::ClearCapturedDebugOutput();
    }
    ~OggCacheTest() override { plat::CaptureDebugOutput(false); }

    // A short tone as a good Ogg file.
    void AddOgg(const std::string& path) {
        static const std::vector<uint8_t> bytes =
            soundfix::EncodeOgg(1, 8000, soundfix::Tone(1, 8000, 0.05, 440.0, 0.5), {"DATE=2024-05-14"});
        fs::create_directories((program / path).parent_path());
        ASSERT_TRUE(soundfix::WriteBytes((program / path).string(), bytes));
    }
    void Shipped(const std::string& lines) { WriteText(program / "cacheindex.txt", lines); }
    void Cached(const std::string& lines) { WriteText(shared / "cacheindex.txt", lines); }
    std::string CacheList() const { return ReadText(shared / "cacheindex.txt"); }
    bool HasCopy(const std::string& path) const { return fs::exists(shared / "cache" / path); }

    OggConvertLoadItem MakeStep() { return OggConvertLoadItem(nullptr, "*.ogg", shared.wstring(), program.wstring()); }
    // Init, then every step; the number of steps it took.
    static int RunAll(OggConvertLoadItem& step) {
        EXPECT_TRUE(step.Init());
        int steps = 0;
        float progress = 0.0f;
        while (!step.IsDone() && steps < 100) {
            EXPECT_EQ(1, step.Step(&progress));
            ++steps;
        }
        return steps;
    }
    static std::string DebugText() {
        std::string text;
        for (const std::string& line : plat::CapturedDebugOutput()) text += line;
        return text;
    }

    ScopedLanguageTables m_tables;
    fs::path             root, program, shared;
};

TEST_F(OggCacheTest, OnlyNewAndChangedStampsAreConvertedAndTheCacheListKeepsTheRest) {
    for (const char* file : {"sounds/a.ogg", "sounds/b.ogg", "sounds/music/c.ogg"}) AddOgg(file);
    Shipped("1\tsounds/a.ogg\n2\tsounds/b.ogg\n3\tsounds/music/c.ogg\n");
    // Out of order, with a line without a tab (ignored) and an entry of a file no longer shipped.
    Cached("9\tsounds/old.ogg\nno tab here\n5\tsounds/b.ogg\r\n1\tsounds/a.ogg\n");

    OggConvertLoadItem step = MakeStep();
    EXPECT_EQ(2, RunAll(step));
    EXPECT_EQ(2u, step.GetTotal());
    EXPECT_EQ(2u, step.GetConvertedCount());
    EXPECT_FALSE(HasCopy("sounds/a.wav")) << "a current copy is not made again";
    EXPECT_TRUE(HasCopy("sounds/b.wav"));
    EXPECT_TRUE(HasCopy("sounds/music/c.wav"));
    EXPECT_EQ("1\tsounds/a.ogg\n9\tsounds/old.ogg\n2\tsounds/b.ogg\n3\tsounds/music/c.ogg\n", CacheList());

    // The next start finds everything current: nothing to do, the list rewritten in path order.
    OggConvertLoadItem again = MakeStep();
    EXPECT_EQ(0, RunAll(again));
    EXPECT_EQ("1\tsounds/a.ogg\n2\tsounds/b.ogg\n3\tsounds/music/c.ogg\n9\tsounds/old.ogg\n", CacheList());
    EXPECT_EQ(L"", again.GetNoticeText());
}

TEST_F(OggCacheTest, ALaterLineOfAPathWinsAndPathsCompareWithTheirCase) {
    AddOgg("a.ogg");
    // "B.ogg" has no file (the test folder may fold case, so "b.ogg" has none either).
    Shipped("1\ta.ogg\n7\ta.ogg\n1\tB.ogg\n");
    Cached("1\ta.ogg\n1\tb.ogg\n");
    OggConvertLoadItem step = MakeStep();
    EXPECT_EQ(2, RunAll(step));
    // The first, current line of "a.ogg" does not keep its copy; "b.ogg" is not "B.ogg" and stays.
    EXPECT_EQ("1\tb.ogg\n0\tB.ogg\n7\ta.ogg\n", CacheList());
    EXPECT_TRUE(HasCopy("a.wav"));
}

TEST_F(OggCacheTest, MalformedListsStopTheStart) {
    const struct {
        const char* name;
        const char* shipped;
        const char* cached;
        const char* message;
    } cases[] = {
        {"an empty line in the shipped list", "1\ta.ogg\n\n2\tb.ogg\n", "", "Sound cache index corrupt."},
        {"a shipped line without a tab", "1 a.ogg\n", "", "Sound cache index corrupt."},
        {"a shipped stamp with more after it", "12x\ta.ogg\n", "", "Bad lexical cast."},
        {"an empty shipped stamp", "\ta.ogg\n", "", "Bad lexical cast."},
        {"a shipped stamp past 64 bits", "99999999999999999999\ta.ogg\n", "", "Bad lexical cast."},
        {"a cached stamp that is no number", "1\ta.ogg\n", "one\ta.ogg\n", "Bad lexical cast."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Shipped(c.shipped);
        Cached(c.cached);
        OggConvertLoadItem step = MakeStep();
        try {
            step.Init();
            ADD_FAILURE() << "no exception";
        } catch (const RV3Exception& error) {
            EXPECT_STREQ(c.message, error.what());
        }
    }
    // A final line ending, carriage returns and a negative stamp are well formed.
    Shipped("-4\ta.ogg\r\n+2\tb.ogg\n");
    Cached("");
    OggConvertLoadItem step = MakeStep();
    EXPECT_TRUE(step.Init());
    EXPECT_EQ(2u, step.GetPendingCount());
}

TEST_F(OggCacheTest, TheNoticeShowsTheShareHandledFromTheFirstConversionOn) {
    for (const char* file : {"a.ogg", "c.ogg", "d.ogg"}) AddOgg(file);
    // "0.ogg" sorts first and is missing: it is recorded with stamp 0, and the notice waits.
    Shipped("5\t0.ogg\n1\ta.ogg\n1\tc.ogg\n1\td.ogg\n");
    OggConvertLoadItem step = MakeStep();
    ASSERT_TRUE(step.Init());
    EXPECT_EQ(4u, step.GetTotal());
    float progress = 0.0f;
    const std::wstring expected[][2] = {
        {L"", L""}, {KVGameText(5397), L"50%"}, {KVGameText(5397), L"75%"}, {KVGameText(5397), L"100%"}};
    for (const auto& notice : expected) {
        step.Step(&progress);
        EXPECT_EQ(notice[0], step.GetNoticeTitle());
        EXPECT_EQ(notice[1], step.GetNoticeText());
    }
    EXPECT_TRUE(step.IsDone());
    EXPECT_FLOAT_EQ(1.0f, progress);
    EXPECT_EQ("0\t0.ogg\n1\ta.ogg\n1\tc.ogg\n1\td.ogg\n", CacheList());

    // With four good files the first conversion already shows a quarter.
    AddOgg("0.ogg");
    Shipped("6\t0.ogg\n2\ta.ogg\n2\tc.ogg\n2\td.ogg\n");
    OggConvertLoadItem four = MakeStep();
    ASSERT_TRUE(four.Init());
    EXPECT_EQ(L"", four.GetNoticeText());
    four.Step(&progress);
    EXPECT_EQ(L"25%", four.GetNoticeText());
    EXPECT_FLOAT_EQ(0.25f, progress);
}

TEST_F(OggCacheTest, ADamagedSoundIsRecordedToTryAgainAndTheStartGoesOn) {
    AddOgg("a.ogg");
    WriteText(program / "b.ogg", "OggS but not really an Ogg Vorbis stream at all");
    AddOgg("c.ogg");
    // An older copy of the damaged file would be taken for the new one.
    WriteText(shared / "cache" / "b.wav", "old copy");
    Shipped("1\ta.ogg\n2\tb.ogg\n3\tc.ogg\n");
    Cached("1\tb.ogg\n");
    OggConvertLoadItem step = MakeStep();
    EXPECT_EQ(3, RunAll(step));
    EXPECT_EQ(2u, step.GetConvertedCount());
    EXPECT_TRUE(HasCopy("a.wav"));
    EXPECT_FALSE(HasCopy("b.wav"));
    EXPECT_TRUE(HasCopy("c.wav"));
    EXPECT_EQ("1\ta.ogg\n0\tb.ogg\n3\tc.ogg\n", CacheList());
    EXPECT_NE(std::string::npos, DebugText().find("'b.ogg' could not be copied")) << DebugText();
}

TEST_F(OggCacheTest, ListedPathsThatLeaveTheCacheAreSkipped) {
    AddOgg("a.ogg");
    const fs::path outside = root / "outside.ogg";
    fs::copy_file(program / "a.ogg", outside);
    WriteText(root / "x.ogg", ReadText(program / "a.ogg"));
    Shipped("1\t../x.ogg\n1\t" + outside.string() + "\n1\tsub/../../x.ogg\n1\tsub\\..\\..\\x.ogg\n1\ta.ogg\n");
    Cached("4\t../../y.ogg\n");
    OggConvertLoadItem step = MakeStep();
    EXPECT_EQ(1, RunAll(step));
    EXPECT_EQ("1\ta.ogg\n", CacheList());
    EXPECT_FALSE(fs::exists(root / "x.wav"));
    EXPECT_FALSE(fs::exists(shared / "x.wav"));
    EXPECT_FALSE(fs::exists(root / "outside.wav"));
    std::vector<std::string> made;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().extension() == ".wav") made.push_back(entry.path().lexically_relative(root).string());
    EXPECT_EQ(std::vector<std::string>{"shared/cache/a.wav"}, made);
    EXPECT_NE(std::string::npos, DebugText().find("'../x.ogg', which is not a path inside the cache")) << DebugText();
}

TEST_F(OggCacheTest, DecompressConvertsTheCountAskedForAndAnswersThePendingCount) {
    for (const char* file : {"a.ogg", "b.ogg", "c.ogg"}) AddOgg(file);
    Shipped("1\ta.ogg\n1\tb.ogg\n1\tc.ogg\n");
    const struct {
        const wchar_t* count;
        int            pending;
        std::size_t    copies;
    } cases[] = {{L"1", 2, 1}, {L"all", 0, 3}, {L"none", 3, 0}, {L"0", 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.count));
        fs::remove_all(shared);
        OggConvertLoadItem step = MakeStep();
        EXPECT_EQ(c.pending, RunSoundDecompression(step, c.count));
        std::size_t copies = 0;
        if (fs::exists(shared / "cache"))
            for (const auto& entry : fs::directory_iterator(shared / "cache")) copies += entry.path().extension() == ".wav";
        EXPECT_EQ(c.copies, copies);
    }
}

TEST(OggCacheIndexTool, ListsEveryOggBelowTheFolderWithTheHashOfItsBytes) {
    const fs::path folder = fs::path(KESTRION_TEST_HOME) / "oggindex";
    fs::remove_all(folder);
    WriteText(folder / "sounds" / "music" / "theme.ogg", "kestrion");
    WriteText(folder / "sounds" / "Click.OGG", "abc");
    WriteText(folder / "a.ogg", "");
    WriteText(folder / "sounds" / "notes.txt", "not a sound");
    const ToolRunResult listed = RunTool("rv3-sound", "index " + folder.string());
    EXPECT_EQ(0, listed.exitCode) << listed.out;
    EXPECT_EQ("5472609002491880229\ta.ogg\n"
              "7430836138530658123\tsounds/Click.OGG\n"
              "5104615784011060766\tsounds/music/theme.ogg\n",
              listed.out);
    const fs::path out = fs::path(KESTRION_TEST_HOME) / "oggindex.txt";
    EXPECT_EQ(0, RunTool("rv3-sound", "index " + folder.string() + " " + out.string()).exitCode);
    EXPECT_EQ(listed.out, ReadText(out));
    EXPECT_NE(0, RunTool("rv3-sound", "index " + (folder / "missing").string() + " 2>&1").exitCode);
}

}  // namespace
