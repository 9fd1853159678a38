#include "platform/Window.h"

#include <cstdlib>

#include "platform/Clock.h"
#include "platform/Headless.h"
#include "platform/null/NullWindow.h"
#ifdef KESTRION_HAVE_SDL
#include "platform/sdl/SdlWindow.h"
#endif

namespace plat {

namespace {

// KESTRION_FRAMES: a whole positive number of frames, else none.
uint32_t FramesFromEnvironment() {
    const char* text = std::getenv("KESTRION_FRAMES");
    if (!text || !*text) return 0;
    char* end = nullptr;
    const unsigned long frames = std::strtoul(text, &end, 10);
    if (*end != '\0' || frames > 0xFFFFFFFFul) return 0;
    return static_cast<uint32_t>(frames);
}

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowDesc& desc, std::string& why) {
#ifdef KESTRION_HAVE_SDL
    if (!NullBackendRequested()) return SdlWindow::Create(desc, why);
#else
    (void)why;
#endif
    auto window = std::make_unique<NullWindow>(desc);
    window->SetQuitAfterFrames(FramesFromEnvironment());
    return window;
}

void Window::PostQuitMessage(int exitCode) {
    PostMessage({WM_QUIT, static_cast<uintptr_t>(static_cast<intptr_t>(exitCode)), 0, MsecNow()});
}

int MessageBoxNoWindow(const std::wstring& text, const std::wstring& caption, uint32_t type) {
#ifdef KESTRION_HAVE_SDL
    if (!NullBackendRequested()) return SdlMessageBox(nullptr, text, caption, type);
#endif
    WriteMessageBoxToStderr(text, caption);
    return DefaultMessageBoxAnswer(type);
}

}  // namespace plat
