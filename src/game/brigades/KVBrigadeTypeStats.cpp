/*
 * Builds the statistics sheet of a brigade type as an XML tree of three groups: general figures,
 * combat figures and skills. Each figure becomes a filler function, which StatGroup calls while it
 * builds the entry, so rounding and text lookup happen at that moment. A finished group is
 * appended to the root, and the root goes to the caller only when all groups are in place.
 */
#include <cmath>
#include <functional>
#include <limits>

#include "game/brigades/KVBrigadeType.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

std::wstring StatsText(uint32_t index) { return LanguageEntryText(GetLanguage(kLanguageKV).GetString(index)); }

// Halves away from zero; a value no 32-bit integer holds is refused, not wrapped.
int32_t RoundStat(float value) {
    // Compared as double because a float can not hold the largest 32-bit integer exactly. The test
    // is written as a negated "in range", so NaN, which fails both comparisons, is refused too.
    const double rounded = std::round(static_cast<double>(value));
    if (!(rounded >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<int32_t>::max())))
        RV3_THROW(RV3Exception,
                  FormatString("Value %g can not be represented in the target integer type.", static_cast<double>(value)),
                  "KVBrigade");
    return static_cast<int32_t>(rounded);
}

using StatFiller = std::function<void(RV3XMLTree&)>;

StatFiller StatNumber(float value) {
    return [value](RV3XMLTree& entry) {
        // Rounded before the node is allocated, so a refused value throws with nothing to clean
        // up.
        const int32_t shown = RoundStat(value);
        entry.AddChild(new RV3XMLInt(shown));
    };
}

// The skill's wording: the text of its level, itself markup.
StatFiller StatSkillText(float value) {
    return [value](RV3XMLTree& entry) {
        // Texts for the levels follow one another from 3741: a value of 2.6 rounds to level 3 and
        // reads text 3744.
        RV3XMLElement::Parse(entry, StatsText(static_cast<uint32_t>(3741 + RoundStat(value))));
    };
}

// One "p" of a "dl" whose entries read as a bold linked title and colon, then the value at the indent.
class StatGroup {
public:
    explicit StatGroup(float indent) : m_indent(indent) {}
    // Each release() hands a node to its parent. Until then a unique_ptr holds it, so a throw from
    // the filler drops the unfinished entry and leaves the list as it was.
    void Add(uint32_t title, const StatFiller& value, const wchar_t* link) {
        auto anchor = std::make_unique<RV3XMLTree>(L"a");
        anchor->SetAttribute(L"href", new RV3XMLCData(link));
        const std::wstring titleText = StatsText(title);
        anchor->AddChild(new RV3XMLCData(titleText));
        anchor->AddChild(new RV3XMLCData(L":"));
        auto bold = std::make_unique<RV3XMLTree>(L"b");
        bold->AddChild(anchor.release());
        auto move = std::make_unique<RV3XMLTree>(L"move");
        move->SetAttribute(L"fromleft", new RV3XMLFloat(m_indent));
        auto entry = std::make_unique<RV3XMLTree>(L"dd");
        entry->AddChild(bold.release());
        entry->AddChild(move.release());
        // The filler runs after the title and the indent are in, since children are shown in the
        // order they were added.
        value(*entry);
        m_list->AddChild(entry.release());
    }
    void AppendTo(RV3XMLTree& root) {
        auto paragraph = std::make_unique<RV3XMLTree>(L"p");
        // The list is given away here, leaving m_list null: a group can be appended once and takes
        // no entries afterwards.
        paragraph->AddChild(m_list.release());
        root.AddChild(paragraph.release());
    }

private:
    float                       m_indent;
    std::unique_ptr<RV3XMLTree> m_list = std::make_unique<RV3XMLTree>(L"dl");
};

}  // namespace

// The caller owns the tree through out, and the returned pointer only refers to it. If a figure is
// refused, out keeps what it held before.
RV3XMLTree* KVBrigadeType::BuildStatsXML(std::unique_ptr<RV3XMLTree>& out) const {
    auto root = std::make_unique<RV3XMLTree>();
    const auto c = [&](Constant which) { return GetConstant(which); };
    const float units = static_cast<float>(m_build.unitCount);
    const wchar_t* stats = L"BrigadeStats";
    StatGroup base(50.0f);
    base.Add(5321, StatNumber(units), stats);
    base.Add(5277, StatNumber(c(kCostPerDay)), stats);
    // Multiplied before rounding: 2.5 recruits for 9 units is 22.5 and shows 23, where rounding
    // first would show 27.
    base.Add(5313, StatNumber(c(kRecruitsPerMan) * units), stats);
    // Capturing by reference is enough here, because Add calls the filler before it returns.
    base.Add(5326,
             [&](RV3XMLTree& entry) {
                 const int32_t walk = RoundStat(c(kWalkSpeed));
                 const int32_t run = RoundStat(c(kRunSpeed));
                 entry.AddChild(new RV3XMLInt(walk));
                 entry.AddChild(new RV3XMLCData(L", "));
                 entry.AddChild(new RV3XMLInt(run));
             },
             stats);
    base.Add(5355, StatNumber(c(kViewRange)), stats);
    base.Add(5284, StatNumber(c(kCargoCapacityPerUnit)), stats);
    base.AppendTo(*root);
    StatGroup combat(50.0f);
    combat.Add(5298, StatNumber(c(kMeleeDamagePerDay)), stats);
    combat.Add(5344, StatNumber(c(kHitPoints)), stats);
    combat.Add(5302, StatNumber(c(kMissileDamagePerThrow)), stats);
    combat.Add(5304, StatNumber(c(kMissileRange)), stats);
    // The constant is a fraction shown as a percentage: 0.35 reads 35.
    combat.Add(5303, StatNumber(100.0f * c(kMissileDefence)), stats);
    combat.AppendTo(*root);
    StatGroup skills(40.0f);
    skills.Add(5294, StatSkillText(c(kInitiative)), L"Initiative");
    skills.Add(5296, StatSkillText(c(kLogistics)), L"Logistics");
    skills.Add(5292, StatSkillText(c(kHeroics)), L"Heroics");
    skills.Add(5278, StatSkillText(c(kEngineering)), L"Engineering");
    skills.AppendTo(*root);
    out = std::move(root);
    return out.get();
}
