/*
 * Pins how a shortcut key is read from text and ordered: text holding a word sets it to zero, and
 * text without one raises an error.
 */
#include "rv3/input/RV3ShortcutKey.h"

#include <gtest/gtest.h>

#include "rv3/core/RV3Exception.h"

namespace {

TEST(RV3ShortcutKeyTest, AnyWordGivesKeyZeroAndNoWordRaises) {
    for (const wchar_t* text : {L"ctrl s", L"\tF1", L"x"}) {
        RV3ShortcutKey key(7);
        key.ParseKeyCodes(text);
        EXPECT_EQ(key.Value(), 0u);
    }
    for (const wchar_t* text : {L"", L" \t  "}) {
        RV3ShortcutKey key(7);
        try {
            key.ParseKeyCodes(text);
            ADD_FAILURE() << "no error";
        } catch (const RV3Exception& e) {
            EXPECT_STREQ(e.what(), "No keycode specified!");
        }
        // The failed parse must leave the constructor's value in place.
        EXPECT_EQ(key.Value(), 7u);
    }
}

TEST(RV3ShortcutKeyTest, TextReadsBackAndKeysOrderAsUnsignedWords) {
    RV3ShortcutKey key;
    RV3ShortcutKey back(5);
    back.ParseKeyCodes(key.KeyCodesText());
    EXPECT_EQ(back, key);
    // Compared as signed numbers, 0x80000000 would sort before 1.
    EXPECT_LT(RV3ShortcutKey(1), RV3ShortcutKey(0x80000000u));
}

}  // namespace
