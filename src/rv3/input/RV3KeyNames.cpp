/*
 * Translates keys between their names, virtual-key codes and scan codes by searching small
 * constant tables from the top, and turns data-format offsets and hat angles into plain numbers by
 * arithmetic. Reading a name accepts both name tables, while writing one uses only the first, so a
 * text that is read and written again comes out in its current spelling. The functions keep no
 * state and can be called in any order.
 */
#include "rv3/input/RV3KeyNames.h"

#include "platform/Keyboard.h"

namespace {

struct KeyName {
    const char* name;
    uint32_t    code;
};

// The names written, one per code.
constexpr KeyName kWrittenNames[] = {
    {"VK_BACK", 8},
    {"VK_TAB", 9},
    {"VK_CLEAR", 12},
    {"VK_RETURN", 13},
    {"VK_SHIFT", 16},
    {"VK_CONTROL", 17},
    {"VK_MENU", 18},
    {"VK_PAUSE", 19},
    {"VK_CAPITAL", 20},
    {"VK_KANA", 21},
    {"VK_JUNJA", 23},
    {"VK_FINAL", 24},
    {"VK_HANJA", 25},
    {"VK_ESCAPE", 27},
    {"VK_CONVERT", 28},
    {"VK_NONCONVERT", 29},
    {"VK_ACCEPT", 30},
    {"VK_MODECHANGE", 31},
    {"VK_SPACE", 32},
    {"VK_PRIOR", 33},
    {"VK_NEXT", 34},
    {"VK_END", 35},
    {"VK_HOME", 36},
    {"VK_LEFT", 37},
    {"VK_UP", 38},
    {"VK_RIGHT", 39},
    {"VK_DOWN", 40},
    {"VK_SELECT", 41},
    {"VK_PRINT", 42},
    {"VK_EXECUTE", 43},
    {"VK_SNAPSHOT", 44},
    {"VK_INSERT", 45},
    {"VK_DELETE", 46},
    {"VK_HELP", 47},
    {"VK_LWIN", 91},
    {"VK_RWIN", 92},
    {"VK_APPS", 93},
    {"VK_SLEEP", 95},
    {"VK_NUMPAD0", 96},
    {"VK_NUMPAD1", 97},
    {"VK_NUMPAD2", 98},
    {"VK_NUMPAD3", 99},
    {"VK_NUMPAD4", 100},
    {"VK_NUMPAD5", 101},
    {"VK_NUMPAD6", 102},
    {"VK_NUMPAD7", 103},
    {"VK_NUMPAD8", 104},
    {"VK_NUMPAD9", 105},
    {"VK_MULTIPLY", 106},
    {"VK_ADD", 107},
    {"VK_SEPARATOR", 108},
    {"VK_SUBTRACT", 109},
    {"VK_DECIMAL", 110},
    {"VK_DIVIDE", 111},
    {"VK_F1", 112},
    {"VK_F2", 113},
    {"VK_F3", 114},
    {"VK_F4", 115},
    {"VK_F5", 116},
    {"VK_F6", 117},
    {"VK_F7", 118},
    {"VK_F8", 119},
    {"VK_F9", 120},
    {"VK_F10", 121},
    {"VK_F11", 122},
    {"VK_F12", 123},
    {"VK_F13", 124},
    {"VK_F14", 125},
    {"VK_F15", 126},
    {"VK_F16", 127},
    {"VK_F17", 128},
    {"VK_F18", 129},
    {"VK_F19", 130},
    {"VK_F20", 131},
    {"VK_F21", 132},
    {"VK_F22", 133},
    {"VK_F23", 134},
    {"VK_F24", 135},
    {"VK_NUMLOCK", 144},
    {"VK_SCROLL", 145},
    {"VK_BROWSER_BACK", 166},
    {"VK_BROWSER_FORWARD", 167},
    {"VK_BROWSER_REFRESH", 168},
    {"VK_BROWSER_STOP", 169},
    {"VK_BROWSER_SEARCH", 170},
    {"VK_BROWSER_FAVORITES", 171},
    {"VK_BROWSER_HOME", 172},
    {"VK_VOLUME_MUTE", 173},
    {"VK_VOLUME_DOWN", 174},
    {"VK_VOLUME_UP", 175},
    {"VK_MEDIA_NEXT_TRACK", 176},
    {"VK_MEDIA_PREV_TRACK", 177},
    {"VK_MEDIA_STOP", 178},
    {"VK_MEDIA_PLAY_PAUSE", 179},
    {"VK_LAUNCH_MAIL", 180},
    {"VK_LAUNCH_MEDIA_SELECT", 181},
    {"VK_LAUNCH_APP1", 182},
    {"VK_LAUNCH_APP2", 183},
    {"VK_OEM_1", 186},
    {"VK_OEM_PLUS", 187},
    {"VK_OEM_COMMA", 188},
    {"VK_OEM_MINUS", 189},
    {"VK_OEM_PERIOD", 190},
    {"VK_OEM_2", 191},
    {"VK_OEM_3", 192},
    {"VK_OEM_4", 219},
    {"VK_OEM_5", 220},
    {"VK_OEM_6", 221},
    {"VK_OEM_7", 222},
    {"VK_OEM_8", 223},
};

// Older spellings of the Asian input keys, read but never written.
constexpr KeyName kReadOnlyNames[] = {
    {"VK_HANGEU", 21},
    {"VK_HANGU", 21},
    {"VK_KANJI", 25},
};

// Keys whose virtual key does not depend on the keyboard layout or the
// state of Num Lock: the keypad digits and the navigation block.
struct ScanKey {
    // For the keys listed, 0x80 is added for the navigation block: 0x48 is keypad 8 and 0xC8 is
    // the Up arrow.
    uint32_t scanCode;
    uint16_t virtualKey;
};
// This table is searched before the system is asked, so these keys get the same code whatever
// Windows would answer. Each scan code stands here once, so the order of the rows has no effect.
constexpr ScanKey kFixedScanKeys[] = {
    {0x52, 96},  {0x4F, 97},  {0x50, 98},  {0x51, 99},  {0x4B, 100}, {0x4C, 101}, {0x4D, 102},
    {0x47, 103}, {0x48, 104}, {0x49, 105}, {0xC8, 38},  {0xD0, 40},  {0xCB, 37},  {0xCD, 39},
    {0xD2, 45},  {0xD3, 46},  {0xC7, 36},  {0xCF, 35},  {0xC9, 33},  {0xD1, 34},
};

// Turns a left or right modifier into the code shared by both sides. Only the shared codes 16, 17
// and 18 have rows in kWrittenNames, so a sided code passed to VKeyToName would give an empty
// text.
uint16_t FoldSidedModifier(uint16_t code) {
    switch (code) {
    case plat::VK_LSHIFT:
    case plat::VK_RSHIFT: return 16;
    case plat::VK_LCONTROL:
    case plat::VK_RCONTROL: return 17;
    case plat::VK_LMENU:
    case plat::VK_RMENU: return 18;
    default: return code;
    }
}

}  // namespace

int32_t VKeyFromName(const std::string& name) {
    // The length test also turns away a bare "VK_", so name[3] exists below.
    if (name.size() <= 3 || name.compare(0, 3, "VK_") != 0) return 0;
    // "VK_A" gives 65 without a table row. The cast keeps the sign of the byte, so a character of
    // 0x80 or above gives a negative number: 0xE9 comes back as -23.
    if (name.size() == 4) return static_cast<signed char>(name[3]);
    for (const KeyName& k : kWrittenNames)
        if (name == k.name) return static_cast<int32_t>(k.code);
    // "VK_KANJI" is found here as 25, which VKeyToName then writes as "VK_HANJA".
    for (const KeyName& k : kReadOnlyNames)
        if (name == k.name) return static_cast<int32_t>(k.code);
    return 0;
}

std::string VKeyToName(uint32_t code) {
    // The reverse of VKeyFromName for table rows only: 65 has no row and gives an empty text,
    // although "VK_A" can be read.
    for (const KeyName& k : kWrittenNames)
        if (k.code == code) return k.name;
    return {};
}

uint16_t ScancodeToVKey(uint32_t scanCode) {
    for (const ScanKey& k : kFixedScanKeys)
        if (k.scanCode == scanCode) return k.virtualKey;
    // This mapping tells left from right modifiers, which is why the result is folded afterwards.
    // Windows answers 0 for a scan code it cannot translate, and the fold passes that 0 on.
    const auto code = static_cast<uint16_t>(plat::MapVirtualKey(scanCode, plat::MAPVK_VSC_TO_VK_EX));
    return FoldSidedModifier(code);
}

// Objects before the buttons take four bytes each and buttons take one. With buttonStart 48,
// offset 8 gives index 2 and offset 50 gives 48 / 4 + 2 = 14.
uint32_t GetObjectIndex(uint32_t buttonStart, uint32_t dataOffset) {
    if (dataOffset < buttonStart) return dataOffset / 4;
    return buttonStart / 4 + (dataOffset - buttonStart);
}

void PovToDirections(uint32_t position, std::set<uint32_t>& directions) {
    // Up and left needs its own case because the directions wrap here: the formula below would
    // give 3 and (7 + 1) / 2 = 4 instead of 3 and 0.
    if (position == 31500) {
        directions.insert(0);
        directions.insert(3);
        return;
    }
    // Positions are in hundredths of a degree, so 4500 is one eighth of a turn. The upper limit
    // keeps out multiples such as 36000, which would give direction 4.
    if (position % 4500 != 0 || position > 27000) return;
    directions.insert(position / 9000);
    // Odd eighths are diagonals and add the next direction. For 13500, 13500 / 9000 gives 1
    // (right), and the eighth is 3, so (3 + 1) / 2 adds 2 (down).
    if ((position / 4500) % 2 == 1) directions.insert((position / 4500 + 1) / 2);
}
