#pragma once
// The synthetic land (kvsynth::SyntheticSession, 2 patches a side, land in the west and sea in
// the east) with the game's own entity classes: the "migrantbrigade" and "sheep" brigade types,
// the spawn points' prop types and the "camp" command, read from markup as the entity files are,
// so that the spawning goals make real brigades and props. Faction 0 plans through a plan
// manager of the session's application and thinks through the AI.

#include <gtest/gtest.h>

#include <string>

#include "../../support/EntityMarkup.h"
#include "../../support/ScopedLanguageTables.h"
#include "../session/SyntheticSession.h"
#include "AITestKinds.h"
#include "game/KVLanguageModule.h"
#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIFactionThink.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAISession.h"
#include "game/app/KVEntityClasses.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPathRegion.h"
#include "game/session/KVGame.h"
#include "game/world/KVEntityTerrainProp.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/types/RV3ExpressionManager.h"

namespace kvspawntest {

inline const char* const kTypes = R"(
<entity><class>formationbox</class><type>line</type><formationtype>Line</formationtype></entity>
<entity><class>formationbox</class><type>camp</type><formationtype>Camp</formationtype><shape>square</shape></entity>
<entity><class>unit</class><type>wanderer</type></entity>
<entity><class>unit</class><type>ewe</type></entity>
<entity>
  <class>brigade</class><type>migrantbrigade</type><subclass>migrant</subclass><article>BrigadeMigrants</article>
  <formation type="stringlist">Line, formationbox, line</formation>
  <formation type="stringlist">Camp, formationbox, camp</formation>
  <basenumunits type="int">3</basenumunits><unit>wanderer, 3, 10, 1.0</unit>
</entity>
<entity>
  <class>brigade</class><type>sheep</type><subclass>sheep</subclass><article>BrigadeMigrants</article>
  <formation type="stringlist">Line, formationbox, line</formation>
  <defaultformation>Line</defaultformation>
  <basenumunits type="int">4</basenumunits><reinforcesize type="int">2</reinforcesize>
  <maxreinforcements type="int">1</maxreinforcements><unit>ewe, 4, 10, 1.0</unit>
</entity>
<entity><class>terrainprop</class><type>Migrant_Centre</type></entity>
<entity><class>terrainprop</class><type>Sheep_Centre</type></entity>
<entity><class>terrainprop</class><type>fence</type></entity>
<entity><class>terrainprop</class><type>hay</type></entity>
)";

inline const char* const kCampCommand =
    "<entity><class>command</class><type>camp</type><command>Camp</command><article>cmdcamp</article></entity>";

inline const char* const kBrigadeConstants = R"(<globals>
  <brigadeconst brigadetype="migrantbrigade"><constwalkspeed>3</constwalkspeed><construnspeed>5</construnspeed></brigadeconst>
  <brigadeconst brigadetype="sheep"><constwalkspeed>2</constwalkspeed><construnspeed>4</construnspeed>
    <constcargocapacityperunit>10</constcargocapacityperunit></brigadeconst>
</globals>)";

class SpawnGoalWorld {
public:
    // withCamp: the "camp" command is defined (a migrant's set-up fails without it).
    explicit SpawnGoalWorld(bool withCamp = true) {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English");
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
        expressions.Initialize(&session.app);
        session.app.SetExpressionManager(&expressions);
        entities.Init(&session.app);
        RegisterEngineEntityClasses(entities);
        RegisterGameEntityClasses(entities);
        session.app.SetEntityManager(&entities);
        EXPECT_EQ(testsupport::LoadEntityMarkup(entities, std::string(kTypes) + (withCamp ? kCampCommand : ""),
                                                &session.app),
                  "");
        RV3ConfigNode root(&session.app, std::string(), 0);
        const std::string globals = kBrigadeConstants;
        root.ParseText(globals.c_str(), globals.size());
        for (const auto& table : root.Children()) KVBrigadeType::LoadConstantBlocks(*table, &entities);
        migrants().SetPlanManager(&plans);
        session.game.GetAISession().Join(migrants());
    }
    ~SpawnGoalWorld() {
        // The brigades, their units and the props go before their types.
        migrants().GetGoals().Clear();
        session.game.GetBrigadeScheduler().Clear();
        session.game.GetBrigades().Clear();
        session.game.GetUnits().Clear();
        session.game.GetTerrainProps().Clear();
    }
    SpawnGoalWorld(const SpawnGoalWorld&) = delete;
    SpawnGoalWorld& operator=(const SpawnGoalWorld&) = delete;

    KVEntityFaction& migrants() { return *session.game.GetFactions()[0]; }
    KVAISession& AI() { return session.game.GetAISession(); }
    void SetDay(float day) { session.game.SetGameDay(day); }
    // A point on the land of the session's west.
    RV3Vector Land(float x = 5.0f, float z = 5.0f) const { return RV3Vector(x, z); }

    ScopedLanguageTables      tables;
    RV3ExpressionManager      expressions;
    // Before the session: the game's brigades and props go before their types do.
    RV3EntityManager          entities;
    kvsynth::SyntheticSession session{{.patches = 2, .factions = 2}};
    KVAIPlanManager           plans{&session.app};
};

}  // namespace kvspawntest
