/*
 * Checks printf-style formatting into narrow and wide strings. Both kinds return the text or
 * assign it to a string passed first, and both cut the result at 2047 characters. The wide form
 * has rules of its own for string and character conversions, which are pinned one by one. A last
 * test formats from three threads at once to show that no result leaks into another.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "rv3/core/RV3StringUtils.h"

namespace {

TEST(FormatString, FormatsLikePrintfAndCutsAt2047Characters) {
    EXPECT_EQ("7 units at 2.50", FormatString("%d units at %.2f", 7, 2.5));
    EXPECT_EQ("Error loading quick select object (12).", FormatString("Error loading quick select object (%d).", 12));

    // The lengths step across the limit: 2047 characters pass whole, and the 2048th is the first
    // to be lost.
    const struct {
        std::size_t length;
        std::size_t expected;
    } cases[] = {{2046, 2046}, {2047, 2047}, {2048, 2047}, {3000, 2047}};
    for (const auto& c : cases) {
        const std::string input(c.length, 'x');
        EXPECT_EQ(std::string(c.expected, 'x'), FormatString("%s", input.c_str())) << c.length;
    }
}

TEST(FormatString, SecondFormAssignsTheResult) {
    // The old content must be gone afterwards, not extended.
    std::string narrow = "previous";
    FormatString(narrow, "%s-%03d", "id", 5);
    EXPECT_EQ("id-005", narrow);

    std::wstring wide = L"previous";
    FormatWString(wide, L"%s-%03d", L"id", 5);
    EXPECT_EQ(L"id-005", wide);
}

TEST(FormatWString, ReadsPercentSAndPercentCAsWideArguments) {
    const std::wstring name = L"\u00C9lis \u20AC";
    // In a wide format plain %s and %c take wide arguments, the same as %ls and %lc. Standard C
    // reads them as narrow, so these formats cannot simply be handed to any platform's wprintf.
    EXPECT_EQ(L"Error expanding macro: \u00C9lis \u20AC\nboom",
              FormatWString(L"Error expanding macro: %s\n%s", name.c_str(), L"boom"));
    EXPECT_EQ(L"[\u20AC]", FormatWString(L"[%c]", static_cast<wchar_t>(0x20AC)));
    EXPECT_EQ(L"[\u00E9|\u00E9]", FormatWString(L"[%ls|%lc]", L"\u00E9", static_cast<wchar_t>(0xE9)));
}

TEST(FormatWString, FollowsPrintfRulesForEveryConversion) {
    EXPECT_EQ(L"1/2/3/4", FormatWString(L"%d/%d/%d/%d", 1, 2, 3, 4));
    EXPECT_EQ(L"2.5 3.14 1.23457e+06", FormatWString(L"%.1f %.2f %g", 2.5, 3.14159, 1234567.0));
    EXPECT_EQ(L"3.142", FormatWString(L"%.*f", 3, 3.14159));
    EXPECT_EQ(L"[  ab|ab  |a]", FormatWString(L"[%4s|%-4s|%.1s]", L"ab", L"ab", L"ab"));
    // A negative width passed through * means left alignment: -3 with -7 gives "-7 ".
    EXPECT_EQ(L"[ -7|-7 |0042]", FormatWString(L"[%3d|%*d|%04d]", -7, -3, -7, 42));
    EXPECT_EQ(L"ff FF 17 4294967295 100%", FormatWString(L"%x %X %o %u %d%%", 255, 255, 15, 0xFFFFFFFFu, 100));
    EXPECT_EQ(L"-9000000000 18000000000 123",
              FormatWString(L"%lld %I64u %ld", -9000000000LL, 18000000000ULL, 123L));
    // %hs and %S take narrow text, and the UTF-8 pair C3 A9 comes out as one wide character.
    EXPECT_EQ(L"caf\u00E9 narrow z", FormatWString(L"%hs %S %hc", "caf\xC3\xA9", "narrow", 'z'));
    EXPECT_EQ(L"(null)", FormatWString(L"%s", static_cast<const wchar_t*>(nullptr)));
    // An unknown conversion and a lone % at the end are copied as they stand.
    EXPECT_EQ(L"odd %y and 50%", FormatWString(L"odd %y and 50%"));
}

TEST(FormatWString, CutsAt2047Characters) {
    const std::wstring input(3000, L'w');
    EXPECT_EQ(std::wstring(2047, L'w'), FormatWString(L"%s", input.c_str()));
    // Padding counts towards the limit. The full text would be 2999 blanks and then the 5, so the
    // cut leaves blanks only.
    EXPECT_EQ(std::wstring(2047, L' '), FormatWString(L"%3000d", 5));
    EXPECT_EQ(2047u, FormatWString(L"%s%s", input.c_str(), input.c_str()).size());
}

// The sound worker formats error texts while the main thread formats its own;
// neither may see the other's text.
TEST(Formatting, ThreadsFormattingAtOnceGetTheirOwnResults) {
    auto work = [](char letter, bool* ok) {
        // With at most three digits added, the texts reach 1503 characters and stay under the cut,
        // so any mismatch comes from mixed-up results.
        const std::string narrow(1500, letter);
        const std::wstring wide(1500, static_cast<wchar_t>(letter));
        for (int i = 0; i < 400 && *ok; ++i) {
            *ok = FormatString("%s%d", narrow.c_str(), i) == narrow + std::to_string(i) &&
                  FormatWString(L"%s%d", wide.c_str(), i) == wide + std::to_wstring(i);
        }
    };
    bool ok[3] = {true, true, true};
    std::vector<std::thread> threads;
    // Each thread writes only its own flag, and the flags are read after the joins, so they need
    // no lock.
    for (int t = 0; t < 3; ++t) threads.emplace_back(work, static_cast<char>('a' + t), &ok[t]);
    for (auto& thread : threads) thread.join();
    EXPECT_TRUE(ok[0] && ok[1] && ok[2]);
}

}  // namespace
