/*
 * Loads brigade definitions and constants from XML text and checks what the resulting types hold.
 * A load answers with an error text, empty on success, and a refused definition leaves no type
 * behind to be found. The tests go from defaults and fixture types, through word matching, read
 * order and error messages, to the limits on unit counts and the portrait grid. Definitions made
 * within one test stay in its store, so the loops give each one a name of its own.
 */
#include <gtest/gtest.h>

#include "BrigadeFixture.h"

namespace {

using kvbrigadetest::BrigadeTypes;
using Subclass = KVBrigadeType::Subclass;

// One brigade definition of the given keys, "article" first unless the keys say otherwise.
std::string Brigade(const std::string& keys, const std::string& name = "probe") {
    // The keys are put in exactly as given, so a test controls their order, repeats and malformed
    // values.
    return "<entity><class>brigade</class><type>" + name + "</type>" + keys + "</entity>";
}
// A definition without an article is refused, so a case that is to load, or to fail on a key read
// after the article, has to carry this one. Its word must exist in the string table.
const std::string kArticle = "<article>BrigadeLevy</article>";

class BrigadeTypeTest : public testing::Test {
protected:
    BrigadeTypes types;
};

// These expectations are the contract for mod definitions that leave keys out: changing a default
// in the loader changes such types too.
TEST_F(BrigadeTypeTest, EveryKeyOfALevyIsAtItsDefault) {
    const KVBrigadeType* levy = types.Find("levy");
    ASSERT_NE(levy, nullptr);
    const KVBrigadeType::Definition& d = levy->GetDefinition();
    EXPECT_EQ(levy->GetSubclass(), Subclass::None);
    EXPECT_EQ(levy->GetDefaultFormation(), FormationKind::Line);
    // The default formation is Line although no formation type is set for any kind, so code that
    // uses the default must be ready for a null type.
    for (int32_t kind = 0; kind < kFormationKindCount; ++kind)
        EXPECT_EQ(levy->GetFormationType(static_cast<FormationKind>(kind)), nullptr) << kind;
    EXPECT_EQ(d.soundstyle, KVBrigadeType::SoundStyle::Infantry);
    EXPECT_EQ(d.stancechangestyle, 1);
    EXPECT_EQ(levy->GetMoveStyle(), 0);
    EXPECT_EQ(d.threatclass, KVBrigadeType::ThreatClass::None);
    // The article is kept as an index into the string table, so the expected value is looked up,
    // not written as a number.
    EXPECT_EQ(levy->GetBuildValues().article, GetLanguage(kLanguageKV).GetIndex("BrigadeLevy"));
    EXPECT_FALSE(d.permadeath);
    // With these defaults a brigade can reach 10 + 2 x 10 = 30 units, far below the limit of 1000
    // that the loader enforces on the total.
    EXPECT_EQ(levy->GetBaseUnitCount(), 10);
    EXPECT_EQ(d.reinforcesize, 10);
    EXPECT_EQ(d.maxreinforcements, 2);
    EXPECT_EQ(d.buildcommandent, "");
    EXPECT_EQ(levy->GetContainerOrder(), 0u);
    EXPECT_FLOAT_EQ(d.unitcargosize, 2.0f);
    EXPECT_FALSE(d.carrycargo);
    EXPECT_FALSE(levy->CarriesTroops());
    EXPECT_TRUE(d.consumesupplies);
    EXPECT_FALSE(levy->IsCapturable());
    // Both halves of the key are joined so that one comparison covers class and type. The
    // separator keeps a letter moved from one half to the other from going unnoticed.
    EXPECT_EQ(d.supplydeathpile.className + "|" + d.supplydeathpile.typeName, "cargopile|supplybagpile");
    EXPECT_EQ(d.oredeathpile.className + "|" + d.oredeathpile.typeName, "cargopile|supplybagpile");
    EXPECT_FALSE(levy->IsWaterUnit());
    EXPECT_TRUE(levy->GetBuildValues().earnsExperience);
    EXPECT_TRUE(d.disbandable);
    EXPECT_TRUE(d.usemorale);
    EXPECT_FALSE(d.surrenderinmelee);
    EXPECT_FALSE(d.surrenderimmediately);
    EXPECT_TRUE(d.alwaysswarm);
    EXPECT_TRUE(d.cansprint);
    EXPECT_TRUE(d.canchangeformation);
    EXPECT_FALSE(d.blockimpact);
    EXPECT_FALSE(levy->GetBuildValues().buildForCaptor);
    EXPECT_TRUE(d.canchangehome);
    EXPECT_FLOAT_EQ(levy->GetGroupPosRank(), -10.0f);
    EXPECT_FLOAT_EQ(d.rearguardrank, 0.0f);
    EXPECT_EQ(d.portraitslot, 0);
    EXPECT_EQ(d.portraitfile, "");
    EXPECT_FALSE(levy->KeepsNativeColour());
    EXPECT_EQ(levy->GetFaceSlots(), (std::array<int32_t, 2>{0, 0}));
    // The joined text is empty only if both halves are, so this says that no miniature is set.
    EXPECT_EQ(d.miniatureent.className + d.miniatureent.typeName, "");
    EXPECT_FLOAT_EQ(d.miniatureradius, 1.2f);
    EXPECT_TRUE(levy->GetComposition().empty());
}

TEST_F(BrigadeTypeTest, TheFixtureSetsWhatItsKindsNeed) {
    const KVBrigadeType& general = *types.Find("general");
    EXPECT_EQ(general.GetSubclass(), Subclass::General);
    EXPECT_NE(general.GetFormationType(FormationKind::Line), nullptr);
    EXPECT_NE(general.GetFormationType(FormationKind::Column), nullptr) << "kind words ignore case";
    // Kinds that a definition does not list stay null, even when others are given.
    EXPECT_EQ(general.GetFormationType(FormationKind::Camp), nullptr);
    EXPECT_EQ(general.GetDefaultFormation(), FormationKind::Column);
    EXPECT_EQ(general.GetDefinition().threatclass, KVBrigadeType::ThreatClass::HeavyCavalry);
    EXPECT_EQ(general.GetContainerOrder(), 9u);
    EXPECT_FALSE(general.GetDefinition().disbandable);

    const KVBrigadeType& trireme = *types.Find("trireme");
    EXPECT_TRUE(trireme.IsWaterUnit());
    EXPECT_TRUE(trireme.CarriesTroops());
    EXPECT_EQ(trireme.GetMoveStyle(), 2);
    EXPECT_EQ(trireme.GetDefinition().supplydeathpile.typeName, "flotsam");
    EXPECT_EQ(trireme.GetDefinition().miniatureent.typeName, "trirememiniature");
    EXPECT_FLOAT_EQ(trireme.GetDefinition().miniatureradius, 3.5f);

    const KVBrigadeType& escort = *types.Find("escort");
    EXPECT_FLOAT_EQ(escort.GetGroupPosRank(), 12.5f);
    EXPECT_TRUE(escort.KeepsNativeColour());
    EXPECT_EQ(escort.GetFaceSlots(), (std::array<int32_t, 2>{3, 7}));
    // Entries keep the order of the unit lines, so the index below depends on the fixture. The
    // size is asserted first because an index past the end would be undefined.
    ASSERT_EQ(escort.GetComposition().size(), 2u);
    const KVBrigadeType::CompositionEntry& archers = escort.GetComposition()[1];
    // The unit name is resolved at load, and the entry holds the unit type itself, so this
    // compares pointers and not names.
    EXPECT_EQ(archers.unitType, types.Unit("archer"));
    EXPECT_EQ(archers.minimum, 2);
    EXPECT_EQ(archers.maximum, 4);
    EXPECT_FLOAT_EQ(archers.weight, 1.0f);

    const struct {
        const char* type;
        Subclass    subclass;
    } kinds[] = {{"levy", Subclass::None},         {"general", Subclass::General}, {"workers", Subclass::Worker},
                 {"catapult", Subclass::Catapult}, {"flock", Subclass::Sheep},     {"migrants", Subclass::Migrant},
                 {"caravan", Subclass::Caravan},   {"trireme", Subclass::Trireme}, {"escort", Subclass::Escort},
                 {"slaves", Subclass::Slave}};
    for (const auto& kind : kinds) EXPECT_EQ(types.Find(kind.type)->GetSubclass(), kind.subclass) << kind.type;
}

// Words match without regard to case. An unknown stance or move word falls back to the default
// without an error: "march" gives 1 and "crawl" gives 0. An unknown sound style fails the load
// instead, as the bad key test shows.
TEST_F(BrigadeTypeTest, StyleWordsAreMatchedAsEachKeySays) {
    const struct {
        const char* keys;
        int         sound, stance, move;
    } cases[] = {
        {"<soundstyle>SHIP</soundstyle>", 5, 1, 0},
        {"<soundstyle>Sheep</soundstyle>", 4, 1, 0},
        {"<soundstyle>cart</soundstyle><movestyle>PHALANGITE</movestyle>", 3, 1, 3},
        {"<stancechangestyle>Unison</stancechangestyle><movestyle>crawl</movestyle>", 0, 0, 0},
        {"<stancechangestyle>ROWS</stancechangestyle><movestyle>Vehicle</movestyle>", 0, 2, 1},
        {"<stancechangestyle>march</stancechangestyle><movestyle>cavalry</movestyle>", 0, 1, 4},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "style" + std::to_string(n++);
        // Asserted, not expected, because the type found on the next line is dereferenced at once.
        ASSERT_EQ(types.Load(Brigade(c.keys + kArticle, name)), "") << c.keys;
        const KVBrigadeType& type = *types.Find(name);
        EXPECT_EQ(static_cast<int>(type.GetDefinition().soundstyle), c.sound) << c.keys;
        EXPECT_EQ(type.GetDefinition().stancechangestyle, c.stance) << c.keys;
        EXPECT_EQ(type.GetMoveStyle(), c.move) << c.keys;
    }
}

// Each failure names what it read; the keys are read in their order, and nothing after a missing
// article is looked at.
TEST_F(BrigadeTypeTest, EachBadKeyFailsTheLoadWithItsMessage) {
    // The rows without an article that still report a formation or sound style show that these
    // keys are read before it. The threat class, subclass and unit rows need the article, or the
    // load would stop at its absence, as the second row does. The unit spearman exists in the
    // fixture yet is refused as a formation, so existing is not enough. "Dragon" comes back in
    // lower case because threat words are lowered before matching, while the subclass word must
    // match exactly.
    const struct {
        std::string keys;
        std::string message;
    } cases[] = {
        {"", "All brigades must have a valid article defined."},
        {"<threatclass>dragon</threatclass><unit>nobody, 1, 1, 1</unit>",
         "All brigades must have a valid article defined."},
        {"<formation type=\"stringlist\">None, formationbox, line</formation>", "Unrecognized formation None"},
        {"<formation type=\"stringlist\">None, formationbox, nosuchbox</formation>",
         "Formation entity not found (formationbox, nosuchbox)"},
        {"<formation type=\"stringlist\">Wedge, unit, spearman</formation>" + kArticle,
         "Formation entity not found (unit, spearman)"},
        {"<defaultformation>Rout</defaultformation><defaultformation>none</defaultformation>" + kArticle, ""},
        {"<defaultformation>sideways</defaultformation>", "Unrecognized default formation sideways"},
        {"<soundstyle>horn</soundstyle>", "Unrecognized brigade sound style: horn"},
        {kArticle + "<threatclass>Dragon</threatclass>", "Unknown threat class dragon"},
        {kArticle + "<subclass>General</subclass>", "Unknown name 'General'."},
        {kArticle + "<unit>hoplite, 1, 2, 1.0</unit>", "Unknown unit type in brigade composition: hoplite."},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The counter moves on here, which is why the lookup further down uses n - 1.
        const std::string loaded = types.Load(Brigade(c.keys, "bad" + std::to_string(n++)));
        if (c.message.empty()) {
            EXPECT_EQ(loaded, "") << c.keys;
            EXPECT_EQ(types.Find("bad" + std::to_string(n - 1))->GetDefaultFormation(), FormationKind::Rout)
                << "the first of the name counts";
        } else {
            // The loader puts a heading with class and type before the message, so this searches
            // for the message and does not compare the whole text.
            EXPECT_NE(loaded.find(c.message), std::string::npos) << c.keys << "\n" << loaded;
        }
    }
}

// The table's message, as the definition's error: the table's own exception
// would pass the entity loader, which catches engine errors only.
TEST_F(BrigadeTypeTest, AnArticleTheStringTableLacksIsRefusedWithTheTablesMessage) {
    EXPECT_EQ(types.Load(Brigade("<article>BrigadeNoSuchArticle</article>")),
              "Error creating entity. Class: brigade, Type: probe\nCould not find string named 'BrigadeNoSuchArticle'.");
    // The failed definition must not stay in the store, where a later lookup would find a
    // half-read type.
    EXPECT_EQ(types.Find("probe"), nullptr);
}

// A line that does not give all four values is refused with the type and the line named; the good
// lines of a good type read as before.
// An empty word key reads as no word: the word of a style key before it is not taken for the
// article (no string of that name) nor for the threat class.
TEST_F(BrigadeTypeTest, AnEmptyWordKeyIsNotReadAsTheWordBeforeIt) {
    ASSERT_EQ(types.Load(Brigade("<movestyle>cavalry</movestyle><article></article>", "blank")), "");
    // An empty article loads with index 0, unlike an absent one, which is refused.
    EXPECT_EQ(types.Find("blank")->GetBuildValues().article, 0u);
    EXPECT_EQ(types.Find("blank")->GetMoveStyle(), KVBrigadeType::kMoveStyleCavalry);
    const std::string loaded = types.Load(Brigade(kArticle + "<threatclass></threatclass>", "blankthreat"));
    EXPECT_NE(loaded.find("Unknown threat class"), std::string::npos) << loaded;
    // Threat words are reported in lower case, so a leftover article word would show up as
    // "brigadelevy".
    EXPECT_EQ(loaded.find("brigadelevy"), std::string::npos) << loaded;
}

TEST_F(BrigadeTypeTest, AShortOrMalformedUnitLineIsRefused) {
    // In turn: too few values, a minimum that is not a number, one value too many, and an empty
    // unit name.
    for (const std::string line : {"spearman, 2", "spearman, x, 3, 1.0", "spearman, 1, 3, 1.0, 4", ", 1, 3, 1"}) {
        // A good line comes first, so the refusal shows that one bad line sinks the whole type.
        // The name can be used again in each round because a refused type is not kept.
        const std::string loaded =
            types.Load(Brigade(kArticle + "<unit>archer, 1, 1, 1</unit><unit>" + line + "</unit>", "short"));
        EXPECT_NE(loaded.find("Bad unit composition in brigade short: \"" + line + "\""), std::string::npos)
            << loaded;
        EXPECT_EQ(types.Find("short"), nullptr);
    }
    // The unit key reads the same with or without the stringlist attribute, which the two lines
    // here mix.
    ASSERT_EQ(types.Load(Brigade(kArticle + "<unit>archer, 1, 1, 1</unit><unit type=\"stringlist\">spearman, 2, "
                                            "0, 0.5</unit>",
                                 "full")),
              "");
    const std::vector<KVBrigadeType::CompositionEntry>& composition = types.Find("full")->GetComposition();
    ASSERT_EQ(composition.size(), 2u);
    EXPECT_EQ(composition[1].unitType, types.Unit("spearman"));
    EXPECT_EQ(composition[1].minimum, 2);
    // A maximum of 0 under a minimum of 2 is kept as written: the loader does not compare the two,
    // so users of the composition must not assume that the maximum is the larger.
    EXPECT_EQ(composition[1].maximum, 0);
    EXPECT_FLOAT_EQ(composition[1].weight, 0.5f);
}

// A type's unit counts are bounded, so that a mod's definition cannot make a brigade that fills
// the memory; the refusal names the type and the key, and a type at the bound loads.
TEST_F(BrigadeTypeTest, UnitCountsPastTheLimitAreRefusedNamingTheKey) {
    // The largest 32-bit signed value: adding to it or multiplying it in 32 bits would overflow,
    // so the single values have to be refused before a total is formed.
    const std::string huge = "2147483647";
    // Each value is bounded alone, even where it could not matter: 1001 is refused with no
    // reinforcements allowed. Then the total is bounded: 10 + 10 x 100 = 1010 fails though each
    // part is small enough. The last row sits exactly on the limit, 0 + 100 x 10 = 1000, and its
    // unit line of 1000 is not added to that total.
    const struct {
        std::string keys;
        std::string message;  // empty: the type loads
    } cases[] = {
        {"<basenumunits type=\"int\">" + huge + "</basenumunits>",
         "Brigade over0: basenumunits 2147483647 is past the limit of 1000 units."},
        {"<reinforcesize type=\"int\">1001</reinforcesize><maxreinforcements type=\"int\">0</maxreinforcements>",
         "Brigade over1: reinforcesize 1001 is past the limit of 1000 units."},
        {"<maxreinforcements type=\"int\">" + huge + "</maxreinforcements>",
         "Brigade over2: maxreinforcements 2147483647 is past the limit of 1000 units."},
        {"<basenumunits type=\"int\">10</basenumunits><reinforcesize type=\"int\">100</reinforcesize>"
         "<maxreinforcements type=\"int\">10</maxreinforcements>",
         "Brigade over3: basenumunits + maxreinforcements x reinforcesize 1010 is past the limit of 1000 units."},
        {"<unit>archer, " + huge + ", 0, 1</unit>",
         "Brigade over4: a \"unit\" line's minimum 2147483647 is past the limit of 1000 units."},
        {"<unit>archer, 0, 1001, 1</unit>",
         "Brigade over5: a \"unit\" line's maximum 1001 is past the limit of 1000 units."},
        {"<basenumunits type=\"int\">0</basenumunits><reinforcesize type=\"int\">10</reinforcesize>"
         "<maxreinforcements type=\"int\">100</maxreinforcements><unit>archer, 1000, 1000, 1</unit>",
         ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The messages in the table contain these names, so a row's position matters: inserting a
        // row shifts the number of each one after it.
        const std::string name = "over" + std::to_string(n++);
        const std::string loaded = types.Load(Brigade(kArticle + c.keys, name));
        EXPECT_EQ(loaded, c.message.empty() ? "" : "Error creating entity. Class: brigade, Type: " + name + "\n" + c.message)
            << c.keys;
        EXPECT_EQ(types.Find(name) != nullptr, c.message.empty()) << c.keys;
    }

    // The counts are all zero, so what is tested is the number of lines. The 65th is refused even
    // though it names another unit and adds no men.
    std::string lines;
    for (int line = 0; line < 64; ++line) lines += "<unit>archer, 0, 0, 1</unit>";
    EXPECT_EQ(types.Load(Brigade(kArticle + lines, "widest")), "");
    EXPECT_EQ(types.Load(Brigade(kArticle + lines + "<unit>ewe, 0, 0, 1</unit>", "wider")),
              "Error creating entity. Class: brigade, Type: wider\nBrigade wider: more \"unit\" lines than the limit of 64.");
    EXPECT_EQ(types.Find("wider"), nullptr);
}

TEST_F(BrigadeTypeTest, ConstantsComeFromTheirBlocksAndAnAbsentOneIsZero) {
    // The levy's block gives hit points alone, so the remaining constants show what an absent one
    // reads as.
    const KVBrigadeType& levy = *types.Find("levy");
    for (int32_t i = 0; i < KVBrigadeType::kConstantCount; ++i)
        EXPECT_FLOAT_EQ(levy.GetConstants()[static_cast<std::size_t>(i)], i == KVBrigadeType::kHitPoints ? 20.0f : 0.0f)
            << KVBrigadeType::kConstantNames[i];
    // Values stand in the order of the constant indices, and the loop reads kConstantCount of
    // them, so a constant added to the type needs a value here at its own place.
    const float escort[] = {5, 300, 150, 12, 0.25f, 30, 8, 4, 1.5f, 2.5f, 60, 2.6f, 2.4f, 0.5f, 1, 6, 12.4f};
    for (int32_t i = 0; i < KVBrigadeType::kConstantCount; ++i)
        EXPECT_FLOAT_EQ(types.Find("escort")->GetConstants()[static_cast<std::size_t>(i)], escort[i])
            << KVBrigadeType::kConstantNames[i];
    const KVBrigadeType& catapult = *types.Find("catapult");
    EXPECT_FLOAT_EQ(catapult.GetConstant(KVBrigadeType::kEngineering), 3.0f) << "an expression, evaluated";
    EXPECT_FLOAT_EQ(catapult.GetRangedAttack(), 80.0f);
    EXPECT_FLOAT_EQ(catapult.GetMissileRange(), 120.0f);
    EXPECT_EQ(catapult.GetDailyCost(false), 4);
    // A second block replaces the first whole.
    ASSERT_EQ(types.LoadConstants("<globals><brigadeconst brigadetype=\"catapult\"><constviewrange>9"
                                  "</constviewrange></brigadeconst></globals>"),
              "");
    // The reference taken before the load still serves, because constants are replaced inside the
    // existing type. The ranged attack drops from 80 to 0 since the new block does not mention it.
    EXPECT_FLOAT_EQ(catapult.GetConstant(KVBrigadeType::kViewRange), 9.0f);
    EXPECT_FLOAT_EQ(catapult.GetRangedAttack(), 0.0f);
    // Even a block with no constants in it must name a known type.
    EXPECT_EQ(types.LoadConstants("<globals><brigadeconst brigadetype=\"hoplites\"/></globals>"),
              "Error loading brigade constants. Brigade type not found: hoplites");
}

// The sheet is a grid of 8 columns by 16 rows, filled row by row. Slot 13 is column 13 % 8 = 5 and
// row 13 / 8 = 1, so it starts at 5/8 = 0.625 and 1/16 = 0.0625. Slot 127 is the last cell and
// ends at 1, 1.
TEST_F(BrigadeTypeTest, ThePortraitCellFollowsTheSlot) {
    const struct {
        int32_t slot;
        float   u0, v0, u1, v1;
    } cells[] = {{0, 0, 0, 0.125f, 0.0625f}, {13, 0.625f, 0.0625f, 0.75f, 0.125f}, {127, 0.875f, 0.9375f, 1.0f, 1.0f}};
    for (const auto& c : cells) {
        const std::array<float, 4> rect = KVBrigadeType::PortraitRect(c.slot);
        EXPECT_FLOAT_EQ(rect[0], c.u0) << c.slot;
        EXPECT_FLOAT_EQ(rect[1], c.v0) << c.slot;
        EXPECT_FLOAT_EQ(rect[2], c.u1) << c.slot;
        EXPECT_FLOAT_EQ(rect[3], c.v1) << c.slot;
    }
    EXPECT_EQ(types.Find("general")->GetPortraitRect(), KVBrigadeType::PortraitRect(13));
    const RV3EntityTypeKey& sprite = types.Find("general")->GetPortraitSprite();
    EXPECT_EQ(sprite.className, "guisprite");
    // The key alone could name nothing, so the sprite is also looked up in the entity store under
    // its class.
    EXPECT_NE(types.entities.FindEntityType(sprite.className, sprite.typeName, kRV3ClassGSPR), nullptr);
}

}  // namespace
