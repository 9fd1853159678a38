// Crash reports of a child program that fails on request (child/CrashChild.cpp),
// with AddressSanitizer's own handling of these signals turned off.

#include <gtest/gtest.h>

#include "TestFolderName.h"
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// How a child run ended. signal stays 0 unless a signal killed the child, and exitCode stays -1
// unless it exited by itself, so a test can tell the two ends apart.
struct ChildEnd {
    pid_t       pid = 0;
    bool        signalled = false;
    int         signal = 0;
    int         exitCode = -1;
    std::string errors;  // standard error
};

// Reads bytes unchanged. A file that cannot be opened gives an empty string, so the tests check
// that a report exists before they judge its text.
std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Without a newline find gives npos, and substr then returns the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Gives each test a fresh user folder with a known settings file, runs the child program in it and
// works out where its report must lie.
class crash_report : public testing::Test {
protected:
    crash_report() : m_root(fs::path(KESTRION_TEST_HOME) / apptest::TestFolderName()) {
        fs::remove_all(m_root);
        fs::create_directories(UserFolder());
        std::ofstream(UserFolder() / "Settings.xml") << kSettings;
    }

    // RunChild hands the child only the "user" folder; the two folders below it are the ones the
    // program adds itself.
    fs::path UserFolder() const { return m_root / "user" / "Kestrion" / "Kestrion"; }

    // The report's name for the n-th crash today.
    fs::path ReportPath(int n = 1) const {
        // Dots in the version become underscores. With version 1.2, the second crash on 5 March is
        // expected as "Kestrion_1_2 Mar05 (2).dmp".
        std::string version = KESTRION_FILE_VERSION_TEXT;
        for (char& c : version)
            if (c == '.') c = '_';
        // Spelled out here because strftime's month names would follow the locale.
        static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // Room for two digits and the terminating null.
        char day[3];
        std::snprintf(day, sizeof day, "%02d", local.tm_mday);
        const std::string number = n > 1 ? " (" + std::to_string(n) + ")" : "";
        return UserFolder() / ("Kestrion_" + version + " " + months[local.tm_mon] + day + number + ".dmp");
    }

    // Forks, runs the crash program with one action word and waits for its end. The limits and
    // environment are set after the fork, so the test process keeps its own.
    ChildEnd RunChild(const char* action) {
        const fs::path errors = m_root / "stderr.txt";
        const pid_t child = fork();
        if (child == 0) {
            // The child dies on purpose, and this limit, which survives exec, keeps it from
            // leaving core files.
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            setenv("KESTRION_BACKEND", "null", 1);
            setenv("KESTRION_USER_DIR", (m_root / "user").c_str(), 1);
            // The sanitizer reads this variable while the new program starts, so it has to be set
            // before execl.
            setenv("ASAN_OPTIONS",
                   "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:detect_leaks=0", 1);
            // _exit skips the exit handlers and buffered output copied from the test process. The
            // codes 120 (no error file) and 121 (exec failed) arrive in exitCode with signalled
            // false.
            if (!std::freopen(errors.c_str(), "w", stderr)) _exit(120);
            // The list ends in a typed null because a variadic call does not convert a plain one
            // to a pointer.
            execl(KESTRION_CRASH_CHILD, KESTRION_CRASH_CHILD, action, static_cast<char*>(nullptr));
            _exit(121);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ChildEnd end;
        end.pid = child;
        // The signal number and the exit code each mean something only when the matching test on
        // status holds.
        end.signalled = WIFSIGNALED(status);
        end.signal = end.signalled ? WTERMSIG(status) : 0;
        end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Read only after waitpid, when the child can write no more.
        end.errors = ReadWhole(errors);
        return end;
    }

    // Compared byte for byte after a crash, so a dying process that saved its own settings over it
    // would be noticed.
    static constexpr const char* kSettings = "<Settings><Windowed>true</Windowed></Settings>\n";
    fs::path m_root;
};

TEST_F(crash_report, ProcessorFaultsAreReportedAndEndTheProcessBySignal) {
    struct Case {
        const char* action;
        int         signal;
        // The first line is checked at both ends only, since the instruction address between them
        // is not known beforehand. An empty end matches every line.
        std::string firstLineStart;
        std::string firstLineEnd;
    };
    const Case cases[] = {
        {"read", SIGSEGV, "The instruction at 0x",
         " referenced memory at 0x0000000000000000. The memory could not be read."},
        {"write", SIGSEGV, "The instruction at 0x",
         " referenced memory at 0x0000000000000000. The memory could not be written."},
        {"divide", SIGFPE, "Unhandled Win32 exception 0xC0000094: ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Without this the next case's report would get the name with " (2)", and ReportPath()
        // would find the previous case's report.
        fs::remove(ReportPath());
        const ChildEnd end = RunChild(c.action);
        EXPECT_TRUE(end.signalled);
        EXPECT_EQ(end.signal, c.signal) << end.errors;
        // Stops the test here, as a missing report would only read as empty text below.
        ASSERT_TRUE(fs::exists(ReportPath())) << end.errors;
        const std::string report = ReadWhole(ReportPath());
        const std::string first = FirstLine(report);
        EXPECT_EQ(first.substr(0, c.firstLineStart.size()), c.firstLineStart) << first;
        // The length is compared first: on a shorter line the subtraction would wrap round and
        // compare would throw.
        EXPECT_TRUE(first.size() >= c.firstLineEnd.size() &&
                    first.compare(first.size() - c.firstLineEnd.size(), c.firstLineEnd.size(), c.firstLineEnd) == 0)
            << first;
        EXPECT_NE(report.find("\nType: Win32Exception\n"), std::string::npos);
        // Asks for at least one address directly under the heading, so an empty frame list fails.
        EXPECT_NE(report.find("\nFrames:\n0x"), std::string::npos);
        EXPECT_NE(report.find("\nMaps:\n"), std::string::npos);
        EXPECT_NE(end.errors.find("crash report written to"), std::string::npos) << end.errors;
        // Nothing of the damaged process was trusted to write the settings.
        EXPECT_EQ(ReadWhole(UserFolder() / "Settings.xml"), kSettings);
    }
}

TEST_F(crash_report, EscapingExceptionsShowTheirBoxAndAbort) {
    struct Case {
        const char* action;
        // The caption is looked for in brackets on standard error, where the null backend's
        // message box text ends up; the report itself starts with the message alone.
        std::string caption;
        std::string firstLine;
    };
    const Case cases[] = {
        {"engine", "RV3Exception", "The test asked for an engine error."},
        {"alloc", "std::bad_alloc", "std::bad_alloc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        fs::remove(ReportPath());
        const ChildEnd end = RunChild(c.action);
        EXPECT_TRUE(end.signalled);
        // An exception nobody catches ends in abort, so the signal is SIGABRT and not that of a
        // processor fault.
        EXPECT_EQ(end.signal, SIGABRT) << end.errors;
        EXPECT_NE(end.errors.find("[" + c.caption + "] "), std::string::npos) << end.errors;
        EXPECT_NE(end.errors.find(c.firstLine), std::string::npos) << end.errors;
        ASSERT_TRUE(fs::exists(ReportPath())) << end.errors;
        // The whole line can be compared here, as it holds no address.
        EXPECT_EQ(FirstLine(ReadWhole(ReportPath())), c.firstLine);
        EXPECT_EQ(ReadWhole(UserFolder() / "Settings.xml"), kSettings);
    }
}

// A signal another process sent (kill -SEGV) is no memory access: its
// sender's id would otherwise be read as the address.
TEST_F(crash_report, ASignalSentByAProcessNamesTheSenderNotAnAddress) {
    fs::remove(ReportPath());
    const ChildEnd end = RunChild("kill");
    EXPECT_TRUE(end.signalled);
    EXPECT_EQ(end.signal, SIGSEGV);
    ASSERT_TRUE(fs::exists(ReportPath())) << end.errors;
    const std::string report = ReadWhole(ReportPath());
    // The child is its own sender, so its process id is the one expected: for id 4321 the line
    // reads "signal 11 sent by process 4321".
    EXPECT_EQ(FirstLine(report), "signal 11 sent by process " + std::to_string(end.pid));
    EXPECT_NE(report.find("\nCode: 0x00000000\nAddress: 0x0000000000000000\n"), std::string::npos) << report;
}

// Later crashes of the same day keep the earlier reports: " (2)", " (3)".
TEST_F(crash_report, ASecondCrashOnTheSameDayKeepsTheFirstReport) {
    for (int n = 1; n <= 3; ++n) fs::remove(ReportPath(n));
    // Three different failures, so that each first line tells which run wrote it: "read" must be
    // in the plain name, "divide" in " (2)" and "engine" in " (3)". An overwritten or misnumbered
    // report would show the wrong line.
    const char* const actions[] = {"read", "divide", "engine"};
    for (const char* action : actions) RunChild(action);
    const std::string firstLines[] = {"The instruction at 0x", "Unhandled Win32 exception 0xC0000094: ",
                                      "The test asked for an engine error."};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(fs::exists(ReportPath(n)));
        const std::string first = FirstLine(ReadWhole(ReportPath(n)));
        EXPECT_EQ(first.substr(0, firstLines[n - 1].size()), firstLines[n - 1]);
    }
    // Three crashes make three reports, and no file with ".part" in its name may stay beside them.
    EXPECT_FALSE(fs::exists(ReportPath(4)));
    for (const auto& entry : fs::directory_iterator(UserFolder()))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
}

// Feeds a real report to the kvcrash tool and looks for the function that made the bad access.
TEST_F(crash_report, KvcrashNamesTheFaultingFunction) {
    fs::remove(ReportPath());
    RunChild("read");
    ASSERT_TRUE(fs::exists(ReportPath()));
    // popen passes the command to a shell, and the report's name contains spaces, hence the
    // quotes.
    const std::string command = std::string(KESTRION_TOOLS_DIR) + "/kvcrash '" + ReportPath().string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[512];
    while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, got);
    // pclose waits for the tool and returns its wait status, which is 0 only for a normal exit
    // with code 0. The output has been read to its end by then, so the tool cannot block on a full
    // pipe.
    EXPECT_EQ(pclose(pipe), 0) << output;
    EXPECT_NE(output.find("ReadNullPointer"), std::string::npos) << output;
    EXPECT_NE(output.find("kvcrash_child+0x"), std::string::npos) << output;
}

}  // namespace
