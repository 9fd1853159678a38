// The engine's append-only log: every line also goes to the debug output.

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "platform/DebugOutput.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

constexpr std::size_t kLogBufferSize = 2048;
thread_local char t_logBuffer[kLogBufferSize];

// The file is opened per line so that a crash loses nothing already logged;
// a log that cannot be written is skipped without a word.
void AppendLogLine(const std::string& text) {
    plat::DebugOutput(text);
    if (std::FILE* file = std::fopen("log.txt", "ab")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}

}  // namespace

void WriteLog(const std::string& line) { AppendLogLine(line + "\r\n"); }

void LogFormat(const char* format, ...) {
    // Room is kept for CR, LF and the NUL within the one buffer.
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(t_logBuffer, kLogBufferSize - 2, format, args);
    va_end(args);
    const std::size_t kept = length < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(length), kLogBufferSize - 3);
    AppendLogLine(std::string(t_logBuffer, kept) + "\r\n");
}
