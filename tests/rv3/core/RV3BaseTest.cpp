/*
 * Checks how short names pack into integer ids, the text of the cast error, and which wide text
 * counts as UTF-16 units.
 */
#include "rv3/core/RV3Base.h"

#include <gtest/gtest.h>

TEST(RV3Base, PacksIdsFirstCharacterMostSignificant) {
    static_assert(RV3MakeId("KV") == 0x4B56u);
    static_assert(RV3MakeId("RV3") == 0x525633u);
    static_assert(RV3MakeId("DFLT") == 0x44464C54u);
    // A shorter name gives a smaller id: 0x4B56 has two bytes, 0x525633 three.
    static_assert(RV3MakeId("KV") < RV3MakeId("RV3"));
    static_assert(RV3MakeId("RV3") < RV3MakeId("RV3C"));
    static_assert(RV3MakeId("RV3C") < RV3MakeId("RV3X"));
    static_assert(RV3MakeId("DATA") < RV3MakeId("DFLT"));
    SUCCEED();
}

TEST(RV3Base, BadLexicalCastHasFixedMessage) {
    try {
        throw rv3::BadLexicalCast();
    } catch (const std::bad_cast& e) {
        EXPECT_STREQ("Bad lexical cast.", e.what());
    }
}

TEST(RV3Base, RecognisesTextOutsideUtf16Units) {
    EXPECT_TRUE(rv3::IsUtf16Units(L"abc\u20AC"));
    // 0x1F600 is above 0xFFFF, so no single 16-bit unit holds it.
    EXPECT_FALSE(rv3::IsUtf16Units(std::wstring(1, static_cast<wchar_t>(0x1F600))));
}
