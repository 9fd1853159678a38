#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "rv3/types/RV3ValueKind.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUIScene.h"

namespace {

class gui_button : public testing::Test {
protected:
    gui_button() {
        app.LoadWindowTypes();
        app.LoadTypes("elements.xnt");
        app.LoadTypes("scenes.xnt");
    }

    // A button of the type under the root, 0.4 x 0.2 units at (0.2, 0.1):
    // pixels 180-540 across and 90-270 down on the 1600 x 900 screen.
    RV3EntityGUIButton& AddButton(const std::string& type) {
        auto button = app.Make<RV3EntityGUIButton>("guibutton", type);
        RV3EntityGUIButton& added = *button;
        app.Root().AddChild(std::move(button), type, 0.0f);
        added.SetPos(0.2f, 0.1f);
        added.SetSize(0.4f, 0.2f);
        return added;
    }
    std::string MeshTypeName(const RV3EntityGUIButton& button) {
        RV3EntityMesh* mesh = button.GetStateMesh();
        return mesh ? mesh->GetType()->GetTypeName() : std::string();
    }

    guitest::GuiTestApp app;
};

TEST_F(gui_button, EachStateShowsItsMeshWithFallbacksAtItsBrightness) {
    RV3EntityGUIButton& plain = AddButton("plain");
    RV3EntityGUIButton& twostate = AddButton("twostate");
    app.PointAt(1500.0f, 800.0f);
    const struct {
        bool        press;
        bool        over;
        uint32_t    state;
        const char* plainMesh;
        const char* twostateMesh;
        float       brightness;
    } cases[] = {
        {false, false, 0, "quad", "quad", 1.0f},
        {true, false, 1, "quad", "down", 0.5f},
        {false, true, 2, "quad", "quad", 1.3f},
        {true, true, 3, "quad", "down", 0.75f},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.state);
        for (RV3EntityGUIButton* button : {&plain, &twostate}) {
            if (entry.press) button->OnPress();
            app.PointAt(entry.over ? 300.0f : 1500.0f, entry.over ? 180.0f : 800.0f);
            button->Think(10.0f);
            EXPECT_EQ(button->GetState(), entry.state);
            EXPECT_FLOAT_EQ(button->GetColour()[0], entry.brightness);
            EXPECT_EQ(MeshTypeName(*button), button == &plain ? entry.plainMesh : entry.twostateMesh);
            if (entry.press) button->Click();
        }
    }

    plain.SetVisible(false);
    plain.Think(10.0f);
    EXPECT_EQ(plain.GetState(), RV3EntityGUIButton::kDisabled);
    EXPECT_FLOAT_EQ(plain.GetColour()[1], 0.5f);
    // Shown again, a hidden button stays disabled until its owner enables it.
    plain.SetVisible(true);
    plain.Think(10.0f);
    EXPECT_TRUE(plain.IsDisabled());
}

TEST_F(gui_button, LitOnlyWhileItsOwnHitTestAnswersItAndNoModalWindowBlocks) {
    RV3EntityGUIButton& button = AddButton("plain");
    app.PointAt(300.0f, 180.0f);
    button.Think(10.0f);
    EXPECT_TRUE(button.IsLit());

    std::vector<std::string> log;
    guitest::LogWindow* modal = guitest::AddLogWindow(app.Root(), *button.GetType(), log, "modal");
    modal->MakeModal();
    modal->SetFocus();
    button.Think(10.0f);
    EXPECT_FALSE(button.IsLit());
    app.Root().RemoveChild(modal);

    auto cover = app.MakeWindow("filler");
    RV3EntityGUIWindow& child = *cover;
    button.AddChild(std::move(cover), "cover", 0.0f);
    child.SetRect(0.0f, 0.0f, 0.4f, 0.2f);
    button.Think(10.0f);
    EXPECT_FALSE(button.IsLit());
}

TEST_F(gui_button, StickyButtonTogglesItsLatchAndKeepsThePressedLookWhileLatched) {
    RV3EntityGUIButton& button = AddButton("toggle");
    app.PointAt(1500.0f, 800.0f);
    const bool latched[] = {true, false, true};
    for (const bool expected : latched) {
        button.OnPress();
        button.Click();
        EXPECT_EQ(button.IsLatched(), expected);
        EXPECT_EQ((button.GetState() & RV3EntityGUIButton::kPressed) != 0, expected);
    }
}

TEST_F(gui_button, EveryClickOfAButtonWithAClickScriptStartsOneUnnamedScript) {
    RV3EntityGUIButton& button = AddButton("scripted");
    int callbacks = 0;
    button.SetClickCallback([&callbacks](const RV3EntityGUIButton&) { ++callbacks; });
    button.Click();
    button.Click();
    EXPECT_EQ(app.ScriptNames(), (std::vector<std::wstring>{L"Unnamed script", L"Unnamed script"}));
    EXPECT_EQ(callbacks, 2);
}

TEST_F(gui_button, VariablesThatOnlyReportAreRefusedForWriting) {
    RV3EntityGUIButton& button = AddButton("option");
    std::string group;
    ASSERT_TRUE(button.ResolveExpression("self.optiongroup", &group, RV3ValueString, false));
    EXPECT_EQ(group, "A");
    bool value = true;
    EXPECT_FALSE(button.ResolveExpression("self.clicked", &value, RV3ValueBool, true));
    EXPECT_FALSE(button.ResolveExpression("self.lit", &value, RV3ValueBool, true));
    EXPECT_FALSE(button.IsClicked());
}

}  // namespace
