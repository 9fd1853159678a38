#include <gtest/gtest.h>

#include <vector>

#include "GuiTestSupport.h"
#include "rv3/gui/RV3EntityGUIFrame.h"

using namespace guitest;

namespace {

// A quad as the frame placed it: position, size and texture rectangle.
struct PlacedQuad {
    float x, y, w, h, u, v, tw, th;
};

std::vector<PlacedQuad> PlacedQuads(const RV3EntityGUISpriteGroup& group) {
    std::vector<PlacedQuad> placed;
    for (const RV3SpriteQuad& quad : group.GetQuads()) {
        // Vertex 0 is the top left, vertex 5 the bottom right.
        placed.push_back({quad.position[0][0], quad.position[0][1], quad.position[5][0] - quad.position[0][0],
                          quad.position[5][1] - quad.position[0][1], quad.uv[0][0], quad.uv[0][1],
                          quad.uv[5][0] - quad.uv[0][0], quad.uv[5][1] - quad.uv[0][1]});
    }
    return placed;
}

class gui_frame : public testing::Test {
protected:
    gui_frame() { app.LoadTypes("widgets.xnt"); }

    RV3EntityGUIFrame* AddFrame(const std::string& type, float width, float height) {
        auto frame = app.Make<RV3EntityGUIFrame>("guiframe", type);
        frame->SetSize(width, height);
        frame->SetPos(0.1f, 0.1f);
        RV3EntityGUIFrame* added = frame.get();
        app.Root().AddChild(std::move(frame), type, 0.0f);
        return added;
    }

    GuiTestApp app;
};

TEST_F(gui_frame, NinePatchKeepsItsCornersAndStretchesEdgesAndCentre) {
    const RV3EntityGUIFrame* frame = AddFrame("ninepatch", 0.5f, 0.2f);
    const std::vector<PlacedQuad> quads = PlacedQuads(*frame);
    ASSERT_EQ(quads.size(), 9u);
    // Top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right.
    const PlacedQuad expected[9] = {
        {0.0f, 0.0f, 0.016f, 0.016f, 0.0f, 0.0f, 0.25f, 0.25f},
        {0.016f, 0.0f, 0.468f, 0.016f, 0.25f, 0.0f, 0.5f, 0.25f},
        {0.484f, 0.0f, 0.016f, 0.016f, 0.75f, 0.0f, 0.25f, 0.25f},
        {0.0f, 0.016f, 0.016f, 0.168f, 0.0f, 0.25f, 0.25f, 0.5f},
        {0.016f, 0.016f, 0.468f, 0.168f, 0.25f, 0.25f, 0.5f, 0.5f},
        {0.484f, 0.016f, 0.016f, 0.168f, 0.75f, 0.25f, 0.25f, 0.5f},
        {0.0f, 0.184f, 0.016f, 0.016f, 0.0f, 0.75f, 0.25f, 0.25f},
        {0.016f, 0.184f, 0.468f, 0.016f, 0.25f, 0.75f, 0.5f, 0.25f},
        {0.484f, 0.184f, 0.016f, 0.016f, 0.75f, 0.75f, 0.25f, 0.25f},
    };
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(quads[i].x, expected[i].x, 1e-5f);
        EXPECT_NEAR(quads[i].y, expected[i].y, 1e-5f);
        EXPECT_NEAR(quads[i].w, expected[i].w, 1e-5f);
        EXPECT_NEAR(quads[i].h, expected[i].h, 1e-5f);
        EXPECT_NEAR(quads[i].u, expected[i].u, 1e-5f);
        EXPECT_NEAR(quads[i].v, expected[i].v, 1e-5f);
        EXPECT_NEAR(quads[i].tw, expected[i].tw, 1e-5f);
        EXPECT_NEAR(quads[i].th, expected[i].th, 1e-5f);
    }
}

TEST_F(gui_frame, TiledEdgesAndCentreCutTheirLastTileAndItsTextureAndTileYDrawsNoEdge) {
    // Inner width 0.1 - 2 x 0.016 = 0.068: two whole tiles of 0.032 and one of 0.004.
    const RV3EntityGUIFrame* frame = AddFrame("tiledtop", 0.1f, 0.1f);
    const std::vector<PlacedQuad> quads = PlacedQuads(*frame);
    // Above: corner, three tiles, corner; then no left edge ("tiley" on an edge), the
    // centre's three columns ("tilex"), the right edge; three patches below.
    ASSERT_EQ(quads.size(), 12u);
    const float starts[3] = {0.016f, 0.048f, 0.080f};
    const float widths[3] = {0.032f, 0.032f, 0.004f};
    const float textureWidths[3] = {0.5f, 0.5f, 0.0625f};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PlacedQuad& tile = quads[1 + i];
        EXPECT_NEAR(tile.x, starts[i], 1e-5f);
        EXPECT_NEAR(tile.w, widths[i], 1e-5f);
        EXPECT_NEAR(tile.h, 0.016f, 1e-5f);
        EXPECT_NEAR(tile.u, 0.25f, 1e-5f);
        EXPECT_NEAR(tile.tw, textureWidths[i], 1e-5f);
    }
    EXPECT_NEAR(quads[4].x, 0.084f, 1e-5f);  // the top-right corner follows the tiles
    // The centre repeats across only: each column is the full inner height.
    EXPECT_NEAR(quads[5].x, 0.016f, 1e-5f);
    EXPECT_NEAR(quads[5].h, 0.068f, 1e-5f);
    EXPECT_NEAR(quads[7].w, 0.004f, 1e-5f);
}

TEST_F(gui_frame, APatchThatWouldNeedThousandsOfTilesIsStretchedInstead) {
    // The top edge would need 31,250 tiles of 0.032 across 1,000 units.
    const RV3EntityGUIFrame* frame = AddFrame("tiledtop", 1000.0f, 0.04f);
    const std::vector<PlacedQuad> quads = PlacedQuads(*frame);
    ASSERT_GE(quads.size(), 2u);
    EXPECT_NEAR(quads[1].w, 1000.0f - 0.032f, 1e-2f);
    EXPECT_NEAR(quads[1].tw, 0.5f, 1e-6f);
    EXPECT_LT(quads.size(), 20u);
}

TEST_F(gui_frame, SmallerThanItsCornersItPlacesThemAsIfItHeldThemAndKeepsItsSize) {
    const RV3EntityGUIFrame* frame = AddFrame("ninepatch", 0.01f, 0.01f);
    const std::vector<PlacedQuad> quads = PlacedQuads(*frame);
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_NEAR(quads[2].x, 0.016f, 1e-6f);  // top-right at W - R with W = L + R
    EXPECT_NEAR(quads[4].w, 0.0f, 1e-6f);    // the centre has no extent
    EXPECT_FLOAT_EQ(frame->GetWidth(), 0.01f);
}

TEST_F(gui_frame, BordersOutsideLeaveTheRectangleToTheCentre) {
    RV3EntityGUIFrame* frame = AddFrame("ninepatch", 0.5f, 0.2f);
    frame->SetBordersOutside(true);
    frame->Think(0.0f);
    const std::vector<PlacedQuad> quads = PlacedQuads(*frame);
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_NEAR(quads[0].x, -0.016f, 1e-6f);
    EXPECT_NEAR(quads[0].y, -0.016f, 1e-6f);
    EXPECT_NEAR(quads[4].x, 0.0f, 1e-6f);
    EXPECT_NEAR(quads[4].w, 0.5f, 1e-6f);
    EXPECT_NEAR(quads[4].h, 0.2f, 1e-6f);
    EXPECT_NEAR(quads[8].x, 0.5f, 1e-6f);
    EXPECT_NEAR(quads[8].y, 0.2f, 1e-6f);
}

TEST_F(gui_frame, ANewSizeRebuildsAtTheNextThinkAndAnUnchangedFrameIsNotRebuilt) {
    RV3EntityGUIFrame* frame = AddFrame("ninepatch", 0.5f, 0.2f);
    frame->Think(0.0f);
    EXPECT_FALSE(frame->IsDirty());
    frame->Think(0.0f);
    EXPECT_FALSE(frame->IsDirty());
    EXPECT_NEAR(PlacedQuads(*frame)[4].w, 0.468f, 1e-5f);
    frame->SetSize(0.3f, 0.2f);
    frame->Think(0.0f);
    EXPECT_NEAR(PlacedQuads(*frame)[4].w, 0.268f, 1e-5f);
}

}  // namespace
