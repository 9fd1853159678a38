// Discovered map regions in saved games: the "region" record and the game's
// writing and reading of it, regions found by their exact ID.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../rv3/types/SznTestSupport.h"
#include "game/map/KVMapRegion.h"
#include "game/session/KVGame.h"
#include "rv3/types/RV3BoundSerializer.h"

namespace {

using szntest::Parse;
using szntest::Raised;
using szntest::Xml;

// Gives each test a game with three regions whose ids are neither sorted nor equal to their
// positions, so a lookup that mixes up id and index is caught.
class savedRegionTest : public testing::Test {
protected:
    // Regions in map order 12, 3, 30, none discovered.
    savedRegionTest() {
        for (int32_t id : {12, 3, 30}) {
            auto region = std::make_unique<KVMapRegion>();
            region->m_id = id;
            game.GetRegionIndex().AddMapRegion(std::move(region));
        }
    }
    // Takes the position in map order, not the id: Region(0) has id 12, Region(1) id 3 and
    // Region(2) id 30.
    KVMapRegion& Region(std::size_t index) { return *game.GetRegionIndex().GetMapRegions()[index]; }
    // One digit for each region in map order, so "101" means that ids 12 and 30 are discovered and
    // id 3 is not.
    std::string Flags() {
        std::string flags;
        for (const auto& region : game.GetRegionIndex().GetMapRegions()) flags += region->m_discovered ? '1' : '0';
        return flags;
    }

    // Declared before the game, so it exists while the game is built and outlives it.
    szntest::EngineStrings m_strings;
    KVGame                 game;
};

TEST_F(savedRegionTest, TheRecordIsTheIdAndTheFlagOnlyWhenSet) {
    KVMapRegion region;
    region.m_id = 12;
    RV3XMLTree tree(L"s");
    MakeBoundSerializer(&region).WriteElementNotify(L"region", tree);
    region.m_discovered = true;
    MakeBoundSerializer(&region).WriteElementNotify(L"region", tree);
    EXPECT_EQ(Xml(tree), "<s><region><id>12</id></region><region><id>12</id><discovered>true</discovered></region></s>");

    struct Case {
        const char* element;
        int32_t     id;
        bool        discovered;
    };
    // The object starts as id 77 and discovered. A missing id leaves the 77 alone, but a missing
    // flag is read as false, since the writer leaves out a flag that is not set.
    const Case cases[] = {
        {"<region><id>2147483647</id><discovered>true</discovered></region>", 2147483647, true},
        {"<region><id>5</id></region>", 5, false},
        {"<region><discovered>true</discovered></region>", 77, true},
        {"<region/>", 77, false},
    };
    for (const Case& c : cases) {
        KVMapRegion read;
        read.m_id = 77;
        read.m_discovered = true;
        MakeBoundSerializer(&read).ReadXMLNotify(Parse(c.element));
        EXPECT_EQ(read.m_id, c.id) << c.element;
        EXPECT_EQ(read.m_discovered, c.discovered) << c.element;
    }
}

TEST_F(savedRegionTest, OnlyDiscoveredRegionsAreWrittenInMapOrderAndReadBackByExactId) {
    // Set in reverse order to show that the writer follows the map and not the order of discovery.
    Region(2).m_discovered = true;
    Region(0).m_discovered = true;
    RV3XMLTree scenario(L"scenario");
    game.WriteRegions(scenario);
    EXPECT_EQ(Xml(scenario),
              "<scenario><region><id>12</id><discovered>true</discovered></region>"
              "<region><id>30</id><discovered>true</discovered></region></scenario>");

    // Cleared, so that every flag seen afterwards comes from the document.
    for (const auto& region : game.GetRegionIndex().GetMapRegions()) region->m_discovered = false;
    // The returned list holds only regions marked discovered in the document, so id 3 is missing
    // from it, and the unrelated element is passed over.
    const std::vector<KVMapRegion*> found = game.ReadRegions(Parse(
        "<scenario><region><id>30</id><discovered>true</discovered></region>"
        "<region><id>3</id></region>"
        "<other/><region><id>12</id><discovered>true</discovered></region></scenario>"));
    EXPECT_EQ(found, (std::vector<KVMapRegion*>{&Region(2), &Region(0)})) << "document order";
    EXPECT_EQ(Flags(), "101") << "an element that is not discovered changes nothing";

    Region(1).m_discovered = true;
    EXPECT_TRUE(game.ReadRegions(Parse("<scenario/>")).empty());
    EXPECT_EQ(Flags(), "111") << "reading never clears a region";
}

TEST_F(savedRegionTest, AnIdNoRegionHasOrAMissingIdIsRefusedBeforeAnyRegionChanges) {
    struct Case {
        const char* missing;
        const char* message;
    };
    // 31 lies just past the highest id and 4 falls between two existing ones, so neither a range
    // check nor a nearest match would do.
    const Case cases[] = {
        {"<region><id>31</id><discovered>true</discovered></region>",
         "RV3Exception: Error loading region. Region not found: 31"},
        {"<region><id>4</id><discovered>true</discovered></region>",
         "RV3Exception: Error loading region. Region not found: 4"},
        {"<region><discovered>true</discovered></region>",
         "RV3Exception: Error loading region. The region element has no id."},
    };
    for (const Case& c : cases) {
        // A valid region 12 stands in front of the bad record. If records were applied as they are
        // read, its flag would be set before the failure and the flags would read "100".
        const std::string document = std::string("<scenario><region><id>12</id><discovered>true</discovered></region>") +
                                     c.missing + "</scenario>";
        EXPECT_EQ(Raised([&] { game.ReadRegions(Parse(document.c_str())); }), c.message) << c.missing;
        EXPECT_EQ(Flags(), "000") << c.missing;
    }
}

}  // namespace
