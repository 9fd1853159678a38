/*
 * Checks how script command names get into the script manager and what becomes of them there. Game
 * rows, live or placeholder, go through one registration call; the tests then make commands from
 * text lines, read whole scripts, and write them back through the same manager. One group of tests
 * compares the set of registered names with the table and the engine's list. Another raises errors
 * on purpose and compares their full text. The last group binds and clones the factories
 * themselves. Several tests register the name "record", and a repeated name raises, so the tests
 * count on each having a manager of its own.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "ScriptCommandFixture.h"
#include "game/app/KVApp.h"
#include "game/scripts/KVScriptCommandAddPressurePlate.h"
#include "game/scripts/KVTutorialScriptCommands.h"
#include "game/scripts/KVAIDebugScriptCommands.h"
#include "game/scripts/KVAIDirectionScriptCommands.h"
#include "game/scripts/KVObjectStateScriptCommands.h"
#include "game/scripts/KVRosterScriptCommands.h"
#include "game/scripts/KVUnitGeneralScriptCommands.h"
#include "game/scripts/KVScriptCommandRow.h"
#include "game/scripts/KVBrigadeSetupScriptCommands.h"
#include "game/scripts/KVCameraScriptCommands.h"
#include "game/scripts/KVReportScriptCommands.h"
#include "game/scripts/KVSaveCaptionScriptCommands.h"
#include "game/scripts/KVSoundScriptCommands.h"
#include "game/scripts/KVScriptCommands.h"
#include "game/scripts/KVDevelopmentScriptCommands.h"
#include "game/scripts/KVFactionBoundaryScriptCommands.h"
#include "game/scripts/KVFlowScriptCommands.h"
#include "game/scripts/KVGameFileScriptCommands.h"
#include "game/scripts/KVInformScriptCommands.h"
#include "game/scripts/KVObjectOrderScriptCommands.h"
#include "game/scripts/KVObjectStateScriptCommands.h"
#include "game/scripts/KVRosterScriptCommands.h"
#include "game/scripts/KVUnitGeneralScriptCommands.h"
#include "game/scripts/KVRuleScriptCommands.h"
#include "game/scripts/KVScriptCommandDraw.h"
#include "game/scripts/KVScriptCommandPause.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3ScriptReader.h"
#include "rv3/types/RV3CommonSerializer.h"

using scriptstest::Raised;
using scriptstest::RecordCommand;
using scriptstest::ScriptCommandTest;

namespace {

// Collects the names from the game's table itself, not from a manager, so a test's own row such as
// "record" does not appear here. Placeholder rows are left out because registration skips them.
std::set<std::wstring> LiveGameNames() {
    std::set<std::wstring> names;
    for (const KVScriptCommandRow& row : GameScriptCommandRows())
        if (row.IsLive()) names.emplace(row.name);
    return names;
}

// Takes just the keys of the command map. As a sorted set they can be compared with a list put
// together in any order, and a mismatch prints the names on both sides.
std::set<std::wstring> RegisteredNames(const RV3ScriptManager& scripts) {
    std::set<std::wstring> names;
    for (const auto& [name, factory] : scripts.GetCommands()) names.insert(name);
    return names;
}

// Builds the error text a reader is expected to raise for a name it does not know. The wording
// comes from the engine's text 49, with the name put in wherever %COMMAND% stands, so the tests
// don't hold a second copy of the sentence.
std::wstring UnknownCommandText(const std::wstring& name) {
    std::wstring text = scriptstest::EngineText(49);
    ReplaceAll(text, L"%COMMAND%", name);
    return text;
}

}  // namespace

// Adds nothing to the shared fixture; it gives these tests a suite name of their own. Scripts(),
// CreateCommand(), CreateScript() and host, used below, all come from the base.
class scriptRegistry : public ScriptCommandTest {};

// The program's own constructor registers the game's rows after the engine's
// commands: the map holds both, and every class writes back under its name.
TEST_F(scriptRegistry, TheApplicationsConstructionRegistersTheEngineAndEveryLiveRow) {
    // Constructing the application is the step under test: nothing is registered by hand here, so
    // whatever the manager holds was put there by the constructor.
    KVApp app;
    const RV3ScriptManager& scripts = app.GetScriptManager();

    // An engine application without the game gives the baseline. Its names are checked against the
    // engine's own list first, so the union built below starts from a set already known to be
    // right.
    RV3App bare;
    const std::set<std::wstring> engine = RegisteredNames(bare.GetScriptManager());
    EXPECT_EQ(engine, std::set<std::wstring>(EngineScriptCommandNames().begin(), EngineScriptCommandNames().end()));
    // The count is pinned apart from the list, because the comparison above would still pass if a
    // name vanished from both sides at once.
    EXPECT_EQ(engine.size(), 28u);

    // The expected content is the union of engine names and live rows. Comparing whole sets
    // catches both directions: a live row that was not registered, and a registered name that
    // belongs to neither group.
    std::set<std::wstring> expected = engine;
    const std::set<std::wstring> live = LiveGameNames();
    expected.insert(live.begin(), live.end());
    EXPECT_EQ(RegisteredNames(scripts), expected);
    // Guards against an empty pass: if no row counted as live and none were registered, the set
    // comparison above would still hold.
    EXPECT_TRUE(live.count(L"addpressureplate"));

    // One type-map entry per class: each made command finds its own name again.
    for (const std::wstring& name : expected) {
        // at() throws for a missing name, and the set comparison before it does not stop the test,
        // so a missing command also ends the test here with an exception.
        const auto command = scripts.GetCommands().at(name)->Create();
        ASSERT_NE(command, nullptr) << ToUTF8(name);
        // The lookup runs from the command object back to its name. If one class were registered
        // under two names, both commands would lead to the same entry and at least one of them
        // would get the wrong name back.
        const std::wstring* written = scripts.FindCommandName(*command);
        // This has to be fatal, since the pointer is dereferenced on the next line.
        ASSERT_NE(written, nullptr) << ToUTF8(name);
        EXPECT_EQ(*written, name);
    }
}

// Pins the table's size, a few of its positions and the name check. Adding, removing or moving a
// row can fail here even when each command still works.
TEST_F(scriptRegistry, TheTableHoldsTheHundredAndTwentyNamesOnceEachAndNoEngineName) {
    const auto rows = GameScriptCommandRows();
    // Fatal because the checks below index up to rows[119], which exists only with the full 120
    // rows.
    ASSERT_EQ(rows.size(), 120u);
    // A set drops repeats, so 120 entries from 120 rows prove the names differ. With one name
    // given twice the size would be 119.
    std::set<std::wstring_view> names;
    for (const KVScriptCommandRow& row : rows) names.insert(row.name);
    EXPECT_EQ(names.size(), 120u);
    for (std::wstring_view engine : EngineScriptCommandNames()) EXPECT_FALSE(names.count(engine)) << ToUTF8(engine);
    // Places that scripts and saved games rely on.
    EXPECT_EQ(rows[0].name, L"awardgold");
    // Positions count from zero, so this is the 34th row. Inserting a row anywhere before it moves
    // it to 34 and fails the check.
    EXPECT_EQ(rows[33].name, L"addpressureplate");
    EXPECT_EQ(rows[78].name, L"wait");
    // The last position of a table of 120, so a row appended at the end shows up in the size check
    // and not here.
    EXPECT_EQ(rows[119].name, L"setburnlevel");

    // The check the table is built under refuses a name given twice, an
    // engine name and an empty one.
    const KVScriptCommandRow twice[] = {KVPlaceholderRow(L"mute"), KVPlaceholderRow(L"mute")};
    // The name is unique within its own array, so a refusal can come only from the comparison with
    // the engine's names passed as the second argument.
    const KVScriptCommandRow engine[] = {KVPlaceholderRow(L"echo")};
    const KVScriptCommandRow empty[] = {KVPlaceholderRow(L"")};
    // The list of taken names is empty here, which leaves the repeat inside the array as the one
    // reason to refuse.
    EXPECT_FALSE(KVScriptCommandNamesFree(twice, {}));
    EXPECT_FALSE(KVScriptCommandNamesFree(engine, EngineScriptCommandNames()));
    EXPECT_FALSE(KVScriptCommandNamesFree(empty, {}));
    // The real table must pass the same check. Without this line, a check that refused everything
    // would satisfy the three refusals above.
    EXPECT_TRUE(KVScriptCommandNamesFree(rows, EngineScriptCommandNames()));
}

// Names match whole and by case; a placeholder's name is as unknown as any other.
TEST_F(scriptRegistry, ACapitalLetterOrAPlaceholderNameIsAnUnknownCommand) {
    // Capitals at the start, in the middle, throughout and at the end, so a comparison that folds
    // case for even part of a name is noticed.
    std::vector<std::wstring> names = {L"Awardgold", L"awardGold", L"AWARDGOLD", L"awardgolD", L"AddPressurePlate"};
    // Tops the list up to seven names with at most two placeholders. If every row is live, as the
    // factory test further down expects, nothing is added and the five spellings above are the
    // whole test.
    for (const KVScriptCommandRow& row : GameScriptCommandRows())
        if (!row.IsLive() && names.size() < 7) names.emplace_back(row.name);
    for (const std::wstring& name : names) {
        try {
            // Names the tested command first and gives it an argument, so the line has the form of
            // an ordinary command and the name is what the reader stumbles over.
            CreateCommand(name + L" 1");
            // Reached only when no exception came. The loop then goes on, so one accepted spelling
            // does not hide the others.
            ADD_FAILURE() << "no error for " << ToUTF8(name);
        } catch (const RV3ScriptException& error) {
            // The message is compared in its wide form and in full, including the name exactly as
            // typed: "AWARDGOLD" must be reported as "AWARDGOLD", not lower-cased.
            EXPECT_EQ(error.WideMessage(), UnknownCommandText(name)) << ToUTF8(name);
        }
    }
    // The correctly spelled name works in the same manager, which shows that the failures above
    // come from the spelling and not from a missing registration.
    EXPECT_NE(CreateCommand(L"addpressureplate -region 1 gate"), nullptr);
}

// A name given a second time raises the registration's text and keeps the first factory.
TEST_F(scriptRegistry, RegisteringANameAgainRaisesAndKeepsTheFirstFactory) {
    // Adds a third kind of entry beside the engine's and the game's, so the loop below covers one
    // name from each source.
    const KVScriptCommandRow testRows[] = {KVLiveRow<RecordCommand>(L"record")};
    KVRegisterScriptCommandRows(Scripts(), testRows);
    for (const std::wstring name : {L"echo", L"addpressureplate", L"record"}) {
        SCOPED_TRACE(ToUTF8(name));
        // The raw address identifies the factory object. Comparing it again at the end of the
        // round shows that the very same object is still in the map, which comparing types could
        // not tell.
        const RV3ScriptManager::Factory* first = Scripts().GetCommands().at(name).get();
        const std::string expected = "Command named '" + ToUTF8(name) + "' has already been registered with the script manager!";
        // Registers a different class under the taken name for "echo" and "addpressureplate", and
        // the same class for "record". All three must be refused, so it is the name that decides
        // and not the class.
        EXPECT_EQ(Raised([&] { Scripts().RegisterCommand<RecordCommand>(name); }), expected);
        const KVScriptCommandRow again[] = {KVLiveRow<RecordCommand>(name)};
        // The same attempt through the row table must raise the same text as the direct call, so
        // the table route neither swallows nor rewords the error.
        EXPECT_EQ(Raised([&] { KVRegisterScriptCommandRows(Scripts(), again); }), expected);
        EXPECT_EQ(Scripts().GetCommands().at(name).get(), first);
    }
    // The whole table a second time stops at its first live row.
    std::wstring firstLive;
    // The empty check makes the first match stick. The table opens with "awardgold", which is
    // among the live names, so that is the name the error should carry.
    for (const KVScriptCommandRow& row : GameScriptCommandRows())
        if (row.IsLive() && firstLive.empty()) firstLive = row.name;
    // Relies on the fixture having registered the game's rows already. The error names the first
    // live row, which shows that registration follows the table's order and stops at the first
    // repeat.
    EXPECT_EQ(Raised([&] { RegisterScriptCommands(Scripts()); }),
              "Command named '" + ToUTF8(firstLive) + "' has already been registered with the script manager!");
}

// A placeholder row is not registered; the same row made live through the same
// table reads its line, writes it back with its mark and reads it back again.
TEST_F(scriptRegistry, APlaceholderRowFailsAsUnknownUntilItsClassMakesItLive) {
    const KVScriptCommandRow placeholder[] = {KVPlaceholderRow(L"record")};
    // Registering a placeholder raises nothing and leaves no entry behind. The lines below show
    // the missing entry, and the later registration of the same name depends on it.
    KVRegisterScriptCommandRows(Scripts(), placeholder);
    // The leading "!" is not part of the name in the error: the expected text carries "record"
    // alone.
    EXPECT_EQ(Raised([&] { CreateCommand(L"!record gate failed"); }), ToUTF8(UnknownCommandText(L"record")));
    // Here the unknown line does not throw out of the read, unlike the single command above. The
    // script keeps "echo first", stops at "record", and "echo last" is not reached, which leaves
    // one command.
    RV3Script* script = CreateScript(L"echo first\nrecord gate\necho last", L"quest");
    EXPECT_TRUE(script->GetCommands().Size() == 1) << "the unknown line ends the reading";

    const KVScriptCommandRow live[] = {KVLiveRow<RecordCommand>(L"record")};
    // This succeeds only because the placeholder took no entry; had the name been in the map, this
    // call would raise the repeated-name error.
    KVRegisterScriptCommandRows(Scripts(), live);
    // A "string:" text keeps its colon as it stands: escaped, it would not read back.
    RV3Script* saved = CreateScript(L"!record gate failed\nrecord \"two words\"\nrecord string:tip_intro", L"saved");
    // Fatal, because the text comparison and the reading back below make sense only if all three
    // lines were accepted.
    ASSERT_EQ(saved->GetCommands().Size(), 3u);
    const std::wstring text = WriteScriptText(Scripts(), *saved);
    // Three things change or stay on writing. The quoted "two words" comes out with an escaped
    // space and no quotes, the "!" and the answer "failed" are kept, and lines that gave no answer
    // are written without the default one.
    EXPECT_EQ(text, L"!record gate failed\nrecord two\\ words\nrecord string:tip_intro\n");

    RV3Script* again = CreateScript(L"", L"again");
    // Reads into an empty script through the path for saved text, so the three commands counted
    // next can come only from the written text.
    ReadSavedScriptText(Scripts(), *again, text);
    ASSERT_EQ(again->GetCommands().Size(), 3u);
    // Dereferencing the iterator and taking the address gives a plain pointer, which the cast
    // needs in order to return null, rather than throw, for a command of another class.
    auto* first = dynamic_cast<RecordCommand*>(&*again->GetCommands().Begin());
    ASSERT_NE(first, nullptr);
    // The "!" mark of the line arrives as this flag, while the word and the answer checked next
    // come from the arguments.
    EXPECT_TRUE(first->runOnDestroy);
    EXPECT_EQ(first->word, L"gate");
    EXPECT_EQ(first->answer, L"failed");
    // Writing the reread script must give the same text again, so saving and loading repeatedly
    // does not pile up escapes. This also covers the second and third commands, whose fields are
    // not checked one by one.
    EXPECT_EQ(WriteScriptText(Scripts(), *again), text);
}

namespace {

// The factory of X under name, as the registry keeps it.
template <class X>
RV3CommonSerializer<X, RV3ScriptCommand>* FactoryOf(RV3ScriptManager& scripts, const std::wstring& name) {
    // Gives null when the name is registered with a factory for another class, which the caller
    // turns into a failure. A name that is not registered at all throws from at() instead.
    return dynamic_cast<RV3CommonSerializer<X, RV3ScriptCommand>*>(scripts.GetCommands().at(name).get());
}

// Binding and deleting leave a command factory's handle without a default;
// a clone of it is bound only when it is.
template <class X>
void ExpectFactoryContract(RV3ScriptManager& scripts, const std::wstring& name) {
    // All commands go through the same lines of this helper, so without the trace a failure would
    // not say which command it belongs to.
    SCOPED_TRACE(ToUTF8(name));
    auto* factory = FactoryOf<X>(scripts, name);
    // A fatal failure leaves this helper only. The calling test carries on with the next command,
    // so one wrong pairing does not hide the rest.
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->GetTypeInfo(), typeid(X));
    // Checked before the first Bind below, since it describes a factory that has had nothing bound
    // to it yet.
    EXPECT_EQ(factory->GetBound(), nullptr);
    using Factory = RV3CommonSerializer<X, RV3ScriptCommand>;
    // Cloning must cope with having nothing to copy: the clone of an unbound factory is itself
    // unbound.
    auto unboundClone = factory->Clone();
    EXPECT_EQ(dynamic_cast<Factory&>(*unboundClone).GetBound(), nullptr);

    // Each round destroys its command at the end of the body. From the second round on, Bind
    // therefore replaces a binding whose command is already gone and must not depend on it.
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<RV3ScriptCommand> command = factory->Create();
        // typeid on the dereferenced pointer gives the class of the object made, not the declared
        // base, so a factory that built some other command would be caught.
        ASSERT_EQ(typeid(*command), typeid(X));
        factory->Bind(command.get());
        ASSERT_NE(factory->GetBound(), nullptr);
        // The command belongs to the unique_ptr above and the binding just refers to it. A default
        // object held by the serializer would be a second command nobody asked for.
        EXPECT_FALSE(factory->GetBound()->GetSerializer().HasDefault());
        EXPECT_EQ(factory->GetBound()->GetObject(), command.get());

        // Declared after the command, so it is destroyed before it, and the clone's binding does
        // not outlive the object it points to.
        auto clone = factory->Clone();
        auto* bound = dynamic_cast<Factory&>(*clone).GetBound();
        ASSERT_NE(bound, nullptr);
        // The clone needs a serializer of its own, yet one that points at the same command.
        // Sharing the serializer would let a later Bind on the factory change the clone as well.
        EXPECT_NE(bound, factory->GetBound());
        EXPECT_EQ(bound->GetObject(), command.get());
        EXPECT_FALSE(bound->GetSerializer().HasDefault());
    }
}

}  // namespace

// Every live row, and a test row made live the same way, keeps the factory contract.
TEST_F(scriptRegistry, FactoriesBindAnyNumberOfCommandsAndCloneWhatTheyHold) {
    const KVScriptCommandRow testRows[] = {KVLiveRow<RecordCommand>(L"record")};
    KVRegisterScriptCommandRows(Scripts(), testRows);
    // The class is a template argument, so the calls cannot be made in a loop over names. Each
    // line ties one class to one name, and the set at the end checks that no live row was
    // forgotten.
    ExpectFactoryContract<RecordCommand>(Scripts(), L"record");
    ExpectFactoryContract<KVScriptCommandAddPressurePlate>(Scripts(), L"addpressureplate");
    ExpectFactoryContract<KVScriptCommandBlockOnBrigadeAction>(Scripts(), L"blockonbrigadeaction");
    ExpectFactoryContract<KVScriptCommandAddBrigade>(Scripts(), L"addbrigade");
    // Class and script word do not always match. This class answers to "cameramove", and further
    // down KVScriptCommandSave answers to "savegame" and KVScriptCommandCityEdit to "editcity", so
    // the word cannot be derived from the class name.
    ExpectFactoryContract<KVScriptCommandCamera>(Scripts(), L"cameramove");
    ExpectFactoryContract<KVScriptCommandCameraReport>(Scripts(), L"camerareport");
    ExpectFactoryContract<KVScriptCommandCameraTrack>(Scripts(), L"cameratrack");
    ExpectFactoryContract<KVScriptCommandCameraDisable>(Scripts(), L"cameradisable");
    ExpectFactoryContract<KVScriptCommandCameraClear>(Scripts(), L"cameraclear");
    ExpectFactoryContract<KVScriptCommandCameraForceUpdate>(Scripts(), L"cameraforceupdate");
    ExpectFactoryContract<KVScriptCommandCameraLoadPath>(Scripts(), L"cameraloadpath");
    ExpectFactoryContract<KVScriptCommandCameraSavePos>(Scripts(), L"camerasavepos");
    ExpectFactoryContract<KVScriptCommandCameraRecallPos>(Scripts(), L"camerarecallpos");
    ExpectFactoryContract<KVScriptCommandCameraClearPos>(Scripts(), L"cameraclearpos");
    ExpectFactoryContract<KVScriptCommandLastKnownPos>(Scripts(), L"lastknownpos");
    // The one class in this list with the engine's prefix: the command is supplied as a game row,
    // so it counts among the live game names and not among the engine's.
    ExpectFactoryContract<RV3ScriptCommandPlaySound>(Scripts(), L"playsound");
    ExpectFactoryContract<KVScriptCommandSoundReload>(Scripts(), L"soundreload");
    ExpectFactoryContract<KVScriptCommandSoundVolume>(Scripts(), L"soundvolume");
    ExpectFactoryContract<KVScriptCommandSoundMute>(Scripts(), L"mute");
    ExpectFactoryContract<KVScriptCommandSoundSolo>(Scripts(), L"solo");
    ExpectFactoryContract<KVScriptCommandMusicOverrideIntensity>(Scripts(), L"musicoverrideintensity");
    ExpectFactoryContract<KVScriptCommandMusicSetSection>(Scripts(), L"musicsetsection");
    ExpectFactoryContract<KVScriptCommandSaveSoundCache>(Scripts(), L"savesoundcache");
    ExpectFactoryContract<KVScriptCommandLoadSoundCache>(Scripts(), L"loadsoundcache");
    ExpectFactoryContract<KVScriptCommandAwardGold>(Scripts(), L"awardgold");
    ExpectFactoryContract<KVScriptCommandSave>(Scripts(), L"savegame");
    ExpectFactoryContract<KVScriptCommandLoad>(Scripts(), L"loadgame");
    ExpectFactoryContract<KVScriptCommandDebugFontSize>(Scripts(), L"debugfontsize");
    ExpectFactoryContract<KVScriptCommandReloadEntities>(Scripts(), L"reloadentities");
    ExpectFactoryContract<KVScriptCommandReloadTextures>(Scripts(), L"reloadtextures");
    ExpectFactoryContract<KVScriptCommandDump>(Scripts(), L"dump");
    ExpectFactoryContract<KVScriptCommandPause>(Scripts(), L"pause");
    ExpectFactoryContract<KVScriptCommandTimeRate>(Scripts(), L"timerate");
    ExpectFactoryContract<KVScriptCommandFog>(Scripts(), L"fog");
    ExpectFactoryContract<KVScriptCommandFadeFog>(Scripts(), L"fadefog");
    ExpectFactoryContract<KVScriptCommandLoadGlobals>(Scripts(), L"loadglobals");
    ExpectFactoryContract<KVScriptCommandDraw>(Scripts(), L"draw");
    ExpectFactoryContract<KVScriptCommandClipping>(Scripts(), L"clipping");
    ExpectFactoryContract<KVScriptCommandChangeSeason>(Scripts(), L"changeseason");
    ExpectFactoryContract<KVScriptCommandSetDay>(Scripts(), L"setday");
    ExpectFactoryContract<KVScriptCommandWait>(Scripts(), L"wait");
    ExpectFactoryContract<KVScriptCommandSetBoundary>(Scripts(), L"setboundary");
    ExpectFactoryContract<KVScriptCommandClearBoundary>(Scripts(), L"clearboundary");
    ExpectFactoryContract<KVScriptCommandSetGamePhase>(Scripts(), L"setgamephase");
    ExpectFactoryContract<KVScriptCommandBuildCatapults>(Scripts(), L"buildcatapults");
    ExpectFactoryContract<KVScriptCommandBuildTriremes>(Scripts(), L"buildtriremes");
    ExpectFactoryContract<KVScriptCommandBuildPhalangites>(Scripts(), L"buildphalangites");
    ExpectFactoryContract<KVScriptAutoSaveReport>(Scripts(), L"autosavereport");
    ExpectFactoryContract<KVScriptSetGamma>(Scripts(), L"setgamma");
    ExpectFactoryContract<KVScriptLaunchWei>(Scripts(), L"launchwei");
    ExpectFactoryContract<KVScriptCommandBrigadeWalk>(Scripts(), L"brigadewalk");
    ExpectFactoryContract<KVScriptCommandBrigadeEnter>(Scripts(), L"brigadeenter");
    ExpectFactoryContract<KVScriptCommandMoveBrigade>(Scripts(), L"movebrigade");
    ExpectFactoryContract<KVScriptCommandAttachLeader>(Scripts(), L"attachleader");
    ExpectFactoryContract<KVScriptCommandTagBrigade>(Scripts(), L"tagbrigade");
    ExpectFactoryContract<KVScriptCommandSetObjectFlags>(Scripts(), L"setobjectflags");
    ExpectFactoryContract<KVScriptCommandCityEdit>(Scripts(), L"editcity");
    ExpectFactoryContract<KVScriptCommandBuildingStage>(Scripts(), L"buildingstage");
    ExpectFactoryContract<KVScriptCommandChangeCityPop>(Scripts(), L"changecitypop");
    ExpectFactoryContract<KVScriptSetHitpoints>(Scripts(), L"sethitpoints");
    ExpectFactoryContract<KVScriptSetBurnLevel>(Scripts(), L"setburnlevel");
    ExpectFactoryContract<KVScriptIgnite>(Scripts(), L"ignite");
    ExpectFactoryContract<KVScriptCommandAddCargo>(Scripts(), L"addcargo");
    ExpectFactoryContract<KVScriptMultiplyCargo>(Scripts(), L"multiplycargo");
    ExpectFactoryContract<KVScriptCommandRewardOre>(Scripts(), L"rewardore");
    ExpectFactoryContract<KVScriptCommandProcessCommand>(Scripts(), L"processcommand");
    // The tutorial's trade-route, building and attack lessons.
    ExpectFactoryContract<KVScriptCommandTutorialTradeRouteFarm>(Scripts(), L"tutorialtraderoutefarm");
    ExpectFactoryContract<KVScriptCommandTutorialTradeRouteAldessa>(Scripts(), L"tutorialtraderoutealdessa");
    ExpectFactoryContract<KVScriptCommandTutorialConstruct>(Scripts(), L"tutorialconstruct");
    ExpectFactoryContract<KVScriptCommandTutorialPauseAttack>(Scripts(), L"tutorialpauseattack");
    // The factions' and the AI's commands.
    ExpectFactoryContract<KVScriptCommandAddMigrants>(Scripts(), L"addmigrants");
    ExpectFactoryContract<KVScriptCommandSpawnSheep>(Scripts(), L"spawnsheep");
    ExpectFactoryContract<KVScriptCommandConvertCapturedCities>(Scripts(), L"convertcapturedcities");
    ExpectFactoryContract<KVScriptCommandSetFactionRelations>(Scripts(), L"setfactionrelations");
    ExpectFactoryContract<KVScriptCommandAddFactionTarget>(Scripts(), L"addfactiontarget");
    ExpectFactoryContract<KVScriptCommandResetFactionTargets>(Scripts(), L"resetfactiontargets");
    ExpectFactoryContract<KVScriptCommandAddOffenseGoal>(Scripts(), L"addoffensegoal");
    ExpectFactoryContract<KVScriptCommandAddAiPoi>(Scripts(), L"addaipoi");
    ExpectFactoryContract<KVScriptCommandCancelGoal>(Scripts(), L"cancelgoal");
    ExpectFactoryContract<KVScriptCommandCreateTaskForce>(Scripts(), L"createtaskforce");
    ExpectFactoryContract<KVScriptCommandEnableAI>(Scripts(), L"enableai");
    ExpectFactoryContract<KVScriptCommandDebugAIGoal>(Scripts(), L"debugaigoal");
    ExpectFactoryContract<KVScriptCommandDebugFactionGoal>(Scripts(), L"debugfactiongoal");
    ExpectFactoryContract<KVScriptCommandDebugFactionTargetGoal>(Scripts(), L"debugfactiontargetgoal");
    ExpectFactoryContract<KVScriptCommandPauseAI>(Scripts(), L"pauseai");
    ExpectFactoryContract<KVScriptCommandDebugManagedGoalType>(Scripts(), L"debugmanagedgoaltype");
    // The class says Implemented while the script word is "implementmanagedgoal"; scripts depend
    // on the word.
    ExpectFactoryContract<KVScriptCommandImplementedManagedGoal>(Scripts(), L"implementmanagedgoal");
    ExpectFactoryContract<KVScriptCommandDebugPathSearch>(Scripts(), L"debugpathsearch");
    // The commands that talk to the player.
    ExpectFactoryContract<KVScriptCommandMessage>(Scripts(), L"message");
    ExpectFactoryContract<KVScriptCommandPedia>(Scripts(), L"pedia");
    ExpectFactoryContract<KVScriptCommandShowTip>(Scripts(), L"showtip");
    ExpectFactoryContract<KVScriptCommandLevelUpWindow>(Scripts(), L"levelupwindow");
    ExpectFactoryContract<KVScriptCommandDiscoverObjective>(Scripts(), L"discoverobjective");
    ExpectFactoryContract<KVScriptCommandShowObjective>(Scripts(), L"showobjective");
    ExpectFactoryContract<KVScriptCommandTrackTask>(Scripts(), L"tracktask");
    ExpectFactoryContract<KVScriptIsComplete>(Scripts(), L"iscomplete");
    ExpectFactoryContract<KVScriptCommandAddNewsTag>(Scripts(), L"addnewstag");
    ExpectFactoryContract<KVScriptCommandErrorCaption>(Scripts(), L"errorcaption");
    ExpectFactoryContract<KVScriptCommandTutorialCaption>(Scripts(), L"tutorialcaption");
    ExpectFactoryContract<KVScriptCommandNewsCaption>(Scripts(), L"newscaption");
    ExpectFactoryContract<KVScriptCommandHideGui>(Scripts(), L"hidegui");
    ExpectFactoryContract<KVScriptCommandDisbandBrigade>(Scripts(), L"disbandbrigade");
    ExpectFactoryContract<KVScriptCommandSetFaction>(Scripts(), L"setfaction");
    ExpectFactoryContract<KVScriptCommandCapture>(Scripts(), L"capture");
    ExpectFactoryContract<KVScriptCommandSetSkills>(Scripts(), L"setskills");
    ExpectFactoryContract<KVScriptCommandSelect>(Scripts(), L"select");
    ExpectFactoryContract<KVScriptCommandAddGeneral>(Scripts(), L"addgeneral");
    ExpectFactoryContract<KVScriptCommandExpandUnit>(Scripts(), L"expandunit");
    ExpectFactoryContract<KVScriptCommandUnitAction>(Scripts(), L"unitaction");
    ExpectFactoryContract<KVScriptCommandListActions>(Scripts(), L"listactions");
    ExpectFactoryContract<KVScriptCommandDebugAction>(Scripts(), L"debugaction");
    ExpectFactoryContract<KVScriptCommandDebugUnitStance>(Scripts(), L"debugunitstance");
    ExpectFactoryContract<KVScriptCommandDebugBrigadeFormation>(Scripts(), L"debugbrigadeformation");
    ExpectFactoryContract<KVScriptCommandDebugBrigadeGoal>(Scripts(), L"debugbrigadegoal");
    // The tutorial's first steps.
    ExpectFactoryContract<KVScriptCommandTutorialPan>(Scripts(), L"tutorialpan");
    ExpectFactoryContract<KVScriptCommandTutorialZoomRotate>(Scripts(), L"tutorialzoomrotate");
    ExpectFactoryContract<KVScriptCommandTutorialUnpause>(Scripts(), L"tutorialunpause");
    ExpectFactoryContract<KVScriptCommandTutorialExit>(Scripts(), L"tutorialexit");
    ExpectFactoryContract<KVScriptCommandTutorialMerge>(Scripts(), L"tutorialmerge");
    ExpectFactoryContract<KVScriptCommandTutorialResupply>(Scripts(), L"tutorialresupply");
    ExpectFactoryContract<KVScriptCommandTutorialElmara>(Scripts(), L"tutorialelmara");
    // Ties the list of calls to the table. The set holds 120 names, as many as the table has rows,
    // so the test passes only while every row is live. "record" is missing on purpose: it was
    // added to the manager, not to the game's table. A new live row needs both a contract call
    // above and a name here.
    EXPECT_EQ(LiveGameNames(),
              (std::set<std::wstring>{
                                      L"addbrigade", L"addpressureplate", L"attachleader", L"autosavereport", L"awardgold", L"blockonbrigadeaction",
                                      L"brigadeenter", L"brigadewalk", L"buildcatapults", L"movebrigade",
                                      L"buildphalangites", L"buildtriremes", L"cameraclear", L"cameraclearpos", L"cameradisable", L"cameraforceupdate",
                                      L"cameraloadpath", L"cameramove", L"camerarecallpos", L"camerareport", L"camerasavepos", L"cameratrack",
                                      L"changeseason", L"clearboundary", L"clipping", L"debugfontsize", L"draw", L"dump",
                                      L"fadefog", L"fog", L"lastknownpos", L"launchwei", L"loadgame", L"loadglobals", L"loadsoundcache",
                                      L"musicoverrideintensity", L"musicsetsection", L"mute", L"pause", L"playsound", L"reloadentities",
                                      L"reloadtextures", L"savegame", L"savesoundcache", L"setboundary", L"setday", L"setgamephase", L"setgamma", L"setobjectflags",
                                      L"solo", L"soundreload", L"soundvolume", L"tagbrigade", L"timerate", L"wait",
                                      // cities, buildings, cargo and entity commands
                                      L"addcargo", L"buildingstage", L"changecitypop", L"editcity", L"ignite",
                                      L"multiplycargo", L"processcommand", L"rewardore", L"setburnlevel",
                                      L"sethitpoints",
                                      // The tutorial's trade-route, building and attack lessons.
                                      L"tutorialconstruct", L"tutorialpauseattack", L"tutorialtraderoutealdessa",
                                      L"tutorialtraderoutefarm",
                                      // The factions' and the AI's commands.
                                      L"addaipoi", L"addfactiontarget", L"addmigrants", L"addoffensegoal", L"cancelgoal",
                                      L"convertcapturedcities", L"createtaskforce", L"debugaigoal", L"debugfactiongoal",
                                      L"debugfactiontargetgoal", L"debugmanagedgoaltype", L"debugpathsearch", L"enableai",
                                      L"implementmanagedgoal", L"pauseai", L"resetfactiontargets", L"setfactionrelations",
                                      L"spawnsheep",
                                      // The commands that talk to the player.
                                      L"addnewstag", L"discoverobjective", L"errorcaption", L"hidegui", L"iscomplete",
                                      L"levelupwindow", L"message", L"newscaption", L"pedia", L"showobjective",
                                      L"showtip", L"tracktask", L"tutorialcaption",
                                      // brigades, units and their debugging
                                      L"disbandbrigade", L"setfaction", L"capture", L"setskills", L"select", L"addgeneral",
                                      L"expandunit", L"unitaction", L"listactions", L"debugaction", L"debugunitstance",
                                      L"debugbrigadeformation", L"debugbrigadegoal",
                                      // The tutorial's first steps.
                                      L"tutorialelmara", L"tutorialexit", L"tutorialmerge", L"tutorialpan",
                                      L"tutorialresupply", L"tutorialunpause", L"tutorialzoomrotate"}))
        << "a row made live joins the factory contract above";
}

// The second command's bind replaces the factory's bound serializer, never the first command.
TEST_F(scriptRegistry, OfTwoCommandsOfOneClassTheFirstKeepsItsFieldsAndRunsAfterTheSecondsBind) {
    const KVScriptCommandRow testRows[] = {KVLiveRow<RecordCommand>(L"record")};
    KVRegisterScriptCommandRows(Scripts(), testRows);
    // Holds no commands of its own; it is there because Execute takes the script it runs for.
    RV3Script* script = CreateScript(L"", L"pair");
    // Both commands are made before either is looked at or run. Had the second reading written
    // through a binding to the first command, the first would now hold "two" and "failed".
    auto first = CreateCommand(L"record one");
    auto second = CreateCommand(L"record two failed");
    auto& one = dynamic_cast<RecordCommand&>(*first);
    EXPECT_EQ(one.word, L"one");
    // The line gave no answer, so the command has its default, "done". A leak from the second
    // command would show here as "failed".
    EXPECT_EQ(one.answer, L"done");
    EXPECT_EQ(first->Execute(0, 0, script), RV3ScriptCommand::kDone);
    EXPECT_EQ(second->Execute(0, 0, script), RV3ScriptCommand::kFailed);
    // The recorded words confirm that each command ran with its own text, in the order of the two
    // Execute calls.
    EXPECT_EQ(host.record, (std::vector<std::wstring>{L"one", L"two"}));
}
