/*
 * Builds the world that brigade command tests run script lines in, and takes it down again.
 * CommandMapSpec describes the session, and its beforeMap hook loads the building and brigade
 * types the map and the commands need. BrigadeCommandTest hands that description to its base
 * class, then sets the owners of the city and the fort and lends the game a scene and a camera. A
 * test then sends a line through Run or Written and picks up the resulting brigade by its script
 * tag with Tagged. The lent objects belong to the fixture, so its destructor detaches them before
 * they go.
 */
#pragma once
// The game's command fixture (ScriptCommandFixture.h) over a small loaded map
// for the commands that make and change brigades: land regions 1-16, water
// region 17; the city Abdera (700) of the player's faction, the fort 520 of
// "Kyme"; factions 0 "Independent", 1 "Abdera" (the player's), 2 "Kyme" and
// 3 "Teos"; the program's own brigade class with the types below; a game
// scene whose camera looks straight down at a point of the map.
//
// Brigade types: "cmdfoot" (soldiers, 4 men, reinforcements up to 10, a camp
// formation, initiative 2.5, 5 supplies a man), "cmdworker" (workers, no
// camp but a rout formation, no experience), "cmdgeneral" (a general, no experience), "cmdship"
// (carries troops, on water), "cmdslaves" (slaves) and "cmdguard" (soldiers
// without experience).
// Types earn experience unless they say "earnxp" false.

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "../../session/MapGameFixture.h"
#include "../../session/SavedSessionWorld.h"
#include "../ScriptCommandFixture.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/brigades/KVFormationBox.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/present/KVBrigadeTypePrototype.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/units/KVEntityUnitType.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

namespace brigadecommandstest {

// Parses the text under a nameless root and loads what lies two levels down: the root's children
// are wrapper elements, and their children are the definitions. The text therefore needs an outer
// element such as "entities"; an entity at the top level would have its own keys taken for
// definitions.
inline void LoadDefinitions(RV3App& app, const std::string& text) {
    auto&         entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
    RV3ConfigNode root(&app, std::string(), 0);
    root.ParseText(text.c_str(), text.size());
    for (const auto& file : root.Children())
        for (const auto& definition : file->Children()) entities.LoadEntityType(definition.get(), false);
}

// Registers the entity classes first, because each definition names its class by the registered
// word. In the text, a type stands after the types it refers to: bones before units, units and
// formation boxes before brigades.
inline void RegisterCommandBrigades(RV3App& app) {
    auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
    entities.RegisterClass(&RV3EntityTypePrototypeOf<RV3EntitySkeletonType>::Instance(), "skeleton");
    entities.RegisterClass(&KVBrigadeTypePrototype<KVBrigadeType>::Instance(), "brigade");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityFormationBoxType>::Instance(), "formationbox");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityUnitType>::Instance(), "unit");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityCommandType>::Instance(), "command");
    // Gives each brigade type a Line formation and an article, with the type's own keys pasted
    // between them as raw text. A type may add a second formation key there, as cmdfoot does for
    // Camp and cmdworker for Rout.
    const auto brigade = [](const std::string& name, const std::string& keys) {
        return "<entity><class>brigade</class><type>" + name + "</type>" +
               "<formation type=\"stringlist\">Line, formationbox, cmdline</formation>" + keys +
               "<article>Abdera</article></entity>";
    };
    // The size keys of cmdfoot set the limits that the tests check: 4 men to begin with and 3
    // reinforcements of 2 men each, so 4 + 3 x 2 = 10 at most.
    LoadDefinitions(
        app,
        "<entities>"
        "<entity><class>formationbox</class><type>cmdline</type><formationtype>Line</formationtype></entity>"
        "<entity><class>formationbox</class><type>cmdcamp</type><formationtype>Camp</formationtype></entity>"
        "<entity><class>formationbox</class><type>cmdrout</type><formationtype>Rout</formationtype></entity>"
        "<entity><class>skeleton</class><type>cmdbones</type><animlength>1</animlength><numbones>1</numbones>"
        "<restoffsets type=\"float\" numvals=\"16\">1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1</restoffsets>"
        "<skeletonstate><duration>0.5</duration><name>Idle</name><positions type=\"float\" numvals=\"3\">0, 0, 0"
        "</positions><scalings type=\"float\" numvals=\"3\">1, 1, 1</scalings><quaternions type=\"float\" "
        "numvals=\"4\">0, 0, 0, 1</quaternions></skeletonstate></entity>"
        "<entity><class>unit</class><type>cmdman</type><defaultmode>foot</defaultmode>"
        "<mode><id>foot</id><skeleton type=\"stringlist\">skeleton, cmdbones</skeleton></mode></entity>"
        "<entity><class>unit</class><type>cmdcaptain</type><general>true</general><defaultmode>foot</defaultmode>"
        "<mode><id>foot</id><skeleton type=\"stringlist\">skeleton, cmdbones</skeleton></mode></entity>"
        "<entity><class>command</class><type>camp</type><command>Camp</command><article>Abdera</article>"
        "</entity>" +
            brigade("cmdfoot",
                    "<formation type=\"stringlist\">Camp, formationbox, cmdcamp</formation>"
                    "<basenumunits type=\"int\">4</basenumunits><reinforcesize type=\"int\">2</reinforcesize>"
                    "<maxreinforcements type=\"int\">3</maxreinforcements><unit>cmdman, 0, 0, 1.0</unit>"
                    "") +
            brigade("cmdworker",
                    "<formation type=\"stringlist\">Rout, formationbox, cmdrout</formation>"
                    "<subclass>worker</subclass><basenumunits type=\"int\">2</basenumunits><earnxp>false</earnxp>"
                    "<unit>cmdman, 0, 0, 1.0</unit>") +
            brigade("cmdgeneral",
                    "<subclass>general</subclass><basenumunits type=\"int\">1</basenumunits><earnxp>false</earnxp>"
                    "<reinforcesize type=\"int\">0</reinforcesize><maxreinforcements type=\"int\">0</maxreinforcements>"
                    "<unit>cmdcaptain, 1, 1, 1.0</unit>") +
            brigade("cmdship",
                    "<basenumunits type=\"int\">1</basenumunits><waterunit>true</waterunit>"
                    "<carrytroops>true</carrytroops><unit>cmdman, 0, 0, 1.0</unit>") +
            brigade("cmdslaves",
                    "<subclass>slave</subclass><basenumunits type=\"int\">2</basenumunits><unit>cmdman, 0, 0, 1.0</unit>") +
            brigade("cmdguard", "<basenumunits type=\"int\">3</basenumunits><unit>cmdman, 0, 0, 1.0</unit><earnxp>false</earnxp>") +
            "</entities>");
    // Constants are matched to their type by the brigadetype attribute. Only cmdfoot has
    // initiative, logistics and cargo values; the tests expect 2.5 and 1.4 to become skill levels
    // 3 and 1, and 5 supplies a man to give 20 for 4 men.
    const std::string globals =
        "<globals>"
        "<brigadeconst brigadetype=\"cmdfoot\"><constwalkspeed>6</constwalkspeed><construnspeed>12</construnspeed>"
        "<constinitiative>2.5</constinitiative><constlogistics>1.4</constlogistics>"
        "<constcargocapacityperunit>5</constcargocapacityperunit></brigadeconst>"
        "<brigadeconst brigadetype=\"cmdworker\"><constwalkspeed>5</constwalkspeed><construnspeed>10</construnspeed>"
        "</brigadeconst>"
        "<brigadeconst brigadetype=\"cmdgeneral\"><constwalkspeed>8</constwalkspeed><construnspeed>14</construnspeed>"
        "</brigadeconst>"
        "<brigadeconst brigadetype=\"cmdship\"><constwalkspeed>7</constwalkspeed><construnspeed>9</construnspeed>"
        "</brigadeconst>"
        "<brigadeconst brigadetype=\"cmdslaves\"><constwalkspeed>4</constwalkspeed><construnspeed>8</construnspeed>"
        "</brigadeconst>"
        "<brigadeconst brigadetype=\"cmdguard\"><constwalkspeed>6</constwalkspeed><construnspeed>12</construnspeed>"
        "</brigadeconst>"
        "</globals>";
    // Loaded after the definitions, since the blocks refer to brigade types by name. One loop is
    // enough here, unlike in LoadDefinitions, because LoadConstantBlocks takes the whole "globals"
    // element.
    RV3ConfigNode constants(&app, std::string(), 0);
    constants.ParseText(globals.c_str(), globals.size());
    for (const auto& table : constants.Children()) KVBrigadeType::LoadConstantBlocks(*table, &entities);
}

inline kvtest::SessionSpec CommandMapSpec() {
    kvtest::SessionSpec spec = mapgametest::MapSessionSpec();
    spec.mapBytes = savedsession::SmallMapBytes();
    // The types are registered from this hook so that they exist by the time the map is loaded.
    spec.beforeMap = [](RV3App& app) {
        savedsession::RegisterSessionBuildings(app);
        RegisterCommandBrigades(app);
    };
    // A faction's place in this list is its number. The owners set in the fixture and the tests'
    // indexes into host.factions depend on this order.
    spec.factions = {"Independent", "Abdera", "Kyme", "Teos"};
    spec.playerFaction = 1;
    spec.playing = true;
    return spec;
}

// Map points of the fixture: land in region 3, water in region 17.
inline const RV3Vector kLand{190.0f, 86.0f};
// The test lines spell these points out as "-pos 190 86" and "-pos 184 124", so a change here has
// to be made in those lines too.
inline const RV3Vector kWater{184.0f, 124.0f};

class BrigadeCommandTest : public scriptstest::ScriptCommandTest {
protected:
    explicit BrigadeCommandTest(const kvtest::SessionSpec& spec = CommandMapSpec()) : ScriptCommandTest(spec) {
        for (int32_t level = 0; level < 6; ++level) game().GetBrigadeScheduler().SetFrameBin(level, 1);
        // Both lookups are used unchecked, so the map must contain objects 700 and 520. The fort
        // goes to Kyme and not to the player because the container cases need one held by another
        // faction.
        game().GetCities().FindById(700)->SetOwnFaction(1);
        game().GetBuildings().FindById(520)->SetOwnFaction(2);
        // The fixture owns the scene and the camera; the game and the terrain get only plain
        // pointers to them.
        scene = std::make_unique<KVEntityGameScene>(nullptr, &game());
        game().SetGameScene(scene.get());
        game().GetTerrain()->camera = &camera;
        // A line without "-pos" places its brigade at the centre of the view, so this makes (190,
        // 86) in region 3 the default place.
        LookDownAt(kLand);
    }
    // The game belongs to the base class and outlives this class's members, so its pointers to the
    // scene and the camera are cleared here. Otherwise the base's teardown would run with dangling
    // pointers.
    ~BrigadeCommandTest() override {
        game().SetGameScene(nullptr);
        scene.reset();
        if (RV3TerrainEngine* terrain = game().GetTerrain()) terrain->camera = nullptr;
    }

    KVGame& game() { return *host.game; }
    // The camera above the map point, looking straight down.
    void LookDownAt(const RV3Vector& point) {
        // Map x becomes world z and map y becomes world x, with the height in between: the map
        // point (190, 86) puts the camera at (86, 40, 190).
        camera.SetPosition({point.y, 40.0f, point.x});
        camera.SetDirection({0.0f, -1.0f, 0.0f});
        camera.SetAspectRatio(1.0f);
        camera.SetFieldOfView(std::numbers::pi_v<float> / 2.0f);
        // The view runs along the y axis, so y cannot serve as the up direction: the two would be
        // parallel and give no sideways axis. World z, which is map x, is used instead.
        const gfx9::D3DXVECTOR3 up{0.0f, 0.0f, 1.0f};
        camera.UpdateMatrices(&up);
    }
    // The line run once, as a script runs it.
    int Run(const std::wstring& line) {
        // An error in reading the line is raised here, before anything runs; an error from Execute
        // also passes through to the caller. The command lasts for this one call.
        std::unique_ptr<RV3ScriptCommand> command = CreateCommand(line);
        return command->Execute(33.0f, 33.0f, CreateScript(L""));
    }
    // The line read and written back.
    std::wstring Written(const std::wstring& line, const std::wstring& name) {
        std::unique_ptr<RV3ScriptCommand> command = CreateCommand(line);
        // WriteParam appends to the string it is given, so the command's name has to be in it
        // beforehand. The command is only read here, not executed.
        std::wstring written = name;
        Scripts().FindCommandFactory(*command)->Bind(command.get())->WriteParam(written);
        return written;
    }
    // Null when no brigade carries the tag. Tests that reuse a tag clear it after each case, so
    // that the next lookup finds the new brigade.
    KVBrigade* Tagged(const std::string& tag) { return game().FindBrigadeByTag(tag); }

    RV3Camera                          camera{nullptr};
    std::unique_ptr<KVEntityGameScene> scene;
};

}  // namespace brigadecommandstest
