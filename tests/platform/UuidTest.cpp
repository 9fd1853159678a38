/*
 * Checks both sources of identifiers, the repeatable count and the random one, and the text form
 * that UuidText gives them.
 */
#include <gtest/gtest.h>

#include <cwctype>
#include <set>
#include <string>

#include "platform/Uuid.h"

namespace {

TEST(uuid, TheNullBackendCountsTheSameSequenceEveryTime) {
    // Counting is a process-wide switch, so each test that calls NewUuid sets the mode it needs
    // first.
    plat::SetUuidCounting(true);
    plat::ResetUuidCount();
    EXPECT_EQ(L"{00000001-0000-0000-0000-000000000000}", plat::UuidText(plat::NewUuid()));
    EXPECT_EQ(L"{00000002-0000-0000-0000-000000000000}", plat::UuidText(plat::NewUuid()));
    plat::ResetUuidCount();
    EXPECT_EQ(L"{00000001-0000-0000-0000-000000000000}", plat::UuidText(plat::NewUuid()));
}

TEST(uuid, TextIsUpperCaseInBracesWithTheFieldsInRecordOrder) {
    const GUID id = {0x0123ABCD, 0x45EF, 0x6789, {0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89}};
    // The first two bytes of the last field form a group of their own, "ABCD".
    EXPECT_EQ(L"{0123ABCD-45EF-6789-ABCD-EF0123456789}", plat::UuidText(id));
}

TEST(uuid, TheRealBackendGivesDistinctRandomIdentifiers) {
    plat::SetUuidCounting(false);
    std::set<std::wstring> seen;
    for (int i = 0; i < 64; ++i) {
        const GUID id = plat::NewUuid();
        // The version is the top four bits of Data3, the variant the top two bits of Data4[0].
        EXPECT_EQ(0x4, id.Data3 >> 12) << "a random (version 4) identifier";
        EXPECT_EQ(0x80, id.Data4[0] & 0xC0) << "of the standard variant";
        const std::wstring text = plat::UuidText(id);
        // 32 digits, 4 hyphens and 2 braces.
        ASSERT_EQ(38u, text.size());
        for (wchar_t c : text) EXPECT_FALSE(std::iswlower(static_cast<wint_t>(c))) << "upper case";
        seen.insert(text);
    }
    EXPECT_EQ(64u, seen.size());
}

}  // namespace
