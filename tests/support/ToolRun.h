#pragma once
// Runs one of the project's built tools through the shell and captures its
// standard output (add " 2>&1" to the arguments to capture errors too).

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct ToolRunResult {
    int         exitCode;  // -1 when the tool did not start or did not exit normally
    std::string out;
};

inline ToolRunResult RunTool(const std::string& tool, const std::string& arguments) {
    const std::string command = std::string(KESTRION_TOOLS_DIR) + "/" + tool + " " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, "cannot start " + command};
    std::string output;
    char chunk[512];
    while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, got);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}
