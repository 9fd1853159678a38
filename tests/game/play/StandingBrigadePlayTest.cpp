// A brigade of the player's set upon where it stands: in the demo campaign with a band of Teos's
// hoplites that the scenario marches on the player's hoplites in the west fields
// (resources\entities\campaigns\standground.xml), the player only watches. His hoplites, given no
// order, turn on the band once it comes within their reach and cut it down.

#include <gtest/gtest.h>

#include "PlayTest.h"
#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/session/KVGame.h"
#include "game/units/KVEntityUnit.h"

namespace {

class StandingBrigade : public playtest::PlayTest {};

// The damage the band has taken from the hoplites' men.
float DamageDealtBy(const KVBrigade& band, const KVBrigade& hoplites) {
    float dealt = 0.0f;
    for (const KVBrigade::DamageContributor& credit : band.GetDamageCredits())
        if (credit.brigade.Get() == &hoplites) dealt += credit.weight;
    return dealt;
}

TEST_F(StandingBrigade, TheHoplitesFightTheBandThatMarchesOnThemWithoutAnOrder) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {L"resources\\entities\\campaigns\\standground.xml"}}));
    ASSERT_TRUE(RunToGameScene());
    KVGame& game = Game();
    ASSERT_NO_FATAL_FAILURE(LetTimeRun());
    KVBrigade* hoplites = game.FindBrigadeByTag("westhoplites");
    KVBrigade* band = game.FindBrigadeByTag("teosband");
    ASSERT_NE(nullptr, hoplites);
    ASSERT_NE(nullptr, band);
    ASSERT_EQ(nullptr, hoplites->GetPendingCommand()) << "the hoplites start with an order";
    const KVBrigade::BrigadeRef bandRef = band->GetSelfRef();

    // The band comes on; the hoplites stand until it is within their reach.
    ASSERT_TRUE(RunUntil([&] { return hoplites->GetPendingCommand() != nullptr || !bandRef.IsValid(); }, 9000))
        << "the hoplites never stir as the band comes on";
    ASSERT_TRUE(bandRef.IsValid());
    const KVEntityCommand* order = hoplites->GetPendingCommand();
    EXPECT_EQ(KVEntityCommandType::kAttack, order->GetCommandKind());
    EXPECT_EQ(band->GetID(), order->GetTargetId()) << "they turn on the band";
    EXPECT_LT(hoplites->GetPosition().Distance(band->GetPosition()), 14.0f) << "they set out before the band was near";

    // Their men strike the band's.
    EXPECT_TRUE(RunUntil([&] { return !bandRef.IsValid() || DamageDealtBy(*band, *hoplites) > 10.0f; }, 6000))
        << "the hoplites' men never strike the band";
}

}  // namespace
