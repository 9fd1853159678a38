// The developers' commands on units and brigades: "listactions" writes a unit
// type's actions to the script's log, "debugaction" and "debugunitstance" set
// the units' and brigades' overrides, "debugbrigadeformation" and
// "debugbrigadegoal" choose what the debug views show.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "../../ai/AITestKinds.h"
#include "BrigadeCommandFixture.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigade.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVCollisionManager.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/scripts/KVDevelopmentScriptCommands.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/units/KVUnitAction.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/script/RV3Script.h"

namespace {

using brigadecommandstest::BrigadeCommandTest;
using scriptstest::Raised;
constexpr int kUnitDebugDone = RV3ScriptCommand::kDone;

// The debug settings are the program's, not a game's: each test starts and ends with none.
struct UnitDebugSettings {
    UnitDebugSettings() { Clear(); }
    ~UnitDebugSettings() { Clear(); }
    static void Clear() {
        KVUnitActionDebugFilter::Get() = KVUnitActionDebugFilter();
        KVBrigade::SetStanceOverride(0);
        KVEntityWorldScene::debugFormationBrigade = {};
        KVCollisionManager::SetDebugBrigade({});
    }
};

// Two brigades of the same type stand at one spot: "scouts", added with no faction named, and "k1"
// of the faction Kyme. The tests reach them by tag or by ID.
class scriptUnitDebug : public BrigadeCommandTest {
protected:
    scriptUnitDebug() {
        EXPECT_EQ(Run(L"addbrigade -pos 190 86 -tag scouts cmdfoot"), kUnitDebugDone);
        EXPECT_EQ(Run(L"addbrigade -faction Kyme -pos 190 86 -tag k1 cmdfoot"), kUnitDebugDone);
    }

    // Hands out the type the entity manager itself holds, not a copy, so actions added to it are
    // what a later listactions line finds. The pointer is not checked: "cmdman" must already be
    // defined.
    KVEntityUnitType& ManType() {
        auto& entities = dynamic_cast<RV3EntityManager&>(*host.GetEntityManager());
        return *dynamic_cast<KVEntityUnitType*>(entities.FindEntityType("unit", "cmdman", KVEntityUnitType::kClassId));
    }
    // Appends to the list of the action's type, so actions of one type keep the order they were
    // added in. The type is used as an index and must be a real one; NoType is only for nextType,
    // where it means that no action follows.
    static void AddDebugAction(KVUnitMode& mode, int32_t type, const std::string& variant,
                               int32_t nextType = KVUnitAction::NoType, const std::string& nextVariant = "") {
        auto action = std::make_unique<KVUnitAction>();
        action->type = type;
        action->variant = variant;
        action->nextType = nextType;
        action->nextVariant = nextVariant;
        mode.actions[static_cast<std::size_t>(type)].push_back(std::move(action));
    }
    // What the line writes to its script's log.
    std::wstring Logged(const std::wstring& line) {
        // The line is executed by hand on a script of its own, because the listing goes to the log
        // of the script passed to Execute. The script owns its stream, but that stream only
        // borrows the buffer of the local log, so the text can still be read here afterwards.
        RV3Script*          script = CreateScript(L"", L"listing");
        std::wostringstream log;
        script->SetLog(std::make_unique<std::wostream>(log.rdbuf()));
        EXPECT_EQ(CreateCommand(line)->Execute(0.0f, 0.0f, script), kUnitDebugDone);
        // The scripts go while log is still alive, since the script's stream points into its
        // buffer.
        Scripts().GetScripts().Clear();
        return log.str();
    }

    // As a member it is built after the base fixture and destroyed before it, so the static
    // references to brigades are dropped while the game that holds those brigades still exists.
    UnitDebugSettings settings;
};

TEST_F(scriptUnitDebug, ListActionsWritesTheModesActionsInTypeOrder) {
    KVEntityUnitType& man = ManType();
    KVUnitMode&       foot = *man.GetMode(KVUnitMode::Foot);
    // The mode's own Idle, which the units on the map play, stays first in its type's list.
    AddDebugAction(foot, KVUnitAction::Walk, "stride");
    // Added after a Walk action yet listed before it: the listing goes by type first and by order
    // of adding only within a type.
    AddDebugAction(foot, KVUnitAction::Idle, "rest");
    AddDebugAction(foot, KVUnitAction::Walk, "march", KVUnitAction::Stop, "halt");
    // The type has no Routing mode until this line gives it one. Horseback is left without one,
    // which the last check of this test relies on.
    man.modes[KVUnitMode::Routing] = std::make_unique<KVUnitMode>(KVUnitMode::Routing);
    AddDebugAction(*man.GetMode(KVUnitMode::Routing), KVUnitAction::Routed, "flee", KVUnitAction::Dying, "");

    // With no mode named the Foot mode is listed. An action without a variant still gets the space
    // before it, hence the two spaces after the first Idle; the arrow part appears only for an
    // action with a next type.
    EXPECT_EQ(Logged(L"listactions cmdman"),
              L"Defined Actions:\nIdle  \nIdle rest \nWalk stride \nWalk march -> Stop halt\n");
    EXPECT_EQ(Logged(L"listactions cmdman Routing"), L"Defined Actions:\nRouted flee -> Dying \n");

    const std::string syntax = "\nSyntax: listactions [objtype] [foot|routing|horseback|footpack|footsword]";
    // The mode word is checked as the line is read, so creating the command is enough to raise.
    // The case of the word does not matter, as "Routing" above shows.
    EXPECT_EQ(Raised([&] { CreateCommand(L"listactions cmdman slave"); }), "Unrecognized unit mode." + syntax);
    EXPECT_EQ(Raised([&] { Run(L"listactions nobody"); }), "Unit type not found: nobody");
    EXPECT_EQ(Raised([&] { Run(L"listactions cmdman horseback"); }), "Mode not defined for unit.");
}

TEST_F(scriptUnitDebug, DebugActionSetsTheUnitsActionFilter) {
    const int32_t Walk = KVUnitAction::Walk;
    const int32_t Stop = KVUnitAction::Stop;
    // The expected filter per line, with -1 or an empty text for whatever the line leaves out. A
    // word after the type is the next type if it names an action, as in "Walk Stop", and otherwise
    // the variant, as in "Walk stride". After a quoted empty word the next type stays -1 and
    // "halt" becomes the next variant.
    const struct {
        const wchar_t* line;
        int32_t        type, next, unit, brigade;
        const char*    variant;
        const char*    nextVariant;
    } cases[] = {
        {L"debugaction unit 812 walk", Walk, -1, 812, -1, "", ""},
        {L"debugaction Walk Stop", Walk, Stop, -1, -1, "", ""},
        {L"debugaction Walk stride Stop halt", Walk, Stop, -1, -1, "stride", "halt"},
        {L"debugaction brigade 9 Walk stride", Walk, -1, -1, 9, "stride", ""},
        {L"debugaction Walk '' halt", Walk, -1, -1, -1, "", "halt"},
        {L"debugaction", -1, -1, -1, -1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        // Every field starts filled, so a case passes only if the command also resets what its
        // line does not name: a bare "debugaction" must turn unit 5 and brigade 6 into -1 and
        // empty both variants.
        KVUnitActionDebugFilter::Get() = {.actionType = 3, .unitId = 5, .brigadeId = 6, .variant = "x", .nextType = 4,
                                          .nextVariant = "y"};
        ASSERT_EQ(Run(c.line), kUnitDebugDone);
        const KVUnitActionDebugFilter& filter = KVUnitActionDebugFilter::Get();
        EXPECT_EQ(filter.actionType, c.type);
        EXPECT_EQ(filter.nextType, c.next);
        EXPECT_EQ(filter.unitId, c.unit);
        EXPECT_EQ(filter.brigadeId, c.brigade);
        EXPECT_EQ(filter.variant, c.variant);
        EXPECT_EQ(filter.nextVariant, c.nextVariant);
    }
    // A bare number is not taken for a unit's ID without the word "unit" before it. In the next
    // line "stride" passes as a variant, but the word after a variant has to name an action.
    EXPECT_EQ(Raised([&] { CreateCommand(L"debugaction 812"); }), "Unrecognized unit action: 812.");
    EXPECT_EQ(Raised([&] { CreateCommand(L"debugaction Walk stride Jump"); }), "Unrecognized unit action: Jump.");
}

TEST_F(scriptUnitDebug, DebugUnitStanceReadsItsTwoWordsExactly) {
    const struct {
        const wchar_t* line;
        int32_t        stance;
    } cases[] = {{L"debugunitstance combat", 1}, {L"debugunitstance normal", 2}, {L"debugunitstance Combat", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        // No line yields -1, so the 0 expected for "Combat" shows that the command wrote it. A
        // word in the wrong case is not refused; it sets the override to 0.
        KVBrigade::SetStanceOverride(-1);
        ASSERT_EQ(Run(c.line), kUnitDebugDone);
        EXPECT_EQ(KVBrigade::GetStanceOverride(), c.stance);
    }
    EXPECT_THROW(CreateCommand(L"debugunitstance"), RV3ExceptionUnexpectedEndOfParams);
}

TEST_F(scriptUnitDebug, DebugBrigadeFormationAndGoalShowABrigade) {
    KVBrigade& scouts = *Tagged("scouts");
    KVBrigade& k1 = *Tagged("k1");
    KVEntityFaction* kyme = game().GetFactionTable().GetFaction(2);
    kyme->SetAISession(&game().GetAISession());
    const KVAIGoal::GoalRef goal = (new kvaitest::KindGoal(kyme, KVAIGoal::kGoalDefend))->GetSelf();
    const KVFactionTaskForce::Ref force = (new KVFactionTaskForce(kyme))->GetSelf();
    // The command reaches a goal by way of the brigade's task force, so the force needs its goal
    // and k1 needs the force before "debugbrigadegoal k1" can find anything.
    force->SetGoal(goal);
    k1.SetTaskForce(force, 0);

    ASSERT_EQ(Run(L"debugbrigadeformation " + std::to_wstring(scouts.GetID())), kUnitDebugDone);
    EXPECT_EQ(KVEntityWorldScene::debugFormationBrigade.Get(), &scouts);
    // One line sets both the scene's brigade and the collision manager's. The latter is held as a
    // KVRegionOccupant, so the brigade is cast to that base before the pointers are compared.
    EXPECT_EQ(KVCollisionManager::GetDebugBrigade().Get(), static_cast<KVRegionOccupant*>(&scouts));
    ASSERT_EQ(Run(L"debugbrigadegoal k1"), kUnitDebugDone);
    EXPECT_EQ(game().GetAISession().DebugGoal().Get(), goal.Get());

    // A brigade outside a task force, a city: nothing changes.
    for (const wchar_t* line : {L"debugbrigadegoal scouts", L"debugbrigadegoal 700", L"debugbrigadeformation Abdera"}) {
        SCOPED_TRACE(ToUTF8(line));
        // An object that exists but does not fit is passed over quietly and the line still counts
        // as done; only the lines in the table below raise.
        ASSERT_EQ(Run(line), kUnitDebugDone);
        EXPECT_EQ(game().GetAISession().DebugGoal().Get(), goal.Get());
        EXPECT_EQ(KVEntityWorldScene::debugFormationBrigade.Get(), &scouts);
    }
    const struct {
        const wchar_t* line;
        std::string    message;
    } refused[] = {
        {L"debugbrigadegoal nobody", "Object not found."},
        {L"debugbrigadeformation 999", "Object not found."},
        {L"debugbrigadeformation", ToUTF8(scriptstest::EngineText(51)) + "\nSyntax: DebugBrigadeFormation [objectid|tag]"},
        {L"debugbrigadegoal", ToUTF8(scriptstest::EngineText(51)) + "\nSyntax: debugbrigadegoal [objectid|tag]"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(ToUTF8(c.line));
        EXPECT_EQ(Raised([&] { Run(c.line); }), c.message);
        EXPECT_EQ(game().GetAISession().DebugGoal().Get(), goal.Get());
        EXPECT_EQ(KVEntityWorldScene::debugFormationBrigade.Get(), &scouts);
    }
    // The game outlives the references held in this body, so k1 leaves the force before they go.
    k1.SetTaskForce(KVFactionTaskForce::Ref(), 0);
}

// Each debug line written back reads as the same command again: a pending one survives a saved game.
TEST_F(scriptUnitDebug, DebugLinesAreWrittenInTheirReadersForm) {
    // Writing normalises a line: mode words become lower case, action names take their defined
    // spelling, a stance word that was not recognised becomes "none", and a space inside a quoted
    // tag is written with a backslash before it.
    const struct {
        const wchar_t* line;
        const wchar_t* written;
    } cases[] = {
        {L"listactions cmdman", L"listactions cmdman"},
        {L"listactions cmdman ROUTING", L"listactions cmdman routing"},
        {L"debugaction", L"debugaction"},
        {L"debugaction unit 812 walk", L"debugaction unit 812 Walk"},
        {L"debugaction brigade 9 Walk stride Stop halt", L"debugaction brigade 9 Walk stride Stop halt"},
        {L"debugaction Walk '' halt", L"debugaction Walk '' halt"},
        {L"debugaction Walk stride", L"debugaction Walk stride"},
        {L"debugunitstance combat", L"debugunitstance combat"},
        {L"debugunitstance Combat", L"debugunitstance none"},
        {L"debugunitstance normal", L"debugunitstance normal"},
        {L"debugbrigadeformation 'west gate'", L"debugbrigadeformation west\\ gate"},
        {L"debugbrigadegoal 17", L"debugbrigadegoal 17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        // The command's name is the line up to its first space, or the whole line when it has
        // none, as with the bare "debugaction".
        const std::wstring name(c.line, std::wstring(c.line).find(L' ') == std::wstring::npos
                                            ? std::wstring(c.line).size()
                                            : std::wstring(c.line).find(L' '));
        const std::wstring written = Written(c.line, name);
        EXPECT_EQ(written, c.written);
        // The written form must be stable even where it differs from the line typed: "Combat" is
        // written as "none", and "none" read again is written as "none".
        EXPECT_EQ(Written(written, name), written);
        EXPECT_TRUE(CreateCommand(written)->MayRunFromSavedGame());
    }
}

}  // namespace
