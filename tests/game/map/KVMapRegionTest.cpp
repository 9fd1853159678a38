#include "game/map/KVMapRegion.h"

#include <gtest/gtest.h>

#include "rv3/core/RV3Language.h"

namespace {

KVMapFile::MapRegion Record(uint32_t id, const std::string& title, std::vector<KVMapFile::Point> outline) {
    KVMapFile::MapRegion record;
    record.id = id;
    record.name = "Lowlands";
    record.titleKey = title;
    record.secondKey = "NoSuchRegionText";
    record.outline = std::move(outline);
    record.fogRuns = {{8, 0, 15}, {9, 2, 3}};
    return record;
}

}  // namespace

TEST(mapobj_regions, ARecordGivesTheRegionItsTextsOutlineCentreAndFogRuns) {
    static const char* const kNames[] = {"RegionTitleLowlands"};
    GetLanguage(kLanguageKV).RegisterNames(kNames);
    KVMapRegion region;
    region.Read(Record(12, "RegionTitleLowlands", {{0, 0}, {4, 0}, {4, 2}, {0, 2}}));
    EXPECT_EQ(region.m_id, 12);
    EXPECT_EQ(region.m_name, "Lowlands");
    ASSERT_NE(region.m_titleText, nullptr);
    EXPECT_EQ(region.m_secondText, nullptr);  // an unknown key leaves no text, and no error
    EXPECT_FLOAT_EQ(region.m_centre.x, 2.0f);
    EXPECT_FLOAT_EQ(region.m_centre.y, 1.0f);
    EXPECT_TRUE(region.Contains(RV3Vector(1, 1)));
    ASSERT_EQ(region.m_fogRuns.size(), 2u);
    EXPECT_EQ(region.m_fogRuns[1].firstColumn, 2);

    // Reading again replaces what the first record left; a record without points has its centre at
    // the origin and contains nothing, and one with unknown keys has no title to show.
    region.Read(Record(13, "NoSuchRegionTitle", {}));
    EXPECT_EQ(region.m_titleText, nullptr);
    EXPECT_FLOAT_EQ(region.m_centre.x, 0.0f);
    EXPECT_FLOAT_EQ(region.m_centre.y, 0.0f);
    EXPECT_FALSE(region.Contains(RV3Vector(0, 0)));
    EXPECT_FALSE(region.Contains(RV3Vector(1, 1)));
    EXPECT_EQ(region.m_fogRuns.size(), 2u);
}
