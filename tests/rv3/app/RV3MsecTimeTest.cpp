/*
 * Checks the 32-bit millisecond time value: reading it from the installed clock, taking
 * differences across the wrap, and converting it to and from XML text. The clock is global, so a
 * test that installs its own must remove it again.
 */
#include "rv3/app/RV3MsecTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "platform/Clock.h"
#include "platform/null/ManualClock.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

TEST(msec_clock, NowReadsTheInstalledClock) {
    plat::ManualClock clock;
    // The largest 32-bit count. Two milliseconds later it has passed through 0 and stands at 1.
    clock.SetMsec(4'294'967'295u);
    plat::SetClock(&clock);
    const RV3MsecTime beforeWrap = RV3MsecTime::Now();
    clock.Advance(2);
    const RV3MsecTime afterWrap = RV3MsecTime::Now();
    // Goes back to the default clock before the local one is destroyed and before a later test
    // reads the time.
    plat::SetClock(nullptr);

    EXPECT_EQ(4'294'967'295u, static_cast<uint32_t>(beforeWrap));
    EXPECT_EQ(1u, static_cast<uint32_t>(afterWrap));
    // Differences are taken in unsigned 32 bits, so they survive the wrap.
    EXPECT_EQ(2u, static_cast<uint32_t>(afterWrap - beforeWrap));
}

TEST(msec_clock, SystemReadingsDoNotGoBackwards) {
    RV3MsecTime previous = RV3MsecTime::Now();
    for (int i = 0; i < 1000; ++i) {
        const RV3MsecTime now = RV3MsecTime::Now();
        // A wrap would show as a huge step forward, never a step back.
        ASSERT_LT(static_cast<uint32_t>(now - previous), 0x80000000u);
        previous = now;
    }
}

TEST(msec_text, IsTheCountInDecimalReadWholeOrNotAtAll) {
    RV3MsecTime time = 250;
    RV3XMLTree tree(L"b");
    MakeBoundSerializer(&time).WriteElement(L"sustain", tree);
    // Written after the child element, the attribute still belongs to the root's start tag.
    MakeBoundSerializer(&time).WriteAttribute(L"at", tree);
    std::ostringstream text;
    tree.Write(text);
    EXPECT_EQ("<b at='250'><sustain>250</sustain></b>", text.str());

    // The variable starts at 7, so a refused text must leave 7 behind. The two large numbers sit
    // on either side of the limit: 4294967295 fits in 32 bits and 4294967296 does not.
    const struct {
        const char* text;
        bool        read;
        uint32_t    expected;
    } cases[] = {{"400", true, 400}, {"4294967295", true, 4294967295u}, {"250ms", false, 7},
                 {"-1", false, 7},   {"", false, 7},                    {"4294967296", false, 7}};
    for (const auto& c : cases) {
        RV3MsecTime read = 7;
        const std::wstring wide(c.text, c.text + std::strlen(c.text));
        if (c.read) {
            MakeBoundSerializer(&read).FromString(RV3StringRef(wide));
        } else {
            try {
                MakeBoundSerializer(&read).FromString(RV3StringRef(wide));
                ADD_FAILURE() << c.text << " was read";
            } catch (const std::exception& error) {
                EXPECT_STREQ("Bad lexical cast.", error.what()) << c.text;
            }
        }
        EXPECT_EQ(c.expected, static_cast<uint32_t>(read)) << c.text;
    }
}

}  // namespace
