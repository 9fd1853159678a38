#include "game/ai/KVAIGoal.h"

namespace {

// Goals serve one another a few levels deep; a chain longer than this can
// only be a loop of parent links, which must not hang the caller.
constexpr int kMaxGoalChain = 256;

}  // namespace

bool KVAIGoal::IsGoalType(int32_t type) const {
    const KVAIGoal* goal = this;
    for (int steps = 0; goal && steps < kMaxGoalChain; ++steps) {
        if (goal->GetGoalType() == type) return true;
        goal = goal->parentGoal.Get();
    }
    return false;
}
