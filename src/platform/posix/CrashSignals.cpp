/*
 * Turns fatal signals, and failures reported by the program, into text crash reports on disk.
 * PrepareReports fills a static record with paths, version and time offset and then raises a ready
 * flag; without it no report is written. InstallSignalHandlers routes the signals to OnFault,
 * which describes the fault, gathers the stack and calls WriteReportFile, then lets the signal
 * take its default action. WriteReport reaches the same writer from ordinary code. Code on the
 * handler's path must not allocate, lock or use stdio, hence the fixed buffers and raw system
 * calls.
 */
#include "platform/CrashReport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <boost/stacktrace/safe_dump_to.hpp>

namespace plat::crash {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kMaxFrames = 64;
// Has to hold the handler's deepest chain: two Line buffers in OnFault, two more in
// WriteReportFile and the 4096-byte chunk in CopyMaps, about 24 KB, plus the calls in between.
constexpr std::size_t kAltStackSize = 64 * 1024;
// Past this many reports in one day a crash writes none.
constexpr unsigned kMaxReportsADay = 999;
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Everything the handler needs, prepared while the process is sound.
struct Prepared {
    char folder[4096] = {};
    char prefix[512] = {};   // "<product>_<version with '_'>"
    char version[128] = {};
    // Kept because localtime_r may not be called from a signal handler. It stays as it was at
    // preparation, even if the zone's offset changes later.
    long utcOffset = 0;      // seconds east of UTC when the reports were prepared
};
Prepared gPrepared;
// True only while gPrepared is completely filled; the report writers and ReportPath check it
// before they read the record.
std::atomic<bool> gReady{false};
// Set by the first fault and never cleared, so any later entry into OnFault takes the short way
// out.
std::atomic<bool> gHandling{false};

// A fixed buffer filled with async-signal-safe appends.
class Line {
public:
    // Text that does not fit is cut without notice; one byte is kept back so the buffer stays
    // terminated.
    void Text(const char* text) {
        while (*text && m_size + 1 < sizeof(m_bytes)) m_bytes[m_size++] = *text++;
        m_bytes[m_size] = '\0';
    }
    // Writes exactly `digits` digits, at most 16, padded with zeros. Higher digits are dropped:
    // 0xABC with two digits gives "BC".
    void Hex(uint64_t value, int digits) {
        char out[17] = {};
        for (int i = digits - 1; i >= 0; --i) {
            out[i] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        }
        Text(out);
    }
    void Decimal(uint64_t value, int minDigits = 1) {
        char out[21] = {};
        int n = 0;
        // Digits come out lowest first and are reversed below. The value 7 with two digits
        // collects "70" and prints "07"; zero still prints one digit.
        do {
            out[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 || n < minDigits);
        char reversed[21] = {};
        for (int i = 0; i < n; ++i) reversed[i] = out[n - 1 - i];
        Text(reversed);
    }
    const char* Data() const { return m_bytes; }
    std::size_t Size() const { return m_size; }
    void Clear() {
        m_size = 0;
        m_bytes[0] = '\0';
    }

private:
    // Larger than the folder and prefix arrays together, with room for the date, the counter and
    // the extension, so a path built from them is never cut.
    char        m_bytes[4096 + 1024] = {};
    std::size_t m_size = 0;
};

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // A write may be interrupted or take only part of the data, so the loop resumes where it
        // stopped. A result of zero counts as failure, which keeps the loop from spinning.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
    // Moves day zero to 0000-03-01. With years starting in March the leap day falls last, so month
    // lengths follow one formula. For day 0 this gives 719468, which is era 4 and day 135080
    // within it.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    // Year within the 400-year era, with leap days taken out before dividing by 365. Day 135080 of
    // the era gives year 369, and day 306 of that year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. Day 306 gives mp 10 and day 1, so month 1; January and
    // February belong to the next civil year, hence 369 + 1600 + 1 = 1970.
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

// The report's path for a crash at `now` without its extension.
void AppendReportStem(Line& line, int64_t now) {
    int64_t year = 0;
    unsigned month = 1, day = 1;
    // The name uses the local day: with an offset of 3600, a crash at 23:59:59 UTC on January 1 is
    // filed under "Jan02". The year is not part of the name, so reports from the same date in
    // another year share its numbering.
    CivilFromDays((now + gPrepared.utcOffset) / 86400, year, month, day);
    line.Text(gPrepared.folder);
    line.Text("/");
    line.Text(gPrepared.prefix);
    line.Text(" ");
    line.Text(kMonths[month - 1]);
    line.Decimal(day, 2);
}

// The n-th name a report of that day may take: the proposed one, then
// " (2)", " (3)", ... before the extension.
void AppendReportName(Line& line, int64_t now, unsigned n) {
    line.Clear();
    AppendReportStem(line, now);
    if (n > 1) {
        line.Text(" (");
        line.Decimal(n);
        line.Text(")");
    }
    line.Text(".dmp");
}

// Gives the finished report at `partial` the first name of the day that no
// file holds, so that an earlier crash's report is never replaced. The link
// fails on a name taken in the meantime; a file system without links gets
// the first name free when it is looked at.
bool PublishReport(const char* partial, Line& path, int64_t now) {
    for (unsigned n = 1; n <= kMaxReportsADay; ++n) {
        // On success `path` is left holding the name that was taken, which OnFault prints.
        AppendReportName(path, now, n);
        if (::link(partial, path.Data()) == 0) {
            ::unlink(partial);
            return true;
        }
        if (errno == EEXIST) continue;
        if (::access(path.Data(), F_OK) == 0) continue;
        return ::rename(partial, path.Data()) == 0;
    }
    return false;
}

void AppendUtcTime(Line& line, int64_t now) {
    int64_t year = 0;
    unsigned month = 1, day = 1;
    CivilFromDays(now / 86400, year, month, day);
    // For 90061 the date is day 1 and 3661 seconds remain, which prints "1970-01-02 01:01:01 UTC".
    const int64_t seconds = now % 86400;
    line.Decimal(static_cast<uint64_t>(year), 4);
    line.Text("-");
    line.Decimal(month, 2);
    line.Text("-");
    line.Decimal(day, 2);
    line.Text(" ");
    line.Decimal(static_cast<uint64_t>(seconds / 3600), 2);
    line.Text(":");
    line.Decimal(static_cast<uint64_t>(seconds / 60 % 60), 2);
    line.Text(":");
    line.Decimal(static_cast<uint64_t>(seconds % 60), 2);
    line.Text(" UTC");
}

bool CopyMaps(int out) {
    // Read with plain system calls, since stdio is not allowed in a signal handler. The mappings
    // are what lets the raw frame addresses be matched to modules afterwards.
    const int in = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    char chunk[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (!WriteAll(out, chunk, static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    return ok;
}

// The report of one failure; every call in it is async-signal-safe. The
// path, once written, stays in `path` for the caller's message.
bool WriteReportFile(Line& path, const char* firstLine, const char* typeName, int signal, uint32_t code,
                     uint64_t address, uint64_t instruction, void* const* frames, std::size_t frameCount) {
    if (!gReady.load()) return false;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    path.Clear();

    // Written whole beside its names before it takes one.
    Line partial;
    // Same folder as the final name, because link and rename work only within one file system.
    // O_TRUNC clears what an interrupted attempt may have left behind.
    AppendReportStem(partial, now.tv_sec);
    partial.Text(".dmp.part");
    const int fd = ::open(partial.Data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    Line line;
    line.Text(firstLine);
    line.Text("\nType: ");
    line.Text(typeName);
    line.Text("\nSignal: ");
    line.Decimal(static_cast<uint64_t>(signal));
    line.Text("\nCode: 0x");
    line.Hex(code, 8);
    line.Text("\nAddress: 0x");
    line.Hex(address, 16);
    line.Text("\nInstruction: 0x");
    line.Hex(instruction, 16);
    line.Text("\nVersion: ");
    line.Text(gPrepared.version);
    line.Text("\nTime: ");
    AppendUtcTime(line, now.tv_sec);
    line.Text("\nFrames:\n");
    bool ok = WriteAll(fd, line.Data(), line.Size());
    // Stops at the first null frame as well as at the count, and after the first failed write.
    for (std::size_t i = 0; ok && i < frameCount && frames[i]; ++i) {
        line.Clear();
        line.Text("0x");
        line.Hex(reinterpret_cast<uintptr_t>(frames[i]), 16);
        line.Text("\n");
        ok = WriteAll(fd, line.Data(), line.Size());
    }
    ok = ok && WriteAll(fd, "Maps:\n", 6) && CopyMaps(fd);
    // close stands first so that the descriptor is released even after a failed write, and its own
    // error also fails the report.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = PublishReport(partial.Data(), path, now.tv_sec);
    if (!ok) ::unlink(partial.Data());
    return ok;
}

void RestoreDefault(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

void OnFault(int signal, siginfo_t* info, void* context) {
    // A fault inside the handler itself ends the process the default way.
    if (gHandling.exchange(true)) {
        RestoreDefault(signal);
        ::raise(signal);
        return;
    }
    // On processors other than x86-64 these values stay, so the report shows a zero instruction
    // address and words a bad access as a read.
    uint64_t instruction = 0;
    bool write = false;
#if defined(__x86_64__)
    const auto* uc = static_cast<const ucontext_t*>(context);
    instruction = static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
    // Bit 1 of the page-fault error code: the access was a write.
    write = (uc->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#else
    (void)context;
#endif
    const FaultText fault = DescribeFault(signal, info->si_code, reinterpret_cast<uintptr_t>(info->si_addr),
                                          instruction, write, static_cast<int64_t>(info->si_pid));

    void* frames[kMaxFrames] = {};
    // Collects raw return addresses only; turning them into names would need calls that are not
    // allowed here.
    const std::size_t count = boost::stacktrace::safe_dump_to(0, frames, sizeof(frames));
    Line path;
    const bool written =
        WriteReportFile(path, fault.text, "Win32Exception", signal, fault.code, fault.address, instruction,
                        frames, count);

    Line message;
    message.Text("Fatal signal ");
    message.Decimal(static_cast<uint64_t>(signal));
    message.Text(written ? "; crash report written to " : "; no crash report was written");
    if (written) message.Text(path.Data());
    message.Text("\n");
    WriteAll(STDERR_FILENO, message.Data(), message.Size());

    // The signal is blocked while its handler runs, so the raised one waits until OnFault returns
    // and then ends the process by default, with a core dump where limits allow. The report has to
    // be finished before this.
    RestoreDefault(signal);
    ::raise(signal);
}

struct FpeCode {
    int         siCode;
    uint32_t    status;
    const char* text;
};
// Maps the si_code of a SIGFPE to the matching Windows status and wording. Two codes share the
// invalid-operation status.
const FpeCode kFpeCodes[] = {
    {FPE_INTDIV, 0xC0000094, "Integer division by zero."},
    {FPE_INTOVF, 0xC0000095, "Integer overflow."},
    {FPE_FLTDIV, 0xC000008E, "Floating-point division by zero."},
    {FPE_FLTRES, 0xC000008F, "Floating-point inexact result."},
    {FPE_FLTINV, 0xC0000090, "Floating-point invalid operation."},
    {FPE_FLTSUB, 0xC0000090, "Floating-point invalid operation."},
    {FPE_FLTOVF, 0xC0000091, "Floating-point overflow."},
    {FPE_FLTUND, 0xC0000093, "Floating-point underflow."},
};

void AppendStatus(Line& line, uint32_t status, const char* text) {
    line.Text("Unhandled Win32 exception 0x");
    line.Hex(status, 8);
    line.Text(": ");
    line.Text(text);
}

// One alternate stack per thread, freed when the thread ends.
struct AltStack {
    // A thread that overflows its stack has no room left to run a handler on, so OnFault gets
    // memory of its own. sigaltstack applies to the calling thread only.
    AltStack() : memory(new char[kAltStackSize]) {
        stack_t stack{};
        stack.ss_sp = memory;
        stack.ss_size = kAltStackSize;
        ::sigaltstack(&stack, nullptr);
    }
    ~AltStack() {
        stack_t stack{};
        // Switched off before the memory is freed, or a late signal would run on released memory.
        stack.ss_flags = SS_DISABLE;
        ::sigaltstack(&stack, nullptr);
        delete[] memory;
    }
    AltStack(const AltStack&) = delete;
    AltStack& operator=(const AltStack&) = delete;
    char* memory;
};

void CopyText(char* out, std::size_t size, const std::string& text) {
    // Cuts text that is too long and always terminates it. `size` must not be zero, or size - 1
    // would wrap round.
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

}  // namespace

FaultText DescribeFault(int signal, int code, uint64_t address, uint64_t instruction, bool write, int64_t sender) {
    FaultText fault;
    Line line;
    // kill, sigqueue or tgkill: no fault happened, and the fields of one hold
    // the sender's process and user ids instead.
    const bool sent = code == SI_USER || code == SI_QUEUE || code == SI_TKILL;
    // abort() raises its signal with tgkill too, so SIGABRT is excluded here and ends up as
    // "Unknown" below.
    if (sent && signal != SIGABRT) {
        line.Text("signal ");
        line.Decimal(static_cast<uint64_t>(signal));
        line.Text(" sent by process ");
        line.Decimal(static_cast<uint64_t>(sender));
        std::memcpy(fault.text, line.Data(), line.Size());
        return fault;
    }
    switch (signal) {
    case SIGSEGV:
        fault.code = 0xC0000005;
        fault.address = address;
        line.Text("The instruction at 0x");
        line.Hex(instruction, 16);
        line.Text(" referenced memory at 0x");
        line.Hex(address, 16);
        line.Text(". The memory could not be ");
        line.Text(write ? "written" : "read");
        line.Text(".");
        break;
    case SIGFPE:
        // Stays in force when si_code matches no table entry; the empty line after the loop is the
        // sign of that.
        fault.code = 0xC0000090;
        for (const FpeCode& entry : kFpeCodes)
            if (entry.siCode == code) {
                fault.code = entry.status;
                AppendStatus(line, entry.status, entry.text);
            }
        if (line.Size() == 0) AppendStatus(line, fault.code, "Floating-point invalid operation.");
        break;
    case SIGILL:
        fault.code = 0xC000001D;
        AppendStatus(line, fault.code, "Illegal instruction.");
        break;
    case SIGBUS:
        fault.code = 0xC0000006;
        fault.address = address;
        AppendStatus(line, fault.code, "The memory could not be paged in.");
        break;
    default: line.Text("Unknown"); break;
    }
    // Copies at most one byte less than the array holds; longer text is cut.
    std::memcpy(fault.text, line.Data(), line.Size() < sizeof(fault.text) - 1 ? line.Size() : sizeof(fault.text) - 1);
    return fault;
}

// The first call in a thread builds its stack and later calls do nothing. Each thread must call
// this itself: one that has not runs OnFault on its ordinary stack, and an overflow there gets no
// report.
void PrepareThread() { thread_local AltStack stack; }

void InstallSignalHandlers() {
    PrepareThread();
    for (int signal : kSignals) {
        struct sigaction action {};
        action.sa_sigaction = OnFault;
        // SA_SIGINFO passes the fault address and the registers; SA_ONSTACK selects the stack from
        // PrepareThread.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        // With an empty mask, a different fatal signal raised inside OnFault can still enter it
        // and reach the gHandling check.
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

void PrepareReports(const std::string& folder, const std::string& product, const std::string& version) {
    // Lowered while the fields change, so a crash in the middle writes no report instead of using
    // a half-filled path.
    gReady.store(false);
    CopyText(gPrepared.folder, sizeof(gPrepared.folder), folder);
    std::string prefix = product + "_" + version;
    // Starts behind the underscore, so dots in the product name survive: "A.B" with version "1.2"
    // becomes "A.B_1_2". The version field itself keeps its dots.
    for (std::size_t i = product.size() + 1; i < prefix.size(); ++i)
        if (prefix[i] == '.') prefix[i] = '_';
    CopyText(gPrepared.prefix, sizeof(gPrepared.prefix), prefix);
    CopyText(gPrepared.version, sizeof(gPrepared.version), version);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    gPrepared.utcOffset = local.tm_gmtoff;
    gReady.store(true);
}

std::string ReportPath() {
    if (!gReady.load()) return std::string();
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    Line path;
    for (unsigned n = 1; n <= kMaxReportsADay; ++n) {
        AppendReportName(path, now.tv_sec, n);
        // Only looks and reserves nothing, so a report written in the meantime can take this name.
        // The result is empty when nothing is prepared or all names of the day are in use.
        if (::access(path.Data(), F_OK) != 0) return path.Data();
    }
    return std::string();
}

bool WriteReport(const std::string& firstLine, const std::string& typeName) {
    void* frames[kMaxFrames] = {};
    const std::size_t count = boost::stacktrace::safe_dump_to(0, frames, sizeof(frames));
    Line path;
    // No signal is involved, so signal, code and both addresses are reported as zero. The frames
    // are those of the calling thread.
    return WriteReportFile(path, firstLine.c_str(), typeName.c_str(), 0, 0, 0, 0, frames, count);
}

void RestoreDefaultHandlers() {
    for (int signal : kSignals) RestoreDefault(signal);
}

void AllowFullCoreDump() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_CORE, &limit) != 0) return;
    // A process may raise its soft limit up to the hard one without privileges. A hard limit of
    // zero therefore still means no core file.
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_CORE, &limit);
}

}  // namespace plat::crash
