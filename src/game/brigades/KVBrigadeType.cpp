/*
 * Turns a brigade's text definition into the checked members its brigades are made from, and later
 * fills in the tuning constants kept in the globals table. Load resets the members, then reads
 * formations, keys and composition, and last checks the unit counts those steps stored. The
 * readers share one cursor in the definition node, so a lookup that rewinds it changes where the
 * next FindChild goes on. Bad input that is refused goes through RefuseType, which raises and ends
 * the load. Constants arrive separately: LoadConstantBlocks finds each named type and has it
 * evaluate its own block, so a type that no block names keeps them at 0.
 */
#include "game/brigades/KVBrigadeType.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <new>
#include <span>

#include "game/brigades/KVBrigade.h"
#include "game/units/KVEntityUnitType.h"
#include "game/world/KVDefinitionText.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/types/RV3ExpressionNode.h"
#include "rv3/types/RV3SznErrors.h"
#include "rv3/types/RV3ValueKind.h"

// Indexed by the Constant enum, so both must keep the same order: entry 5, "constmissilerange",
// fills kMissileRange. Swapping two names would still load, but would put each value under the
// other constant.
const char* const KVBrigadeType::kConstantNames[kConstantCount] = {
    "constxpdefeat",        "consthitpoints",     "constmeleedamageperday",    "constmissiledamageperthrow",
    "constmissiledefence",  "constmissilerange",  "constcargocapacityperunit", "constrecruitdays",
    "constrecruitsperman",  "constcostperday",    "constviewrange",            "constinitiative",
    "constlogistics",       "constheroics",       "constengineering",          "constwalkspeed",
    "construnspeed",
};

namespace {

// Marked noreturn because callers go on to use a pointer they have just tested for null, with no
// else branch.
[[noreturn]] void RefuseType(const std::string& message) { RV3_THROW(RV3Exception, message, "KVBrigade"); }

std::string LoweredWord(std::string text) {
    // The cast to unsigned char matters: tolower is undefined for a negative value, which a plain
    // char can hold for letters outside ASCII.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool FindTypeKey(RV3ConfigNode& definition, const char* name) {
    // Rewinding first lets keys stand in any order in the definition. On success the cursor rests
    // on the key, where Scan and CurrentChild read it. A loop over repeated lines must not call
    // this between two FindChild calls, or it would start again from a different place.
    definition.Rewind();
    return definition.FindChild(name) != 0;
}

// The values of a line joined as its text: one value as written, or a list's values with ", ".
std::string TypeLineText(const RV3ConfigNode& line) {
    std::string text;
    for (int32_t i = 0; i < line.ValueCount(); ++i) {
        std::string value;
        if (!line.GetValueAt(i, &value, RV3ValueString, 4)) continue;
        if (i > 0) text += ", ";
        text += value;
    }
    return text;
}

std::string TrimmedField(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // A blank field gives an empty string here; without this return, substr would be called with
    // npos and throw. Otherwise "  12 " has its first character at 2 and its last at 3, so two
    // characters are kept.
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The whole text as a number, or false.
template <class T>
bool ParseWholeNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    // from_chars takes neither leading blanks nor a plus sign, so composition fields are trimmed
    // before they come here. A false result does not mean out is untouched: "12x" stores 12 and
    // then fails because the parse stopped before the end.
    const auto [at, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && at == end;
}

// The type's name while its definition is read, before the entity manager names the type.
std::string TypeDefinitionName(RV3ConfigNode& definition) {
    std::string name;
    // Moves the definition's cursor, so the reading loops call it only while building the message
    // of an error that ends them. Without a "type" key the name is empty.
    if (FindTypeKey(definition, "type")) definition.Scan("%s", &name);
    return name;
}

RV3EntityManager* TypeEntityManager(RV3EntityHost* app) {
    // Null when there is no app or its manager is of another class. The readers then treat every
    // lookup as failed and refuse the definition.
    return app ? dynamic_cast<RV3EntityManager*>(app->GetEntityManager()) : nullptr;
}

struct BrigadeWord {
    const char* name;
    int32_t     value;
};

// The numbers are cast straight to ThreatClass, so they must follow that enum: "heavycavalry"
// gives 7, HeavyCavalry. Words are stored in lower case because the text is lowered before the
// search.
constexpr BrigadeWord kThreatClasses[] = {
    {"none", 0},  {"lightmelee", 1},   {"lightranged", 2},  {"lightmixed", 3}, {"heavy", 4},
    {"phalangite", 5}, {"lightcavalry", 6}, {"heavycavalry", 7}, {"catapult", 8}, {"trireme", 9},
};
// In the order the words are tried.
constexpr BrigadeWord kSoundStyles[] = {
    {"infantry", 0}, {"cavalry", 1}, {"catapult", 2}, {"cart", 3}, {"ship", 5}, {"sheep", 4},
};
// These values are what GetMoveStyle returns, with cavalry matching kMoveStyleCavalry. On foot, 0,
// has no word of its own.
constexpr BrigadeWord kMoveStyles[] = {{"vehicle", 1}, {"ship", 2}, {"phalangite", 3}, {"cavalry", 4}};

const BrigadeWord* FindBrigadeWord(std::span<const BrigadeWord> table, const std::string& word) {
    // Compares whole words, so the order of a table never changes the result. The pointer leads
    // into a constant table and stays valid after the call.
    for (const BrigadeWord& entry : table)
        if (word == entry.name) return &entry;
    return nullptr;
}

}  // namespace

// Allocation failure leaves the caller without a brigade rather than raising out of the maker.
std::unique_ptr<RV3EntityBase> KVBrigadeType::CreateInstance() {
    // The nothrow form covers only the memory for the brigade object; an exception from its
    // constructor still passes to the caller. The app is null if GetApp gives something other than
    // an RV3App.
    return std::unique_ptr<RV3EntityBase>(new (std::nothrow) KVBrigade(dynamic_cast<RV3App*>(GetApp()), this));
}

KVBrigadeType::KVBrigadeType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityBaseType(app, definition) {
    if (!definition) return;
    // Load is virtual, but during construction this runs KVBrigadeType's own version, even for a
    // derived type.
    Load(definition);
}

KVBrigadeType::~KVBrigadeType() = default;

int32_t KVBrigadeType::GetDailyCost(bool doubled) const {
    // Rounds to whole gold before doubling, so the doubled cost is always even: 2.5 becomes 3 and
    // then 6, while 2.4 becomes 2 and then 4.
    const float sum = m_dailyCost + 0.5f;
    const auto cost = static_cast<int32_t>(std::floor(sum));
    return doubled ? cost * 2 : cost;
}

int KVBrigadeType::Load(RV3ConfigNode* definition) {
    if (!definition) return 1;
    // A definition read again starts from the defaults, as the first reading did.
    m_formations.fill(nullptr);
    m_defaultFormation = FormationKind::Line;
    m_definition = Definition();
    m_moveStyle = 0;
    m_keepNativeColour = false;
    m_faceSlots = {0, 0};
    m_composition.clear();
    m_subclass = Subclass::None;
    // Only the members of m_build that come from the definition are reset. Hit points, damage and
    // the others copied from constants keep their values until LoadConstants runs again.
    m_build.article = 0;
    m_build.unitCount = 10;
    m_build.earnsExperience = true;
    m_build.buildForCaptor = false;
    m_containerOrder = 0;
    m_capturable = false;
    m_groupPosRank = -10.0f;
    ReadFormations(*definition);
    ReadKeys(*definition);
    ReadComposition(*definition);
    // Must follow both ReadKeys and ReadComposition, as it checks the counts they stored.
    CheckUnitBounds(*definition);
    definition->Rewind();
    return 1;
}

void KVBrigadeType::ReadFormations(RV3ConfigNode& definition) {
    definition.Rewind();
    while (definition.FindChild("formation")) {
        const std::vector<std::string> words = KVDefinitionWords(*definition.CurrentChild());
        // The line gives the formation kind, the entity class and the type name, in that order.
        // Missing words become empty strings, so a short line ends in one of the refusals below.
        const std::string kindWord  = words.size() > 0 ? words[0] : std::string();
        const std::string className = words.size() > 1 ? words[1] : std::string();
        const std::string typeName  = words.size() > 2 ? words[2] : std::string();
        RV3EntityManager* entities = TypeEntityManager(m_app);
        // Only a formation type can lay a formation out, whatever else the names find.
        auto* type = dynamic_cast<KVEntityFormationType*>(
            entities ? entities->FindEntityType(className, typeName, kRV3ClassUNKN) : nullptr);
        if (!type)
            RefuseType(FormatString("Formation entity not found (%s, %s)", className.c_str(), typeName.c_str()));
        const FormationKind kind = FormationKindFromString(kindWord);
        // With None refused, the kind can index the array. A second line for the same kind
        // replaces the first.
        if (kind == FormationKind::None) RefuseType(FormatString("Unrecognized formation %s", kindWord.c_str()));
        m_formations[static_cast<std::size_t>(kind)] = type;
    }
}

void KVBrigadeType::ReadKeys(RV3ConfigNode& definition) {
    ReadWordKeys(definition);
    ReadValueKeys(definition);
}

void KVBrigadeType::ReadWordKeys(RV3ConfigNode& definition) {
    std::string word;
    // An empty key reads as an empty word, not as the word of the key read before it.
    const auto scanWord = [&] {
        word.clear();
        definition.Scan("%s", &word);
    };
    Definition& d = m_definition;
    if (FindTypeKey(definition, "defaultformation")) {
        scanWord();
        m_defaultFormation = FormationKindFromString(word);
        if (m_defaultFormation == FormationKind::None)
            RefuseType(FormatString("Unrecognized default formation %s", word.c_str()));
    }
    if (FindTypeKey(definition, "soundstyle")) {
        scanWord();
        const BrigadeWord* style = FindBrigadeWord(kSoundStyles, LoweredWord(word));
        if (!style) RefuseType(FormatString("Unrecognized brigade sound style: %s", word.c_str()));
        d.soundstyle = static_cast<SoundStyle>(style->value);
    }
    if (FindTypeKey(definition, "stancechangestyle")) {
        scanWord();
        const std::string lowered = LoweredWord(word);
        // Any other word leaves the default of 1, without an error.
        if (lowered == "unison") d.stancechangestyle = 0;
        else if (lowered == "rows") d.stancechangestyle = 2;
    }
    if (FindTypeKey(definition, "movestyle")) {
        scanWord();
        const BrigadeWord* style = FindBrigadeWord(kMoveStyles, LoweredWord(word));
        // An unknown word falls back to 0, on foot, unlike the sound style and threat class, which
        // refuse one.
        m_moveStyle = style ? style->value : 0;
    }
    // The one key a definition cannot omit; the others leave their defaults when absent.
    if (!FindTypeKey(definition, "article")) RefuseType("All brigades must have a valid article defined.");
    scanWord();
    m_build.article = KVDefinitionTextIndex(word);
    if (FindTypeKey(definition, "threatclass")) {
        scanWord();
        const BrigadeWord* threat = FindBrigadeWord(kThreatClasses, LoweredWord(word));
        if (!threat) RefuseType(FormatString("Unknown threat class %s", LoweredWord(word).c_str()));
        d.threatclass = static_cast<ThreatClass>(threat->value);
    }
    if (FindTypeKey(definition, "subclass")) {
        scanWord();
        const auto& names = RV3EnumNames<Subclass>::table;
        // Compared as written, without lowering: "general" is found, "General" raises. The table
        // has no word for None, so a type has that subclass only by leaving the key out.
        const auto found = std::find_if(std::begin(names), std::end(names),
                                        [&](const RV3EnumName<Subclass>& entry) { return word == entry.name; });
        if (found == std::end(names)) RV3SznThrowEnumNameUnknown(ToWide(word));
        m_subclass = found->value;
    }

}

void KVBrigadeType::ReadValueKeys(RV3ConfigNode& definition) {
    Definition& d = m_definition;
    // Each reader leaves its target alone when the key is absent, which is how the defaults set by
    // Load survive.
    const auto readBool = [&](const char* key, bool& out) {
        if (FindTypeKey(definition, key)) definition.Scan("%b", &out);
    };
    const auto readInt = [&](const char* key, int32_t& out) {
        if (FindTypeKey(definition, key)) definition.Scan("%d", &out);
    };
    const auto readFloat = [&](const char* key, float& out) {
        if (FindTypeKey(definition, key)) definition.Scan("%f", &out);
    };
    const auto readText = [&](const char* key, std::string& out) {
        if (FindTypeKey(definition, key)) definition.Scan("%s", &out);
    };
    const auto readType = [&](const char* key, RV3EntityTypeKey& out) {
        // Read into a temporary, so that a key whose type cannot be read leaves the default in
        // place.
        RV3EntityTypeKey read;
        if (FindTypeKey(definition, key) && definition.GetChildEntityType(read)) out = read;
    };
    readBool("permadeath", d.permadeath);
    // The member is unsigned while readInt needs an int32_t, so the count goes through a copy that
    // starts from the default. Negative counts become 0 before the cast, which would otherwise
    // turn -1 into 4294967295.
    int32_t units = static_cast<int32_t>(m_build.unitCount);
    readInt("basenumunits", units);
    m_build.unitCount = static_cast<uint32_t>(std::max(0, units));
    readInt("reinforcesize", d.reinforcesize);
    readInt("maxreinforcements", d.maxreinforcements);
    readText("buildcommandent", d.buildcommandent);
    int32_t order = static_cast<int32_t>(m_containerOrder);
    readInt("containerorder", order);
    m_containerOrder = static_cast<uint32_t>(order);
    readFloat("unitcargosize", d.unitcargosize);
    readBool("carrycargo", d.carrycargo);
    readBool("carrytroops", d.carrytroops);
    readBool("consumesupplies", d.consumesupplies);
    readBool("capturable", m_capturable);
    readType("supplydeathpile", d.supplydeathpile);
    readType("oredeathpile", d.oredeathpile);
    readBool("waterunit", d.waterunit);
    readBool("earnxp", m_build.earnsExperience);
    readBool("disbandable", d.disbandable);
    readBool("usemorale", d.usemorale);
    readBool("surrenderinmelee", d.surrenderinmelee);
    readBool("surrenderimmediately", d.surrenderimmediately);
    readBool("alwaysswarm", d.alwaysswarm);
    readBool("cansprint", d.cansprint);
    readBool("canchangeformation", d.canchangeformation);
    readBool("blockimpact", d.blockimpact);
    readBool("buildcaptorfaction", m_build.buildForCaptor);
    readBool("canchangehome", d.canchangehome);
    readFloat("groupposrank", m_groupPosRank);
    readFloat("rearguardrank", d.rearguardrank);
    readInt("portraitslot", d.portraitslot);
    readText("portraitfile", d.portraitfile);
    readBool("keepnativecolour", m_keepNativeColour);
    if (FindTypeKey(definition, "faceslot")) {
        const std::vector<std::string> words = KVDefinitionWords(*definition.CurrentChild());
        // Takes at most two words, first slot and last slot. With one word, the last slot stays 0.
        for (std::size_t i = 0; i < 2 && i < words.size(); ++i) ParseWholeNumber(words[i], m_faceSlots[i]);
    }
    readType("miniatureent", d.miniatureent);
    readFloat("miniatureradius", d.miniatureradius);
}

// A line must give all four values: a short one would leave the counts and the weight unread.
void KVBrigadeType::ReadComposition(RV3ConfigNode& definition) {
    definition.Rewind();
    while (definition.FindChild("unit")) {
        const std::string line = TypeLineText(*definition.CurrentChild());
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Splits at each comma, and the line after the loop adds what follows the last one.
        // "militia, 2, 10, 0.5" gives exactly four fields; a trailing comma adds an empty fifth,
        // and the line is refused.
        for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
            fields.push_back(TrimmedField(line.substr(start, comma - start)));
        fields.push_back(TrimmedField(line.substr(start)));
        CompositionEntry entry;
        const bool complete = fields.size() == 4 && !fields[0].empty() && ParseWholeNumber(fields[1], entry.minimum) &&
                              ParseWholeNumber(fields[2], entry.maximum) && ParseWholeNumber(fields[3], entry.weight);
        if (!complete)
            RefuseType(FormatString("Bad unit composition in brigade %s: \"%s\" (unit type, minimum, maximum, weight).",
                                TypeDefinitionName(definition).c_str(), line.c_str()));
        RV3EntityManager* entities = TypeEntityManager(m_app);
        entry.unitType = dynamic_cast<KVEntityUnitType*>(
            entities ? entities->FindEntityType("unit", fields[0], kRV3ClassUNKN) : nullptr);
        if (!entry.unitType)
            RefuseType(FormatString("Unknown unit type in brigade composition: %s.", fields[0].c_str()));
        // Tested before the entry is added, so 64 lines are accepted and the 65th is refused.
        if (m_composition.size() == static_cast<std::size_t>(kMaxCompositionLines))
            RefuseType(FormatString("Brigade %s: more \"unit\" lines than the limit of %d.",
                                    TypeDefinitionName(definition).c_str(), static_cast<int>(kMaxCompositionLines)));
        m_composition.push_back(entry);
    }
}

void KVBrigadeType::CheckUnitBounds(RV3ConfigNode& definition) const {
    const auto refuse = [&](const char* key, int64_t value) {
        RefuseType(FormatString("Brigade %s: %s %lld is past the limit of %d units.",
                                TypeDefinitionName(definition).c_str(), key, static_cast<long long>(value),
                                static_cast<int>(kMaxUnits)));
    };
    const auto check = [&](const char* key, int64_t value) {
        // Only the upper end is checked: 1000 passes, 1001 is refused.
        if (value > kMaxUnits) refuse(key, value);
    };
    check("basenumunits", m_build.unitCount);
    check("reinforcesize", m_definition.reinforcesize);
    check("maxreinforcements", m_definition.maxreinforcements);
    // Counts that pass one by one can still be too many together: 1000 reinforcements of 1000 men
    // would add a million. Negative values count as 0, as in GetFullUnitCount. The defaults give
    // 10 + 2 x 10 = 30.
    const int64_t full = int64_t{m_build.unitCount} + int64_t{std::max(0, m_definition.maxreinforcements)} *
                                                        std::max(0, m_definition.reinforcesize);
    check("basenumunits + maxreinforcements x reinforcesize", full);
    for (const CompositionEntry& entry : m_composition) {
        check("a \"unit\" line's minimum", entry.minimum);
        check("a \"unit\" line's maximum", entry.maximum);
    }
}

std::array<float, 4> KVBrigadeType::PortraitRect(int32_t slot) {
    const auto cell = static_cast<uint32_t>(slot);
    // A cell is 1/8 wide and 1/16 high, numbered along the rows. Slot 10 is column 2, row 1,
    // giving 0.25, 0.0625, 0.375, 0.125. Slots 0 to 127 lie within the atlas.
    const float u = static_cast<float>(cell % 8) * 0.125f;
    const float v = static_cast<float>(cell / 8) * 0.0625f;
    return {u, v, u + 0.125f, v + 0.0625f};
}

void KVBrigadeType::LoadConstantBlocks(RV3ConfigNode& globals, RV3EntityManager* entities) {
    globals.Rewind();
    while (globals.FindChild("brigadeconst")) {
        RV3ConfigNode& block = *globals.CurrentChild();
        const std::string name = block.GetAttribute("brigadetype");
        auto* type = entities ? dynamic_cast<KVBrigadeType*>(entities->FindEntityType("brigade", name, kClassId))
                              : nullptr;
        if (!type)
            RefuseType(FormatString("Error loading brigade constants. Brigade type not found: %s", name.c_str()));
        // LoadConstants moves only the cursor of its own block, so the search through the globals
        // goes on from here. If two blocks name one type, the later replaces all the constants of
        // the earlier, including those it leaves out.
        type->LoadConstants(&block);
    }
    globals.Rewind();
}

void KVBrigadeType::LoadConstants(RV3ConfigNode* block) {
    // Cleared first, so that a constant missing from this block is 0 and not left from an earlier
    // one. A null block therefore sets every constant to 0.
    m_constants.fill(0.0f);
    if (block) {
        for (int32_t i = 0; i < kConstantCount; ++i) {
            if (!FindTypeKey(*block, kConstantNames[i])) continue;
            std::unique_ptr<RV3ExpressionNode> formula;
            block->GetChildExpressions(&formula, 1);
            // The formula is evaluated once, with no context passed in, and only the number is
            // kept.
            m_constants[static_cast<std::size_t>(i)] = formula ? formula->Evaluate(nullptr, nullptr) : 0.0f;
        }
        block->Rewind();
    }
    // The getters and the build button's values read these copies, not the array, so a change to
    // m_constants elsewhere would not reach them.
    m_meleeAttack  = GetConstant(kMeleeDamagePerDay);
    m_rangedAttack = GetConstant(kMissileDamagePerThrow);
    m_dailyCost    = GetConstant(kCostPerDay);
    m_missileRange = GetConstant(kMissileRange);
    m_build.recruitsPerMan    = GetConstant(kRecruitsPerMan);
    m_build.hitPoints         = GetConstant(kHitPoints);
    m_build.meleeDamagePerDay = GetConstant(kMeleeDamagePerDay);
    m_build.missileDamage     = GetConstant(kMissileDamagePerThrow);
    m_build.missileDefence    = GetConstant(kMissileDefence);
    m_build.initiative        = GetConstant(kInitiative);
    m_build.logistics         = GetConstant(kLogistics);
    m_build.heroics           = GetConstant(kHeroics);
    m_build.engineering       = GetConstant(kEngineering);
    // Comes last, so that the scores are worked out after the new constants and their copies are
    // in place.
    UpdateAIRoleScores();
}
