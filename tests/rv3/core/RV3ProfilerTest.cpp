/*
 * Drives RV3Profiler through whole frames on a hand-moved clock and compares the written CSV and
 * XML reports character by character. Clock, computer name and UTC time are replaced in the
 * fixture, so durations and file names are fixed. A recording request changes only the mode, and
 * the next NewFrame acts on it; the tests therefore depend on the order of SetRecording and
 * NewFrame. Other tests cover the mode table, counter errors and surplus EndSection calls.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Clock.h"
#include "platform/SystemInfo.h"
#include "platform/null/ManualClock.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a wrongly named report appears as a
// text mismatch.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class profiler_report : public ::testing::Test {
protected:
    void SetUp() override {
        previousClock_ = plat::SetClock(&clock_);
        // The name has 20 characters and the report's file name keeps the first 15,
        // "a-very-long-hos".
        plat::SetComputerNameForTest("a-very-long-hostname");
        plat::SetUtcSecondsForTest(1706708710);  // 2024-01-31 13:45:10 UTC
        folder_ = fs::path(KESTRION_TEST_HOME) / "profiler" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        profiler_.Reset();
    }
    void TearDown() override {
        // The clock is a member of the fixture, so the previous one must be back in place before
        // the fixture is destroyed.
        plat::SetClock(previousClock_);
        plat::SetComputerNameForTest(std::nullopt);
        plat::SetUtcSecondsForTest(std::nullopt);
    }

    // One frame's work: 4 ms in all, sections nested two deep, one section
    // that takes no time, two counts of counter 1.
    void Work() {
        // Time adds up as 2 ms in "think" and 2 ms in "draw::scene", of which "inner" takes 1 ms.
        // The second argument is the line number shown in the report; 0 leaves that attribute out.
        profiler_.StartSection("think", 10);
        clock_.Advance(2);
        profiler_.EndSection();
        profiler_.StartSection("draw::scene", 20);
        // BeginSection followed by EnterSection does in two steps what StartSection does in one,
        // and a single EndSection closes the pair.
        profiler_.BeginSection("inner", 0);
        profiler_.EnterSection();
        clock_.Advance(1);
        profiler_.EndSection();
        clock_.Advance(1);
        profiler_.StartSection("instant", 0);
        profiler_.StartSection("child", 0);
        profiler_.EndSection();
        profiler_.EndSection();
        profiler_.EndSection();
        profiler_.IncrementCounter(1);
        profiler_.IncrementCounter(1);
    }

    std::string Prefix() const { return folder_.string() + "/"; }

    plat::ManualClock clock_;
    plat::Clock* previousClock_ = nullptr;
    fs::path folder_;
    RV3Profiler profiler_;
};

TEST_F(profiler_report, RecordsFromTheFrameAfterTheStartUpToTheFrameOfTheStop) {
    // Registered as 2 then 1 on purpose: the CSV columns come out in order of id, with "draws"
    // before "loads".
    profiler_.RegisterCounter(2, "loads");
    profiler_.RegisterCounter(1, "draws");
    // Frames count from 0. The start requested during frame 1 takes effect at frame 2, and the
    // stop requested during frame 3 still lets that frame finish, so the report holds frames 2 and
    // 3.
    for (int frame = 0; frame < 5; ++frame) {
        profiler_.NewFrame();
        Work();
        if (frame == 1) profiler_.SetRecording(true);
        if (frame == 3) {
            // The CSV carries the tag as given, while the XML attribute must escape it. Both add
            // "; " after each tag.
            profiler_.TagFrame("a&b<\"c\">");
            profiler_.SetRecording(false);
        }
    }
    EXPECT_EQ(profiler_.GetFrameNumber(), 5u);
    profiler_.WriteReport(Prefix());

    const std::string stem = Prefix() + "a-very-long-hos_24-01-31--13-45-10";
    EXPECT_EQ(ReadFile(stem + "_counters.csv"),
              "frame, duration, , draws, loads\n"
              "2, 4000, , 2, 0, \n"
              "3, 4000, , 2, 0, a&b<\"c\">; \n");

    // Percentages are shares of the parent: "inner" has 1000 of 2000 us, hence 50% and not 25% of
    // the frame. Sections without time get no percentage, and "::" turns into "__" to give a
    // usable element name.
    const std::string frameBody =
        "\t<think time=\"2000us\" percent=\"50%\" line=\"10\"/>\n"
        "\t<draw__scene time=\"2000us\" percent=\"50%\" line=\"20\">\n"
        "\t\t<inner time=\"1000us\" percent=\"50%\"/>\n"
        "\t\t<instant time=\"0us\">\n"
        "\t\t\t<child time=\"0us\"/>\n"
        "\t\t</instant>\n"
        "\t</draw__scene>\n";
    const std::string timing = ReadFile(stem + "_timing.xml");
    EXPECT_EQ(timing, "<Main>\n"
                      "<frame frame=\"2\" time=\"4000us\">\n" +
                          frameBody +
                          "</frame>\n"
                          "<frame frame=\"3\" time=\"4000us\" tag=\"a&amp;b&lt;&quot;c&quot;&gt;; \">\n" +
                          frameBody +
                          "</frame>\n"
                          "</Main>\n");

    // Reading the report back shows that it is well-formed for the project's own XML reader.
    // Passing true finds draw__scene below the frame level, not just among direct children.
    RV3XMLTree tree;
    tree.LoadTextFromMemory(timing);
    EXPECT_EQ(tree.GetName(), L"Main");
    ASSERT_NE(tree.FindChild(L"frame", false), nullptr);
    EXPECT_EQ(tree.FindChild(L"draw__scene", true)->FindChild(L"inner", false)->GetName(), L"inner");
}

TEST_F(profiler_report, WithoutCountersTheCsvHasOnlyTheFixedColumns) {
    profiler_.SetRecording(true);
    profiler_.NewFrame();
    clock_.Advance(3);
    profiler_.TagFrame("x");
    profiler_.TagFrame("y");
    profiler_.NewFrame();
    profiler_.SetRecording(false);
    profiler_.NewFrame();
    // The game's prefix is written the Windows way ("..\\stats\\").
    profiler_.WriteReport(folder_.string() + "\\");
    // Frame 0 lasts 3 ms and is written as 3000 us. The clock does not move during frame 1, which
    // is still recorded with duration 0.
    EXPECT_EQ(ReadFile(Prefix() + "a-very-long-hos_24-01-31--13-45-10_counters.csv"),
              "frame, duration, \n"
              "0, 3000, , x; y; \n"
              "1, 0, , \n");
}

TEST_F(profiler_report, NoRecordedFrameWritesNoFiles) {
    for (int frame = 0; frame < 3; ++frame) {
        profiler_.NewFrame();
        // Sections opened while nothing is recorded must leave no nodes under the root.
        profiler_.StartSection("think", 1);
        profiler_.EndSection();
    }
    profiler_.WriteReport(Prefix());
    EXPECT_TRUE(fs::is_empty(folder_));
    EXPECT_TRUE(profiler_.Root().children.empty());
}

TEST_F(profiler_report, ARequestTakesEffectAtTheNextFrame) {
    const struct {
        int32_t mode;
        bool on;
        int32_t after;
    } cases[] = {
        {RV3Profiler::kOff, true, RV3Profiler::kStartRequested},
        {RV3Profiler::kStartRequested, true, RV3Profiler::kStartRequested},
        {RV3Profiler::kRecording, true, RV3Profiler::kRecording},
        {RV3Profiler::kStopRequested, true, RV3Profiler::kStartRequested},
        {RV3Profiler::kOff, false, RV3Profiler::kOff},
        {RV3Profiler::kStartRequested, false, RV3Profiler::kStartRequested},
        {RV3Profiler::kRecording, false, RV3Profiler::kStopRequested},
        {RV3Profiler::kStopRequested, false, RV3Profiler::kStopRequested},
    };
    for (const auto& c : cases) {
        // Each row sets its starting mode directly and calls no NewFrame, so the result is the
        // pending request alone. Switching on replaces a pending stop, but switching off leaves a
        // pending start in place.
        profiler_.SetMode(c.mode);
        profiler_.SetRecording(c.on);
        EXPECT_EQ(profiler_.GetMode(), c.after) << c.mode << (c.on ? " on" : " off");
    }
}

TEST_F(profiler_report, CounterErrorsNameTheId) {
    profiler_.RegisterCounter(7, "seven");
    try {
        profiler_.RegisterCounter(7, "again");
        ADD_FAILURE() << "a taken id was accepted";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), "Error initializing profiler counter. ID (7) already used.");
    }
    profiler_.IncrementCounter(8);  // not recording: nothing is looked at
    // An unknown id is looked up only while recording, so the throwing case needs a started frame.
    profiler_.SetRecording(true);
    profiler_.NewFrame();
    try {
        profiler_.IncrementCounter(8);
        ADD_FAILURE() << "an unknown id was counted";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), "Profiler counter (8) not found.");
    }
}

TEST_F(profiler_report, OneEndTooManyKeepsTheRootOpen) {
    profiler_.SetRecording(true);
    profiler_.NewFrame();
    // The first call closes the frame and the second finds only the root, which must stay open.
    // "late" then lands directly under the root, beside the frame, giving two children.
    profiler_.EndSection();
    profiler_.EndSection();
    profiler_.StartSection("late", 0);
    profiler_.EndSection();
    ASSERT_EQ(profiler_.Root().children.size(), 2u);
    EXPECT_EQ(profiler_.Root().children.back().name, "late");
}

}  // namespace
