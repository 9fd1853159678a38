/*
 * Turns an uncaught failure into message boxes and, if the user agrees, a crash report.
 * InstallCrashHandlers puts TerminateHandler in place, and PrepareCrashReports later tells the
 * platform layer where reports go and for which product and version. When the handler runs,
 * DescribeCurrentException turns the exception into a body, a caption and a report line, and
 * WriteReportOnRequest passes the last of these on to the report writer. Box texts come from the
 * language tables where possible, with built-in English as the fallback, because a failure can
 * strike before the tables are loaded.
 */
#include "game/app/KVCrashHandler.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "game/app/KVApp.h"
#include "platform/CrashReport.h"
#include "platform/Window.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"

namespace {

// A box text: the entry to look up in the game's language table and the words to show if that
// lookup yields nothing.
struct CrashText {
    const char*    key;
    const wchar_t* fallback;  // when the tables are not loaded yet
};

const CrashText kGenericError = {"Strings::GenericError", L"Kestrion has stopped because of an error:\n\n%ERROR%"};
const CrashText kUnknownException = {"Strings::UnknownException",
                                     L"Kestrion has stopped because of an error of an unknown kind."};
const CrashText kUnknownExceptionTitle = {"Strings::UnknownExceptionTitle", L"Unknown error"};
const CrashText kGenerateDumpQuestion = {"Strings::GenerateDumpQuestion", L"Would you like to write a crash report?"};
const CrashText kGenerateDumpTitle = {"Strings::GenerateDumpTitle", L"Write a crash report?"};
const CrashText kFullMemoryDumpQuestion = {"Strings::FullMemoryDumpQuestion",
                                           L"Should the system also keep a full memory image?"};
const CrashText kFullMemoryDumpTitle = {"Strings::FullMemoryDumpTitle", L"Full memory image?"};
const CrashText kErrorSavingDump = {"Strings::ErrorSavingDump", L"The crash report could not be written."};

// Runs while the program is already failing, so a lookup that throws a standard exception must not
// replace the failure being reported. A missing entry, a null entry and such an exception all lead
// to the built-in text.
std::wstring Text(const CrashText& text) {
    try {
        const RV3LanguageEntry* entry = nullptr;
        if (GetLanguage(kLanguageKV).TryGetEntry(text.key, entry) && entry) return LanguageEntryText(entry);
    } catch (const std::exception&) {
    }
    return text.fallback;
}

// The demangler allocates its result with malloc, hence the release through free. If it fails, the
// raw name is used; on success "St13runtime_error" becomes "std::runtime_error".
std::string Demangled(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// Puts the error in place of the %ERROR% mark, so a translated text has to keep that mark for the
// error to appear.
std::wstring WithError(const std::wstring& error) {
    std::wstring body = Text(kGenericError);
    ReplaceAll(body, L"%ERROR%", error);
    return body;
}

void HideGameWindow() {
    KVApp* app = TheApp();
    // A failure during startup can come before the application, its display or its window exists,
    // so each is checked before use.
    plat::Window* window = app && app->GetDisplay() ? app->GetDisplay()->GetWindow() : nullptr;
    if (window) {
        window->Hide();
        window->ShowCursor(true);
    }
}

// The report cycle: ask for the full image, write, offer a retry on failure.
void WriteReportOnRequest(const std::string& reportLine, const std::string& typeName) {
    for (;;) {
        // Without a report path there is nowhere to write, so the user isn't asked anything
        // further.
        if (plat::crash::ReportPath().empty()) return;
        // The second button is the default, so just pressing Enter declines the full image. The
        // choice comes before the write and is offered again on each retry.
        if (plat::MessageBoxNoWindow(Text(kFullMemoryDumpQuestion), Text(kFullMemoryDumpTitle),
                                     plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2) == plat::IDYES)
            plat::crash::AllowFullCoreDump();
        if (plat::crash::WriteReport(reportLine, typeName)) return;
        // The retry asks again the question the report began with, under its title.
        if (plat::MessageBoxNoWindow(Text(kErrorSavingDump), Text(kGenerateDumpTitle), plat::MB_RETRYCANCEL) !=
            plat::IDRETRY)
            return;
    }
}

}  // namespace

KVCrashDescription DescribeCurrentException() {
    KVCrashDescription description;
    try {
        // Rethrows the exception being handled so the catch clauses can sort it by type. With none
        // in progress this statement would itself call std::terminate, which is why
        // TerminateHandler checks std::current_exception first.
        throw;
    } catch (const RV3Exception& error) {
        description.reportLine = error.what();
        description.text = WithError(error.WideMessage());
        description.caption = ToWide(error.TypeName());
    } catch (const std::exception& error) {
        description.reportLine = error.what();
        description.text = WithError(ToWide(error.what()));
        description.caption = ToWide(Demangled(typeid(error)));
    } catch (...) {
        // A thrown value outside both hierarchies, such as an int, has no message to read, so
        // fixed texts stand in.
        description.reportLine = "Unknown";
        description.text = Text(kUnknownException);
        description.caption = Text(kUnknownExceptionTitle);
    }
    return description;
}

void TerminateHandler() {
    // The abort below is the end of this failure, not a second one to report.
    plat::crash::RestoreDefaultHandlers();
    HideGameWindow();
    KVCrashDescription description;
    std::string typeName = "Unknown";
    // std::terminate can also be reached without an exception, for example when a joinable
    // std::thread is destroyed.
    if (std::current_exception()) {
        description = DescribeCurrentException();
        // The caption doubles as the type name in the report. For an exception of unknown kind
        // that is the translated title, not a C++ type.
        typeName = ToUTF8(description.caption);
    } else {
        description = {Text(kUnknownException), Text(kUnknownExceptionTitle), "Unknown"};
    }
    plat::MessageBoxNoWindow(description.text, description.caption, plat::MB_OK | plat::MB_ICONERROR);
    if (plat::MessageBoxNoWindow(Text(kGenerateDumpQuestion), Text(kGenerateDumpTitle),
                                 plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES)
        WriteReportOnRequest(description.reportLine, typeName);
    std::abort();
}

void InstallCrashHandlers() {
    plat::crash::InstallSignalHandlers();
    std::set_terminate(TerminateHandler);
}

void PrepareCrashReports(KVApp& app) {
    // The user folder comes from the file manager, so without one nothing is prepared.
    if (!app.GetFileManager()) return;
    plat::crash::PrepareReports(ToUTF8(app.GetFileManager()->GetUserDataFolder()), ToUTF8(app.GetStrings().product),
                                ToUTF8(RV3App::GetFileVersion()));
}
