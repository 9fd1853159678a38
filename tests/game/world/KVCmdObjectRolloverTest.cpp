// The rollover window of a commandable object: the faction's portrait and
// the strip of bars beside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "CmdObjectTestKinds.h"
#include "game/present/KVWindowParams.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

using namespace kvworldtest;

namespace {

using Bar = KVCmdObject::RolloverBar;

// An object with the bars a test gives it, anchored where the test says.
struct BarredObject : TestObject {
    explicit BarredObject(RV3App* app) : KVWorldObject(app), TestObject(app) {}
    // Copies the bars and returns their number. The loop does not check the size, so a test must
    // not give more than kRolloverBarCount.
    uint32_t GetStatRows(std::array<Bar, kRolloverBarCount>& entries) const override {
        for (std::size_t i = 0; i < bars.size(); ++i) entries[i] = bars[i];
        return static_cast<uint32_t>(bars.size());
    }
    void GetScreenAnchor(RV3Vector& out, RV3EntityGUIWindow*, bool atBase, bool clamp, const RV3Vector& size,
                         RV3Vector*) override {
        // Keeps the box size that was asked for, and one flag that is true only if both placement
        // options were set. The answer is the fixed corner, so expected positions can be worked
        // out from 0.5 and 0.25.
        asked.push_back({size, atBase && clamp});
        out = corner;
    }
    std::vector<Bar> bars;
    RV3Vector        corner{0.5f, 0.25f};
    std::vector<std::pair<RV3Vector, bool>> asked;
};

struct FactionWithSlot : TestFactionType {
    FactionWithSlot(const std::string& name, int32_t slot) : TestFactionType(name) { m_shieldSlot = slot; }
};

// One sprite quad as the group keeps it: position, size and texture corner.
struct Quad {
    float x, y, w, h, u, v;
};

// Builds the smallest scene the fill can work on: an "Items" window with the icon group and the
// portrait, all found by name.
class RolloverTest : public ::testing::Test {
protected:
    RolloverTest() {
        types.push_back(std::make_unique<FactionWithSlot>("neutral", 0));
        types.push_back(std::make_unique<FactionWithSlot>("athens", 37));
        for (auto& type : types) game.GetFactionTable().AddFaction(new TestFaction(type.get()));
        game.GetFactionTable().SetPlayerFactionIndex(1);
        object.SetOwnFaction(1);

        auto items = std::make_unique<RV3EntityGUIWindow>(nullptr);
        auto group = std::make_unique<RV3EntityGUISpriteGroup>(nullptr);
        auto picture = std::make_unique<RV3EntityGUISprite>(nullptr);
        icons = group.get();
        portrait = picture.get();
        items->AddChild(std::move(group), "RolloverIcons", 0.0f);
        items->AddChild(std::move(picture), "RolloverPortrait", 0.0f);
        // Moved in last, because the children are added through this pointer and it is empty
        // afterwards.
        scene.AddChild(std::move(items), "Items", 0.0f);
    }

    std::vector<Quad> Quads() const {
        std::vector<Quad> quads;
        for (const RV3SpriteQuad& quad : icons->GetQuads()) {
            // The first two values of low are for the position and the last two for the texture.
            // Taking extremes over all six vertices makes the result independent of the order in
            // which the triangles list their corners.
            float low[4] = {1e9f, 1e9f, 1e9f, 1e9f};
            float high[2] = {-1e9f, -1e9f};
            for (int k = 0; k < 6; ++k) {
                low[0] = std::min(low[0], quad.position[k][0]);
                low[1] = std::min(low[1], quad.position[k][1]);
                high[0] = std::max(high[0], quad.position[k][0]);
                high[1] = std::max(high[1], quad.position[k][1]);
                low[2] = std::min(low[2], quad.uv[k][0]);
                low[3] = std::min(low[3], quad.uv[k][1]);
            }
            quads.push_back({low[0], low[1], high[0] - low[0], high[1] - low[1], low[2], low[3]});
        }
        return quads;
    }

    // The order matters for construction too: the game reference and the object both need the host
    // to exist.
    std::vector<std::unique_ptr<TestFactionType>> types;  // outlive the game's factions
    TestApp                   host;
    KVGame&                   game = host.game;
    BarredObject              object{&host.app};
    RV3EntityGUIWindow        scene{nullptr};
    RV3EntityGUISpriteGroup*  icons = nullptr;
    RV3EntityGUIWindow*       portrait = nullptr;
};

// The layout unit: the portrait box is 9 units, 0.05625, on each side.
constexpr float kU = 0.00625f;

TEST_F(RolloverTest, WithoutBarsOnlyThePortraitShowsInANarrowBox) {
    object.FillRolloverWindow(&scene);
    ASSERT_EQ(object.asked.size(), 1u);
    EXPECT_FLOAT_EQ(object.asked[0].first.x, 9.0f * kU);
    EXPECT_FLOAT_EQ(object.asked[0].first.y, 0.05625f);
    EXPECT_TRUE(object.asked[0].second) << "both placement flags";
    EXPECT_TRUE(Quads().empty());
    EXPECT_TRUE(portrait->IsVisible());
    EXPECT_TRUE(portrait->IsDisabled());
    EXPECT_FLOAT_EQ(portrait->GetPos().x, 0.5f);
    EXPECT_FLOAT_EQ(portrait->GetPos().y, 0.25f);
    EXPECT_FLOAT_EQ(portrait->GetWidth(), 0.05625f);
    // Cell 37 of the 16-column atlas: column 5, row 2.
    const float* slot = FindWindowVector(portrait, "PortraitSlot");
    // Stops the test if the vector was never set, since four floats are read through the pointer
    // next.
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(std::vector<float>(slot, slot + 4), (std::vector<float>{0.3125f, 0.0625f, 0.0625f, 0.03125f}));
    const float* mask = FindWindowVector(portrait, "MaskSlot");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(std::vector<float>(mask, mask + 4), std::vector<float>(slot, slot + 4));
}

TEST_F(RolloverTest, OneBarSitsInAStripThreeUnitsHighBelowThePanelsTop) {
    object.bars = {{33, 70, 0.5f}};
    object.FillRolloverWindow(&scene);
    // The bars add 16 units to the 9 of the portrait, so the box is 0.15625 wide.
    EXPECT_FLOAT_EQ(object.asked[0].first.x, 25.0f * kU);
    const std::vector<Quad> quads = Quads();
    // One quad for the strip and three per bar, in the order icon, background, fill; n bars give 1
    // + 3n.
    ASSERT_EQ(quads.size(), 4u);
    // The strip: K = 3 units high, 3 units below the top.
    EXPECT_NEAR(quads[0].x, 0.5f + 0.059375f, 1e-6f);
    // The strip is centred on the 9 units of the portrait: (9 - 3) / 2 = 3 units down.
    EXPECT_NEAR(quads[0].y, 0.25f + 3.0f * kU, 1e-6f);
    EXPECT_NEAR(quads[0].w, 0.09375f, 1e-6f);
    EXPECT_NEAR(quads[0].h, 3.0f * kU, 1e-6f);
    EXPECT_NEAR(quads[0].u, 0.8759765625f, 1e-6f);
    // The icon at cell 33 (column 1, row 1), half a unit into the strip.
    EXPECT_NEAR(quads[1].x, 0.5f + 0.0625f, 1e-6f);
    EXPECT_NEAR(quads[1].y, 0.25f + 3.5f * kU, 1e-6f);
    // This atlas has 32 columns, so 33 = 1 * 32 + 1. The small addend moves the texture corner
    // just inside the cell.
    EXPECT_NEAR(quads[1].u, 0.03125f + 0.0009765625f, 1e-6f);
    EXPECT_NEAR(quads[1].v, 0.015625f + 0.00048828125f, 1e-6f);
    // The bar's background, then its fill at cell 70 (column 6, row 2) half as wide.
    EXPECT_NEAR(quads[2].w, 0.071875f, 1e-6f);
    EXPECT_NEAR(quads[2].u, 0.6259765625f, 1e-6f);
    EXPECT_NEAR(quads[3].x, 0.5f + 0.078125f, 1e-6f);
    // The fill has the full width of 0.071875 times the fraction: 0.0359375 for one half.
    EXPECT_NEAR(quads[3].w, 0.5f * 0.071875f, 1e-6f);
    EXPECT_NEAR(quads[3].u, 6.0f * 0.03125f + 0.0009765625f, 1e-6f);
    EXPECT_NEAR(quads[3].v, 2.0f * 0.015625f + 0.0009765625f, 1e-6f);
}

TEST_F(RolloverTest, FourBarsStackInAStripThatStartsAboveThePanel) {
    // Two of the fractions lie outside 0 to 1, to show that the fill's width is limited at both
    // ends.
    object.bars = {{1, 2, 1.5f}, {3, 4, -0.5f}, {5, 6, 0.25f}, {7, 8, 1.0f}};
    object.FillRolloverWindow(&scene);
    const std::vector<Quad> quads = Quads();
    ASSERT_EQ(quads.size(), 13u);
    // Each bar takes 2 units and there is half a unit around and between them: 4 * 2 + 5 * 0.5 =
    // 10.5. Centred on 9 units, that starts 0.75 above the top.
    EXPECT_NEAR(quads[0].h, 10.5f * kU, 1e-6f);
    EXPECT_NEAR(quads[0].y, 0.25f - 0.75f * kU, 1e-6f);
    for (int i = 0; i < 4; ++i) {
        // Bar 1 lies 0.5 * 2 + 2 - 0.75 = 2.25 units below the corner, at 0.2640625.
        const float top = 0.25f + (0.5f * (i + 1) + 2.0f * i) * kU - 0.75f * kU;
        EXPECT_NEAR(quads[1 + 3 * i].y, top, 1e-6f) << "icon " << i;
        EXPECT_NEAR(quads[3 + 3 * i].y, top, 1e-6f) << "fill " << i;
    }
    EXPECT_NEAR(quads[3].w, 0.071875f, 1e-6f) << "a fraction above 1 draws full";
    // The empty fill is still a quad of its own, which keeps the count at 13 and the indexes
    // regular.
    EXPECT_NEAR(quads[6].w, 0.0f, 1e-6f) << "a negative fraction draws empty";
}

TEST_F(RolloverTest, AnIndexThatNamesNoFactionShowsNoPortraitButTheBars) {
    // The table holds only the factions 0 and 1.
    object.SetOwnFaction(7);
    object.bars = {{1, 2, 0.5f}};
    object.FillRolloverWindow(&scene);
    EXPECT_FALSE(portrait->IsVisible());
    EXPECT_EQ(FindWindowVector(portrait, "PortraitSlot"), nullptr);
    EXPECT_EQ(Quads().size(), 4u);
}

TEST_F(RolloverTest, WithoutTheSpriteGroupNothingIsLaidOut) {
    // The fill now finds the portrait but no icon group. Only the portrait is read after this,
    // because the fixture's icons pointer refers to the removed child.
    scene.FindChild("Items", kRV3ClassUNKN, false)->RemoveChild("RolloverIcons");
    // There is a bar to draw, so an empty list cannot be the reason why nothing happens.
    object.bars = {{1, 2, 0.5f}};
    object.FillRolloverWindow(&scene);
    // A fill that went on would have moved the portrait to the corner at 0.5.
    EXPECT_FLOAT_EQ(portrait->GetPos().x, 0.0f);
    EXPECT_EQ(FindWindowVector(portrait, "PortraitSlot"), nullptr);
}

}  // namespace
