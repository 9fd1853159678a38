// rv3-controls: reads a controls file as the game does and shows what it
// understood, or shows the binding element each input would need.
//
//   rv3-controls [--strings FOLDER] check FILE
//   rv3-controls probe
//
// check prints the four settings, then every binding as name, sustain and
// one line per button and axis, in the order the input manager keeps them;
// a file the game would refuse ends with the loader's message and exit 1.
// probe opens a window and prints, for each key, mouse button and wheel
// notch, the "button" or "axis" element that binds it; closing the window
// ends it. Without a display it exits 1 at once.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ToolStrings.h"
#include "platform/Headless.h"
#include "platform/Window.h"
#include "platform/input/NullInput.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

int Usage() {
    std::fputs("usage: rv3-controls [--strings FOLDER] check FILE\n       rv3-controls probe\n", stderr);
    return 2;
}

std::string ElementText(RV3XMLTree& element) {
    std::stringbuf out;
    element.WriteText(out);
    return out.str();
}

template <class T>
std::string AsElement(const wchar_t* name, T value) {
    RV3XMLTree element(name);
    MakeBoundSerializer(&value).WriteXML(element);
    return ElementText(element);
}

int Check(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "rv3-controls: cannot open %s\n", path.c_str());
        return 1;
    }
    RV3XMLTree tree;
    tree.Load(in);
    RV3InputManager manager(nullptr, std::make_unique<plat::input::NullInputSystem>());
    manager.LoadSettings(tree);
    std::printf("useDirectInputMouse %s\nuseDirectInputKeyboard %s\nwaitForDoubleClick %s\ncontrollerDeadzone %g\n",
                manager.GetUseDirectInputMouse() ? "true" : "false",
                manager.GetUseDirectInputKeyboard() ? "true" : "false",
                manager.GetWaitForDoubleClick() ? "true" : "false", manager.GetControllerDeadzone());
    for (const auto& [name, binding] : manager.GetBindings()) {
        std::printf("binding '%s' sustain %u\n", ToUTF8(name).c_str(), binding.sustain);
        for (const RV3InputButton& button : binding.buttons)
            std::printf("  %s\n", AsElement(L"button", button).c_str());
        for (const RV3InputAxis& axis : binding.axes) std::printf("  %s\n", AsElement(L"axis", axis).c_str());
    }
    return 0;
}

// The element binding what a window message reports, or empty.
std::string ProbeElement(const plat::Msg& msg) {
    using namespace plat;
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return AsElement(L"button", RV3InputButton{RV3KeyboardDeviceId, uint32_t(msg.wParam), 1, false});
    case WM_LBUTTONDOWN: return AsElement(L"button", RV3InputButton{RV3MouseDeviceId, 0, 0, false});
    case WM_RBUTTONDOWN: return AsElement(L"button", RV3InputButton{RV3MouseDeviceId, 1, 0, false});
    case WM_MBUTTONDOWN: return AsElement(L"button", RV3InputButton{RV3MouseDeviceId, 2, 0, false});
    case WM_XBUTTONDOWN:
        return AsElement(L"button", RV3InputButton{RV3MouseDeviceId, HiWord(msg.wParam) == XBUTTON1 ? 3u : 4u, 0, false});
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        const bool up = static_cast<int16_t>(HiWord(msg.wParam)) >= 0;
        return AsElement(L"axis", RV3InputAxis(RV3MouseDeviceId, msg.message == WM_MOUSEWHEEL ? GUID_ZAxis : GUID_RxAxis,
                                               up, 1.0f, 0));
    }
    default: return {};
    }
}

int Probe() {
    // Without a screen the window would be the null one, which no key ever reaches.
    if (plat::NullBackendRequested()) {
        std::fprintf(stderr,
                     "rv3-controls: probe needs a display (DISPLAY or WAYLAND_DISPLAY, and KESTRION_BACKEND not null)\n");
        return 1;
    }
    std::string why;
    plat::WindowDesc desc{L"rv3-controls probe", 0, 0, 640, 360};
    desc.openGL = false;
    std::unique_ptr<plat::Window> window = plat::Window::Create(desc, why);
    if (!window) {
        std::fprintf(stderr, "rv3-controls: no window: %s\n", why.c_str());
        return 1;
    }
    for (;;) {
        plat::Msg msg;
        while (window->PeekMessage(msg)) {
            if (msg.message == plat::WM_QUIT || msg.message == plat::WM_CLOSE) return 0;
            if (const std::string element = ProbeElement(msg); !element.empty()) {
                std::printf("%s\n", element.c_str());
                std::fflush(stdout);
            }
        }
        window->FramePresented();
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return toolsupport::RunReportingErrors("rv3-controls", [&] {
        toolsupport::LoadStringTables(args);
        if (args.size() == 2 && args[0] == "check") return Check(args[1]);
        if (args.size() == 1 && args[0] == "probe") return Probe();
        return Usage();
    });
}
