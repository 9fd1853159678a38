// The command classes whose readers and Execute come later: each family header
// stands on its own, and what a line cannot say is the class's own default.

#include <gtest/gtest.h>

#include <cmath>

#include "CommandSceneFixture.h"
#include "game/scripts/KVAIDebugScriptCommands.h"
#include "game/scripts/KVAIDirectionScriptCommands.h"
#include "game/scripts/KVFactionBoundaryScriptCommands.h"
#include "game/scripts/KVObjectOrderScriptCommands.h"
#include "game/scripts/KVObjectStateScriptCommands.h"
#include "game/scripts/KVRosterScriptCommands.h"
#include "game/scripts/KVUnitGeneralScriptCommands.h"

namespace {

using scriptcommandstest::Completed;

// Options a line leaves out read as "not given": the values the runs test for.
TEST(scriptCommandClasses, LeftOutLevelsAndPlacesReadAsNotGiven) {
    KVScriptSetBurnLevel burn;
    EXPECT_TRUE(std::isinf(burn.burnLevel) && burn.burnLevel > 0.0f);
    EXPECT_TRUE(std::isinf(burn.activeBurnLevel));
    EXPECT_TRUE(std::isinf(KVScriptCommandMoveBrigade::kNotGiven));
    Completed<KVScriptCommandSetFaction> hand;
    EXPECT_TRUE(hand.object.empty() && hand.newFaction.empty());
    EXPECT_EQ(KVScriptCommandSetObjectFlags::kNotHungry | KVScriptCommandSetObjectFlags::kNotScared, 0x60u);
}

}  // namespace
