/*
 * Answers for the machine's name, the program's path, the clock and calendar text from POSIX calls
 * and Linux's /proc. The name and the clock look first at overrides that a test may have set,
 * under one mutex, and ask the system only when there is none. The formatters take their seconds
 * from the caller, so an overridden clock reaches them only through the value passed in. A name,
 * path or date that cannot be had comes back as an empty string.
 */
#include "platform/SystemInfo.h"

#include <limits.h>
#include <time.h>
#include <unistd.h>

#include <mutex>

namespace plat {
namespace {

struct Overrides {
    std::mutex mutex;
    std::optional<std::string> computerName;
    std::optional<int64_t> utcSeconds;
};

Overrides& TestOverrides() {
    static Overrides overrides;
    return overrides;
}

}  // namespace

std::string ComputerName() {
    {
        Overrides& o = TestOverrides();
        std::lock_guard lock(o.mutex);
        if (o.computerName) return *o.computerName;
    }
    // The last byte is not offered to gethostname, so the name ends in a zero even when the call
    // writes none.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string ProgramPath() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // A result that fills the buffer may have been cut: treat it as unknown.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return {};
    // readlink writes no closing zero, so the length alone ends the text.
    return std::string(path, static_cast<std::size_t>(length));
}

int64_t UtcSecondsNow() {
    {
        Overrides& o = TestOverrides();
        std::lock_guard lock(o.mutex);
        if (o.utcSeconds) return *o.utcSeconds;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec);
}

namespace {

std::string FormatCalendar(const tm& calendar, const char* format) {
    char text[256];
    // strftime returns 0 when the text and its closing zero need more than 256 bytes, so an
    // overlong result becomes an empty string.
    const std::size_t length = strftime(text, sizeof text, format, &calendar);
    return std::string(text, length);
}

}  // namespace

std::string FormatUtcTime(int64_t seconds, const char* format) {
    const time_t when = static_cast<time_t>(seconds);
    tm calendar{};
    if (!gmtime_r(&when, &calendar)) return {};
    return FormatCalendar(calendar, format);
}

std::string FormatLocalTime(int64_t seconds, const char* format) {
    const time_t when = static_cast<time_t>(seconds);
    // localtime_r need not look at TZ again after the first call; a zone
    // changed since (a test's, a user's) must count.
    tzset();
    tm calendar{};
    if (!localtime_r(&when, &calendar)) return {};
    return FormatCalendar(calendar, format);
}

void SetComputerNameForTest(std::optional<std::string> name) {
    Overrides& o = TestOverrides();
    std::lock_guard lock(o.mutex);
    o.computerName = std::move(name);
}

void SetUtcSecondsForTest(std::optional<int64_t> seconds) {
    Overrides& o = TestOverrides();
    std::lock_guard lock(o.mutex);
    o.utcSeconds = seconds;
}

}  // namespace plat
