// The data set defines every buff kind the game's own objects give themselves: a kind without a
// definition cannot be given, and giving it stops the frame that tried.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "EntityMarkup.h"
#include "WorldEntityClasses.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVEntityBuffType.h"
#include "rv3/entities/RV3EntityManager.h"

namespace buffdatatest {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BuffData, EveryKindTheGameGivesItsObjectsIsDefined) {
    RV3EntityManager entities;
    kvworldtest::RegisterWorldEntityClasses(entities);
    const std::string effects = ReadFile(KESTRION_DATA_DIR "/resources/data/effects.xnt");
    ASSERT_FALSE(effects.empty());
    ASSERT_EQ("", testsupport::LoadEntityMarkup(entities, effects));
    // Supplies run out, fire, a building not standing yet, a truce and its breaking, a
    // rebellion, a computer-held place, a trade route built up or blockaded.
    for (const char* kind : {"nosupply", "fire", "ruined", "truce", "truceviolator", "rebellion", "aicontrol",
                             "traderoutebuilding", "traderouteblocked"}) {
        SCOPED_TRACE(kind);
        EXPECT_NE(nullptr, KVEntityBuffType::Find(KVEntityBuff::BuffTypeFromString(kind)));
    }
}

}  // namespace buffdatatest
