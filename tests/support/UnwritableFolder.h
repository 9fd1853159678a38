#pragma once
// A folder in which this process cannot make a folder, with the system's
// reason, for tests of messages that must name both: a folder of the test's
// own made read-only, or, for a process that may write anywhere (root), /sys.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

struct UnwritableFolder {
    std::string path;
    std::string reason;  // strerror's text, as std::error_code's message gives it
};

// Null when every candidate takes a new folder.
inline std::optional<UnwritableFolder> FindUnwritableFolder(const std::filesystem::path& scratch) {
    const std::filesystem::path own = scratch / "read-only";
    std::filesystem::create_directories(own);
    ::chmod(own.c_str(), 0555);
    for (const std::string& folder : {own.string(), std::string("/sys")}) {
        const std::string probe = folder + "/probe";
        if (::mkdir(probe.c_str(), 0755) != 0) return UnwritableFolder{folder, std::strerror(errno)};
        ::rmdir(probe.c_str());
    }
    return std::nullopt;
}

}  // namespace testsupport
