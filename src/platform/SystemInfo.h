#pragma once
// Facts about the machine and the program that reports and crash texts name:
// the computer's name, the program file's path and the current calendar time
// in UTC or in the user's time zone. Tests may fix the name and the time so
// that file names built from them are known in advance.

#include <cstdint>
#include <optional>
#include <string>

namespace plat {

// The machine's host name; empty when it cannot be read.
std::string ComputerName();
// The full path of the running program file; empty when it cannot be read.
std::string ProgramPath();
// Seconds since 1970-01-01 00:00 UTC.
int64_t UtcSecondsNow();
// The UTC calendar time of `seconds` formatted with strftime's `format`.
std::string FormatUtcTime(int64_t seconds, const char* format);
// The same instant as calendar time in the time zone TZ names (the system's
// zone when unset), TZ read afresh on every call.
std::string FormatLocalTime(int64_t seconds, const char* format);

// Makes ComputerName answer `name` (nullopt: the real name again).
void SetComputerNameForTest(std::optional<std::string> name);
// Makes UtcSecondsNow answer `seconds` (nullopt: the real time again).
void SetUtcSecondsForTest(std::optional<int64_t> seconds);

}  // namespace plat
