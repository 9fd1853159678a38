// News tags: entering the message log one a second, sliding into their rows,
// the truce notices' times and costs, and the explicit news's tooltip.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SilentWorldEvents.h"
#include "CmdObjectTestKinds.h"
#include "game/present/KVExplicitNewsTag.h"
#include "game/present/KVTruceCostNewsTag.h"
#include "game/present/KVTruceViolationNewsTag.h"
#include "game/world/KVWorldEvents.h"
#include "platform/CrtRand.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/types/RV3MacroArgumentBase.h"

using namespace kvworldtest;

namespace {

using Status = KVEntityFaction::FactionRelation::Status;

// Hears only the interface sounds.
struct SoundEvents : kvtest::SilentWorldEvents {
    // Sounds are kept in the order played, so a test can check both how many there were and which.
    void PlayInterfaceSound(int32_t sound) override { sounds.push_back(sound); }
    void AddLogMessage(std::unique_ptr<RV3XMLTree>, int32_t) override {}
    void ShowTip(int32_t) override {}
    std::vector<int32_t> sounds;
};

// A news entry without texts of its own.
struct PlainNews : KVNewsTag {
    explicit PlainNews(RV3EntityGUIWindow* parent) : KVNewsTag(false, false, parent) {}
    KVTagTooltip& GetTooltip() override { return Tooltip(); }
};

// The value of the first argument of that name in the macro's tree, as text.
std::wstring ArgumentText(const RV3MacroString& macro, const std::wstring& name) {
    // Searches depth first, in argument order. A direct match is returned even when its text is
    // empty, but an empty result from a nested macro counts as not found and the search goes on.
    // The empty string at the end therefore also means that no argument has the name.
    for (const auto& argument : macro.Arguments()) {
        if (argument->Name() == name) return argument->ValueText();
        if (const auto* nested = dynamic_cast<const RV3MacroString*>(argument.get())) {
            std::wstring found = ArgumentText(*nested, name);
            if (!found.empty()) return found;
        }
    }
    return L"";
}

// Returns the macro argument of that name itself, for checks on its string index or its own
// arguments. Plain arguments are skipped even if the name fits, a match is taken before its
// contents are searched, and null means there is none. The pointer refers into the macro passed
// in, so it must not be used after that macro is gone.
const RV3MacroString* NestedMacro(const RV3MacroString& macro, const std::wstring& name) {
    for (const auto& argument : macro.Arguments()) {
        const auto* nested = dynamic_cast<const RV3MacroString*>(argument.get());
        if (!nested) continue;
        if (argument->Name() == name) return nested;
        if (const RV3MacroString* found = NestedMacro(*nested, name)) return found;
    }
    return nullptr;
}

class NewsTest : public ::testing::Test {
protected:
    NewsTest() {
        // Key texts are built from the engine's own table.
        static const RV3LanguageModule* const modules[] = {&RV3EngineLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
        // The order gives the faction numbers used below: 0 neutral, 1 athens, which is the
        // player, and 2 sparta.
        for (const char* name : {"neutral", "athens", "sparta"}) {
            types.push_back(std::make_unique<TestFactionType>(name));
            factions.push_back(new TestFaction(types.back().get()));
            game.GetFactionTable().AddFaction(factions.back());
        }
        game.GetFactionTable().SetPlayerFactionIndex(1);
        auto background = std::make_unique<RV3EntityGUIWindow>(nullptr);
        // The top edge at 0.8 is what the expected heights below are worked out from, as the log's
        // rows stack upwards from it.
        background->SetRect(0.0f, 0.8f, 0.3f, 0.1f);
        logBackground = background.get();
        // The scene owns the window from here on; logBackground only points at it. The name has to
        // match the one the news looks for, since removing the child of that name keeps news out
        // of the log.
        scene.AddChild(std::move(background), "MessageLogBackground", 0.0f);
        // Fixed seeds make the random draws the same in each test and each run.
        plat::crt::srand(11);
        plat::crt::showSrand(11);
    }

    std::vector<std::unique_ptr<TestFactionType>> types;  // outlive the game's factions
    TestApp                   host;
    KVGame&                   game = host.game;
    std::vector<TestFaction*> factions;  // owned by the game
    RV3EntityGUIWindowType    sceneType{&host.app, nullptr};
    RV3EntityGUIWindow        scene{&sceneType};
    RV3EntityGUIWindow*       logBackground = nullptr;
    SoundEvents               events;
};

TEST_F(NewsTest, NewsEntersTheLogOneASecondOldestFirstWithTheSound) {
    PlainNews first(&scene), second(&scene), third(&scene);
    // The scene puts each new entry at the front of its list.
    const std::vector<KVTagBase*> list = {&third, &second, &first};
    // The caller keeps the timer between calls. It gathers the seconds passed, and an entry is let
    // in when it reaches 1, which sets it back to 0.
    float timer = 0.0f;
    KVNewsTag::ArrangeLog(list, timer, 0.5f, &events);
    EXPECT_FALSE(first.IsInLog());
    // The second half second completes the first one. The oldest entry goes in, although it stands
    // last in the list, and the others wait for a second of their own.
    KVNewsTag::ArrangeLog(list, timer, 0.5f, &events);
    EXPECT_TRUE(first.IsInLog());
    EXPECT_FALSE(second.IsInLog());
    EXPECT_FLOAT_EQ(timer, 0.0f);
    KVNewsTag::ArrangeLog(list, timer, 0.99f, &events);
    EXPECT_FALSE(second.IsInLog());
    // 0.99 was just short; this last hundredth lets the second entry in.
    KVNewsTag::ArrangeLog(list, timer, 0.01f, &events);
    EXPECT_TRUE(second.IsInLog());
    KVNewsTag::ArrangeLog(list, timer, 1.0f, &events);
    EXPECT_TRUE(third.IsInLog());
    // No time passes in this call, so nothing more enters and the sound count stays at three, one
    // for each entry.
    KVNewsTag::ArrangeLog(list, timer, 0.0f, &events);
    EXPECT_EQ(events.sounds, (std::vector<int32_t>{4, 4, 4}));
    EXPECT_EQ(third.GetRow(), 0u) << "the latest sits next to the log's background";
    EXPECT_EQ(second.GetRow(), 1u);
    EXPECT_EQ(first.GetRow(), 2u);

    // Nothing is waiting any more, so the timer runs on, but it stops at 30.
    KVNewsTag::ArrangeLog(list, timer, 100.0f, &events);
    EXPECT_FLOAT_EQ(timer, 30.0f) << "the timer is capped";
}

TEST_F(NewsTest, WithoutTheLogBackgroundNewsWaitsBelowTheScreen) {
    scene.RemoveChild("MessageLogBackground");
    scene.SetRect(0.0f, 0.0f, 1.0f, 1.0f);
    PlainNews news(&scene);
    // More than the second needed has already passed, so the missing background is what keeps the
    // news out.
    float timer = 5.0f;
    KVNewsTag::ArrangeLog({&news}, timer, 1.0f, &events);
    EXPECT_FALSE(news.IsInLog());
    EXPECT_TRUE(events.sounds.empty());
    news.Update(16.0f);
    // That is 1.0125, just past the bottom edge of a scene of height 1.
    EXPECT_FLOAT_EQ(news.GetAnchorY(), 1.0f + 0.025f - 0.0125f);
    EXPECT_FLOAT_EQ(news.GetAnchorX(), 0.025f + 0.0125f);
}

TEST_F(NewsTest, NewsFallingOntoItsRowBouncesAtHalfItsSpeed) {
    PlainNews news(&scene);
    news.EnterLog();
    // Heights grow downwards, so a positive speed falls and a negative one rises.
    news.SetVerticalSpeed(0.6f);
    // A step long enough to reach the row in one go. The news is set on the row exactly, not past
    // it, and its speed of 0.6 turns into -0.3.
    news.Update(2000.0f);
    // Row 0 under the background at 0.8: 0.8 - 0.025 - 0.01875.
    EXPECT_FLOAT_EQ(news.GetAnchorY(), 0.75625f);
    EXPECT_FLOAT_EQ(news.GetVerticalSpeed(), -0.3f);

    // It rises and falls back until it rests.
    for (int frame = 0; frame < 400 && news.GetVerticalSpeed() != 0.0f; ++frame) news.Update(16.0f);
    EXPECT_FLOAT_EQ(news.GetVerticalSpeed(), 0.0f);
    EXPECT_NEAR(news.GetAnchorY(), 0.75625f, 1e-4f);
}

TEST_F(NewsTest, ARowAboveRisesAtFullSpeed) {
    scene.SetRect(0.0f, 0.0f, 1.0f, 1.0f);
    PlainNews news(&scene);
    // Gives the news its waiting position first, so the next update has a place to start from.
    news.Update(0.0f);  // waiting below the screen
    news.EnterLog();
    news.SetRow(3);
    news.Update(100.0f);  // from the log's start line
    EXPECT_LT(news.GetVerticalSpeed(), 0.0f);
    // The start line is at 0.8125, and row 3 lies above it, so after one step the height must
    // already be smaller.
    EXPECT_LT(news.GetAnchorY(), 0.8f + 0.025f - 0.0125f);
}

TEST_F(NewsTest, TheTruceTimeShowsTheSecondsLeftAndNeverGoesNegative) {
    const float s = KVTuning::kSecondsPerGameDay;
    // The first argument is the current day and the second the day the count began. The limit is
    // 15 days: nothing passed leaves 15, ten days passed leave 5, and from 15 on the result is 0.
    // Days are turned into seconds before the fraction is cut off.
    EXPECT_EQ(KVTruceViolationNewsTag::SecondsLeft(5.0f, 5.0f), static_cast<int32_t>(15.0f * s));
    EXPECT_EQ(KVTruceViolationNewsTag::SecondsLeft(10.5f, 0.5f), static_cast<int32_t>(5.0f * s));
    EXPECT_EQ(KVTruceViolationNewsTag::SecondsLeft(15.5f, 0.5f), 0);
    EXPECT_EQ(KVTruceViolationNewsTag::SecondsLeft(40.0f, 0.5f), 0);

    auto& relation = game.GetFactionRelation(1, 2);
    // An empty reference is enough, because the notice stays for as long as the list of violators
    // has an entry.
    relation.violators.push_back(KVCmdObject::Ref());
    KVTruceViolationNewsTag news(2, &scene);
    // Day 30 is past the limit. The notice shows 0 but stays, so running out of time does not
    // dismiss it by itself.
    game.SetGameDay(30.0f);
    news.Update(0.0f);
    EXPECT_EQ(news.GetText().StringIndex(), 3689);
    EXPECT_EQ(ArgumentText(news.GetText(), L"%TIME%"), L"0");
    EXPECT_FALSE(news.IsDismissed());
    relation.violators.clear();
    news.Update(0.0f);
    EXPECT_TRUE(news.IsDismissed()) << "no offender is left";
}

TEST_F(NewsTest, ACostThePlayerCannotBearShowsRedAndItsPrimaryKeyDoesNothing) {
    auto& relation = game.GetFactionRelation(1, 2);
    relation.status = Status::Truce;
    // Both values are set so that a primary key that wrongly acted would show: the cost would be
    // recalculated and the day set back to 0.
    relation.activeCost = -50;
    relation.costChangeDay = 2.0f;
    factions[1]->SetTotals(100, 1100);
    KVTruceCostNewsTag news(2, &scene);
    ASSERT_FALSE(news.CanBearCost());
    const KVTagTooltip& tooltip = news.GetTooltip();
    EXPECT_EQ(tooltip.text.StringIndex(), 3617);
    EXPECT_EQ(ArgumentText(tooltip.text, L"%CLR%"), L"#f00");
    // The sign is shown apart from the amount and is turned round: an active cost of -50 reads as
    // + and 50.
    EXPECT_EQ(ArgumentText(tooltip.text, L"%CURSIGN%"), L"+");
    EXPECT_EQ(ArgumentText(tooltip.text, L"%ACTIVECOST%"), L"50");
    const RV3MacroString* command = NestedMacro(tooltip.text, L"%COMMAND1%");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->StringIndex(), 3623);
    EXPECT_NE(NestedMacro(*command, L"%ERROR%"), nullptr) << "the error of too little gold";
    // The key press is passed on although the cost cannot be borne; the tag itself has to refuse
    // it.
    news.OnPrimary();
    EXPECT_EQ(relation.activeCost, -50);
    EXPECT_FLOAT_EQ(relation.costChangeDay, 2.0f);

    // The same tag is used again. The tooltip is built from the current totals when asked for, so
    // the colour and the command change without a new tag.
    factions[1]->SetTotals(100000, 0);
    ASSERT_TRUE(news.CanBearCost());
    EXPECT_EQ(ArgumentText(news.GetTooltip().text, L"%CLR%"), L"#fff");
    EXPECT_EQ(NestedMacro(news.GetTooltip().text, L"%COMMAND1%")->StringIndex(), 3621);
    news.OnPrimary();
    // Accepting takes over the relation's present cost for faction 1, the player, and sets the day
    // of change back to 0.
    EXPECT_EQ(relation.activeCost, relation.GetCost(1));
    EXPECT_FLOAT_EQ(relation.costChangeDay, 0.0f);
}

TEST_F(NewsTest, AnExplicitNewsWithoutCommandsHasAnEmptyTooltip) {
    // The fifth argument is the primary command, and 0 means there is none. With no hide command
    // either, the tooltip has no string, marked by the index -1, and no arguments.
    KVExplicitNewsTag plain(3, 4, 700, {0.1f, 0.2f, 0.3f, 0.4f}, 0, 701, L"tip", L"", L"", false, false, &scene);
    const KVTagTooltip& empty = plain.GetTooltip();
    EXPECT_EQ(empty.text.StringIndex(), -1);
    EXPECT_TRUE(empty.text.Arguments().empty());
    EXPECT_EQ(plain.GetText().StringIndex(), 3689);
    EXPECT_EQ(plain.GetColour()[3], 0.4f);

    KVExplicitNewsTag primary(3, 4, 700, {0, 0, 0, 1}, 702, 701, L"tip", L"", L"", false, false, &scene);
    const KVTagTooltip& one = primary.GetTooltip();
    EXPECT_EQ(one.text.StringIndex(), 3617);
    EXPECT_EQ(one.flag, 1);
    // The command line in the tooltip has its own string for each combination: 3638 for a primary
    // command alone, and 3608 when the last flag adds the second one.
    EXPECT_EQ(NestedMacro(one.text, L"%TIPCOMMAND%")->StringIndex(), 3638);

    KVExplicitNewsTag both(3, 4, 700, {0, 0, 0, 1}, 702, 701, L"tip", L"", L"", false, true, &scene);
    EXPECT_EQ(NestedMacro(both.GetTooltip().text, L"%TIPCOMMAND%")->StringIndex(), 3608);
}

TEST_F(NewsTest, HideEndsOnlyANewsThatClosesOnHide) {
    KVExplicitNewsTag keeps(3, 4, 700, {0, 0, 0, 1}, 0, 701, L"", L"", L"", false, false, &scene);
    // Hiding may be called on a news that does not close on it, and then leaves it in place.
    keeps.OnHide();
    EXPECT_FALSE(keeps.IsDismissed());
    KVExplicitNewsTag closes(3, 4, 700, {0, 0, 0, 1}, 0, 701, L"", L"", L"", true, true, &scene);
    closes.OnHide();
    EXPECT_TRUE(closes.IsDismissed());
    KVExplicitNewsTag primary(3, 4, 700, {0, 0, 0, 1}, 5, 701, L"", L"", L"", true, false, &scene);
    // The primary command also ends a news built with the closing flag, even with the flag after
    // it off.
    primary.HandlePrimary();
    EXPECT_TRUE(primary.IsDismissed());
}

}  // namespace
