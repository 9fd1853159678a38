#pragma once
// The loading screen on a 1600 x 900 null screen: an application that is
// the session's host (so the screen finds the sound designer a test gives
// it), a game, the game's string tables in English, the manual clock moved
// by each frame, a layout of every window the screen uses (or fewer), a
// next scene of a test type, and fake load steps.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../audio/QuietSoundDesigner.h"
#include "../../../rv3/gui/GuiTestSupport.h"
#include "EntityMarkup.h"
#include "ScopedLanguageTables.h"
#include "game/KVLanguageModule.h"
#include "game/app/settings/KVSettings.h"
#include "game/scenes/KVEntityLoadingScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionHost.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/null/ManualClock.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/xml/RV3XMLTree.h"

namespace loadingtest {

class LoadingApp : public guitest::GuiTestApp, public KVSessionHost {
public:
    LoadingApp() {
        auto owned = std::make_unique<KVGame>(this);
        game = owned.get();
        AdoptGame(std::move(owned));
    }
    ~LoadingApp() override { AdoptGame(nullptr); }

    const std::vector<std::wstring>& GetArguments() const override { return arguments; }
    KVSettings& GetSettings() override { return settings; }
    KVAIPlanManager* GetAIPlanManager() const override { return nullptr; }
    KVSessionSound* GetSoundDesigner() const override { return designer; }

    KVGame*                   game = nullptr;
    std::vector<std::wstring> arguments;
    KVSettings                settings;
    KVSoundDesigner*          designer = nullptr;
};

// A step that answers Init false a number of times first and is done after
// a number of steps, writing progress step / steps; it counts its calls.
struct FakeStep : LoadItem {
    FakeStep(int notReady, int steps, std::wstring title = L"", std::wstring text = L"")
        : LoadItem(nullptr), notReady(notReady), steps(steps), title(std::move(title)), text(std::move(text)) {}
    bool Init() override {
        ++inits;
        if (initsOut) ++*initsOut;
        return inits > notReady;
    }
    int Step(float* progress) override {
        ++stepped;
        *progress = static_cast<float>(stepped) / static_cast<float>(steps);
        return 1;
    }
    bool IsDone() override { return stepped >= steps; }
    std::wstring GetNoticeTitle() override { return title; }
    std::wstring GetNoticeText() override { return text; }

    int          notReady, steps;
    std::wstring title, text;
    int          inits = 0, stepped = 0;
    int*         initsOut = nullptr;  // counts Init calls beyond the step's life
};

// Names of LoadingState values, for traces.
inline const char* StateName(KVEntityLoadingScene::LoadingState state) {
    static const char* const names[] = {"Start",         "InitItems",    "SplashFadeIn",  "SplashLoading", "SplashFadeOut",
                                        "ScreenFadeIn", "ScreenLoading", "Finished",     "FadeOut"};
    return names[static_cast<int>(state)];
}

// Every window of the screen; the bar's full width is 0.8.
inline const std::vector<std::string>& AllWindows() {
    static const std::vector<std::string> names = {"Splash2",    "Background", "Title",  "LoadingShield",  "Shield",
                                                   "Shield2",    "Shield3",    "Status", "ImportantStatus", "ProgressBar"};
    return names;
}

class LoadingSceneTest : public testing::Test {
protected:
    LoadingSceneTest() {
        static const RV3LanguageModule* const modules[] = {&RV3EngineLanguageModule(), &RV3XMLLanguageModule(),
                                                           &KVLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
        m_previousClock = plat::SetClock(&clock);
        clock.SetMsec(50000);
        app.GetFontManager().LoadRegistry("resources/fonts/fontregistry.xnt");
        app.Entities().RegisterClass(&KVEntityLoadingScenePrototype::Instance(), "KVLoadingScene");
        EXPECT_EQ("", testsupport::LoadEntityMarkup(app.Entities(),
                                                    "<entity><class>guiwindow</class><type>plain</type></entity>"
                                                    "<entity><class>guiscene</class><type>nextscene</type></entity>"
                                                    "<entity><class>guipage</class><type>statuspage</type>"
                                                    "<font><family>Sans</family></font><emsize>0.035</emsize></entity>",
                                                    &app));
        plat::CaptureDebugOutput(true);
        plat::ClearCapturedDebugOutput();
    }
    ~LoadingSceneTest() override {
        plat::CaptureDebugOutput(false);
        app.Root().RemoveAllChildren();
        plat::SetClock(m_previousClock);
    }

    // Defines the screen's type with these windows (pages for "Status" and
    // "ImportantStatus", plain windows otherwise) and adds a screen of it to
    // the root window with the steps, as the game does.
    KVEntityLoadingScene& Open(const std::vector<std::string>& windows, std::vector<std::unique_ptr<LoadItem>> steps) {
        std::string markup = "<entity><class>KVLoadingScene</class><type>test" + std::to_string(++m_types) +
                             "</type><defaulttext>Loading</defaulttext>";
        for (const std::string& name : windows) {
            const bool page = name == "Status" || name == "ImportantStatus";
            markup += std::string("<guielement><ent type=\"stringlist\">") + (page ? "guipage, statuspage" : "guiwindow, plain") +
                      "</ent><name>" + name + "</name>" + (name == "ProgressBar" ? "<w>0.8</w><h>0.05</h>" : "") +
                      "</guielement>";
        }
        markup += "</entity>";
        EXPECT_EQ("", testsupport::LoadEntityMarkup(app.Entities(), markup, &app));
        auto made = app.Make<KVEntityLoadingScene>("KVLoadingScene", "test" + std::to_string(m_types));
        EXPECT_TRUE(made);
        scene = made.get();
        scene->SetNextScene("guiscene", "nextscene");
        for (auto& step : steps) scene->AddLoadItem(std::move(step));
        scene->SetSize(app.Root().GetWidth() / app.Root().GetHeight(), 1.0f);
        EXPECT_TRUE(app.Root().AddChild(std::move(made), std::string(), 0.0f));
        return *scene;
    }

    // One frame of the program: the clock moves on, the window tree thinks.
    void Frame(float ms) {
        clock.Advance(static_cast<uint32_t>(ms));
        app.Root().Think(ms);
    }
    // Frames until the screen has closed (at most a limit); the screen's
    // state after each frame, run-length encoded ("SplashFadeIn*5").
    std::string RunToEnd(float ms, int limit = 2000) {
        std::vector<std::pair<std::string, int>> runs;
        for (int frame = 0; frame < limit && !Closed(); ++frame) {
            Frame(ms);
            const std::string after = Closed() ? std::string("closed") : StateName(scene->GetState());
            if (!runs.empty() && runs.back().first == after)
                ++runs.back().second;
            else
                runs.push_back({after, 1});
        }
        std::string trace;
        for (const auto& [state, count] : runs)
            trace += (trace.empty() ? "" : " ") + state + (count > 1 ? "*" + std::to_string(count) : "");
        return trace;
    }
    // Whether the screen has left the root window.
    bool Closed() {
        for (const auto& child : app.Root().GetChildren())
            if (child.get() == scene) return false;
        return true;
    }
    RV3EntityGUIWindow* Window(const std::string& name) const { return scene->FindChild(name, kRV3ClassUNKN, false); }
    // How many debug lines begin with the text.
    static int DebugLines(const std::string& start) {
        int count = 0;
        for (const std::string& line : plat::CapturedDebugOutput()) count += line.rfind(start, 0) == 0;
        return count;
    }
    // The "align" of the page's first paragraph, or "" when it has none.
    std::wstring ParagraphAlign(const std::string& page) const {
        auto* layout = dynamic_cast<RV3EntityGUIPageLayout*>(Window(page));
        if (!layout) return L"no page";
        const RV3XMLTree* p = layout->GetXML().FindChild(L"p", true);
        const RV3XMLDataAny* align = p ? p->FindAttribute(L"align") : nullptr;
        return align ? std::wstring(align->GetString().Get()) : std::wstring();
    }

    ScopedLanguageTables  m_tables;
    plat::ManualClock     clock;
    LoadingApp            app;
    KVEntityLoadingScene* scene = nullptr;

private:
    plat::Clock* m_previousClock = nullptr;
    int          m_types = 0;
};

// The steps of the traces: one needing three Init calls, one taking five steps.
inline std::vector<std::unique_ptr<LoadItem>> TwoSteps(FakeStep** slow = nullptr, FakeStep** late = nullptr) {
    std::vector<std::unique_ptr<LoadItem>> steps;
    steps.push_back(std::make_unique<FakeStep>(2, 1));
    steps.push_back(std::make_unique<FakeStep>(0, 5, L"Counting", L"sheep"));
    if (late) *late = static_cast<FakeStep*>(steps[0].get());
    if (slow) *slow = static_cast<FakeStep*>(steps[1].get());
    return steps;
}

}  // namespace loadingtest
