#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/SystemInfo.h"

namespace {

// Sets TZ for the test's length and puts the test program's zone back after.
class ZoneOverride {
public:
    explicit ZoneOverride(const char* zone) {
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
    }
    ~ZoneOverride() {
        if (m_old) setenv("TZ", m_old->c_str(), 1);
        else unsetenv("TZ");
    }

private:
    std::optional<std::string> m_old;
};

// 2026-03-01 23:30:00 UTC: a zone three hours east is already in the next
// day and month, one five hours west still on the last of February.
constexpr int64_t kLateEvening = 1772407800;

TEST(localtime_format, FollowsTheZoneTZNamesAndNoticesAChange) {
    EXPECT_EQ(plat::FormatUtcTime(kLateEvening, "%Y-%m-%d %H:%M"), "2026-03-01 23:30");
    EXPECT_EQ(plat::FormatLocalTime(kLateEvening, "%Y-%m-%d %H:%M"), "2026-03-01 23:30") << "tests run in UTC";
    {
        ZoneOverride east("XST-3");
        EXPECT_EQ(plat::FormatLocalTime(kLateEvening, "%Y-%m-%d %H:%M"), "2026-03-02 02:30");
        EXPECT_EQ(plat::FormatUtcTime(kLateEvening, "%H:%M"), "23:30") << "UTC never follows TZ";
        ZoneOverride west("YST5");
        EXPECT_EQ(plat::FormatLocalTime(kLateEvening, "%Y-%m-%d %H:%M"), "2026-03-01 18:30");
    }
    EXPECT_EQ(plat::FormatLocalTime(kLateEvening, "%H:%M"), "23:30");
}

}  // namespace
