// The brigade itself, not a test kind, on the session's map: it thinks, and what it saves a new
// brigade of its type reads back.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "SavedSessionWorld.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeSaved.h"
#include "rv3/xml/RV3XMLTree.h"
#include "SavedText.h"

namespace {

RV3XMLTree Saved(KVBrigade& brigade) {
    RV3XMLTree element(L"brigade");
    KVBrigade* bound = &brigade;
    RV3Serializer<KVBrigade*>().Bind(&bound).WriteXML(element);
    return element;
}

using savedtext::Text;

TEST(RealBrigadeOnTheMap, ItThinksAndWhatItSavesReadsBack) {
    savedsession::BuiltStringTables tables;
    savedsession::FixedClock        clock;
    savedsession::SessionWorld      world;
    world.AddFaction("Athens");
    auto& entities = dynamic_cast<RV3EntityManager&>(*world.GetEntityManager());
    auto* type = dynamic_cast<KVBrigadeType*>(entities.FindEntityType("brigade", "sessionfoot", KVBrigadeType::kClassId));
    ASSERT_NE(type, nullptr);
    RV3App* app = dynamic_cast<RV3App*>(type->GetApp());

    // The game's list owns the brigades.
    auto* brigade = new KVBrigade(app, type);
    brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    brigade->SetOwnFaction(0);
    brigade->StandAt(RV3Vector(190.08f, 86.4f), RV3Vector(0.0f, 1.0f));
    brigade->UpdateRegion();
    brigade->SpawnUnits(4);
    ASSERT_EQ(brigade->GetUnitCount(), 4u);
    EXPECT_NO_THROW(brigade->Think());
    EXPECT_EQ(brigade->GetUnitCount(), 4u);

    const RV3XMLTree saved = Saved(*brigade);
    const std::string text = Text(saved);
    // The saved game is read into a world without it: the copy takes its ID again.
    world.game->GetBrigadeScheduler().Clear();
    world.game->GetBrigades().Clear();
    auto* loaded = new KVBrigade(app, type);
    EXPECT_NO_THROW(loaded->Load(saved));
    EXPECT_EQ(loaded->GetUnitCount(), 4u);
    // Reading fits a formation at its own target for its men, which the copy saves besides.
    const std::string fields = text.substr(0, text.rfind("</brigade>"));
    const std::string again = Text(Saved(*loaded));
    EXPECT_EQ(again.substr(0, fields.size()), fields);
    world.game->ClearWorld(true);
}

}  // namespace
