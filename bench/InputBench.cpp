// Input dispatch: the events of one frame through the input manager with 200
// connections, half of them on a chain of 20 nested windows that is the
// focus path. A 1000 Hz mouse sends 16 motion events in a 60 Hz frame; they
// must cost under 0.1 ms together (the frame is 16.7 ms).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../tests/rv3/gui/GuiTestSupport.h"
#include "platform/input/DirectInput.h"
#include "rv3/input/RV3InputManager.h"

namespace {

struct Scene {
    guitest::GuiTestApp                              app;
    std::vector<std::unique_ptr<RV3InputCallbackHandle>> handles;
    std::vector<std::wstring>                        names;
    int                                              calls = 0;

    Scene() {
        app.Entities().DefineEntityType("guiwindow", "plain");
        RV3EntityBaseType* plain = app.Entities().FindEntityType("guiwindow", "plain", kRV3ClassUNKN);
        std::vector<std::string> log;
        std::vector<RV3EntityGUIWindow*> chain;
        RV3EntityGUIWindow* parent = &app.Root();
        for (int i = 0; i < 20; ++i) {
            parent = guitest::AddLogWindow(*parent, *plain, log, "w" + std::to_string(i));
            parent->SetRect(0.0f, 0.0f, 1.0f, 1.0f);
            chain.push_back(parent);
        }
        chain.back()->SetFocus();
        RV3InputManager& input = app.GetInputManager();
        RV3InputCallbackBinding cursor;
        cursor.axes.insert(RV3InputAxis(RV3MouseDeviceId, plat::GUID_XAxis, true, 1.0f, 4));
        input.AddBinding(L"Cursor", cursor);
        for (int i = 0; i < 199; ++i) {
            names.push_back(L"Key" + std::to_wstring(i));
            RV3InputCallbackBinding key;
            key.buttons.insert({RV3KeyboardDeviceId, static_cast<uint32_t>(0x41 + i % 26), 1, false});
            if (i >= 26) key.buttons.insert({RV3KeyboardDeviceId, static_cast<uint32_t>(200 + i), 1, false});
            input.AddBinding(names[i], key);
            Register(names[i], i < 100 ? chain[i % 20] : nullptr, i);
        }
        Register(L"Cursor", nullptr, 1000);
    }

    void Register(const std::wstring& name, RV3EntityGUIWindow* owner, int id) {
        RV3InputCallbackSpec spec(owner);
        spec.id = id;
        spec.SetHandler1([this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { return ++calls > 0; });
        spec.SetHandler3(
            [this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&, const RV3InputAxis&, float) { ++calls; });
        handles.push_back(std::make_unique<RV3InputCallbackHandle>());
        handles.back()->Register(&app.GetInputManager(), name, spec);
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_SixteenMouseMotions(benchmark::State& state) {
    RV3InputManager& input = TheScene().app.GetInputManager();
    const RV3InputAxis axis(RV3MouseDeviceId, plat::GUID_XAxis, true, 1.0f, 0);
    for (auto _ : state)
        for (int i = 0; i < 16; ++i) input.OnAxis(axis, 1.0f, false);
    benchmark::DoNotOptimize(TheScene().calls);
}
BENCHMARK(BM_SixteenMouseMotions)->Unit(benchmark::kMicrosecond);

void BM_KeyPressAndRelease(benchmark::State& state) {
    RV3InputManager& input = TheScene().app.GetInputManager();
    const RV3InputButton key{RV3KeyboardDeviceId, 0x41, 1, false};
    for (auto _ : state) {
        input.PressButton(key);
        input.ReleaseButton(key);
    }
    benchmark::DoNotOptimize(TheScene().calls);
}
BENCHMARK(BM_KeyPressAndRelease)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
