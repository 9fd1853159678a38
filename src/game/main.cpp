// The game program: prepares the process (crash handlers, arguments, the
// program's folder as the working folder), brings the application up in its
// two phases, carries out "-deletecommon" and "-decompress", runs frames until the user quits
// and shuts down in order. A start-up failure shows a box and exits with -1.
//
// With a display the program draws into its window through GL; without one
// (or with KESTRION_BACKEND=null) it runs headless; KESTRION_BACKEND=offscreen
// runs headless too but draws through GL without a window, and
// KESTRION_CAPTURE=FILE.png keeps the last frame. A headless run of
// KESTRION_FRAMES frames uses a virtual clock that the null window moves on
// instead of sleeping, so every frame lasts just over 16.66667 ms and the
// run takes no real time waiting; one without a limit runs in real time
// until it is asked to quit. SIGINT and SIGTERM ask as closing the window does.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "game/app/KVApp.h"
#include "game/app/KVCrashHandler.h"
#include "game/app/KVMainLoop.h"
#include "game/session/OggConvertLoadItem.h"
#include "platform/Headless.h"
#include "platform/QuitSignals.h"
#include "platform/SanitizerDefaults.h"
#include "platform/SystemInfo.h"
#include "platform/Window.h"
#include "platform/WindowedGraphics.h"
#include "platform/audio/Audio.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/gfx9/BackBufferPixels.h"
#include "platform/gfx9/PngWriter.h"
#include "platform/fs/FileSystem.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/win32/RV3DiskHelpers.h"

namespace {

const std::wstring kCaption = L"Kestrion";
const std::wstring kSystemsFailed = L"Kestrion failed systems initialization and was unable to open.";
const std::wstring kInitializeFailed = L"Kestrion failed initialization and was unable to open.";
const std::wstring kSupport =
    L"If this keeps happening, please report it to the Kestrion developers with the text below.";
const std::wstring kRemoveSettings =
    L"The settings file named below can be removed: the game then starts again from the settings it detects for "
    L"this computer.";

int StartupFailure(const std::wstring& sentence, const std::exception& error) {
    // A damaged settings file is the person's to mend, not a fault to report.
    const bool settings = dynamic_cast<const KVSettingsFileException*>(&error) != nullptr;
    plat::MessageBoxNoWindow(
        sentence + L"\n\n" + (settings ? kRemoveSettings : kSupport) + L"\n\nReason: " + ToWide(error.what()),
        kCaption, plat::MB_OK | plat::MB_ICONERROR);
    return -1;
}

// Relative paths of the program ("lang.txt", "controls.xml", the resources)
// are the program's own, wherever it was started from.
void EnterProgramFolder() {
    const std::filesystem::path program(plat::ProgramPath());
    std::error_code ignored;
    if (program.has_parent_path()) std::filesystem::current_path(program.parent_path(), ignored);
}

// Removes every file below the common folder (links included, their targets
// spared), then the folder itself. A common folder that is itself a link is
// removed as a link: what it points at is not the game's to empty.
int DeleteCommonFolder(KVApp& app) {
    const std::filesystem::path common(ToUTF8(app.GetFileManager()->GetCommonDataFolder()));
    const std::optional<plat::fs::FileInfo> folder = plat::fs::Current().Stat(common.string());
    if (folder && folder->isLink) {
        plat::fs::Current().RemoveLink(common.string());
        return 0;
    }
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(common, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::error_code status;
        if (!std::filesystem::is_directory(it->status(status))) std::filesystem::remove(it->path(), status);
    }
    std::filesystem::remove_all(ToUTF8(app.GetFileManager()->GetCommonDataFolder()), error);
    return 0;
}

// KESTRION_CAPTURE=FILE.png: the last frame the run presented, written when
// it ends. A run that drew nothing (the null device keeps no pixels) says so.
void WriteCapture(KVApp& app) {
    const std::string path = plat::CapturePath();
    if (path.empty()) return;
    gfx9::Device* device = app.GetDevice();
    std::unique_ptr<gfx9::ImageBgra> pixels = device ? gfx9::ReadBackBufferPixels(*device) : nullptr;
    std::string reason = "no frame to read";
    if (pixels) {
        const std::vector<uint8_t> png = gfx9::WritePng(*pixels, false);
        if (plat::fs::WriteFileReplacing(plat::fs::Current(), path, std::string(png.begin(), png.end()), &reason))
            return;
    }
    std::fprintf(stderr, "kestrion: cannot write the capture %s: %s\n", path.c_str(), reason.c_str());
}

// "-decompress all|N": the start's sound conversion without a window; the
// exit code is the count of files still to convert.
int DecompressSounds(KVApp& app, const std::wstring& count) {
    OggConvertLoadItem step(&app, "*.ogg");
    try {
        return RunSoundDecompression(step, count);
    } catch (const std::exception& error) {
        return StartupFailure(kSystemsFailed, error);
    }
}

}  // namespace

int main(int argc, char** argv) {
    InstallCrashHandlers();
    plat::InstallQuitSignalHandlers();
    plat::audio::QuietSoundLibraries();
    std::vector<std::wstring> arguments;
    std::wstring refusal;
    if (!ReadProgramArguments(argc, argv, arguments, refusal)) {
        plat::MessageBoxNoWindow(refusal, kCaption, plat::MB_OK | plat::MB_ICONERROR);
        return -1;
    }
    EnterProgramFolder();

    plat::InstallProgramBackends();

    SetTheApp(new KVApp());
    KVApp* app = TheApp();
    app->SetArguments(arguments);
    try {
        app->InitSystems();
    } catch (const std::exception& error) {
        // The application stays as it is: its destructor would write the settings.
        return StartupFailure(kSystemsFailed, error);
    }
    PrepareCrashReports(*app);

    if (arguments.size() >= 2 && arguments[1] == L"-deletecommon") return DeleteCommonFolder(*app);
    if (arguments.size() >= 3 && arguments[1] == L"-decompress") return DecompressSounds(*app, arguments[2]);

    try {
        app->Initialize();
    } catch (const std::exception& error) {
        delete app;
        SetTheApp(nullptr);
        return StartupFailure(kInitializeFailed, error);
    }
    // The program never reads back what the null sound device played (a tool
    // or a test does): kept, every sample of a long headless run would stay.
    if (RV3SoundManager* sound = app->GetSoundManager())
        if (auto* silent = dynamic_cast<plat::audio::NullDevice*>(sound->GetDevice())) silent->SetRecording(false);

    plat::Window* window = app->GetGameWindow();
    if (window) window->Show();
    plat::AnnounceHeadlessRun("kestrion");
    const int result = RunMainLoop(*app);
    WriteCapture(*app);

    if (window) {
        window->Hide();
        window->SetTitle(L"Closing");
        window->ShowCursor(true);
    }
    delete app;
    SetTheApp(nullptr);
    return result;
}
