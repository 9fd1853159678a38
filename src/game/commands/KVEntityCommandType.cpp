/*
 * Reads command definitions from configuration nodes and translates between the numbers the code
 * uses and the names the data uses for commands, errors and interface sounds. A definition is read
 * once, in the constructor, where a missing key mostly leaves the member's default standing, and
 * the finished type then makes the command instances. Error texts are separate from the
 * definitions: one table, shared by all types, is filled by LoadErrorTexts and read by code. Until
 * that call has run, and for codes it finds no text for, the table answers 0.
 */
#include "game/commands/KVEntityCommandType.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "game/commands/KVEntityCommand.h"
#include "game/world/KVDefinitionText.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/input/RV3InputHost.h"

namespace {

// The position of a name is the number of its kind, so the order must match the enumeration:
// "Move" stands at 2 and "MoveNear" at 3. A new kind needs its name at the same place here. Too
// many names won't compile, but too few leave null pointers at the end, which the lookup by name
// would then read.
constexpr const char* kCommandNames[KVEntityCommandType::kCommandKinds] = {
    "Unknown",
    "Cancel",
    "Move",
    "MoveNear",
    "MoveDrag",
    "Walk",
    "Run",
    "Stop",
    "Attack",
    "AttackRange",
    "Swarm",
    "DisableUnit",
    "DestroyUnit",
    "Rout",
    "FormationRotate",
    "FormationRotateTarget",
    "FormationResizeNumRows",
    "FormationResizeNumCols",
    "FormationColumn",
    "FormationLine",
    "FormationOpen",
    "FormationWedge",
    "FormationChevron",
    "FormationPincer",
    "FormationEchelonRight",
    "FormationEchelonLeft",
    "FormationCircle",
    "FormationRing",
    "FormationConvex",
    "FormationConcave",
    "FormationDiamond",
    "FormationMenu",
    "FormationAdvanced",
    "FormationBack",
    "PickupCargo",
    "DropCargo",
    "DestroyCargo",
    "ExtinguishCargo",
    "HarvestCrops",
    "BurnCrops",
    "ExtinguishCrops",
    "Camp",
    "CampBreak",
    "Merge",
    "Split",
    "DetachGenerals",
    "DeboardUnits",
    "Bribe",
    "Surrender",
    "Capture",
    "Execute",
    "Ransom",
    "Rebel",
    "Rescue",
    "ReturnHome",
    "Enter",
    "Exit",
    "Siege",
    "Loot",
    "Recruit",
    "Disband",
    "Settle",
    "Expel",
    "ChangeHome",
    "Taunt",
    "Dance",
    "CreateTradeRoute",
    "DeleteTradeRoute",
    "ToggleTradeRouteAuto",
    "IncTradeRoute",
    "DecTradeRoute",
    "UpgradeTradeRoute",
    "DowngradeTradeRoute",
    "OpenTradeRouteWindow",
    "BuildPyre",
    "PlacePyre",
    "CollectCorpses",
    "Construct",
    "Destruct",
    "Abandon",
    "BuildMenu",
    "BuildMenuBack",
    "BuildBrigade",
    "JoinGoal",
    "AIControlOn",
    "AIControlOff",
    "LockCameraSelect",
    "UnlockCameraSelect",
    "CenterCameraSelect",
    "SetVillaGeneral",
    "SelectVillaGeneral",
    "SelectHomeCity",
    "SelectContainer",
    "SelectGroup",
};

// Codes are stored beside their keys, not implied by position, because the numbering has a gap.
struct ErrorKey {
    int32_t     code;
    const char* key;
};

// There is no entry for 3, so GetCommandErrorKey gives an empty string for it. Each code must stay
// below kErrorCodes, as LoadErrorTexts uses the codes found here as indices into a table of that
// size without checking them again.
constexpr ErrorKey kErrorKeys[] = {
    {0, "cmderrnone"},
    {1, "cmderrterrainblocked"},
    {2, "cmderroutofbounds"},
    {4, "cmderrpathnotfound"},
    {5, "cmderrwinterships"},
    {6, "cmderrinsufficientlandingspace"},
    {7, "cmderrnotsupported"},
    {8, "cmderrnotfriendly"},
    {9, "cmderrfriendly"},
    {10, "cmderrinsufficientgold"},
    {11, "cmderrinsufficientnatives"},
    {12, "cmderrinsufficientnonnatives"},
    {13, "cmderronlycoastal"},
    {14, "cmderrnophalangites"},
    {15, "cmderrnocatapults"},
    {16, "cmderrnotriremes"},
    {17, "cmderrnounits"},
    {18, "cmderrnoformations"},
    {19, "cmderrnotonshore"},
    {20, "cmderrnotrangedunit"},
    {21, "cmderrnosupply"},
    {22, "cmderrnocargo"},
    {23, "cmderrcantdropsupply"},
    {24, "cmderrcantcarrycargo"},
    {25, "cmderrwallsalreadybuilt"},
    {26, "cmderrwallsalreadyruined"},
    {27, "cmderrwallsbuildpoptoolow"},
    {28, "cmderrwallsally"},
    {29, "cmderrnomorale"},
    {30, "cmderrincombat"},
    {31, "cmderronlygenerals"},
    {32, "cmderrtoofaraway"},
    {33, "cmderrundersiege"},
    {34, "cmderrunderconstruction"},
    {35, "cmderrunfinished"},
    {36, "cmderrrouted"},
    {37, "cmderrinsufficientspace"},
    {38, "cmderrtradedifferenttypes"},
    {39, "cmderrtrademinecity"},
    {40, "cmderrtradetwofarms"},
    {41, "cmderrtradeunavailable"},
    {42, "cmderrtradefire"},
    {43, "cmderrtradealreadyconnected"},
    {44, "cmderrinsufficientsiegespace"},
    {45, "cmderrtutorialbuilding"},
    {46, "cmderrunitsinside"},
    {47, "cmderrshipfull"},
    {48, "cmderrexitbusy"},
    {49, "cmderrslavesfull"},
    {50, "cmderrmigrantsfull"},
    {51, "cmderrtruce"},
    {52, "cmderralliancetotruce"},
    {53, "cmderrtoohostile"},
    {54, "cmderrnoalliances"},
    {55, "cmderraicontrol"},
    {56, "cmderrnotdisbandable"},
    {57, "cmderrcantchangehome"},
    {58, "cmderralreadyhome"},
    {59, "cmderrnotally"},
    {60, "cmderrtoomanyselected"},
    {61, "cmderrnotnative"},
    {62, "cmderrforagenearcity"},
    {63, "cmderrnotallgroup"},
    {64, "cmderrunknown"},
};

// As with the command names, the position is the value: "buttondefault" is 0 and "commanderror" is
// 15. Inserting a name in the middle renumbers all that follow.
constexpr const char* kGUISoundNames[] = {
    "buttondefault", "buttonsmall", "link", "newsgood", "newsneutral", "newsbad", "newsquestcomplete",
    "newsunitcomplete", "alertlowfood", "alertunderattack", "alertenemysighted", "commandselect",
    "commanddefault", "commandsprint", "commandwaypoint", "commanderror",
};
// Lies beyond the last position, 15, so it can't be mistaken for a listed sound. It has to stay
// out of range when names are added.
constexpr int32_t kNoGUISound = 17;

constexpr const char* kErrorFile = "resources\\data\\commanderrors.xnt";

// Being local to the function, the table is built on first use and doesn't depend on the order in
// which static objects are initialised. It starts zeroed, and 0 means that a code has no text.
std::array<uint32_t, KVEntityCommandType::kErrorCodes>& ErrorTexts() {
    static std::array<uint32_t, KVEntityCommandType::kErrorCodes> texts{};
    return texts;
}

// Same length and equal after tolower of each character; nothing trimmed.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: tolower is undefined for negative values, which a plain char can hold for
    // characters outside ASCII.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Resets the child cursor so each key is the first child of that name.
bool FindKey(RV3ConfigNode& definition, const char* key) {
    definition.Rewind();
    return definition.FindChild(key) != 0;
}

bool ReadText(RV3ConfigNode& definition, const char* key, std::string& out) {
    if (!FindKey(definition, key)) return false;
    // ReadKeys uses one string for all its keys, so it is emptied first to keep the text of an
    // earlier key from showing through. When the key is missing the string is left alone, and only
    // the return value tells that it is stale.
    out.clear();
    definition.Scan("%s", &out);
    return true;
}

void ReadBool(RV3ConfigNode& definition, const char* key, bool& out) {
    // A missing key keeps the value the member already has, which is how the defaults survive.
    if (FindKey(definition, key)) definition.Scan("%b", &out);
}

// A host without a pointer (a data tool, a session run without a window, or one whose pointer
// read no registry) draws none: its commands keep the ordinary one. Where the pointer has its
// cursors, a name it lacks is the data's fault.
uint32_t CursorIndex(RV3EntityHost* app, const std::string& name) {
    auto* input = dynamic_cast<RV3InputHost*>(app);
    // The cast also yields null for a null host, so that case ends here with cursor 0 as well.
    if (!input || !input->GetCursorManager().HasCursors()) return 0;
    return input->GetCursorManager().GetCursorIndex(name);
}

// Text that names no value leaves the field as it was.
void ReadChoice(RV3ConfigNode& definition, const char* key, std::initializer_list<std::pair<const char*, int32_t>> choices,
                int32_t& field) {
    std::string text;
    if (!ReadText(definition, key, text)) return;
    // Only the text from the data is lowered, so the names passed in choices must be written in
    // lower case to match.
    text = Lower(text);
    for (const auto& [name, value] : choices)
        if (text == name) field = value;
}

}  // namespace

KVEntityCommandType::KVEntityCommandType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityBaseType(app, definition) {
    // Without a definition the type keeps its members' defaults, and the checks in ReadKeys, such
    // as the one for the article, don't run.
    if (definition) ReadKeys(*definition);
}

// Each key is searched for from the start of the definition, so the order of keys in the data
// doesn't matter. An unknown command, an unknown target method or a missing article raises, and as
// this runs inside the constructor, no type comes into being then.
void KVEntityCommandType::ReadKeys(RV3ConfigNode& definition) {
    std::string text;
    if (ReadText(definition, "command", text)) {
        m_commandType = GetCommandByName(text);
        if (m_commandType == kUnknown)
            RV3_THROW(RV3Exception, FormatString("Unknown command type: %s.", text.c_str()), "KVEntityCommand");
    }
    if (ReadText(definition, "targetmethod", text)) {
        // The lowered copy is for comparing only; the error message shows the text as it was
        // written in the data.
        const std::string method = Lower(text);
        if (method == "pos")
            m_targetMethod = kTargetPosition;
        else if (method == "mouse")
            m_targetMethod = kTargetMouse;
        else
            RV3_THROW(RV3Exception, FormatString("Unknown target method: %s", text.c_str()), "KVEntityCommand");
    }
    if (FindKey(definition, "mintargetdist")) definition.Scan("%f", &m_minTargetDistance);
    // The article is the one key that must be present; the others may be left out.
    if (!ReadText(definition, "article", text))
        RV3_THROW(RV3Exception, "All commands must have a valid article defined.", "KVEntityCommand");
    m_article = KVDefinitionTextIndex(text);
    if (ReadText(definition, "cursor", text)) m_cursor = CursorIndex(GetApp(), text);
    if (FindKey(definition, "colour")) definition.GetChildColor(m_colour.data());
    if (FindKey(definition, "btniconslot")) {
        // The scan writes a signed number while the member is unsigned, so it goes through a local
        // variable. The member is replaced only if the scan reports success.
        int32_t slot = static_cast<int32_t>(m_buttonIconSlot);
        if (definition.Scan("%d", &slot)) m_buttonIconSlot = static_cast<uint32_t>(slot);
    }
    if (ReadText(definition, "btnicontexture", text)) m_buttonTexture = text;
    if (FindKey(definition, "queueiconslot")) definition.Scan("%d", &m_queueIconSlot);
    ReadBool(definition, "lastcommand", m_lastCommand);
    ReadBool(definition, "parentmenu", m_parentMenu);
    ReadBool(definition, "usespath", m_usesPath);
    ReadChoice(definition, "usesiegeformation",
               {{"never", kSiegeNever}, {"always", kSiegeAlways}, {"information", kSiegeInformation}}, m_siegeFormationUse);
    ReadChoice(definition, "showformation",
               {{"never", kFormationNever}, {"always", kFormationAlways}, {"targetchosen", kFormationTargetChosen}},
               m_formationDisplay);
    ReadBool(definition, "changeactivecommand", m_changeActiveCommand);
    ReadBool(definition, "useoffset", m_useOffset);
    ReadBool(definition, "showprogress", m_showsRunningProgress);
    ReadBool(definition, "showtargettag", m_showTargetTag);
    ReadBool(definition, "showactivetag", m_showsPendingProgress);
    ReadBool(definition, "work", m_work);
    ReadBool(definition, "mustexitcontainer", m_mustExitContainer);
    ReadBool(definition, "trackxp", m_trackExperience);
    ReadBool(definition, "interruptable", m_interruptable);
    // A sound name that isn't listed doesn't raise, unlike an unknown command name: it is stored
    // as kNoGUISound.
    if (ReadText(definition, "executesound", text)) m_executeSound = GetGUISoundByName(text);
    if (FindKey(definition, "targetmesh")) definition.GetChildEntityType(m_targetMesh);
    if (FindKey(definition, "ackmesh")) definition.GetChildEntityType(m_ackMesh);
    // Leaves the child cursor at the start, so that a later reader of the same node isn't affected
    // by the last search here.
    definition.Rewind();
}

KVEntityCommandType::~KVEntityCommandType() = default;

std::unique_ptr<RV3EntityBase> KVEntityCommandType::CreateInstance() {
    // The command gets a plain pointer to this type and reads its definition through it, so the
    // type must outlive the commands it makes.
    return std::make_unique<KVEntityCommand>(this);
}

// The type also answers to the class ID of the commands it makes, which is the ID that
// KVEntityCommand::Create passes to the entity manager.
bool KVEntityCommandType::IsA(uint32_t classId) const {
    return classId == KVEntityCommand::kClassId || RV3EntityBaseType::IsA(classId);
}

std::string KVEntityCommandType::GetCommandName(int kind) {
    // The range check guards the array access; a number from outside the enumeration gets a
    // harmless name, not an error.
    if (kind < 0 || kind >= kCommandKinds) return "unknown";
    return kCommandNames[kind];
}

int32_t KVEntityCommandType::GetCommandByName(const std::string& name) {
    // Letter case is ignored but spaces are not: "movenear" finds 3, while "move near" finds
    // nothing and gives kUnknown.
    for (int32_t kind = 0; kind < kCommandKinds; ++kind)
        if (SameName(name, kCommandNames[kind])) return kind;
    return kUnknown;
}

std::string KVEntityCommandType::GetCommandErrorKey(int code) {
    for (const ErrorKey& entry : kErrorKeys)
        if (entry.code == code) return entry.key;
    return std::string();
}

int32_t KVEntityCommandType::GetCommandErrorByName(const std::string& key) {
    for (const ErrorKey& entry : kErrorKeys)
        if (SameName(key, entry.key)) return entry.code;
    // An unknown key raises, so the caller can use the returned code without testing it.
    RV3_THROW(RV3Exception, FormatString("Uknown command error: %s", key.c_str()), "KVEntityCommand");
}

uint32_t KVEntityCommandType::GetErrorTextIndex(int code) {
    // An invalid code gives the same 0 as a code without text, so callers such as
    // FormatCommandErrorText need only one test.
    if (code < 0 || code >= kErrorCodes) return 0;
    return ErrorTexts()[static_cast<std::size_t>(code)];
}

void KVEntityCommandType::LoadErrorTexts(RV3EntityHost* app) {
    auto& texts = ErrorTexts();
    // Emptying the table first means that a repeated load keeps nothing from the previous one, and
    // that each early return below leaves all codes without text.
    texts.fill(0);
    RV3FileManager* files = app ? app->GetFileManager() : nullptr;
    if (!files) return;
    std::unique_ptr<RV3File> file = files->Open(RV3FileReference(kErrorFile), RV3_FILE_READ | RV3_FILE_BINARY);
    if (!file) return;
    RV3ConfigNode root(app, std::string(), 0);
    const int parsed = root.ParseStream(file.get(), "commanderrors", RV3ConfigNode::kAcceptLegacyRoot, kErrorFile);
    // The file is closed before the result is looked at, so a failed parse closes it too.
    file->Close();
    if (parsed != 1) return;
    root.Rewind();
    // The cursor is rewound once before the loop and not inside it. Each search thus moves on to
    // the next "string" child; using FindKey here would find the first one for ever.
    while (root.FindChild("string")) {
        RV3ConfigNode& entry = *root.CurrentChild();
        // A key that isn't in the list raises and ends the load, with the entries read before it
        // already in the table.
        const int32_t code = GetCommandErrorByName(entry.GetAttribute("cmderr"));
        std::string name;
        // The scan is made on the root and reads the child its cursor stands on, the same one
        // whose attribute was just read.
        root.Scan("%s", &name);
        // The name is resolved to an index now, so the language table must be loaded before this
        // call. If two entries share a code the later one wins, and an empty name changes nothing.
        if (!name.empty()) texts[static_cast<std::size_t>(code)] = GetLanguage(kLanguageKV).GetIndex(name);
    }
}

int32_t GetGUISoundByName(const std::string& name) {
    // The bound comes from the array itself, so a sound added to the list is found without a
    // change here.
    for (int32_t sound = 0; sound < static_cast<int32_t>(std::size(kGUISoundNames)); ++sound)
        if (SameName(name, kGUISoundNames[sound])) return sound;
    return kNoGUISound;
}
