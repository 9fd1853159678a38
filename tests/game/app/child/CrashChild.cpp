// A program that fails on request, for the crash-report tests: it starts the
// application's first phase in the program folder the build assembles (so
// that a settings file and the report folder exist), then faults or throws
// as its one argument says, or is sent a fault's signal by kill. The faulting functions are kept from the
// sanitizers, which would otherwise report the fault themselves.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "game/app/KVApp.h"
#include "game/app/KVCrashHandler.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

namespace {

[[gnu::noinline]] __attribute__((no_sanitize("address", "undefined"))) int ReadNullPointer(volatile int* pointer) {
    return *pointer;
}

[[gnu::noinline]] __attribute__((no_sanitize("address", "undefined"))) void WriteNullPointer(volatile int* pointer) {
    *pointer = 1;
}

[[gnu::noinline]] __attribute__((no_sanitize("address", "undefined"))) int DivideByZero(int divisor) {
    volatile int kept = divisor;
    return 100 / kept;
}

[[gnu::noinline]] void ThrowEngineError() {
    RV3_THROW(RV3Exception, std::string("The test asked for an engine error."), "CrashChild");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    InstallCrashHandlers();
    std::filesystem::current_path(KESTRION_BUILD_DATA_DIR);
    SetTheApp(new KVApp());
    TheApp()->InitSystems();
    PrepareCrashReports(*TheApp());

    const std::string action = argv[1];
    volatile int* nowhere = nullptr;
    if (action == "read") return ReadNullPointer(nowhere);
    if (action == "write") WriteNullPointer(nowhere);
    if (action == "divide") return DivideByZero(0);
    if (action == "engine") ThrowEngineError();
    if (action == "alloc") throw std::bad_alloc();
    // As another process would send it: kill, not a fault.
    if (action == "kill") ::kill(::getpid(), SIGSEGV);
    return 3;
}
