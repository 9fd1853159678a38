/*
 * Fills a faction type from its definition node and, in a separate pass, from the globals table.
 * The constructor runs ReadKeys, which leans on the node's cursor: FindKey rewinds and moves to a
 * key, then Scan or ReadNumbers reads the child it stopped at. Repeated keys are walked with
 * FindChild after a single rewind. LoadConstantBlocks looks up types that the entity manager
 * already holds, so it has to run after they are registered. CreateInstance makes factions that
 * point back to this type.
 */
#include "game/factions/KVEntityFactionType.h"

#include <cctype>
#include <charconv>
#include <string>
#include <system_error>
#include <vector>
#include <new>

#include "game/factions/KVEntityFaction.h"
#include "game/world/KVDefinitionText.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

constexpr const char* kShieldTypeNames[KVEntityFactionType::kShieldTypeCount] = {"normal", "peltast", "sail"};

// Rewinding first makes the lookup independent of the order of keys in the file. On success the
// cursor stays on the child found, which the read that follows depends on.
bool FindKey(RV3ConfigNode& definition, const char* name) {
    definition.Rewind();
    return definition.FindChild(name) != 0;
}

// The numbers of the current key's line, as many as are given up to count: a line of markup holds
// its values as one text. What is not given keeps the value out holds.
template <class T>
void ReadNumbers(RV3ConfigNode& definition, T* out, std::size_t count) {
    // CurrentChild is dereferenced untested, so a successful FindChild must come first.
    const std::vector<std::string> words = KVDefinitionWords(*definition.CurrentChild());
    for (std::size_t i = 0; i < count && i < words.size(); ++i) {
        T value{};
        const char* end = words[i].data() + words[i].size();
        const auto [at, error] = std::from_chars(words[i].data(), end, value);
        // A word counts only when all of it parses: "12x", or "1.5" read into an integer, leaves
        // that slot as it was, and later words still go to their own slots.
        if (error == std::errc() && at == end) out[i] = value;
    }
}

std::string Lowered(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative char values
    // other than EOF.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

KVEntityFactionType::KVEntityFactionType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityBaseType(app, definition) {
    // Without a definition the members keep the defaults of the class, and the check for an
    // article is not made.
    if (!definition) return;
    ReadKeys(*definition);
    definition->Rewind();
}

KVEntityFactionType::~KVEntityFactionType() = default;

// Allocation failure leaves the caller without a faction rather than raising out of the maker.
std::unique_ptr<RV3EntityBase> KVEntityFactionType::CreateInstance() {
    return std::unique_ptr<RV3EntityBase>(new (std::nothrow) KVEntityFaction(this));
}

void KVEntityFactionType::ReadKeys(RV3ConfigNode& definition) {
    std::string word;
    if (!FindKey(definition, "article"))
        RV3_THROW(RV3Exception, "All factions must have a valid article defined.", "KVFaction");
    definition.Scan("%s", &word);
    m_articleIndex = KVDefinitionTextIndex(word);
    if (FindKey(definition, "shieldslot")) ReadNumbers(definition, &m_shieldSlot, 1);
    if (FindKey(definition, "bannertexture")) definition.Scan("%s", &m_bannerTextureName);
    if (FindKey(definition, "banneroffset")) ReadNumbers(definition, m_bannerOffset.data(), 2);
    if (FindKey(definition, "guicolour")) {
        // Numbers left out become 0 here, so a line of three leaves the fourth component at 0.
        float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        ReadNumbers(definition, colour, 4);
        m_guiColour = RV3Color(colour[0], colour[1], colour[2], colour[3]);
    }
    // A present key fills what it leaves out with 1: a set given as one colour stays opaque.
    if (FindKey(definition, "unitcolour")) {
        // "1 0 0" gives the first set 1, 0, 0, 1 and the second set all ones.
        float sets[8] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        ReadNumbers(definition, sets, 8);
        m_unitColours = {RV3Color(sets[0], sets[1], sets[2], sets[3]), RV3Color(sets[4], sets[5], sets[6], sets[7])};
    }
    definition.Rewind();
    // FindChild goes on from the cursor, so the rewind stands before the loop; FindKey in its
    // place would find the first entry forever.
    while (definition.FindChild("unitshields")) {
        RV3ConfigNode& entry = *definition.CurrentChild();
        const std::string shieldType = entry.GetAttribute("shieldtype");
        const std::string lowered = Lowered(shieldType);
        int32_t slot = -1;
        for (int32_t i = 0; i < kShieldTypeCount; ++i)
            if (lowered == kShieldTypeNames[i]) slot = i;
        if (slot < 0) RV3_THROW(RV3Exception, "Unknown shield type: " + shieldType, "KVFaction");
        int32_t range[2] = {0, 0};
        ReadNumbers(definition, range, 2);
        // "3 7" stores the range 3 to 7, while a lone "3" stores 3 and 0. A second entry for the
        // same shield type replaces the first.
        m_unitShields[static_cast<size_t>(slot)] = {range[0], range[1]};
    }
    if (FindKey(definition, "canbuildtriremes")) definition.Scan("%b", &m_canBuildTriremes);
    definition.Rewind();
    while (definition.FindChild("brigadeent")) {
        const std::vector<std::string> words = KVDefinitionWords(*definition.CurrentChild());
        // A missing word becomes an empty name, so each entry adds one pair, duplicates included.
        m_brigadeEntities.emplace_back(words.size() > 0 ? words[0] : std::string(),
                                       words.size() > 1 ? words[1] : std::string());
    }
}

void KVEntityFactionType::LoadFactionConstants(RV3ConfigNode& entry) {
    // Reset first, so an entry without the key clears a bias set earlier.
    m_recruitmentBias = 0.0f;
    if (FindKey(entry, "recruitmentbias")) ReadNumbers(entry, &m_recruitmentBias, 1);
    entry.Rewind();
}

void KVEntityFactionType::LoadConstantBlocks(RV3ConfigNode& root, RV3EntityManager* entities) {
    root.Rewind();
    while (root.FindChild("factionconst")) {
        RV3ConfigNode& entry = *root.CurrentChild();
        const std::string name = entry.GetAttribute("name");
        // A null manager, an unknown name and a type of another class all end as null here and
        // raise below. Entries handled before the raise keep their new constants.
        auto* type = dynamic_cast<KVEntityFactionType*>(entities ? entities->FindEntityType("faction", name, kClassId)
                                                                 : nullptr);
        if (!type)
            RV3_THROW(RV3Exception, "Error loading faction constants. Faction type not found: " + name, "KVGame");
        type->LoadFactionConstants(entry);
    }
    root.Rewind();
}

// Slots count along a row of 16 cells, then down. Slot 35 is column 3, row 2, which gives 0.1875,
// 0.0625, 0.25, 0.09375. Slots 0 to 511 stay inside the atlas; the slot is not range checked.
std::array<float, 4> KVEntityFactionType::GetShieldRect() const {
    const int32_t column = m_shieldSlot % 16;
    const int32_t row = m_shieldSlot / 16;
    const float u = static_cast<float>(column) * 0.0625f;
    const float v = static_cast<float>(row) * 0.03125f;
    return {u, v, u + 0.0625f, v + 0.03125f};
}

std::wstring KVEntityFactionType::GetShieldSpriteName() const { return ToWide(m_shieldImage); }
