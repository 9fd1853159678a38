/*
 * Holds the game's script commands as one compile-time table and registers them with a script
 * manager. Each row pairs the word a script line uses with a function that registers the command's
 * class, so the word comes from the string and not from the class name: KVScriptCommandCityEdit
 * answers to "editcity". Two static assertions check the table while it compiles, and
 * RegisterScriptCommands later walks it from first row to last. The two accessors give other code
 * a read-only view of the same table and of the engine's names. Nothing here changes at run time.
 */
#include "game/scripts/KVScriptCommands.h"

#include "game/scripts/KVScriptCommandAddPressurePlate.h"
#include "game/scripts/KVAIDebugScriptCommands.h"
#include "game/scripts/KVAIDirectionScriptCommands.h"
#include "game/scripts/KVBrigadeSetupScriptCommands.h"
#include "game/scripts/KVCameraScriptCommands.h"
#include "game/scripts/KVDevelopmentScriptCommands.h"
#include "game/scripts/KVFactionBoundaryScriptCommands.h"
#include "game/scripts/KVFlowScriptCommands.h"
#include "game/scripts/KVInformScriptCommands.h"
#include "game/scripts/KVGameFileScriptCommands.h"
#include "game/scripts/KVObjectOrderScriptCommands.h"
#include "game/scripts/KVObjectStateScriptCommands.h"
#include "game/scripts/KVReportScriptCommands.h"
#include "game/scripts/KVRosterScriptCommands.h"
#include "game/scripts/KVRuleScriptCommands.h"
#include "game/scripts/KVSaveCaptionScriptCommands.h"
#include "game/scripts/KVScriptCommandDraw.h"
#include "game/scripts/KVScriptCommandPause.h"
#include "game/scripts/KVSoundScriptCommands.h"
#include "game/scripts/KVTutorialScriptCommands.h"
#include "game/scripts/KVUnitGeneralScriptCommands.h"
#include "rv3/script/RV3ScriptManager.h"

namespace {

// The numbers are the rows' places in the order of registration.
constexpr std::array<KVScriptCommandRow, 120> kRows = {
    KVLiveRow<KVScriptCommandAwardGold>(L"awardgold"),  // 1
    KVLiveRow<KVScriptCommandHideGui>(L"hidegui"),  // 2
    KVLiveRow<RV3ScriptCommandPlaySound>(L"playsound"),  // 3
    KVLiveRow<KVScriptCommandSoundReload>(L"soundreload"),  // 4
    KVLiveRow<KVScriptCommandSoundVolume>(L"soundvolume"),  // 5
    KVLiveRow<KVScriptCommandSoundMute>(L"mute"),  // 6
    KVLiveRow<KVScriptCommandSoundSolo>(L"solo"),  // 7
    KVLiveRow<KVScriptCommandMusicOverrideIntensity>(L"musicoverrideintensity"),  // 8
    KVLiveRow<KVScriptCommandMusicSetSection>(L"musicsetsection"),  // 9
    KVLiveRow<KVScriptCommandDebugFontSize>(L"debugfontsize"),  // 10
    KVLiveRow<KVScriptCommandReloadEntities>(L"reloadentities"),  // 11
    KVLiveRow<KVScriptCommandReloadTextures>(L"reloadtextures"),  // 12
    KVLiveRow<KVScriptCommandCityEdit>(L"editcity"),  // 13
    KVLiveRow<KVScriptCommandBuildingStage>(L"buildingstage"),  // 14
    KVLiveRow<KVScriptCommandDump>(L"dump"),  // 15
    KVLiveRow<KVScriptCommandListActions>(L"listactions"),  // 16
    KVLiveRow<KVScriptCommandDebugAction>(L"debugaction"),  // 17
    KVLiveRow<KVScriptCommandDebugUnitStance>(L"debugunitstance"),  // 18
    KVLiveRow<KVScriptCommandAddBrigade>(L"addbrigade"),  // 19
    KVLiveRow<KVScriptCommandDisbandBrigade>(L"disbandbrigade"),  // 20
    KVLiveRow<KVScriptCommandAddMigrants>(L"addmigrants"),  // 21
    KVLiveRow<KVScriptCommandSetFaction>(L"setfaction"),  // 22
    KVLiveRow<KVScriptCommandConvertCapturedCities>(L"convertcapturedcities"),  // 23
    KVLiveRow<KVScriptCommandSetFactionRelations>(L"setfactionrelations"),  // 24
    KVLiveRow<KVScriptCommandCapture>(L"capture"),  // 25
    KVLiveRow<KVScriptCommandSetSkills>(L"setskills"),  // 26
    KVLiveRow<KVScriptCommandSelect>(L"select"),  // 27
    KVLiveRow<KVScriptCommandBrigadeWalk>(L"brigadewalk"),  // 28
    KVLiveRow<KVScriptCommandBrigadeEnter>(L"brigadeenter"),  // 29
    KVLiveRow<KVScriptCommandMoveBrigade>(L"movebrigade"),  // 30
    KVLiveRow<KVScriptCommandTagBrigade>(L"tagbrigade"),  // 31
    KVLiveRow<KVScriptCommandAttachLeader>(L"attachleader"),  // 32
    KVLiveRow<KVScriptCommandSetObjectFlags>(L"setobjectflags"),  // 33
    KVLiveRow<KVScriptCommandAddPressurePlate>(L"addpressureplate"),  // 34
    KVLiveRow<KVScriptCommandPause>(L"pause"),  // 35
    KVLiveRow<KVScriptCommandTimeRate>(L"timerate"),  // 36
    KVLiveRow<KVScriptCommandCamera>(L"cameramove"),  // 37
    KVLiveRow<KVScriptCommandCameraReport>(L"camerareport"),  // 38
    KVLiveRow<KVScriptCommandCameraTrack>(L"cameratrack"),  // 39
    KVLiveRow<KVScriptCommandCameraDisable>(L"cameradisable"),  // 40
    KVLiveRow<KVScriptCommandCameraClear>(L"cameraclear"),  // 41
    KVLiveRow<KVScriptCommandCameraForceUpdate>(L"cameraforceupdate"),  // 42
    KVLiveRow<KVScriptCommandCameraLoadPath>(L"cameraloadpath"),  // 43
    KVLiveRow<KVScriptCommandCameraSavePos>(L"camerasavepos"),  // 44
    KVLiveRow<KVScriptCommandCameraRecallPos>(L"camerarecallpos"),  // 45
    KVLiveRow<KVScriptCommandCameraClearPos>(L"cameraclearpos"),  // 46
    KVLiveRow<KVScriptCommandLastKnownPos>(L"lastknownpos"),  // 47
    KVLiveRow<KVScriptCommandProcessCommand>(L"processcommand"),  // 48
    KVLiveRow<KVScriptCommandFog>(L"fog"),  // 49
    KVLiveRow<KVScriptCommandFadeFog>(L"fadefog"),  // 50
    KVLiveRow<KVScriptCommandEnableAI>(L"enableai"),  // 51
    KVLiveRow<KVScriptCommandAddFactionTarget>(L"addfactiontarget"),  // 52
    KVLiveRow<KVScriptCommandResetFactionTargets>(L"resetfactiontargets"),  // 53
    KVLiveRow<KVScriptCommandAddOffenseGoal>(L"addoffensegoal"),  // 54
    KVLiveRow<KVScriptCommandAddAiPoi>(L"addaipoi"),  // 55
    KVLiveRow<KVScriptCommandCancelGoal>(L"cancelgoal"),  // 56
    KVLiveRow<KVScriptCommandCreateTaskForce>(L"createtaskforce"),  // 57
    KVLiveRow<KVScriptCommandDebugBrigadeGoal>(L"debugbrigadegoal"),  // 58
    KVLiveRow<KVScriptCommandDebugFactionTargetGoal>(L"debugfactiontargetgoal"),  // 59
    KVLiveRow<KVScriptCommandDebugAIGoal>(L"debugaigoal"),  // 60
    KVLiveRow<KVScriptCommandDebugFactionGoal>(L"debugfactiongoal"),  // 61
    KVLiveRow<KVScriptCommandDebugManagedGoalType>(L"debugmanagedgoaltype"),  // 62
    KVLiveRow<KVScriptCommandImplementedManagedGoal>(L"implementmanagedgoal"),  // 63
    KVLiveRow<KVScriptCommandDebugBrigadeFormation>(L"debugbrigadeformation"),  // 64
    KVLiveRow<KVScriptCommandDebugPathSearch>(L"debugpathsearch"),  // 65
    KVScriptCommandRow{L"pauseai", &KVRegisterPauseAICommand},  // 66
    KVLiveRow<KVScriptCommandLoadGlobals>(L"loadglobals"),  // 67
    KVLiveRow<KVScriptCommandAddCargo>(L"addcargo"),  // 68
    KVLiveRow<KVScriptCommandSave>(L"savegame"),  // 69
    KVLiveRow<KVScriptCommandLoad>(L"loadgame"),  // 70
    KVLiveRow<KVScriptCommandAddNewsTag>(L"addnewstag"),  // 71
    KVLiveRow<KVScriptCommandDraw>(L"draw"),  // 72
    KVLiveRow<KVScriptCommandClipping>(L"clipping"),  // 73
    KVLiveRow<KVScriptCommandUnitAction>(L"unitaction"),  // 74
    KVLiveRow<KVScriptCommandDiscoverObjective>(L"discoverobjective"),  // 75
    KVLiveRow<KVScriptCommandShowObjective>(L"showobjective"),  // 76
    KVLiveRow<KVScriptCommandChangeSeason>(L"changeseason"),  // 77
    KVLiveRow<KVScriptCommandSetDay>(L"setday"),  // 78
    KVLiveRow<KVScriptCommandWait>(L"wait"),  // 79
    KVLiveRow<KVScriptCommandMessage>(L"message"),  // 80
    KVLiveRow<KVScriptCommandPedia>(L"pedia"),  // 81
    KVLiveRow<KVScriptCommandShowTip>(L"showtip"),  // 82
    KVLiveRow<KVScriptCommandLevelUpWindow>(L"levelupwindow"),  // 83
    KVLiveRow<KVScriptCommandAddGeneral>(L"addgeneral"),  // 84
    KVLiveRow<KVScriptCommandSetBoundary>(L"setboundary"),  // 85
    KVLiveRow<KVScriptCommandClearBoundary>(L"clearboundary"),  // 86
    KVLiveRow<KVScriptCommandSetGamePhase>(L"setgamephase"),  // 87
    KVLiveRow<KVScriptCommandBuildCatapults>(L"buildcatapults"),  // 88
    KVLiveRow<KVScriptCommandBuildTriremes>(L"buildtriremes"),  // 89
    KVLiveRow<KVScriptCommandBuildPhalangites>(L"buildphalangites"),  // 90
    KVLiveRow<KVScriptCommandTrackTask>(L"tracktask"),  // 91
    KVLiveRow<KVScriptCommandRewardOre>(L"rewardore"),  // 92
    KVLiveRow<KVScriptCommandExpandUnit>(L"expandunit"),  // 93
    KVLiveRow<KVScriptCommandChangeCityPop>(L"changecitypop"),  // 94
    KVLiveRow<KVScriptCommandErrorCaption>(L"errorcaption"),  // 95
    KVLiveRow<KVScriptCommandTutorialCaption>(L"tutorialcaption"),  // 96
    KVLiveRow<KVScriptCommandNewsCaption>(L"newscaption"),  // 97
    KVLiveRow<KVScriptCommandTutorialPan>(L"tutorialpan"),  // 98
    KVLiveRow<KVScriptCommandTutorialZoomRotate>(L"tutorialzoomrotate"),  // 99
    KVLiveRow<KVScriptCommandTutorialUnpause>(L"tutorialunpause"),  // 100
    KVLiveRow<KVScriptCommandTutorialExit>(L"tutorialexit"),  // 101
    KVLiveRow<KVScriptCommandTutorialMerge>(L"tutorialmerge"),  // 102
    KVLiveRow<KVScriptCommandTutorialResupply>(L"tutorialresupply"),  // 103
    KVLiveRow<KVScriptCommandTutorialElmara>(L"tutorialelmara"),  // 104
    KVLiveRow<KVScriptCommandTutorialTradeRouteFarm>(L"tutorialtraderoutefarm"),  // 105
    KVLiveRow<KVScriptCommandTutorialTradeRouteAldessa>(L"tutorialtraderoutealdessa"),  // 106
    KVLiveRow<KVScriptCommandTutorialConstruct>(L"tutorialconstruct"),  // 107
    KVLiveRow<KVScriptCommandTutorialPauseAttack>(L"tutorialpauseattack"),  // 108
    KVLiveRow<KVScriptCommandBlockOnBrigadeAction>(L"blockonbrigadeaction"),  // 109
    KVLiveRow<KVScriptCommandSaveSoundCache>(L"savesoundcache"),  // 110
    KVLiveRow<KVScriptCommandLoadSoundCache>(L"loadsoundcache"),  // 111
    KVLiveRow<KVScriptAutoSaveReport>(L"autosavereport"),  // 112
    KVLiveRow<KVScriptIgnite>(L"ignite"),  // 113
    KVLiveRow<KVScriptMultiplyCargo>(L"multiplycargo"),  // 114
    KVLiveRow<KVScriptSetGamma>(L"setgamma"),  // 115
    KVLiveRow<KVScriptLaunchWei>(L"launchwei"),  // 116
    KVLiveRow<KVScriptCommandSpawnSheep>(L"spawnsheep"),  // 117
    KVLiveRow<KVScriptIsComplete>(L"iscomplete"),  // 118
    KVLiveRow<KVScriptSetHitpoints>(L"sethitpoints"),  // 119
    KVLiveRow<KVScriptSetBurnLevel>(L"setburnlevel"),  // 120
};

// Names the game's rows must not use. Nothing here registers them: they feed the check below and
// EngineScriptCommandNames. The list is kept by hand, so an engine command added elsewhere must be
// added here too, or a game row with the same name would still compile. The size is written out as
// well: a 29th name without raising 28 does not compile, while a size larger than the list leaves
// empty views at the end, which match no row and so go unnoticed.
constexpr std::array<std::wstring_view, 28> kEngineNames = {
    L"echo", L"crash", L"commands", L"debug", L"load", L"blockonscript", L"setscrollback", L"sethistory",
    L"dialog", L"if", L"else", L"endif", L"resetdevice", L"delay", L"bind", L"profiler", L"tagprofilerframe",
    L"reloadshaders", L"addwindow", L"removewindow", L"showwindow", L"windowanimationplay", L"blockonwindow",
    L"killscript", L"launchbrowser", L"quit", L"fileexists", L"settext",
};

// Compares each row with the rows after it and with the 28 engine names, so a second "pause" row
// or a game row called "quit" stops the build instead of raising an error at registration. Rows
// without a class would be checked as well, since only names are looked at. The comparison is
// exact, so "Pause" and "pause" count as two names. An empty name also fails, which catches a row
// count set too high: with 121 and no new row, the last element is a default row without a name.
static_assert(KVScriptCommandNamesFree(kRows, kEngineNames), "a game command name is taken twice or by the engine");
// Pins three places so that a row added, dropped or moved across them is noticed. Indexes start at
// 0 while the numbers beside the rows start at 1, so kRows[33] is row 34. Dropping "setfaction",
// row 22, would move "addpressureplate" to index 32 and fail here. Two rows swapped between the
// pins, such as 2 and 3, still pass, so the order elsewhere rests on care. A row appended at the
// end needs the array size, its number and the last name here changed together.
static_assert(kRows.front().name == L"awardgold" && kRows[33].name == L"addpressureplate" && kRows.back().name == L"setburnlevel");

}  // namespace

// The table has internal linkage, so other source files reach it through this view. The span
// points at the table itself and copies nothing; the array lives as long as the program and is set
// up at compile time, so the view may be kept and may be asked for even during static
// initialization. Element 0 is the row numbered 1.
std::span<const KVScriptCommandRow> GameScriptCommandRows() { return kRows; }

// Returns the names in the form KVScriptCommandNamesFree takes for its taken names, so another
// table of rows can be held against the same list at run time. The views point at string literals
// and stay valid for the whole run.
std::span<const std::wstring_view> EngineScriptCommandNames() { return kEngineNames; }

// Meant to run once for a manager: a second call meets "awardgold" again and raises at the first
// row. There is no rollback when a row raises. If "pause", row 35, were already registered, rows 1
// to 34 would stay in the manager and rows 36 to 120 would be left out, so a caller that catches
// the error holds a partly filled manager. The "pauseai" row goes through its own function, not
// the shared template, but takes its turn in the same walk.
void RegisterScriptCommands(RV3ScriptManager& scripts) { KVRegisterScriptCommandRows(scripts, kRows); }
