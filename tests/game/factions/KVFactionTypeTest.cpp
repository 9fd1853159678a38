/*
 * Checks how faction types are read from entity markup, what a faction made from such a type
 * carries, and how bad definitions are reported. Each test builds its own FactionTypes fixture and
 * looks types up by name, with Abdera as the fully specified type and Kyme as the sparse one.
 * Loading hands back a message that is empty on success, while making a faction from a type
 * reports failure by throwing, so the error tests take their text from two different places.
 */
#include <gtest/gtest.h>

#include <string>

#include "FactionTypeFixture.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionType.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUISpriteType.h"

namespace {

using kvfactiontest::FactionTypes;

TEST(factionTypes, TheFixtureTypeReadsEveryKey) {
    FactionTypes types;
    const KVEntityFactionType* abdera = types.Find("Abdera");
    ASSERT_NE(abdera, nullptr);
    EXPECT_TRUE(abdera->IsA(KVEntityFactionType::kClassId));
    EXPECT_TRUE(abdera->IsA(kRV3ClassUNKN));
    EXPECT_NE(abdera->GetArticleIndex(), 0u);
    EXPECT_EQ(abdera->GetShieldSlot(), 35);
    EXPECT_EQ(abdera->GetBannerTextureName(), "resources\\images\\banners\\abdera.dds");
    EXPECT_FLOAT_EQ(abdera->GetBannerOffset()[0], 0.25f);
    EXPECT_FLOAT_EQ(abdera->GetBannerOffset()[1], 0.5f);
    EXPECT_FLOAT_EQ(abdera->GetGuiColour().blue, 0.85f);
    // The last of the eight colour components, two colours of red, green, blue and alpha, so a
    // read that stopped early would show here.
    EXPECT_FLOAT_EQ(abdera->GetUnitColours()[1].alpha, 0.5f);
    EXPECT_EQ(abdera->GetUnitShields(0), std::make_pair(1, 4));
    EXPECT_EQ(abdera->GetUnitShields(1), std::make_pair(5, 6)) << "the shield type is compared in lower case";
    EXPECT_EQ(abdera->GetUnitShields(2), std::make_pair(7, 7));
    EXPECT_TRUE(abdera->CanBuildTriremes());
    EXPECT_FLOAT_EQ(abdera->GetRecruitmentBias(), 0.25f);

    const KVEntityFactionType* kyme = types.Find("Kyme");
    ASSERT_NE(kyme, nullptr);
    EXPECT_EQ(kyme->GetShieldSlot(), 0);
    EXPECT_FLOAT_EQ(kyme->GetUnitColours()[0].red, 0.0f) << "without the key the colours stay 0";
    EXPECT_FLOAT_EQ(kyme->GetUnitColours()[1].alpha, 0.0f);
    EXPECT_EQ(kyme->GetUnitShields(1), std::make_pair(0, 0));
    EXPECT_FALSE(kyme->CanBuildTriremes());
    EXPECT_FLOAT_EQ(kyme->GetRecruitmentBias(), 0.0f) << "an entry without the key sets 0";
}

TEST(factionTypes, AFactionOfTheTypeHasItsNamesAndBrigadeTypesInFileOrder) {
    FactionTypes types;
    KVEntityFaction& abdera = types.Make("Abdera");
    EXPECT_EQ(abdera.GetName(), L"Abdera");
    EXPECT_EQ(abdera.GetAdjective(), L"Abderans");
    // The size has to be asserted first, because a shorter list would make the indexing below run
    // past its end.
    ASSERT_EQ(abdera.GetBrigadeTypes().size(), 2u);
    EXPECT_EQ(abdera.GetBrigadeTypes()[0]->GetTypeName(), "levy");
    EXPECT_EQ(abdera.GetBrigadeTypes()[1]->GetTypeName(), "rowers");
    EXPECT_FLOAT_EQ(abdera.GetBannerOffset()[1], 0.5f);
    EXPECT_EQ(abdera.GetBannerTexture(), nullptr) << "no resource manager loads the banner here";
    EXPECT_FLOAT_EQ(abdera.GetMilitaryThreat(), -1.0f);
    EXPECT_EQ(abdera.GetThinkPhase(), 0);
}

TEST(factionTypes, TheShieldCellIsASpriteTypeTheTypeKeepsByName) {
    FactionTypes types;
    const KVEntityFactionType* abdera = types.Find("Abdera");
    // Slot 35: column 3, row 2 of sixteen columns.
    const std::array<float, 4> rect = abdera->GetShieldRect();
    // 35 = 2 * 16 + 3. A column is 1/16 of the width, so left is 3/16 = 0.1875 and right 4/16 =
    // 0.25; a row is 1/32 of the height, so top is 2/32 = 0.0625 and bottom 3/32 = 0.09375.
    EXPECT_FLOAT_EQ(rect[0], 0.1875f);
    EXPECT_FLOAT_EQ(rect[1], 0.0625f);
    EXPECT_FLOAT_EQ(rect[2], 0.25f);
    EXPECT_FLOAT_EQ(rect[3], 0.09375f);
    EXPECT_EQ(abdera->GetGuiSpriteClass(), "guisprite");
    // Two empty names would compare equal, so the checks below mean something only once this one
    // holds.
    ASSERT_FALSE(abdera->GetGuiSpriteType().empty());
    EXPECT_EQ(abdera->GetShieldImage(), abdera->GetGuiSpriteType());
    EXPECT_EQ(abdera->GetShieldSpriteName(), ToWide(abdera->GetGuiSpriteType()));
    // The cast gives null both when the lookup finds nothing and when it finds a type of another
    // class.
    auto* sprite = dynamic_cast<RV3EntityGUISpriteType*>(
        types.entities.FindEntityType(abdera->GetGuiSpriteClass(), abdera->GetGuiSpriteType(), kRV3ClassGSPR));
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->GetAspect(), 1.0f) << "a cell of the 1024 x 2048 atlas is square";
    // The sprite is looked up by name, so two factions sharing one name would show the same
    // shield.
    EXPECT_NE(types.Find("Kyme")->GetGuiSpriteType(), abdera->GetGuiSpriteType()) << "each type has its own";
}

TEST(factionTypes, ADefinitionOrEntryTheLoaderRefusesStopsWithItsMessage) {
    const struct {
        const char* entities;
        const char* globals;
        const char* message;
    } cases[] = {
        {"<entity><class>faction</class><type>Nameless</type><shieldslot>3</shieldslot></entity>", "",
         "All factions must have a valid article defined."},
        {"<entity><class>faction</class><type>Odd</type><article>Abdera</article>"
         "<unitshields shieldtype=\"tower\">1 2</unitshields></entity>",
         "", "Unknown shield type: tower"},
        {"", "<globals><factionconst name=\"Atlantis\"/></globals>",
         "Error loading faction constants. Faction type not found: Atlantis"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entities) + c.globals);
        // Built inside the loop so that a case does not start with the definitions of the one
        // before.
        FactionTypes types;
        std::string message = types.Load(c.entities);
        // Constants are loaded only when the entities passed and the case has some, so an earlier
        // message is not overwritten.
        if (message.empty() && *c.globals) message = types.LoadConstants(c.globals);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

TEST(factionTypes, ABrigadeTypeNoTypeHasStopsTheFactionBeingMade) {
    FactionTypes types;
    // The unknown brigade name does not stop the load; it is noticed only when a faction is made
    // from the type.
    ASSERT_EQ(types.Load("<entity><class>faction</class><type>Lost</type><article>Abdera</article>"
                         "<brigadeent>brigade phantoms</brigadeent></entity>"),
              "");
    std::string message;
    try {
        std::unique_ptr<RV3EntityBase> made = RV3EntityManager::CreateEntityFromType(types.Find("Lost"));
    } catch (const RV3Exception& error) {
        message = error.what();
    }
    // If nothing was thrown the message is still empty and the search fails, so a missing
    // exception fails the test too.
    EXPECT_NE(message.find("Faction brigade type not found: brigade phantoms"), std::string::npos) << message;
}

TEST(factionTypes, AShortUnitColourKeyFillsTheRestWithOne) {
    FactionTypes types;
    ASSERT_EQ(types.Load("<entity><class>faction</class><type>Pale</type><article>Kyme</article>"
                         "<unitcolour>0.1 0.2 0.3</unitcolour></entity>"),
              "");
    const std::array<RV3Color, 2>& colours = types.Find("Pale")->GetUnitColours();
    EXPECT_FLOAT_EQ(colours[0].red, 0.1f);
    EXPECT_FLOAT_EQ(colours[0].green, 0.2f);
    EXPECT_FLOAT_EQ(colours[0].blue, 0.3f);
    // Three numbers fill red, green and blue of the first colour; the other five components become
    // 1. This differs from leaving the key out, which keeps all of them at 0 as for Kyme.
    for (float value : {colours[0].alpha, colours[1].red, colours[1].green, colours[1].blue, colours[1].alpha})
        EXPECT_FLOAT_EQ(value, 1.0f);
}

}  // namespace
