/*
 * Merges two brigades' order codes entry by entry, each by the rule at its position in the table,
 * so the table has to follow the order of the Entry enum.
 */
#include "game/brigades/KVContextOrderCodes.h"

#include "game/commands/KVEntityCommandType.h"

namespace {

// Agree keeps a shared code, AnyAllows lets a 0 on either side win first, and Never ignores both
// sides.
enum class MergeRule { Agree, AnyAllows, Never };

// How each entry merges, in entry order.
constexpr std::array<MergeRule, KVContextOrderCodes::kEntryCount> kMergeRules = {
    MergeRule::Agree,     MergeRule::Agree,     MergeRule::Agree,     MergeRule::Agree,     MergeRule::Agree,
    MergeRule::Agree,     MergeRule::Agree,     MergeRule::AnyAllows, MergeRule::Agree,     MergeRule::Agree,
    MergeRule::AnyAllows, MergeRule::AnyAllows, MergeRule::Never,     MergeRule::Agree,     MergeRule::Never,
    MergeRule::Agree,     MergeRule::Agree,     MergeRule::AnyAllows, MergeRule::AnyAllows, MergeRule::AnyAllows,
    MergeRule::AnyAllows, MergeRule::Agree,
};

}  // namespace

KVContextOrderCodes MergeContextOrderCodes(const KVContextOrderCodes& a, const KVContextOrderCodes& b) {
    constexpr int32_t kNotAllGroup = KVEntityCommandType::kErrNotallgroup;
    KVContextOrderCodes merged;
    for (size_t i = 0; i < KVContextOrderCodes::kEntryCount; ++i) {
        // Codes 0 and 5 give 63 under Agree, so a selection is folded from a real member's table:
        // a blank one would count as a brigade that can do everything.
        const int32_t agreed = a[i] == b[i] ? a[i] : kNotAllGroup;
        switch (kMergeRules[i]) {
        case MergeRule::Agree:     merged[i] = agreed; break;
        case MergeRule::AnyAllows: merged[i] = (a[i] == 0 || b[i] == 0) ? 0 : agreed; break;
        case MergeRule::Never:     merged[i] = kNotAllGroup; break;
        }
    }
    return merged;
}
