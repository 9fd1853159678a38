// The commands of the launcher's dialog that hand work to other programs
// and files: Play, Manual, the performance tool and the file of the system's graphics report.

#include <cstdio>
#include <sstream>

#include "KVLDialogue.h"
#include "platform/SaveFileDialog.h"
#include "platform/ShellOpen.h"
#include "platform/fs/FileSystem.h"
#include "rv3/app/RV3Caps.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

std::string InFolder(const std::string& folder, const std::string& name) {
    return (folder.empty() ? std::string(".") : folder) + "/" + name;
}

}  // namespace

void KVLDialogue::OnPlay() {
    // A quit while the update moves files would leave the game half replaced.
    if (m_updateState >= UPDATE_DOWNLOADING && m_updateState <= UPDATE_FINISHING) return;
    // A name without a folder is a file of the game's folder, never one the
    // search path finds; the program is its own argument zero, as it was
    // given (the quotes a Windows command line needs are not ours).
    const std::string& command = m_settings.Command;
    if (!command.empty()) {
        const std::string program = command.find('/') == std::string::npos ? InFolder(m_gameFolder, command) : command;
        plat::StartProcess(program, {command});
    }
    PostQuitMessage(0);
}

void KVLDialogue::OnManual() { plat::OpenDocument(InFolder(m_gameFolder, "Kestrion Manual.pdf")); }

void KVLDialogue::OnPerformanceTool() {
    WriteLog("The launcher's performance link: this system has no performance assessment tool to open.");
}

void KVLDialogue::OnSaveSpecFile() {
    const std::optional<std::string> path = plat::SaveFileDialog({"kestrion_specs.txt", "txt", "*.txt"});
    if (!path) return;
    std::ostringstream report;
    report << m_settings.GetAdapters();
    const std::string text = report.str();
    // The report replaces the chosen file whole: a failure leaves it as it was.
    plat::fs::ReplacingFile file(plat::fs::Current(), *path);
    if (!file.File()) {
        MessageBox(L"Couldn't open the specified file for writing.", L"Cannot open file.",
                   plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file.File()) == text.size();
    if (!written) file.Failed();
    if (!written || !file.Commit())
        MessageBox(L"An error occurred while writing to the system report file.", L"Couldn't write to file.",
                   plat::MB_OK | plat::MB_ICONERROR);
}
