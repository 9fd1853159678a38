#pragma once
// Crash reports. A processor fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) or an
// abort is caught on an alternate signal stack and written to a text report
// in the prepared folder, with async-signal-safe calls only; then the
// signal's default action runs (a core as the system allows). A fault is
// never turned into an exception: the process may be damaged, and nothing
// of it but the report is trusted any more.
//
// The report is "<product>_<version, '.' -> '_'> <Mon><dd>.dmp" (the local
// date of the crash, C-locale month); when a file has that name, the first
// of "... <Mon><dd> (2).dmp", "(3)", ... that none has. A fault's signal
// that a process sent (kill, sigqueue) is no fault: its first line says
// "signal <number> sent by process <pid>".
//   <the failure's text>
//   Type: <type name>
//   Signal: <number>            (0 for a C++ exception)
//   Code: 0x<8 hex digits>      (the matching Windows status code, 0 if none)
//   Address: 0x<16 hex digits>  (the referenced address, or 0)
//   Instruction: 0x<16 hex digits>  (the faulting instruction, or 0)
//   Version: <version>
//   Time: <YYYY-MM-DD hh:mm:ss> UTC
//   Frames:
//   0x<16 hex digits>           (one raw return address a line, innermost first)
//   Maps:
//   <a copy of /proc/self/maps>

#include <cstdint>
#include <string>

namespace plat::crash {

// What a signal handler found, in the words of the report's first line.
struct FaultText {
    char     text[256] = {};
    uint32_t code = 0;     // Windows status code, 0 when none matches
    uint64_t address = 0;  // referenced address of an access fault
};

// Installs the handlers of the five signals and gives the calling thread an
// alternate stack. Safe to call again.
void InstallSignalHandlers();
// Gives the calling thread an alternate signal stack for its life, so a
// stack overflow there can still be reported. Every thread the engine starts calls it.
void PrepareThread();
// Where reports go and what they name; until this runs a fault writes no report.
void PrepareReports(const std::string& folder, const std::string& product, const std::string& version);
// The path a report of a crash now would take (empty before PrepareReports).
std::string ReportPath();
// Writes a report for a failure that is not a signal (a C++ exception):
// true when the whole file was written.
bool WriteReport(const std::string& firstLine, const std::string& typeName);
// Puts back the default action of the handled signals (before abort()).
void RestoreDefaultHandlers();
// Lifts the core file size limit as far as allowed, so the system keeps
// the whole memory of the process when it ends.
void AllowFullCoreDump();
// The text, code and address of a fault as the handler writes them, for
// the signal, its si_code, the fault address, the faulting instruction,
// whether the access was a write and the sending process (of a signal sent).
FaultText DescribeFault(int signal, int code, uint64_t address, uint64_t instruction, bool write, int64_t sender);

}  // namespace plat::crash
