// Raid nodes read from a map into a game: their records of each version, the
// shore they land on, the objects they stand for and the regions near those.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../cities/PlainBuilding.h"
#include "../map/OldMapBytes.h"
#include "MapGameFixture.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/nav/KVPathRegion.h"
#include "game/routes/KVRaidNode.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

namespace mapraidnodestest {

using mapgametest::MapApp;
using mapgametest::MapBytes;

RV3App* g_app = nullptr;

struct MapHall : PlainBuilding {
    MapHall(RV3App* app, KVEntityBuildingType* type) : KVWorldObject(app), PlainBuilding(app, type) {}
    bool IsInCombat(float) const override { return false; }
};
struct TestHallKind : KVEntityBuildingType {
    using KVEntityBuildingType::KVEntityBuildingType;
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<MapHall>(g_app, this); }
};

// A hall of the small map, its entrance two units east of it.
KVMapFile::Building Hall(uint32_t id, float x, float z, uint32_t region) {
    KVMapFile::Building hall;
    hall.className = "building";
    hall.typeName = "hall";
    hall.objectId = id;
    hall.position = {x, z};
    hall.regionId = region;
    hall.entrance = {x + 2.0f, z};
    return hall;
}

// On the small map: the node in region 6 stands for the hall there and the
// one in region 7 beside it, and lands on region 15, which the maps here
// make open shore.
KVMapFile::RaidNode Node() {
    KVMapFile::RaidNode node;
    node.objectId = 900;
    node.name = "Cape \xc3\x86gis";
    node.landingPoint = {190.0f, 118.0f};
    node.landingRegionId = 15;
    node.position = {180.0f, 100.0f};
    node.regionId = 6;
    node.targets = {300, 400};
    return node;
}

class raidnodeMapLoad : public testing::Test {
protected:
    raidnodeMapLoad() {
        g_app = &app;
        auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
        entities.RegisterClass(&RV3EntityTypePrototypeOf<TestHallKind>::Instance(), "building");
        const std::string text = "<entities><entity><class>building</class><type>hall</type>"
                                 "<buildingstage></buildingstage></entity></entities>";
        RV3ConfigNode root(nullptr, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        for (const auto& file : root.Children())
            for (const auto& definition : file->Children()) entities.LoadEntityType(definition.get(), false);
    }
    ~raidnodeMapLoad() override { g_app = nullptr; }

    // The small map with the two halls and the node, changed by `edit`.
    std::string Load(const std::function<void(KVMapFile::Contents&)>& edit = nullptr) {
        app.SetMap(MapBytes(mapgametest::SmallDescription(), [&](KVMapFile::Contents& contents) {
            contents.buildings = {Hall(300, 180.0f, 97.92f, 6), Hall(400, 186.0f, 97.92f, 7)};
            contents.raidNodes = {Node()};
            for (KVMapFile::PathRegion& region : contents.pathRegions)
                if (region.id == 15) region.flags = KVPathRegion::kLand | KVPathRegion::kWater;
            if (edit) edit(contents);
        }));
        return Outcome();
    }
    std::string Outcome() {
        try {
            app.LoadMap();
        } catch (const RV3Exception& error) {
            return error.what();
        }
        return "(loaded)";
    }
    KVRaidNode* NodeById(uint32_t id) {
        auto found = app.game->TrackRaidNodeById(id);
        return found.IsValid() ? found.Get() : nullptr;
    }
    KVEntityBuilding* Building(uint32_t id) {
        auto found = app.game->GetBuildings().FindById(id);
        return found.IsValid() ? found.Get() : nullptr;
    }

    MapApp app;
};

}  // namespace mapraidnodestest

using namespace mapraidnodestest;

// The node takes its record whole, under its own ID; its nearby regions are the halls', each
// region the two share once, where the first hall's list has it.
TEST_F(raidnodeMapLoad, TheMapMakesItsNodesWithTheirShoreTargetsAndTheTargetsRegions) {
    ASSERT_EQ(Load(), "(loaded)");
    ASSERT_EQ(app.game->GetRaidNodes().Size(), 1u);
    KVRaidNode* node = NodeById(900);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(app.game->Objects().FindCmdObject(900).Get(), node);
    EXPECT_EQ(node->GetNodeName(), L"Cape \u00c6gis");
    EXPECT_EQ(node->GetPosition(), RV3Vector(180.0f, 100.0f));
    ASSERT_TRUE(node->HasLandingPoint());
    EXPECT_EQ(node->GetLandingPoint(), RV3Vector(190.0f, 118.0f));
    EXPECT_EQ(node->GetLandingRegion(), app.game->GetRegionIndex().GetRegionById(15));
    EXPECT_EQ(node->GetPathRegion(), app.game->GetRegionIndex().GetRegionById(6));
    std::vector<const KVCmdObject*> targets;
    for (const KVCmdObject::Ref& target : node->GetTargets()) targets.push_back(target.Get());
    EXPECT_EQ(targets, (std::vector<const KVCmdObject*>{Building(300), Building(400)}));

    const std::vector<KVPathRegion*>& first = Building(300)->GetNearbyRegions();
    const std::vector<KVPathRegion*>& second = Building(400)->GetNearbyRegions();
    std::vector<KVPathRegion*> expected = first;
    std::size_t shared = 0;
    for (KVPathRegion* region : second) {
        if (std::find(first.begin(), first.end(), region) == first.end()) expected.push_back(region);
        else ++shared;
    }
    ASSERT_GT(shared, 0u) << "the halls stand close enough to share regions";
    ASSERT_GT(expected.size(), first.size()) << "and far enough apart for the second to add some";
    EXPECT_EQ(node->GetNearbyRegions(), expected);
}

// A landing region of 0 is none, and the node loads without a landing.
TEST_F(raidnodeMapLoad, ALandingRegionOfZeroIsNone) {
    ASSERT_EQ(Load([](KVMapFile::Contents& contents) {
                  contents.raidNodes[0].landingRegionId = 0;
                  contents.raidNodes[0].targets.clear();
              }),
              "(loaded)");
    KVRaidNode* node = NodeById(900);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->HasLandingPoint());
    EXPECT_EQ(node->GetLandingRegion(), nullptr);
    EXPECT_TRUE(node->GetNearbyRegions().empty());
}

// A landing that names no open shore, a node region that names none at all, a target that is
// not there, and an ID already taken end the load with the message naming it.
TEST_F(raidnodeMapLoad, RecordsTheGameCannotPlaceAreRefusedNamingTheId) {
    const auto flagsOf15 = [](uint32_t flags) {
        return [flags](KVMapFile::Contents& contents) {
            for (KVMapFile::PathRegion& region : contents.pathRegions)
                if (region.id == 15) region.flags = flags;
        };
    };
    using Contents = KVMapFile::Contents;
    const std::string landing = "Error loading raid landing region: 15 (190.00, 118.00)";
    const struct {
        const char*                    what;
        std::function<void(Contents&)> edit;
        std::string                    message;
    } cases[] = {
        {"missing landing region", [](Contents& c) { c.raidNodes[0].landingRegionId = 99; },
         "Error loading raid landing region: 99 (190.00, 118.00)"},
        {"land only", flagsOf15(KVPathRegion::kLand), landing},
        {"water only", flagsOf15(KVPathRegion::kWater), landing},
        {"a city's", flagsOf15(KVPathRegion::kLand | KVPathRegion::kWater | KVPathRegion::kCity), landing},
        {"closed", flagsOf15(KVPathRegion::kLand | KVPathRegion::kWater | KVPathRegion::kBlocked), landing},
        {"unknown node region", [](Contents& c) { c.raidNodes[0].regionId = 77; },
         "Error loading raid node region: 77 (180.00, 100.00)"},
        {"missing target", [](Contents& c) { c.raidNodes[0].targets = {300, 555, 400}; },
         "Node target not found: 555"},
        {"taken ID", [](Contents& c) { c.raidNodes[0].objectId = 400; }, "Conflicting IDs: 400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load(c.edit), c.message);
    }
}

// Version 48 drops the byte where later maps keep the landing; version 49 brought the landing.
TEST_F(raidnodeMapLoad, NodesOfVersions48And49Load) {
    const oldmaps::Region shore{15, KVPathRegion::kLand | KVPathRegion::kWater, {0, 0, 20, 0, 20, 20, 0, 20}, 10, 10, 14};
    const oldmaps::Region ground{6, KVPathRegion::kLand, {20, 0, 40, 0, 40, 20, 20, 20}, 30, 10, 14};
    for (uint32_t version : {48u, 49u}) {
        SCOPED_TRACE(testing::Message() << "version " << version);
        KVMapFile::RaidNode node = Node();
        node.targets = {300};
        KVMapFile::Building hall = Hall(300, 30.0f, 10.0f, 6);
        app.SetMap(oldmaps::OldMapBytes(version, {shore, ground}, {}, 1, {}, {hall}, {}, {node}));
        ASSERT_EQ(Outcome(), "(loaded)");
        KVRaidNode* loaded = NodeById(900);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetNodeName(), L"Cape \u00c6gis");
        EXPECT_EQ(loaded->GetPosition(), RV3Vector(180.0f, 100.0f));
        EXPECT_EQ(loaded->GetPathRegion(), app.game->GetRegionIndex().GetRegionById(6));
        EXPECT_EQ(loaded->HasLandingPoint(), version == 49);
        EXPECT_EQ(loaded->GetLandingPoint(), version == 49 ? RV3Vector(190.0f, 118.0f) : RV3Vector());
        ASSERT_EQ(loaded->GetTargets().size(), 1u);
        EXPECT_EQ(loaded->GetTargets().front().Get(), Building(300));
    }
}
