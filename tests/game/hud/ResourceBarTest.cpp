// The resource bar over a test game scene: the treasury's text and icon as
// the game clock runs, and the budget tooltip of the player's faction.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../gamescene/GameSceneTestSupport.h"
#include "../world/GameTextTables.h"
#include "game/KVLanguageModule.h"
#include "game/commands/KVTooltipText.h"
#include "game/hud/KVResourceBar.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/app/RV3Display.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUISpriteGroupType.h"
#include "rv3/gui/text/RV3EntityGUIPageLayoutType.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/xml/RV3Color.h"

namespace resourcebartest {

using gamescenetest::GameSceneFixture;

// String indices the bar's text carries. Expenses above income pick the loss text; a tie such as
// 100 against 100 still counts as a gain.
constexpr int32_t kTextGain = 3631, kTextLoss = 3632;

// The value text of the macro string's argument of that name; "none" without one.
std::wstring Argument(const RV3MacroString& text, const std::wstring& name) {
    // The first argument of that name wins. The fallback is a word no expected figure uses, so a
    // missing argument shows up as a readable mismatch.
    for (const auto& argument : text.Arguments())
        if (argument->Name() == name) return argument->ValueText();
    return L"none";
}

class ResourceBarTest : public GameSceneFixture {
protected:
    // The types are registered before Init runs, because Init makes the text element and the icon
    // group from them. With makeTypes false both stay null, which the last test relies on.
    explicit ResourceBarTest(bool makeTypes = true) : GameSceneFixture(SessionOf({"neutral", "athens"}, 1, true)) {
        if (makeTypes) {
            auto& entities = dynamic_cast<RV3EntityManager&>(*session.GetEntityManager());
            entities.RegisterClass(&RV3EntityTypePrototypeOf<RV3EntityGUIPageLayoutType>::Instance(), "guipage");
            entities.RegisterClass(&RV3EntityGUISpriteGroupPrototype::Instance(), "guispritegroup");
        }
        // The cursor's clip position is read through the primary screen; the scene has no parent, so
        // a clip position is a point of the scene.
        session.GetDisplay()->AttachDevice(gfx9::null::CreateTestDevice());
        // Positions in the tests are written relative to the scene's width instead of a fixed
        // number, so they do not depend on this resolution.
        session.GetPrimaryScreen()->SetSize(1024, 768);
        Items();
        bar = &scene->GetResourceBar();
        bar->Init();
    }
    // The scene lives in the base class and would otherwise outlive the text tables, which are a
    // member of this class. Dropping it here also ends the bar that the raw pointer refers to.
    ~ResourceBarTest() override { scene.reset(); }

    kvworldtest::TestFaction& Player() { return *session.factions[1]; }
    // Runs the clock to that many seconds, then one frame of the scene's feed.
    void FrameAt(double seconds, bool immediate = false) {
        // Step takes milliseconds, and the difference to the current clock makes the argument an
        // absolute time. From 0 a call with 20.25 steps 20250 ms; a second call with 20.25 steps
        // nothing, so a loop can redraw at the same moment. Times within a test must not run
        // backwards.
        Step(static_cast<float>((seconds - game->GetGameTime().GetRealClock()) * 1000.0));
        // Expenses come before income here, the reverse of SetTotals, which takes income first.
        bar->SetValues(0, static_cast<float>(Player().GetExpenses()), static_cast<float>(Player().GetIncome()),
                       immediate);
        bar->Update();
    }
    // The icon's colour in the quad's 0xAARRGGBB.
    uint32_t IconColour() const {
        // Zero stands for a missing group or for a number of quads other than one. The colours
        // expected in the tests are opaque, so zero matches none of them.
        const RV3EntityGUISpriteGroup* icons = bar->GetIconGroup();
        if (!icons || icons->GetQuads().size() != 1) return 0;
        return icons->GetQuads()[0].colour[0];
    }
    // GetTooltip takes no point and goes by the cursor, so a test must place it before asking for
    // the tooltip.
    void Cursor(float x, float y) { session.GetCursorManager().SetClipPosition(RV3Vector(x, y)); }

    // Constructed before the constructor body, so the tables are there when Init runs.
    kvworldtest::GameTextTables texts;
    // Borrowed from the scene and valid until the scene is reset.
    KVResourceBar* bar = nullptr;
};

// At 20.25 s the pulse's triangle wave stands at 0.25: the pulsing channels are at 1 - 0.75 x 0.25.
constexpr float kPulse = 0.8125f;

TEST_F(ResourceBarTest, ALossShowsTheLossTextARedPulseAndAMinusInTheTooltip) {
    struct Case {
        int32_t income, expense;
        int32_t text;
        // The tooltip carries sign and amount apart: 100 - 150 gives "-" and "50", while a net of
        // zero takes "+".
        std::wstring sign, net;
        uint32_t colour;
    };
    const Case cases[] = {
        {100, 150, kTextLoss, L"-", L"50", ColourToARGB(1.0f, kPulse, kPulse, 1.0f)},
        {100, 100, kTextGain, L"+", L"0", ColourToARGB(1.0f, 1.0f, 1.0f, 1.0f)},
        {150, 100, kTextGain, L"+", L"50", ColourToARGB(1.0f, 1.0f, 1.0f, 1.0f)},
    };
    // A point inside the hot area, 0.1 from the right edge where the area reaches 0.25 inwards.
    Cursor(scene->GetWidth() - 0.1f, 0.03f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expense);
        Player().SetTotals(c.income, c.expense);
        // Shown at once and long after the start, so nothing counts as just changed.
        FrameAt(20.25, true);
        EXPECT_EQ(c.text, bar->GetItem(0).text.StringIndex());
        EXPECT_EQ(c.colour, IconColour());
        KVTooltipText tip;
        ASSERT_TRUE(bar->GetTooltip(tip));
        EXPECT_EQ(c.sign, Argument(tip.text, L"%NETSIGN%"));
        EXPECT_EQ(c.net, Argument(tip.text, L"%NETREVENUE%"));
        EXPECT_EQ(std::to_wstring(c.income), Argument(tip.text, L"%TOTALINC%"));
        EXPECT_EQ(std::to_wstring(c.expense), Argument(tip.text, L"%TOTALEXP%"));
    }
}

TEST_F(ResourceBarTest, TheTextElementShowsTheFiguresAndTheIconSitsInTheCorner) {
    Player().SetTotals(100, 150);
    FrameAt(20.25, true);
    const KVResourceItem& treasury = bar->GetItem(0);
    ASSERT_NE(nullptr, treasury.textElement);
    // The expense is marked red within the loss text itself, separately from the icon's pulse.
    EXPECT_EQ(L"<font em=\"0.85\">Costs <colour value=\"#ffff0000\">150</colour><br/>Income 100</font>",
              treasury.text.Expand());
    EXPECT_TRUE(treasury.text.Equals(treasury.shownText));
    // The comparison is exact, so the two subtractions stay separate; taking off 0.2375 in one go
    // could round differently.
    EXPECT_EQ(scene->GetWidth() - 0.1875f - 0.05f, treasury.textElement->GetPos().x);

    ASSERT_NE(nullptr, bar->GetIconGroup());
    ASSERT_EQ(1u, bar->GetIconGroup()->GetQuads().size());
    const RV3SpriteQuad& icon = bar->GetIconGroup()->GetQuads()[0];
    EXPECT_FLOAT_EQ(scene->GetWidth() - 0.04375f, icon.position[0][0]);
    EXPECT_FLOAT_EQ(0.0125f, icon.position[0][1]);
    // Cell 27 of the 16 x 16 atlas is column 11 of row 1, inset by half a texel.
    EXPECT_FLOAT_EQ(11 * 0.0625f + 0.001953125f, icon.uv[0][0]);
    // Row 1 starts at 1/16 = 0.0625. The inset of 1/512 is half a texel on a side of 256 texels.
    EXPECT_FLOAT_EQ(0.0625f + 0.001953125f, icon.uv[0][1]);
}

TEST_F(ResourceBarTest, AChangePulsesDarkForTenSecondsOfTheClockAndAnImmediateOneNot) {
    const uint32_t white = ColourToARGB(1.0f, 1.0f, 1.0f, 1.0f);
    const uint32_t dark = ColourToARGB(kPulse, kPulse, kPulse, 1.0f);
    Player().SetTotals(200, 100);
    // Sets the starting figures without a pulse, so the next frame has something to differ from.
    FrameAt(20.25, true);
    EXPECT_EQ(white, IconColour());

    Player().SetTotals(210, 100);
    FrameAt(20.25);
    // In a change all three colour channels darken together; in a loss red stays at full strength.
    EXPECT_EQ(dark, IconColour()) << "just changed";
    EXPECT_EQ(20.25, bar->GetItem(0).changeTime);
    FrameAt(30.0);
    EXPECT_NE(white, IconColour()) << "9.75 s after the change";
    // Exactly 10 s after 20.25, so the end of the period itself no longer pulses.
    FrameAt(30.25);
    EXPECT_EQ(white, IconColour()) << "10 s after the change";

    Player().SetTotals(50, 100);
    // The old change is 20 s past by now, which leaves the loss as the one reason to pulse. The
    // wave stands at 0.25 again, so kPulse still applies.
    FrameAt(40.25, true);
    EXPECT_EQ(20.25, bar->GetItem(0).changeTime) << "an immediate value records no change";
    EXPECT_EQ(ColourToARGB(1.0f, kPulse, kPulse, 1.0f), IconColour()) << "the loss pulses red";
}

TEST_F(ResourceBarTest, TheTooltipsBudgetArgumentsAreThePlayersLedgerByItsSources) {
    // Listed in the order of the ledger's index. The loop below reads it by that index up to
    // kBudgetSourceCount, so a new source needs its name here at the matching place.
    static const wchar_t* const kSources[] = {L"BASE",  L"CITY",     L"MINE",   L"WATCH",  L"SHRINE", L"SUPPLY",
                                              L"TRUCE", L"ALLIANCE", L"NATIVE", L"ALLIED", L"MERC"};
    KVEntityFaction::Budget& ledger = Player().Ledger();
    for (uint32_t source = 0; source < KVEntityFaction::kBudgetSourceCount; ++source) {
        // The figures differ by source and by column, so a mix-up shows: WATCH, source 3, has
        // income 103 and expense -203.
        ledger[source][0] = static_cast<int32_t>(100 + source);
        ledger[source][1] = -static_cast<int32_t>(200 + source);
    }
    // Totals that do not match the ledger's sums, so the arguments checked below cannot have come
    // from them. No frame runs either: the tooltip reads the faction when asked.
    Player().SetTotals(7, 9);
    Cursor(scene->GetWidth() - 0.2f, 0.05f);
    KVTooltipText tip;
    ASSERT_TRUE(bar->GetTooltip(tip));
    for (uint32_t source = 0; source < KVEntityFaction::kBudgetSourceCount; ++source) {
        SCOPED_TRACE(source);
        const std::wstring name = std::wstring(L"%") + kSources[source];
        EXPECT_EQ(std::to_wstring(100 + source), Argument(tip.text, name + L"INC%"));
        EXPECT_EQ(std::to_wstring(-static_cast<int32_t>(200 + source)), Argument(tip.text, name + L"EXP%"));
    }
    EXPECT_EQ(3583, tip.text.StringIndex());
    // The scene puts in the encyclopedia line of the article.
    tip.text.SetArgument(L"%MOREINFO%", L"");
    EXPECT_EQ(L"Treasury<br/>Your gold and its daily income.", tip.text.Expand());
    EXPECT_EQ(445u, tip.subject);
}

// The comparisons are strict. A point exactly on the left, top or bottom bound misses, while the
// next float inwards from the left or top hits.
TEST_F(ResourceBarTest, TheHotAreasBoundsBelongToNoItem) {
    const float left = scene->GetWidth() - 0.25f;
    struct Case {
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        {left, 0.03f, false},
        {std::nextafter(left, 2.0f), 0.03f, true},
        {left + 0.1f, 0.0125f, false},
        {left + 0.1f, std::nextafter(0.0125f, 1.0f), true},
        {left + 0.1f, 0.0125f + 0.04375f, false},
        {left - 0.1f, 0.03f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(c.inside ? &bar->GetItem(0) : nullptr, bar->FindItemAt(c.x, c.y));
    }
}

TEST_F(ResourceBarTest, OutsideTheAreaTheTooltipIsLeftUntouched) {
    Cursor(scene->GetWidth() - 0.4f, 0.03f);
    KVTooltipText tip;
    // A marker value: the tooltip must come back with it when there is nothing to show.
    tip.subject = 7;
    EXPECT_FALSE(bar->GetTooltip(tip));
    EXPECT_EQ(7u, tip.subject);
    EXPECT_EQ(-1, tip.text.StringIndex());
}

// A program whose types cannot be made: the bar has no text and no icon, and runs all the same.
class ResourceBarWithoutTypesTest : public ResourceBarTest {
protected:
    // The base constructor still calls Init, now with neither class registered.
    ResourceBarWithoutTypesTest() : ResourceBarTest(false) {}
};

TEST_F(ResourceBarWithoutTypesTest, AnInitThatMadeNothingLeavesTheBarWorking) {
    EXPECT_EQ(nullptr, bar->GetItem(0).textElement);
    EXPECT_EQ(nullptr, bar->GetIconGroup());
    Player().SetTotals(100, 150);
    FrameAt(1.0);
    bar->Layout();
    // The text is still chosen from the figures, though there is no element to show it.
    EXPECT_EQ(kTextLoss, bar->GetItem(0).text.StringIndex());
    EXPECT_EQ(nullptr,
              scene->FindChild("Items", kRV3ClassUNKN, false)->FindChild("Resource Text", kRV3ClassUNKN, false));
}

}  // namespace resourcebartest
