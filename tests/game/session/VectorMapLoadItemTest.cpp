/*
 * Runs the strategy map's load step against a file held in memory: the game is first given a map
 * to fill, one step reads the file into it, and the outcome is checked through the game's own map.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MapGameFixture.h"
#include "../world/CmdObjectTestKinds.h"
#include "game/strategymap/KVMapLayer.h"
#include "game/strategymap/KVVectorMap.h"
#include "game/session/VectorMapLoadItem.h"

namespace vectormaploadtest {

TEST(vector_map_load_item, LoadsTheGamesStrategyMapInOneStepAndPassesItsErrorsOn) {
    mapgametest::MapApp app;
    app.NewGame();
    // As the program does: the session cannot make the interface's map itself.
    app.game->SetStrategyMap(std::make_unique<KVVectorMap>(&app));
    app.memoryFiles->Add(L"resources\\data\\strategymap.xml",
                         "<kestrion:vectormap kestrion:bordersize=\"4\">"
                         "<kestrion:maplayer id=\"woods\" kestrion:layertype=\"sprite\"/></kestrion:vectormap>");
    VectorMapLoadItem step(&app, KVVectorMap::kDefaultFile);
    // One call both loads the file and finishes the step, so the layers can be checked right after
    // it, without a loop.
    EXPECT_EQ(step.Step(nullptr), 1);
    EXPECT_TRUE(step.IsDone());
    EXPECT_EQ(step.GetStatusDetail(), L"resources\\data\\strategymap.xml");
    ASSERT_EQ(app.game->GetVectorMap().GetLayers().size(), 1u);
    EXPECT_EQ(app.game->GetVectorMap().GetLayers()[0]->GetId(), "woods");
    EXPECT_EQ(app.game->GetVectorMap().GetBorderSize(), 4.0f);

    // No file was added under this path; the exception must leave Step itself, with the path's
    // backslashes unchanged.
    VectorMapLoadItem missing(&app, "resources\\data\\none.xml");
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { missing.Step(nullptr); }),
              "Could not load SVN file 'resources\\data\\none.xml'.");
}

}  // namespace vectormaploadtest
