#pragma once
// What the encyclopedia and quest-log tests share: the window tree of the box
// tests with the game's string tables, a game with its settings, a sound
// designer that records the interface sounds, and the window types made from
// markup as the dialog manager finds them.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../rv3/gui/BoxTestSupport.h"
#include "EntityMarkup.h"
#include "GameBoxTest.h"
#include "game/KVLanguageModule.h"
#include "game/app/settings/KVSettings.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionSound.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/xml/RV3XMLTree.h"

namespace pediaquesttest {

struct RecordingSound : KVSessionSound {
    void PlayGUISound(int32_t sound) override { played.push_back(sound); }
    void Think(float) override {}
    std::vector<int32_t> played;
};

// The markup as the text writer writes it.
inline std::string Markup(const RV3XMLTree& tree) {
    std::ostringstream out;
    tree.Write(out);
    return out.str();
}

class DialogTest : public dialogtest::GameBoxTest {
protected:
    DialogTest() { game->SetSoundDesigner(&sound); }
    // The recorder goes before the game, unless a test's own teardown already let the game go.
    ~DialogTest() override {
        if (app.GetGame() == game) game->SetSoundDesigner(nullptr);
    }

    void LoadType(const std::string& markup) { EXPECT_EQ(testsupport::LoadEntityMarkup(app.Entities(), markup, &app), ""); }

    template <class Window>
    Window& Open(const char* typeName) {
        auto made = app.Make<Window>(typeName, typeName);
        Window& window = *made;
        app.Root().AddChild(std::move(made), "dialog", 10.0f);
        return window;
    }
    static RV3EntityGUIPageLayout& Page(RV3EntityGUIWindow& window, const char* name) {
        return dynamic_cast<RV3EntityGUIPageLayout&>(*window.FindChild(name, kRV3ClassGPLO, true));
    }
    static RV3EntityGUIButton& Button(RV3EntityGUIWindow& window, const char* name) {
        return dynamic_cast<RV3EntityGUIButton&>(*window.FindChild(name, kRV3ClassGBTN, true));
    }

    RecordingSound sound;
};

}  // namespace pediaquesttest
