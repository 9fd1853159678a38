/*
 * Picks the window backend and holds what the backends share; a frame limit ends the run through
 * the same message queue as other messages.
 */
#include "platform/Window.h"

#include "platform/Clock.h"
#include "platform/Headless.h"
#include "platform/null/NullWindow.h"
#ifdef KESTRION_HAVE_SDL
#include "platform/sdl/SdlWindow.h"
#endif

namespace plat {

std::unique_ptr<Window> Window::Create(const WindowDesc& desc, std::string& why) {
    std::unique_ptr<Window> window;
#ifdef KESTRION_HAVE_SDL
    if (!NullBackendRequested()) {
        window = SdlWindow::Create(desc, why);
        // A failed SDL window is reported to the caller, not replaced by a null one.
        if (!window) return nullptr;
    }
#else
    (void)why;
#endif
    if (!window) window = std::make_unique<NullWindow>(desc);
    window->SetQuitAfterFrames(HeadlessFrameLimit());
    return window;
}

void Window::FramePresented() {
    ++framesPresented_;
    // Equality queues the quit once: with a limit of 3, frame 3 posts it and frame 4 does not.
    if (quitAfterFrames_ != 0 && framesPresented_ == quitAfterFrames_) PostQuitMessage(0);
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
