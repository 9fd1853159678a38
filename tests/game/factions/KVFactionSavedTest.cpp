/*
 * Saves factions and faction relations into XML trees and checks the text, then reads them back.
 * In the round trips the loaded object is saved a second time and the two texts are compared, so a
 * value lost in writing or in reading shows up even where no getter is checked. Input that cannot
 * be handled is checked by the exact message raised. Faction indices follow the order of the Make
 * calls, which is why Kyme is side 0 and Abdera side 1.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "../session/KVGameTestSupport.h"
#include "FactionTypeFixture.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionRelation.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"
#include "SavedText.h"

namespace {

using kvfactiontest::FactionTypes;
using Relation = KVEntityFaction::FactionRelation;
using Status = Relation::Status;

using savedtext::Text;

TEST(factionSaved, AFactionWritesOnlyWhatDiffersFromItsDefaultsAndReadsBackAlike) {
    FactionTypes types;
    KVEntityFaction& quiet = types.Make("Kyme");
    RV3XMLTree plain(L"faction");
    quiet.Save(plain);
    EXPECT_EQ(Text(plain), "<faction enttype='Kyme'/>");

    KVEntityFaction& busy = types.Make("Abdera");
    busy.Meet();
    busy.SetBaseIncome(-40);
    busy.ReserveId(12);
    RV3XMLTree full(L"faction");
    busy.Save(full);
    // Load finds the type by the enttype attribute among types.entities, and the unique_ptr owns
    // the faction it returns.
    std::unique_ptr<KVEntityFaction> read(KVEntityFaction::Load(&types.entities, full));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetTypeName(), "Abdera");
    EXPECT_TRUE(read->IsDiscovered());
    EXPECT_EQ(read->GetBaseIncome(), -40);
    EXPECT_EQ(read->GetLastId(), 12u);
    RV3XMLTree again(L"faction");
    read->Save(again);
    EXPECT_EQ(Text(again), Text(full));
}

TEST(factionSaved, ARecordTheGameCannotReadIsRefusedWithItsText) {
    FactionTypes types;
    RV3XMLTree unknown(L"faction");
    unknown.SetAttribute(L"enttype", new RV3XMLCData(L"Atlantis"));
    EXPECT_EQ(kvtest::RaisedBy([&] { KVEntityFaction::Load(&types.entities, unknown); }),
              "Entity not found: Faction(Atlantis)");
    // A default-constructed relation is tied to no factions, so there are no names to write as
    // faction1 and faction2.
    Relation unbound;
    RV3XMLTree element(L"factionrelation");
    EXPECT_EQ(kvtest::RaisedBy([&] { unbound.Save(element); }), "Error serializing faction relation.");
}

TEST(factionSaved, ARelationWritesItsLevelsAlwaysAndTheRestWhenSetAndReadsBackToTheSameText) {
    FactionTypes types;
    types.Make("Kyme");
    types.Make("Abdera");
    Relation& hostile = types.game->GetFactionRelation(0, 1);
    RV3XMLTree plain(L"factionrelation");
    hostile.Save(plain);
    EXPECT_EQ(Text(plain),
              "<factionrelation faction1='Kyme' faction2='Abdera'><hostility>0.5</hostility>"
              "<intimidation>-1</intimidation></factionrelation>");

    const Status statuses[] = {Status::Friendly, Status::Hostile, Status::Truce, Status::Alliance};
    for (const Status status : statuses) {
        SCOPED_TRACE(static_cast<int>(status));
        hostile.status = status;
        hostile.primaryFaction = 1;
        // The fractions here, such as 0.25 and 12.5, are exact in binary, so rounding cannot make
        // the two texts differ.
        hostile.hostility = 0.25f;
        hostile.intimidation = 0.75f;
        hostile.activeCost = -300;
        hostile.fixedCost = true;
        hostile.violationDay = 12.5f;
        hostile.costChangeDay = 3.0f;
        RV3XMLTree full(L"factionrelation");
        hostile.Save(full);
        Relation read;
        // Moved off its default of 0.5, so that the 0.25 checked below can have come from the
        // record alone.
        read.hostility = 0.0f;
        read.Load(full);
        EXPECT_EQ(read.status, status);
        EXPECT_EQ(read.primaryFaction, 1u);
        EXPECT_FLOAT_EQ(read.hostility, 0.25f);
        EXPECT_FLOAT_EQ(read.intimidation, 0.75f);
        EXPECT_EQ(read.activeCost, -300);
        EXPECT_TRUE(read.fixedCost);
        EXPECT_FLOAT_EQ(read.violationDay, 12.5f);
        EXPECT_FLOAT_EQ(read.costChangeDay, 3.0f);
        // The sides are copied by hand before the second save, since a relation without them
        // refuses to be written, as the test above shows.
        read.factionA = hostile.factionA;
        read.factionB = hostile.factionB;
        RV3XMLTree again(L"factionrelation");
        read.Save(again);
        EXPECT_EQ(Text(again), Text(full));
    }
    // A record without levels leaves them as they were.
    Relation kept;
    RV3XMLTree bare(L"factionrelation");
    kept.Load(bare);
    EXPECT_FLOAT_EQ(kept.hostility, 0.5f);
    EXPECT_EQ(kept.status, Status::Hostile);
}

}  // namespace
