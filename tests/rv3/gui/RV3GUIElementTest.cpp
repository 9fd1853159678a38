#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/gui/RV3EntityGUIElement.h"
#include "rv3/gui/RV3EntityGUIElementType.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

class gui_element : public testing::Test {
protected:
    gui_element() {
        app.LoadWindowTypes();
        app.LoadTypes("elements.xnt");
    }

    // A sprite of the type under the root, at (0, 0), 1 by 1.
    RV3EntityGUISprite& AddSprite(const std::string& type, RV3EntityGUIWindow* parent = nullptr) {
        auto sprite = app.Make<RV3EntityGUISprite>("guisprite", type);
        RV3EntityGUISprite& added = *sprite;
        (parent ? *parent : static_cast<RV3EntityGUIWindow&>(app.Root())).AddChild(std::move(sprite), type, 0.0f);
        return added;
    }

    guitest::GuiTestApp app;
};

TEST_F(gui_element, FadeInStepsByRateTimesFrameAndStopsOnlyWhenItOvershootsOne) {
    RV3EntityGUISprite& sprite = AddSprite("picture");
    sprite.SetAlpha(0.5f);
    sprite.SetFadeRate(0.002f);
    std::vector<float> alphas, rates;
    for (int frame = 0; frame < 3; ++frame) {
        sprite.Think(100.0f);
        alphas.push_back(sprite.GetAlpha());
        rates.push_back(sprite.GetFadeRate());
    }
    EXPECT_NEAR(alphas[0], 0.7f, 1e-5f);
    EXPECT_NEAR(alphas[1], 0.9f, 1e-5f);
    EXPECT_EQ(alphas[2], 1.0f);
    EXPECT_EQ(rates[1], 0.002f);
    EXPECT_EQ(rates[2], 0.0f);
}

TEST_F(gui_element, FadeOutPastZeroStopsAndHidesTheElement) {
    RV3EntityGUISprite& sprite = AddSprite("picture");
    sprite.SetAlpha(0.3f);
    sprite.SetFadeRate(-0.002f);
    sprite.Think(100.0f);
    EXPECT_NEAR(sprite.GetAlpha(), 0.1f, 1e-5f);
    EXPECT_TRUE(sprite.IsVisible());
    sprite.Think(100.0f);
    EXPECT_EQ(sprite.GetAlpha(), 0.0f);
    EXPECT_EQ(sprite.GetFadeRate(), 0.0f);
    EXPECT_FALSE(sprite.IsVisible());
}

TEST_F(gui_element, DrawMultipliesColourAlphaAndShadeDownTheTreeIntoAlphaAndTint) {
    auto panel = app.MakeWindow("filler");
    RV3EntityGUIWindow& parent = *panel;
    app.Root().AddChild(std::move(panel), "panel", 0.0f);
    parent.SetAlpha(0.5f);
    parent.SetColour(0.5f, 1.0f, 0.25f);
    parent.SetShade(0.8f);
    RV3EntityGUISprite& sprite = AddSprite("picture", &parent);
    sprite.SetAlpha(0.5f);
    sprite.SetColour(0.5f, 0.5f, 1.0f);
    sprite.SetShade(0.5f);

    sprite.RV3EntityGUIElement::Draw();
    EXPECT_EQ(app.VectorParam(RV3EntityGUIElement::kAlphaParam), (std::vector<float>{0, 0, 0, 0.25f}));
    EXPECT_EQ(app.VectorParam(RV3EntityGUIElement::kTintParam), (std::vector<float>{0.25f, 0.5f, 0.25f, 0.4f}));
}

TEST_F(gui_element, DisabledElementDrawsAtBrightnessZeroOnlyWhenItsTypeTintsDisabled) {
    const struct {
        const char* type;
        float       brightness;
    } cases[] = {{"picture", 0.0f}, {"lamp", 1.0f}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.type);
        RV3EntityGUISprite& sprite = AddSprite(entry.type);
        sprite.SetDisabled(true);
        sprite.RV3EntityGUIElement::Draw();
        EXPECT_EQ(app.VectorParam(RV3EntityGUIElement::kTintParam)[3], entry.brightness);
    }
}

TEST_F(gui_element, ParamsReadsAndWritesTheTypesParameterForEveryElementOfTheType) {
    RV3EntityGUISprite& first = AddSprite("picture");
    RV3EntityGUISprite& second = AddSprite("picture");
    float glow = 0.0f;
    ASSERT_TRUE(first.ResolveExpression("self.params.Glow", &glow, RV3ValueFloat, false));
    EXPECT_EQ(glow, 0.5f);
    float brighter = 0.75f;
    ASSERT_TRUE(first.ResolveExpression("self.params.Glow", &brighter, RV3ValueFloat, true));
    ASSERT_TRUE(second.ResolveExpression("self.params.Glow", &glow, RV3ValueFloat, false));
    EXPECT_EQ(glow, 0.75f);

    try {
        first.ResolveExpression("self.params.Shine", &glow, RV3ValueFloat, false);
        FAIL() << "a missing parameter must raise";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ(error.what(), "Could not find param named 'Shine'.");
    }
}

TEST_F(gui_element, TypeWithoutItsOwnShaderDrawsWithTheSharedInterfaceShader) {
    auto* type = dynamic_cast<RV3EntityGUIElementType*>(
        app.Entities().FindEntityType("guisprite", "picture", kRV3ClassUNKN));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetShader(), nullptr);
    ASSERT_NE(type->GetDrawShader(), nullptr);
    EXPECT_EQ(type->GetDrawShader(), app.Shaders().GetShader("GUIBasic.shd"));
}

}  // namespace
