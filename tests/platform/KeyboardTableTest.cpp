/*
 * Checks the platform keyboard table against a handwritten list of keys, in both directions. The
 * list is first indexed by usage. One walk over the table then compares numbers and strikes each
 * matched key from that index, so whatever is left at the end is a key the table lacks. A second
 * index, filled on the same walk, catches two rows that carry one number. Row order matters in
 * neither list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "platform/Keyboard.h"

namespace {

// The usage must be unique within the list, as it is the lookup key. The name appears in failure
// messages alone, so a misspelt one fails nothing.
struct NamedKey {
    uint16_t    usage;  // the USB usage SDL reports for the key
    const char* name;   // its DirectInput name, as DirectInput documents it
    // All eight bits count: DIK_RCONTROL, 0x9D, is DIK_LCONTROL, 0x1D, plus 0x80, and a cut to
    // seven bits would merge the two.
    uint8_t     dik;
};

// Every key of the table under its DirectInput name and number: a controls
// file binds a key by that number.
constexpr NamedKey kNamedKeys[] = {
    {41, "DIK_ESCAPE", 0x01},      {30, "DIK_1", 0x02},          {31, "DIK_2", 0x03},
    {32, "DIK_3", 0x04},           {33, "DIK_4", 0x05},          {34, "DIK_5", 0x06},
    {35, "DIK_6", 0x07},           {36, "DIK_7", 0x08},          {37, "DIK_8", 0x09},
    {38, "DIK_9", 0x0A},           {39, "DIK_0", 0x0B},          {45, "DIK_MINUS", 0x0C},
    {46, "DIK_EQUALS", 0x0D},      {42, "DIK_BACK", 0x0E},       {43, "DIK_TAB", 0x0F},
    {20, "DIK_Q", 0x10},           {26, "DIK_W", 0x11},          {8, "DIK_E", 0x12},
    {21, "DIK_R", 0x13},           {23, "DIK_T", 0x14},          {28, "DIK_Y", 0x15},
    {24, "DIK_U", 0x16},           {12, "DIK_I", 0x17},          {18, "DIK_O", 0x18},
    {19, "DIK_P", 0x19},           {47, "DIK_LBRACKET", 0x1A},   {48, "DIK_RBRACKET", 0x1B},
    {40, "DIK_RETURN", 0x1C},      {224, "DIK_LCONTROL", 0x1D},  {4, "DIK_A", 0x1E},
    {22, "DIK_S", 0x1F},           {7, "DIK_D", 0x20},           {9, "DIK_F", 0x21},
    {10, "DIK_G", 0x22},           {11, "DIK_H", 0x23},          {13, "DIK_J", 0x24},
    {14, "DIK_K", 0x25},           {15, "DIK_L", 0x26},          {51, "DIK_SEMICOLON", 0x27},
    {52, "DIK_APOSTROPHE", 0x28},  {53, "DIK_GRAVE", 0x29},      {225, "DIK_LSHIFT", 0x2A},
    {49, "DIK_BACKSLASH", 0x2B},   {29, "DIK_Z", 0x2C},          {27, "DIK_X", 0x2D},
    {6, "DIK_C", 0x2E},            {25, "DIK_V", 0x2F},          {5, "DIK_B", 0x30},
    {17, "DIK_N", 0x31},           {16, "DIK_M", 0x32},          {54, "DIK_COMMA", 0x33},
    {55, "DIK_PERIOD", 0x34},      {56, "DIK_SLASH", 0x35},      {229, "DIK_RSHIFT", 0x36},
    {85, "DIK_MULTIPLY", 0x37},    {226, "DIK_LMENU", 0x38},     {44, "DIK_SPACE", 0x39},
    {57, "DIK_CAPITAL", 0x3A},     {58, "DIK_F1", 0x3B},         {59, "DIK_F2", 0x3C},
    {60, "DIK_F3", 0x3D},          {61, "DIK_F4", 0x3E},         {62, "DIK_F5", 0x3F},
    {63, "DIK_F6", 0x40},          {64, "DIK_F7", 0x41},         {65, "DIK_F8", 0x42},
    {66, "DIK_F9", 0x43},          {67, "DIK_F10", 0x44},        {83, "DIK_NUMLOCK", 0x45},
    {71, "DIK_SCROLL", 0x46},      {95, "DIK_NUMPAD7", 0x47},    {96, "DIK_NUMPAD8", 0x48},
    {97, "DIK_NUMPAD9", 0x49},     {86, "DIK_SUBTRACT", 0x4A},   {92, "DIK_NUMPAD4", 0x4B},
    {93, "DIK_NUMPAD5", 0x4C},     {94, "DIK_NUMPAD6", 0x4D},    {87, "DIK_ADD", 0x4E},
    {89, "DIK_NUMPAD1", 0x4F},     {90, "DIK_NUMPAD2", 0x50},    {91, "DIK_NUMPAD3", 0x51},
    {98, "DIK_NUMPAD0", 0x52},     {99, "DIK_DECIMAL", 0x53},    {68, "DIK_F11", 0x57},
    {69, "DIK_F12", 0x58},         {88, "DIK_NUMPADENTER", 0x9C}, {228, "DIK_RCONTROL", 0x9D},
    {84, "DIK_DIVIDE", 0xB5},      {230, "DIK_RMENU", 0xB8},     {72, "DIK_PAUSE", 0xC5},
    {74, "DIK_HOME", 0xC7},        {82, "DIK_UP", 0xC8},         {75, "DIK_PRIOR", 0xC9},
    {80, "DIK_LEFT", 0xCB},        {79, "DIK_RIGHT", 0xCD},      {77, "DIK_END", 0xCF},
    {81, "DIK_DOWN", 0xD0},        {78, "DIK_NEXT", 0xD1},       {73, "DIK_INSERT", 0xD2},
    {76, "DIK_DELETE", 0xD3},
};

}  // namespace

TEST(KeyboardTable, EveryKeyCarriesTheDirectInputNumberOfItsName) {
    std::map<uint16_t, const NamedKey*> named;
    // A repeated usage stops the test here, because emplace would keep the first entry and
    // silently leave the second key unchecked. The stored pointers stay valid, as the list has
    // static storage.
    for (const NamedKey& key : kNamedKeys) ASSERT_TRUE(named.emplace(key.usage, &key).second) << key.name;
    std::map<uint32_t, uint16_t> usageByDik;
    for (const plat::KeyRow& row : plat::KeyboardTable()) {
        const auto found = named.find(row.usage);
        // Also reached by a second row with the same usage, since the first one erased the entry.
        // The end iterator can't be read, hence the continue.
        if (found == named.end()) {
            ADD_FAILURE() << "usage " << row.usage << " has no DirectInput name here";
            continue;
        }
        EXPECT_EQ(row.dik, found->second->dik) << found->second->name;
        // Two rows with one number would leave a controls file unable to tell their keys apart.
        EXPECT_TRUE(usageByDik.emplace(row.dik, row.usage).second) << found->second->name << " shares its number";
        // Comes last because the checks above still read through the iterator, which erase
        // invalidates.
        named.erase(found);
    }
    for (const auto& [usage, key] : named) ADD_FAILURE() << key->name << " is not in the keyboard table";
}

