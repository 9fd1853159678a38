/*
 * Checks the translations between written key names, virtual-key codes, scan codes, button
 * numbers, hat positions and object indexes. The tests hold tables of inputs with the results
 * expected, walked by one loop that prints the input when a row fails. The scan code translation
 * is also held against the platform's keyboard table, so both sources must agree.
 */
#include "rv3/input/RV3KeyNames.h"

#include <gtest/gtest.h>

#include "platform/Keyboard.h"
#include "rv3/input/ScancodeRunMap.h"

namespace {

// Every code that has a written name: the named codes round-trip, the others write nothing.
TEST(RV3KeyNamesTest, NamedCodesRoundTripAndOthersHaveNoName) {
    int named = 0;
    // Running past 255 also covers codes that do not fit in a byte.
    for (uint32_t code = 0; code < 300; ++code) {
        const std::string name = VKeyToName(code);
        if (name.empty()) continue;
        ++named;
        EXPECT_EQ(VKeyFromName(name), static_cast<int32_t>(code)) << name;
    }
    // A code whose name got lost would just be skipped by the loop, so this total is what notices
    // it.
    EXPECT_EQ(named, 110);
    // Reading takes several names for one code, writing gives one: VK_HANGU, VK_HANGEU and VK_KANA
    // all read as 21, which is written VK_KANA.
    EXPECT_EQ(VKeyToName(21), "VK_KANA");
    EXPECT_EQ(VKeyToName(25), "VK_HANJA");
    EXPECT_EQ(VKeyToName(135), "VK_F24");
    EXPECT_EQ(VKeyToName(0xFFFFFFFFu), "");
}

TEST(RV3KeyNamesTest, ReadsNamesAliasesAndSingleCharacters) {
    const struct {
        const char* text;
        int32_t     code;
    } cases[] = {
        {"VK_SPACE", 32},   {"VK_KANJI", 25},      {"VK_HANGU", 21},   {"VK_HANGEU", 21},
        {"VK_KANA", 21},    {"VK_CAPITAL", 20},    {"VK_LAUNCH_MAIL", 180},
        {"VK_A", 65},       {"VK_7", 55},          {"VK_a", 97},       {"VK_+", 43},
        {"VK_\xE9", -23},   // a byte above 127 reads as a negative code
        {"VK_", 0},         {"VK", 0},             {"", 0},            {"vk_space", 0},
        {"Vk_SPACE", 0},    {"VK_SPACE ", 0},      {" VK_SPACE", 0},   {"65", 0},
        {"VK_LSHIFT", 0},
    };
    // One character after VK_ gives its own code without case folding, so VK_a is 97 and VK_A is
    // 65; byte 0xE9 gives 233 - 256 = -23. The prefix must be in capitals, blanks are not trimmed,
    // and unknown text gives 0.
    for (const auto& c : cases) EXPECT_EQ(VKeyFromName(c.text), c.code) << c.text;
}

// The key messages and the DirectInput keyboard must give a key the same
// code, or a binding by virtual key would work on one path only.
TEST(RV3KeyNamesTest, ScanCodeOfEveryKeyGivesTheCodeOfItsKeyMessage) {
    for (const plat::KeyRow& row : plat::KeyboardTable())
        EXPECT_EQ(ScancodeToVKey(row.dik), row.codes.virtualKey) << "usage " << row.usage;
}

TEST(RV3KeyNamesTest, ScanCodesFoldSidedModifiersAndKnowNoOtherKeys) {
    const struct {
        uint32_t scanCode;
        uint16_t code;
    } cases[] = {
        {0xC8, 38}, {0x52, 96}, {0x1E, 65}, {0x2A, 16}, {0x36, 16}, {0x1D, 17},
        {0x9D, 17}, {0x38, 18}, {0xB8, 18}, {0x00, 0},  {0x7F, 0},  {0x1FE, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ScancodeToVKey(c.scanCode), c.code) << std::hex << c.scanCode;
}

TEST(RV3KeyNamesTest, RunMapStoresOneEntryPerRunAndMapsNumbersBack) {
    ScancodeRunMap map;
    uint32_t dataOffset = 0;
    for (uint32_t scan = 1; scan <= 83; ++scan) map.AddButton(scan, dataOffset++);
    for (uint32_t scan : {87u, 88u, 0x9Cu}) map.AddButton(scan, dataOffset++);

    // A run is keyed by its first scan code and holds data offset minus scan code: 0 - 1 = -1, 83
    // - 87 = -4, 85 - 156 = -71. Number 84 falls in the second run and maps back to 84 + 4 = 88.
    const std::map<uint32_t, int32_t> runs{{1, -1}, {87, -4}, {0x9C, -71}};
    EXPECT_EQ(map.Runs(), runs);
    const std::pair<uint32_t, uint32_t> numbers[] = {{0, 1}, {82, 83}, {83, 87}, {84, 88}, {85, 0x9C}};
    for (const auto& [number, scan] : numbers) EXPECT_EQ(map.ButtonToScancode(number), scan) << number;
}

TEST(RV3KeyNamesTest, RunMapPassesNumbersBelowItsFirstRunAndWhenEmpty) {
    ScancodeRunMap map;
    for (uint32_t n : {0u, 7u, 0xFFFFFFFFu}) EXPECT_EQ(map.ButtonToScancode(n), n);
    // A mouse whose buttons come after two axes: button numbers start at data offset 8.
    map.AddButton(12, 8);
    map.AddButton(13, 9);
    // The only run starts at number 8 with 8 - 12 = -4, so 3 passes unchanged while 9 becomes 13.
    EXPECT_EQ(map.ButtonToScancode(3), 3u);
    EXPECT_EQ(map.ButtonToScancode(9), 13u);
}

TEST(RV3KeyNamesTest, HatPositionsGiveTheirDirections) {
    const struct {
        uint32_t              position;
        std::set<uint32_t>    directions;
    } cases[] = {
        {0, {0}},         {4500, {0, 1}},  {9000, {1}},    {13500, {1, 2}}, {18000, {2}},
        {22500, {2, 3}},  {27000, {3}},    {31500, {0, 3}}, {4000, {}},      {36000, {}},
        {0xFFFFFFFFu, {}},
    };
    for (const auto& c : cases) {
        std::set<uint32_t> got;
        PovToDirections(c.position, got);
        // Positions are hundredths of a degree and must match exactly: 4000 is not rounded to
        // 4500, and 36000 does not wrap to 0.
        EXPECT_EQ(got, c.directions) << c.position;
    }
    // Directions are added to the caller's set, which is not cleared first.
    std::set<uint32_t> kept{2};
    PovToDirections(0, kept);
    EXPECT_EQ(kept, (std::set<uint32_t>{0, 2}));
}

TEST(RV3KeyNamesTest, ObjectIndexCountsAxesAndHatsByFourAndButtonsByOne) {
    EXPECT_EQ(GetObjectIndex(28, 24), 6u);
    EXPECT_EQ(GetObjectIndex(28, 28), 7u);
    // The 28 bytes before the buttons hold 28 / 4 = 7 objects, so offset 39 gives 7 + (39 - 28) =
    // 18.
    EXPECT_EQ(GetObjectIndex(28, 39), 18u);
    EXPECT_EQ(GetObjectIndex(0, 5), 5u);
}

}  // namespace
