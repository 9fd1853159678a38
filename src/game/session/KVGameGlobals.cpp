// The game's tuning tables: the globals table and the ground-cover types.

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/cities/KVEntityFort.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/map/KVGroundCover.h"
#include "game/session/KVGame.h"
#include "game/world/KVSessionConstants.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/files/RV3FileSystem.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/types/RV3ExpressionNode.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

// This path opens the table, is handed to the parser as the name of its source, and appears in the
// log message when the table can't be read.
constexpr const char* kGlobalsFile = "resources\\data\\globals.xnt";
constexpr const char* kGroundCoverFile = "resources\\data\\groundcover.xnt";

// The globals table's constants: each key and the field it sets.
constexpr struct {
    // The element's name in the table. It is matched against the root's children by FindFirst.
    const char* key;
    // A pointer to member, so one loop in ReadConstants can set every field. A new constant needs
    // only its float field in KVTuning and a row here.
    float KVTuning::*field;
} kConstantKeys[] = {
    {"constunitsupplyconsumption", &KVTuning::unitSupplyConsumption},
    {"constboatsupplyconsumption", &KVTuning::boatSupplyConsumption},
    {"constcampingsupplyreduction", &KVTuning::campingSupplyReduction},
    {"constshrinesupplyreduction", &KVTuning::shrineSupplyReduction},
    {"constcitysupplyreduction", &KVTuning::citySupplyReduction},
    {"constbrigadetransferrate", &KVTuning::brigadeTransferRate},
    {"constcargotransferrate", &KVTuning::cargoTransferRate},
    {"constwinterfarmrate", &KVTuning::winterFarmRate},
    {"constspringfarmrate", &KVTuning::springFarmRate},
    {"constsummerfarmrate", &KVTuning::summerFarmRate},
    {"constfallfarmrate", &KVTuning::fallFarmRate},
    {"constwinterfarmratehigh", &KVTuning::winterFarmRateHigh},
    {"constspringfarmratehigh", &KVTuning::springFarmRateHigh},
    {"constsummerfarmratehigh", &KVTuning::summerFarmRateHigh},
    {"constfallfarmratehigh", &KVTuning::fallFarmRateHigh},
    {"constfarmsetfirework", &KVTuning::farmSetFireWork},
    {"constfarmhealdays", &KVTuning::farmHealDays},
    {"constfarmcapacity", &KVTuning::farmCapacity},
    {"constmoralehealrate", &KVTuning::moraleHealRate},
    {"constmoralelowsupplybuff", &KVTuning::moraleLowSupplyBuff},
    {"constmoraleheroicsbuff", &KVTuning::moraleHeroicsBuff},
    {"constmoraleshrinebuff", &KVTuning::moraleShrineBuff},
    {"constmoralebrigadebuff", &KVTuning::moraleBrigadeBuff},
    {"constmoralebrigadecombatbuff", &KVTuning::moraleBrigadeCombatBuff},
    {"constmoralemaxbrigaderange", &KVTuning::moraleMaxBrigadeRange},
    {"constmoralemaxbrigadethreat", &KVTuning::moraleMaxBrigadeThreat},
    {"constmoralemissilebuff", &KVTuning::moraleMissileBuff},
    {"constmoraleunpaidbuff", &KVTuning::moraleUnpaidBuff},
    {"constmoralemercenarybuff", &KVTuning::moraleMercenaryBuff},
    {"constmoraleallybuff", &KVTuning::moraleAllyBuff},
    {"constmissilemoraledamage", &KVTuning::missileMoraleDamage},
    {"constcatapultmoraledamage", &KVTuning::catapultMoraleDamage},
    {"constfriendlyroutmoraledamage", &KVTuning::friendlyRoutMoraleDamage},
    {"constenemyroutmoralebuff", &KVTuning::enemyRoutMoraleBuff},
    {"constbrigaderebeldays", &KVTuning::brigadeRebelDays},
    {"constcatapultsiegedamage", &KVTuning::catapultSiegeDamage},
    {"constunithealrate", &KVTuning::unitHealRate},
    {"constdestructmult", &KVTuning::destructMult},
    {"constsiegedamageperday", &KVTuning::siegeDamagePerDay},
    {"constsiegehealperday", &KVTuning::siegeHealPerDay},
    {"constcityrebeldays", &KVTuning::cityRebelDays},
    {"constcityrebelhealdays", &KVTuning::cityRebelHealDays},
    {"constwalldefenseval", &KVTuning::wallDefenseVal},
    {"constwallconstructdays", &KVTuning::wallConstructDays},
    {"constwallcost", &KVTuning::wallCost},
    {"constgarrisonunithitpoints", &KVTuning::garrisonUnitHitPoints},
    {"constcitycatapultrange", &KVTuning::cityCatapultRange},
    {"constfortcatapultrange", &KVTuning::fortCatapultRange},
    {"constcatapultunitdamage", &KVTuning::catapultUnitDamage},
    {"constcampstartdays", &KVTuning::campStartDays},
    {"constcampenddays", &KVTuning::campEndDays},
    {"constincomepercitypopperday", &KVTuning::incomePerCityPopPerDay},
    {"constvillaincomeperday", &KVTuning::villaIncomePerDay},
    {"constmineincomeperday", &KVTuning::mineIncomePerDay},
    {"consttraderouteincomeperday", &KVTuning::tradeRouteIncomePerDay},
    {"constshrineincomeperday", &KVTuning::shrineIncomePerDay},
    {"constfortcostperday", &KVTuning::fortCostPerDay},
    {"constoutpostcostperday", &KVTuning::outpostCostPerDay},
    {"constcitygarrisonsize", &KVTuning::cityGarrisonSize},
    {"constfortgarrisonsize", &KVTuning::fortGarrisonSize},
    {"constvillagarrisonsize", &KVTuning::villaGarrisonSize},
    {"constfiringratepercitygarrisonunit", &KVTuning::firingRatePerCityGarrisonUnit},
    {"constfiringrateperfortgarrisonunit", &KVTuning::firingRatePerFortGarrisonUnit},
    {"consttraderoutebuildkmperday", &KVTuning::tradeRouteBuildKmPerDay},
    {"consttraderouteblockdays", &KVTuning::tradeRouteBlockDays},
    {"constdaystillunitdecay", &KVTuning::daysTillUnitDecay},
    {"constunitdecaydays", &KVTuning::unitDecayDays},
    {"constminfarmharvestrate", &KVTuning::minFarmHarvestRate},
    {"constminfarmburnrate", &KVTuning::minFarmBurnRate},
    {"constcityviewrange", &KVTuning::cityViewRange},
    {"constinitiativeviewrange", &KVTuning::initiativeViewRange},
    {"constskillpointsperlevel", &KVTuning::skillPointsPerLevel},
};

// The order matters: the position of a key is the index of its colour in
// KVTuning::interfaceColours, so "clrselectenemy" at position 1 fills interfaceColours[1]. If the
// count grows without a new key here, the array still compiles but ends in a null key, which would
// go straight to the child search.
constexpr const char* kColourKeys[KVSession::kInterfaceColourCount] = {
    "clrselectfriendly", "clrselectenemy", "clrselectneutral", "clrfriendlymissilerange", "clrenemymissilerange",
    "clrsupply", "clrbuff",
};

// Runs parallel to Globals::tagParts: key k names the entity of part k, so the keys must keep the
// order in which the parts are indexed.
constexpr const char* kTagKeys[KVGame::kTagPartCount] = {
    "tagbackground", "tagicon", "tagarrow", "tagtext", "tagprogressbar", "tagbuttonclose", "tagbuttonset",
    "taggearlarge", "taggearsmall",
};

// Runs parallel to Globals::questPillarParts in the same way, key k for part k.
constexpr const char* kQuestPillarKeys[KVGame::kQuestPillarPartCount] = {
    "questpillarbaseent", "questpillartopent", "questpillarsegmentent", "questpillarcriticalent",
};

// The rows of the skill cost table by their "skill" names.
constexpr struct {
    // Compared in full and by case with the entry's "skill" attribute.
    const char*     name;
    // The index into KVTuning::skillCosts. It is given explicitly, so the rows here may stand in
    // any order.
    KVSession::Skill row;
} kSkillRows[] = {{"initiative", KVSession::kSkillInitiative},
                  {"heroics", KVSession::kSkillHeroics},
                  {"logistics", KVSession::kSkillLogistics},
                  {"engineering", KVSession::kSkillEngineering}};

// The position of a name is its index in Globals::aiDifficulty: "casual" is 0, "normal" 1 and
// "expert" 2. LevelIndex accepts arrays of exactly three names, so a fourth level needs a change
// there too.
constexpr const char* kDifficultyLevels[] = {"casual", "normal", "expert"};
// The position is the index in Globals::recruitmentLevels, so "off" sets entry 0 and "high" entry
// 2.
constexpr const char* kRecruitmentLevels[] = {"off", "normal", "high"};

// Closes the table's file on every way out, a content error included.
struct OpenTable {
    // Empty when the open failed or once the reader has closed the file itself. The destructor
    // then has nothing to do.
    std::unique_ptr<RV3File> file;
    // The body runs before the members are destroyed, so Close is called while the file object
    // still exists.
    ~OpenTable() {
        if (file) file->Close();
    }
};

// The first child of the name, searched from the root's first child; the
// root's cursor is left on it.
bool FindFirst(RV3ConfigNode& root, const char* key) {
    // FindChild goes on from the cursor, so without the rewind a key that stands before the last
    // one found would be missed. For the same reason this must not be called on a node whose
    // children a loop is walking with FindChild: the loop would lose its place and could meet the
    // same entry again without end.
    root.Rewind();
    return root.FindChild(key) != 0;
}

// Sets class name and type name together, and only when the element exists and its type could be
// read. Otherwise the name keeps what it held, so a table may leave a key out.
void ReadEntityName(RV3ConfigNode& root, const char* key, KVGame::EntityName& name) {
    RV3EntityTypeKey read;
    if (FindFirst(root, key) && root.GetChildEntityType(read)) name = {read.className, read.typeName};
}

// A missing key leaves the value untouched, which is how earlier or default values survive a table
// that doesn't mention them.
void ReadFloat(RV3ConfigNode& root, const char* key, float& value) {
    if (FindFirst(root, key)) root.GetChildFloats(&value, 1);
}

// Gives the position of the level in the names, or -1 for an unknown one. The callers must test
// for -1 before they use it as an index; both throw in that case. The match is by case, so
// "Normal" is unknown.
int32_t LevelIndex(const std::string& level, const char* const (&names)[3]) {
    for (int32_t k = 0; k < 3; ++k)
        if (level == names[k]) return k;
    return -1;
}

void ReadEntityTypes(KVGame::Globals& globals, RV3ConfigNode& root) {
    // The campfires are a list that is built anew on each load, so a table without them leaves it
    // empty. The single names below instead keep their old value when their key is absent.
    globals.campfireEntities.clear();
    root.Rewind();
    // Each FindChild moves the cursor to the next campfire, so nothing in the loop may rewind the
    // root. An entry whose type can't be read is passed over.
    while (root.FindChild("campfireent")) {
        RV3EntityTypeKey read;
        if (root.GetChildEntityType(read)) globals.campfireEntities.emplace_back(read.className, read.typeName);
    }
    for (uint32_t k = 0; k < KVGame::kTagPartCount; ++k) ReadEntityName(root, kTagKeys[k], globals.tagParts[k]);
    ReadEntityName(root, "cityminiature", globals.cityMiniature);
    ReadEntityName(root, "walledcityminiature", globals.walledCityMiniature);
    ReadFloat(root, "maxcityseldist", globals.maxCitySelectDistance);
    ReadFloat(root, "maxunitseldist", globals.maxUnitSelectDistance);
    ReadFloat(root, "maxbuildingseldist", globals.maxBuildingSelectDistance);
    ReadEntityName(root, "miniaturebaseent", globals.miniatureBase);
    // The keys are numbered from 0: the first chip is read from "resourcechipmesh0", the next from
    // "resourcechipmesh1", up to one below the chip count.
    for (uint32_t k = 0; k < KVGame::kResourceChipCount; ++k)
        ReadEntityName(root, ("resourcechipmesh" + std::to_string(k)).c_str(), globals.resourceChips[k]);
    for (uint32_t k = 0; k < KVGame::kQuestPillarPartCount; ++k)
        ReadEntityName(root, kQuestPillarKeys[k], globals.questPillarParts[k]);
}

// Each formula is worked out once, here; a formula without a result is 0.
void ReadConstants(KVTuning& tuning, RV3ConfigNode& root) {
    for (const auto& constant : kConstantKeys) {
        // An absent key keeps the field's current value. That differs from a key that is present
        // but yields no formula, which sets the field to 0 below.
        if (!FindFirst(root, constant.key)) continue;
        std::unique_ptr<RV3ExpressionNode> formula;
        root.GetChildExpressions(&formula, 1);
        // The formula is evaluated without any context and only its number is kept, since the
        // expression is dropped at the end of this pass. The member access binds before the
        // pointer to member, so this reads as tuning.*(constant.field).
        tuning.*constant.field = formula ? formula->Evaluate(nullptr, nullptr) : 0.0f;
    }
}

void ReadCalendarAndColours(KVTuning& tuning, RV3ConfigNode& root) {
    // Colours follow the rule of the constants: an absent key keeps the colour already there.
    for (std::size_t k = 0; k < KVSession::kInterfaceColourCount; ++k) {
        if (!FindFirst(root, kColourKeys[k])) continue;
        // Starts at zero so that a component the read doesn't write is 0 and not an undefined
        // value.
        float rgba[4] = {};
        root.GetChildColor(rgba);
        tuning.interfaceColours[k] = RV3Color(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    ReadFloat(root, "msecinday", tuning.msecInDay);
    ReadFloat(root, "daysinyear", tuning.daysInYear);
    ReadFloat(root, "plantingdate", tuning.plantingDate);
    ReadFloat(root, "harvestdate", tuning.harvestDate);
    ReadFloat(root, "milkripedate", tuning.milkRipeDate);
}

// Rebuilds the list of speeds, then brings the default and the current index into line with it.
// The rates must be read first, because both indexes are checked against their count.
void ReadTimeRates(KVGameTime& time, RV3ConfigNode& root) {
    std::vector<float>& rates = time.GetTimeRates();
    rates.clear();
    root.Rewind();
    while (root.FindChild("timerate")) {
        // An entry that yields no number counts as rate 1 and still takes its place, so the
        // indexes of the later entries don't shift.
        float rate = 1.0f;
        root.GetChildFloats(&rate, 1);
        rates.push_back(rate);
    }
    const auto count = static_cast<int32_t>(rates.size());
    if (FindFirst(root, "defaulttimerateindex")) {
        int32_t index = 0;
        root.GetChildInts(&index, 1);
        // An index outside the list falls back to 0: with three rates, 2 is accepted, while 3 and
        // -1 both become 0.
        time.SetDefaultTimeRateIndex(index >= 0 && index < count ? index : 0);
    }
    // Read back from the clock because the table may not have set it. A default kept from earlier
    // can lie past the end of a shorter new list, and with no rates at all even 0 is out of range.
    // In both cases the current rate index is left alone.
    const int32_t defaultIndex = time.GetDefaultTimeRateIndex();
    if (defaultIndex >= 0 && defaultIndex < count) time.SetTimeRateIndex(defaultIndex);
}

// Reads the experience thresholds and the skill costs. The thresholds are replaced as a whole,
// while a skill without an entry keeps the costs it had.
void ReadExperience(KVTuning& tuning, RV3ConfigNode& root) {
    tuning.xpLevels.clear();
    root.Rewind();
    while (root.FindChild("xplevel")) {
        float level = 0.0f;
        root.GetChildFloats(&level, 1);
        // The levels must rise strictly: 100, 250, 250 throws at the third entry. Written as a
        // negated "greater than", the test also rejects a value that is not a number, which "less
        // or equal" would let through. The first level has nothing to be compared with and is
        // taken as it is.
        if (!tuning.xpLevels.empty() && !(level > tuning.xpLevels.back()))
            RV3_THROW(RV3Exception,
                      FormatString("XP Level (%.2f) must be greater than previous level (%.2f).",
                                   static_cast<double>(level), static_cast<double>(tuning.xpLevels.back())),
                      "KVGame");
        tuning.xpLevels.push_back(level);
    }
    root.Rewind();
    while (root.FindChild("skillcost")) {
        RV3ConfigNode& entry = *root.CurrentChild();
        const std::string skill = entry.GetAttribute("skill");
        const auto row = std::find_if(std::begin(kSkillRows), std::end(kSkillRows),
                                      [&](const auto& r) { return skill == r.name; });
        // An unknown skill stops the load with an exception, because the end iterator has no row
        // to index the cost table with.
        if (row == std::end(kSkillRows))
            RV3_THROW(RV3Exception, "Unrecognized skill in skill costs: " + skill, "KVGame");
        std::string text;
        entry.GetValues(&text, RV3ValueString, 4, 1);
        // A reference into the tuning, so the scan below writes the costs in place. When a skill
        // has two entries, the later one overwrites what it gives.
        std::array<int32_t, 4>& costs = tuning.skillCosts[row->row];
        // The scan stops at the first part that doesn't fit the pattern and leaves the remaining
        // costs as they were: "10, 20" sets the first two and keeps the last two. Blanks after a
        // comma are optional, so "1,2,3,4" reads like "1, 2, 3, 4".
        std::sscanf(text.c_str(), "%d, %d, %d, %d", &costs[0], &costs[1], &costs[2], &costs[3]);
    }
}

// Brigade, building and faction types read their own constants.
void ReadTypeConstants(RV3ConfigNode& root, RV3EntityManager* entities) {
    // The entity manager may be null here and is passed on as it is. Only the turret check needs a
    // test, since it takes a reference.
    KVBrigadeType::LoadConstantBlocks(root, entities);
    KVEntityBuildingType::LoadConstantBlocks(root, entities);
    if (entities) KVEntityFortType::CheckTurretEntities(*entities);
    KVEntityFactionType::LoadConstantBlocks(root, entities);
}

// Fills one level's record from its own element. The searches move the cursor of the entry and not
// that of the root, so the walk in ReadAI keeps its place. Keys that the entry leaves out keep the
// record's values.
void ReadDifficulty(KVGame::AIDifficulty& record, RV3ConfigNode& entry) {
    // Holds pointers into the record passed in, so the table is built on each call and can't be a
    // shared constant like the key tables above.
    const struct {
        const char* key;
        float*      value;
    } floats[] = {
        {"mindefensivethreatratio", &record.minDefensiveThreatRatio},
        {"raidthreatratio", &record.raidThreatRatio},
        {"threatraiddeterrence", &record.threatRaidDeterrence},
        {"managedgoalthresholddropperday", &record.managedGoalThresholdDropPerDay},
        {"managedgoalthreatweight", &record.managedGoalThreatWeight},
        {"playerrecruitingbias", &record.playerRecruitingBias},
    };
    for (const auto& field : floats) ReadFloat(entry, field.key, *field.value);
    if (FindFirst(entry, "maxmanagedgoals")) entry.GetChildInts(&record.maxManagedGoals, 1);
}

void ReadAI(KVGame::Globals& globals, RV3ConfigNode& root) {
    root.Rewind();
    // The level attribute picks the slot, so the entries may come in any order and a level without
    // one keeps its record. "expert" fills aiDifficulty[2] wherever it stands in the file.
    while (root.FindChild("aidifficulty")) {
        RV3ConfigNode& entry = *root.CurrentChild();
        const std::string level = entry.GetAttribute("level");
        const int32_t index = LevelIndex(level, kDifficultyLevels);
        // Must come before the cast below, which would turn -1 into a huge index.
        if (index < 0)
            RV3_THROW(RV3Exception, "Unknown difficulty level found when parsing ai difficulty: " + level, "KVGame");
        ReadDifficulty(globals.aiDifficulty[static_cast<std::size_t>(index)], entry);
    }
    root.Rewind();
    while (root.FindChild("recruitment")) {
        const std::string level = root.CurrentChild()->GetAttribute("level");
        const int32_t index = LevelIndex(level, kRecruitmentLevels);
        if (index < 0)
            RV3_THROW(RV3Exception, "Unknown recruitment level found when parsing ai recruitment: " + level,
                      "KVGame");
        // Reads from the root's current child, the entry just found, so the cursor must not move
        // between the search and this line.
        root.GetChildFloats(&globals.recruitmentLevels[static_cast<std::size_t>(index)], 1);
    }
}

// The global threat table at the root, then each "aiconst" entry in file order to its goal kind's reader.
void ReadGoalTables(KVGame& game, RV3ConfigNode& root) {
    // Starts at zero and replaces the game's threat table as a whole: a class that the load
    // doesn't set becomes 0 and doesn't keep its earlier value, unlike the constants read by key.
    std::array<float, KVAIConstants::kThreatClassCount> threat{};
    game.GetAISession().constants.LoadGlobals(root, threat);
    game.SetBrigadeThreatTable(threat);
}

// Resolves the types that the code names itself. Each slot is written on each call, so no pointer
// from an earlier load stays behind. Without an entity manager all of them become null, and
// whoever uses them must allow for that.
void LookUpFixedTypes(KVGame::Globals& globals, KVTuning& tuning, RV3EntityManager* entities) {
    const auto find = [&](const char* className, const char* typeName, uint32_t classId) -> RV3EntityBaseType* {
        return entities ? entities->FindEntityType(className, typeName, classId) : nullptr;
    };
    for (std::size_t k = 0; k < KVSession::kSpecialBrigadeCount; ++k) {
        const KVSession::EntityTypeName& name = KVSession::kSpecialBrigades[k];
        // The cast turns a type of another class into null, and a null result of the lookup stays
        // null.
        tuning.specialBrigadeTypes[k] =
            dynamic_cast<KVBrigadeType*>(find(name.className, name.typeName, KVBrigadeType::kClassId));
    }
    globals.dummyBrigadeTypes[0] = dynamic_cast<KVBrigadeType*>(find("brigade", "dummy", KVBrigadeType::kClassId));
    globals.dummyBrigadeTypes[1] = dynamic_cast<KVBrigadeType*>(find("brigade", "waterdummy", KVBrigadeType::kClassId));
    // Particle types are kept as the base type, so no cast is needed; the class ID passed to the
    // lookup is what narrows the search.
    for (std::size_t k = 0; k < KVSession::kParticleKindCount; ++k) {
        const KVSession::EntityTypeName& name = KVSession::kParticleTypes[k];
        tuning.particleTypes[k] = find(name.className, name.typeName, kRV3ClassPSYS);
    }
}

}  // namespace

// Reads the whole table in two stages. Opening and parsing change no setting, so a return of 0
// means that everything kept its values. After that the sections are applied one by one, and a
// content error thrown by one of them leaves through this method to the caller, with the sections
// before it already applied. A return of 1 means that all of them were read.
int KVGame::LoadGlobals() {
    RV3FileManager* files = m_app ? m_app->GetFileManager() : nullptr;
    if (!files) return 0;
    OpenTable opened{files->Open(RV3FileReference(kGlobalsFile), RV3_FILE_READ | RV3_FILE_BINARY)};
    RV3ConfigNode root(m_app, std::string(), 0);
    // Collects the reason why the table can't be used, and empty means that it can. The reasons
    // are worded to follow the file's path in the log line, as in "globals.xnt is missing".
    std::string unread;
    if (!opened.file) {
        // The file manager may know why it refused the file. Only when it gives no reason is the
        // file reported as missing.
        unread = files->Refusal(RV3FileReference(kGlobalsFile));
        if (unread.empty()) unread = "is missing";
    } else {
        // Covers the parse alone. Exceptions from the section readers below are not caught here.
        try {
            if (!root.ParseStream(opened.file.get(), "globals", 0, kGlobalsFile)) unread = "has no \"globals\" root";
        } catch (const RV3Exception& e) {
            unread = std::string("cannot be read (") + e.what() + ")";
        }
    }
    // Without the table every constant stays 0 (a siege hit then kills a whole
    // garrison), so its absence is said where a developer looks.
    if (!unread.empty()) {
        m_app->GetScriptManager().GetLog() << ToWide(std::string("The tuning table ") + kGlobalsFile + " " + unread +
                                                     ": the game keeps its previous or default values.")
                                           << std::endl;
        return 0;
    }
    ReadEntityTypes(m_globals, root);
    ReadConstants(m_tuning, root);
    ReadCalendarAndColours(m_tuning, root);
    ReadTimeRates(m_gameTime, root);
    ReadExperience(m_tuning, root);
    // The cast gives null when the app has no entity manager or one of another kind.
    // ReadTypeConstants and LookUpFixedTypes both accept that.
    ReadTypeConstants(root, dynamic_cast<RV3EntityManager*>(m_app->GetEntityManager()));
    ReadAI(m_globals, root);
    ReadGoalTables(*this, root);
    opened.file->Close();
    // Dropping the file after closing it keeps the destructor of OpenTable from closing it a
    // second time.
    opened.file.reset();
    // Needs nothing from the table, only the entity manager, so it can run after the file is
    // closed.
    LookUpFixedTypes(m_globals, m_tuning, dynamic_cast<RV3EntityManager*>(m_app->GetEntityManager()));
    return 1;
}

// Rebuilds the list of ground-cover types from its own table. There is no result to test: on each
// early return the list is simply empty and the dense-crops index is -1.
void KVGame::LoadGroundCover() {
    m_groundCoverTypes.clear();
    // The index names an entry of the list just emptied: a table without
    // dense crops must not leave it naming another type.
    m_tuning.denseCropsIndex = -1;
    RV3FileManager* files = m_app ? m_app->GetFileManager() : nullptr;
    if (!files) return;
    OpenTable opened{files->Open(RV3FileReference(kGroundCoverFile), RV3_FILE_READ)};
    // A table that can't be opened passes without a message, whereas LoadGlobals logs that case.
    if (!opened.file) return;
    RV3ConfigNode root(m_app, std::string(), 0);
    // A table that does not parse leaves the list empty, as a missing one
    // does; the map's ground-cover indexes then fail their range check.
    try {
        if (!root.ParseStream(opened.file.get(), std::string(), 0, kGroundCoverFile)) return;
    } catch (const RV3Exception& e) {
        m_app->GetScriptManager().GetLog()
            << ToWide(std::string("The ground-cover table ") + kGroundCoverFile + " cannot be read (" + e.what() + ").")
            << std::endl;
        return;
    }
    root.Rewind();
    // The file's root may have any name; the entries sit below it.
    RV3ConfigNode* entries = &root;
    // The first child is taken as the holder of the entries only if it has a name and the root has
    // no "gcpatch" of its own. A table with the entries directly below the root is therefore read
    // from the root, and one that wraps them in a further element is read from that element.
    if (root.FindChild("") && !root.CurrentChild()->GetName().empty() && root.CountChildren("gcpatch") == 0)
        entries = root.CurrentChild();
    // The rewind is needed because the search above may have left the root's cursor on its first
    // child, and the walk would then begin past it.
    entries->Rewind();
    while (entries->FindChild("gcpatch")) {
        auto type = std::make_unique<KVGroundCover>(m_app, *entries->CurrentChild());
        // Taken before the entry is added, so the current size is the index it is about to get:
        // for the third entry the size is 2, and it will stand at index 2. With two entries of
        // this name the later one wins.
        if (type->GetName() == "cropsdense")
            m_tuning.denseCropsIndex = static_cast<int32_t>(m_groundCoverTypes.size());
        // A type's index is its position among the entries, so inserting or reordering entries in
        // the table changes which type an index names.
        m_groundCoverTypes.push_back(std::move(type));
    }
}
