#pragma once
// A game scene over a test session without a map: plain windows and pages
// under it as a test asks, a sound designer that records the interface
// sounds, and the game's clock stepped by hand.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../session/TestSession.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionSound.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/gui/text/RV3EntityGUIPageLayoutType.h"
#include "rv3/gui/text/RV3FontManager.h"
#include "rv3/xml/RV3XMLTree.h"

namespace gamescenetest {

struct RecordingSound : KVSessionSound {
    void PlayGUISound(int32_t sound) override { sounds.push_back(sound); }
    void Think(float) override {}
    std::vector<int32_t> sounds;
};

// A page that keeps its markup and is laid out by nobody (no fonts here).
struct UnlaidPage : RV3EntityGUIPageLayout {
    explicit UnlaidPage(RV3EntityBaseType* type) : RV3EntityGUIPageLayout(type) {}
    void Think(float) override { ++thinks; }
    int thinks = 0;
};

// The scene of the game, its HUD objects its own.
struct TestScene : KVEntityGameScene {
    explicit TestScene(KVGame* game) : KVEntityGameScene(nullptr, game) {}
};

class GameSceneFixture : public testing::Test {
protected:
    // The session's files hold the build's data set (its fonts); factions and
    // a null display (which the cursor's position needs) as a test asks.
    static kvtest::SessionSpec SessionOf(std::vector<std::string> factions = {}, int32_t player = -1,
                                    bool display = false) {
        return {.files = kvtest::SessionFiles::MemoryOverData,
                .dataFolder = KESTRION_BUILD_DATA_DIR,
                .display = display,
                .settings = true,
                .factions = std::move(factions),
                .playerFaction = player};
    }
    explicit GameSceneFixture(const kvtest::SessionSpec& spec = SessionOf()) : session(spec) {
        session.GetFontManager().LoadRegistry("resources/fonts/fontregistry.xnt");
        pageType.GetFont() = RV3Font(session.GetFontManager().GetFontFamily("Sans"), 16, RV3ColourRamp(), 1.0f,
                                     false, false, false, false);
        game->SetSoundDesigner(&sound);
        scene = std::make_unique<TestScene>(game);
        scene->SetSize(4.0f / 3.0f, 1.0f);
    }
    ~GameSceneFixture() override {
        scene.reset();
        game->SetSoundDesigner(nullptr);
    }

    // A page of that name under a plain "Items" window.
    UnlaidPage& AddPage(const std::string& name) {
        pageType.AddInstance();
        auto page = std::make_unique<UnlaidPage>(&pageType);
        UnlaidPage& added = *page;
        Items().AddChild(std::move(page), name, 0.0f);
        return added;
    }
    RV3EntityGUIWindow& Items() {
        if (RV3EntityGUIWindow* items = scene->FindChild("Items", kRV3ClassUNKN, false)) return *items;
        auto items = std::make_unique<RV3EntityGUIWindow>(nullptr);
        RV3EntityGUIWindow& added = *items;
        scene->AddChild(std::move(items), "Items", 0.0f);
        return added;
    }
    // One frame of the game's clock, in milliseconds.
    void Step(float ms) { game->StepWorld(KVFrameStep::ClockOnly(ms)); }

    kvtest::TestSession session;
    RV3EntityGUIPageLayoutType pageType{nullptr, nullptr};
    KVGame*             game = session.game;
    RecordingSound      sound;
    std::unique_ptr<TestScene> scene;
};

// Markup parsed from text.
inline std::unique_ptr<RV3XMLTree> Markup(const std::string& text) {
    auto tree = std::make_unique<RV3XMLTree>();
    tree->LoadTextFromMemory(text);
    return tree;
}

// The markup written as text.
inline std::string Text(const RV3XMLElement& element) {
    std::ostringstream out;
    element.WriteText(*out.rdbuf());
    return out.str();
}

}  // namespace gamescenetest
