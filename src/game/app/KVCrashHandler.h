#pragma once
// What the program does with failures nobody caught. Processor faults and
// aborts are written to a crash report by the platform's signal handlers.
// A C++ exception that leaves a thread reaches the terminate handler, which
// hides the game window, names the exception in an error box, offers to
// write the report (and a full core image), then aborts. Neither handler
// destroys the application: after a failure its objects may be damaged or
// in use on another thread, and the last good "Settings.xml" must stay.

#include <string>

class KVApp;

// Installs the signal handlers and the terminate handler. Safe to call again.
void InstallCrashHandlers();
// Reports go to the application's user folder under the program's version
// from now on; runs once the file manager exists.
void PrepareCrashReports(KVApp& app);
// The first box of an exception, as the terminate handler shows it: the
// body, the caption and the text the report starts with.
struct KVCrashDescription {
    std::wstring text;
    std::wstring caption;
    std::string  reportLine;
};
// Describes the exception being handled (call inside a catch or with a
// current exception).
KVCrashDescription DescribeCurrentException();
// The terminate handler: boxes, report, abort.
[[noreturn]] void TerminateHandler();
