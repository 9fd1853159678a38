/*
 * Loads maps holding prop records into a game and checks the props that come out. The fixture
 * registers the game's entity classes and defines two prop types, oak and sheep, before a test
 * reads its map. One test reads a map built from a description file and finds its props by ID; the
 * other builds maps of versions 45 to 47 in memory and compares what each one keeps. Both run the
 * load through one helper that turns a raised error into text to compare.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../map/OldMapBytes.h"
#include "KVGameTestSupport.h"
#include "MapGameFixture.h"
#include "game/app/KVEntityClasses.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/world/KVEntityTerrainPropType.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"

namespace mapobjpropstest {

using mapgametest::FileText;
using mapgametest::MapApp;
using mapgametest::MapBytes;

class mapobj_props_load : public testing::Test {
protected:
    mapobj_props_load() {
        auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
        // The definitions below name the class "terrainprop", so the classes are registered before
        // the types are loaded.
        RegisterGameEntityClasses(entities);
        const std::string text = "<entities><entity><class>terrainprop</class><type>oak</type></entity>"
                                 "<entity><class>terrainprop</class><type>sheep</type></entity></entities>";
        RV3ConfigNode root(nullptr, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        // The parsed text hangs below the empty root: the outer loop meets the entities element,
        // the inner one its two definitions.
        for (const auto& file : root.Children())
            for (const auto& definition : file->Children()) entities.LoadEntityType(definition.get(), false);
    }

    // Gives the error's text instead of a bool, so a failed comparison prints why the load
    // stopped. Only RV3Exception is caught; another exception fails the test by itself.
    std::string LoadError() {
        try {
            app.LoadMap();
        } catch (const RV3Exception& error) {
            return error.what();
        }
        return "(loaded)";
    }

    MapApp app;
};

KVMapFile::Prop Record(const std::string& type, float x, uint32_t id) {
    KVMapFile::Prop prop;
    prop.className = "editorprop";
    prop.typeName = type;
    prop.objectId = id;
    prop.position = {x, 1};
    // Both flags are set for every version, so a false after the load means the map did not supply
    // them.
    prop.renderFlag1 = prop.renderFlag2 = true;
    return prop;
}

}  // namespace mapobjpropstest

using namespace mapobjpropstest;

// Each record makes a prop of its type, whatever class the map's editor named, entered in the
// game's prop index under the map's ID.
TEST_F(mapobj_props_load, TheMapLoadMakesItsProps) {
    app.SetMap(MapBytes(FileText(std::filesystem::path(KESTRION_TEST_DATA_DIR) / "maps" / "props.xml")));
    ASSERT_EQ(LoadError(), "(loaded)");
    KVObjectIndex<KVEntityTerrainProp>& props = app.game->GetTerrainProps();
    auto oak = props.FindById(2147483905u);
    auto sheep = props.FindById(2147483906u);
    ASSERT_TRUE(oak.IsValid());
    ASSERT_TRUE(sheep.IsValid());
    EXPECT_EQ(oak->GetPropType()->GetTypeName(), "oak");
    EXPECT_EQ(oak->GetPosition(), RV3Vector(1.5f, 0.5f));
    EXPECT_FLOAT_EQ(oak->GetHeight(), 0.75f);
    EXPECT_EQ(sheep->GetPropType()->GetTypeName(), "sheep");
    EXPECT_TRUE(sheep->HasStyleBit1() && sheep->HasStyleBit2());
}

// Before version 46 a record has no ID: the load gives each prop a transient one. The render
// flags came with 47.
TEST_F(mapobj_props_load, OldMapPropsGetTransientIdsAndNoFlags) {
    const struct {
        uint32_t version;
        bool     idRead;
        bool     flags;
    } cases[] = {{45, false, false}, {46, true, false}, {47, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        // The types belong to the app's entity manager and outlive the old game, so they are not
        // loaded again.
        app.NewGame();
        app.SetMap(oldmaps::OldMapBytes(c.version, {}, {}, 1, {Record("oak", 1, 0x200), Record("sheep", 2, 0x201)}));
        ASSERT_EQ(LoadError(), "(loaded)");
        ASSERT_EQ(app.game->GetTerrainProps().GetList().Size(), 2u);
        const KVEntityTerrainProp* last = nullptr;
        // A transient ID is not known beforehand, so the sheep is found as the last in the list,
        // the second record. The size check above keeps the pointer from staying null.
        for (const KVEntityTerrainProp& prop : app.game->GetTerrainProps().GetList()) last = &prop;
        const KVEntityTerrainProp& sheep = *last;
        EXPECT_EQ(sheep.GetPropType()->GetTypeName(), "sheep");
        EXPECT_EQ(sheep.GetPosition(), RV3Vector(2, 1));
        if (c.idRead) {
            EXPECT_EQ(sheep.GetID(), 0x201u);
        } else {
            EXPECT_NE(sheep.GetID() & KVWorldObject::kTransientIdOrMask, 0u);
        }
        EXPECT_EQ(sheep.HasStyleBit1(), c.flags);
    }
    // A type the entity files do not define fails the load with the entity manager's error.
    app.NewGame();
    app.SetMap(oldmaps::OldMapBytes(47, {}, {}, 1, {Record("unicorn", 1, 0x200)}));
    EXPECT_NE(LoadError(), "(loaded)");
}
