/*
 * Exercises a sprite group from the quads it collects to the vertex buffer it uploads and the draw
 * calls it makes. Adding or clearing sprites changes a list on the CPU side and marks the group
 * dirty; UpdateVertexBuffer, called directly or through Think, copies that list into a buffer, and
 * Draw uses what was uploaded last. The tests read the quads, the buffer bytes and the device's
 * call log to check each stage. Two groups serve as subjects, one whose vertices carry a colour
 * and one without.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GuiTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUISpriteGroupType.h"
#include "rv3/resources/RV3DynamicVBResource.h"

using namespace guitest;

namespace {

class sprite_group : public testing::Test {
protected:
    sprite_group() {
        // Text 1 is the probe for whether the tables are in: a failed lookup, a null entry or an
        // empty text means they still have to be loaded.
        const RV3LanguageEntry* entry = nullptr;
        // Loading appends to the texts already there: once a process.
        if (!GetLanguage(kLanguageRV3).TryGetString(1, entry) || !entry || entry->text.empty()) {
            static const RV3LanguageModule* const modules[] = {&RV3EngineLanguageModule()};
            LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
        }
        // The types have to be known before MakeGroup can build groups from them.
        app.LoadTypes("spritegroups.xnt");
        plain = MakeGroup("plain");
        coloured = MakeGroup("coloured");
    }
    std::unique_ptr<RV3EntityGUISpriteGroup> MakeGroup(const std::string& type) {
        auto group = app.Make<RV3EntityGUISpriteGroup>("guispritegroup", type);
        // The name matches the type, which is where the 'plain' in the expected error text comes
        // from.
        group->SetName(type);
        return group;
    }
    static void AddQuads(RV3EntityGUISpriteGroup& group, int count) {
        // Unit squares side by side, unrotated and white, each showing the whole texture.
        for (int i = 0; i < count; ++i) group.AddSprite(float(i), 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1);
    }
    // The floats of the uploaded vertices.
    static std::vector<float> Uploaded(RV3EntityGUISpriteGroup& group) {
        // Needs an earlier update with at least one quad, since a group that has uploaded nothing
        // has a null buffer. The size is in bytes, hence the division by 4 for floats.
        gfx9::VertexBuffer* buffer = group.GetVertexBuffer()->GetBuffer();
        void* data = nullptr;
        const uint32_t size = group.GetVertexBuffer()->GetSize();
        buffer->Lock(0, size, &data, gfx9::D3DLOCK_READONLY);
        std::vector<float> floats(static_cast<const float*>(data), static_cast<const float*>(data) + size / 4);
        buffer->Unlock();
        return floats;
    }

    GuiTestApp                               app;
    std::unique_ptr<RV3EntityGUISpriteGroup> plain;
    std::unique_ptr<RV3EntityGUISpriteGroup> coloured;
};

TEST_F(sprite_group, BuffersGrowOnlyWhenTheQuadsNoLongerFit) {
    // An empty group counts as a successful update and creates no buffer.
    EXPECT_EQ(plain->UpdateVertexBuffer(), 1);
    EXPECT_EQ(plain->GetVertexBuffer(), nullptr);

    AddQuads(*plain, 10);
    ASSERT_EQ(plain->UpdateVertexBuffer(), 1);
    RV3DynamicVBResource* first = plain->GetVertexBuffer();
    // Ten quads of two triangles make 60 vertices, each 20 bytes: three floats of position and two
    // of texture coordinates.
    EXPECT_EQ(first->GetSize(), 60u * 20u);
    EXPECT_EQ(plain->GetDrawnCount(), 10u);

    plain->ClearSprites();
    EXPECT_EQ(plain->GetDrawnCount(), 0u);
    EXPECT_TRUE(plain->IsDirty());
    // Five quads fit into the room for ten, so the buffer stays and just the drawn count shrinks.
    AddQuads(*plain, 5);
    plain->UpdateVertexBuffer();
    EXPECT_EQ(plain->GetVertexBuffer(), first);
    EXPECT_EQ(plain->GetDrawnCount(), 5u);

    plain->ClearSprites();
    // One quad more than fits forces a new buffer, sized exactly for 11 * 6 = 66 vertices.
    AddQuads(*plain, 11);
    plain->UpdateVertexBuffer();
    EXPECT_NE(plain->GetVertexBuffer(), first);
    EXPECT_EQ(plain->GetVertexBuffer()->GetSize(), 66u * 20u);
    EXPECT_EQ(plain->GetDrawnCount(), 11u);
}

TEST_F(sprite_group, VerticesCarryColourOnlyWhenTheTypeAsks) {
    plain->AddSprite(2, 3, 4, 5, 0.25f, 0.5f, 0.25f, 0.5f, 0, 1, 0, 0, 1);
    coloured->AddSprite(2, 3, 4, 5, 0.25f, 0.5f, 0.25f, 0.5f, 0, 1, 0, 0, 1);
    plain->UpdateVertexBuffer();
    coloured->UpdateVertexBuffer();
    // Direct3D's flags for position (0x002) and one texture coordinate set (0x100); the coloured
    // group adds diffuse colour (0x040).
    EXPECT_EQ(plain->GetVertexBuffer()->GetFVF(), 0x102u);
    EXPECT_EQ(coloured->GetVertexBuffer()->GetFVF(), 0x142u);
    // Top-left, top-right, bottom-left, bottom-left, top-right, bottom-right.
    const std::vector<float> expected = {2, 3, 0, 0.25f, 0.5f, 6, 3, 0, 0.5f, 0.5f, 2, 8, 0, 0.25f, 1,
                                         2, 8, 0, 0.25f, 1,    6, 3, 0, 0.5f, 0.5f, 6, 8, 0, 0.5f, 1};
    EXPECT_EQ(Uploaded(*plain), expected);
    const std::vector<float> withColour = Uploaded(*coloured);
    // Six vertices of six values: the colour sits between the position and the texture
    // coordinates, at index 3.
    ASSERT_EQ(withColour.size(), 36u);
    uint32_t colour = 0;
    // The colour is packed as ARGB bytes, and 0xFFFF0000 read as a float is a NaN, which equals
    // nothing, so the bits are compared as an integer.
    std::memcpy(&colour, &withColour[3], 4);
    EXPECT_EQ(colour, 0xFFFF0000u);
    EXPECT_EQ(std::vector<float>(withColour.begin() + 4, withColour.begin() + 6), (std::vector<float>{0.25f, 0.5f}));
}

TEST_F(sprite_group, TilesCoverTheAreaCuttingTheLastColumnAndRow) {
    // Across, 100 holds three tiles of 32 and a rest of 4; down, 50 holds one and a rest of 18.
    // That gives 4 columns by 2 rows, stored row by row.
    plain->AddTiledSprites(0, 0, 100, 50, 32, 32, 0, 0, 1, 1);
    const auto& quads = plain->GetQuads();
    ASSERT_EQ(quads.size(), 8u);
    const RV3SpriteQuad& lastColumn = quads[3];
    EXPECT_FLOAT_EQ(lastColumn.position[1][0] - lastColumn.position[0][0], 4.0f);
    // The texture is cut in the same proportion as the tile, so the narrow piece shows part of the
    // picture instead of squeezing it.
    EXPECT_FLOAT_EQ(lastColumn.uv[1][0] - lastColumn.uv[0][0], 4.0f / 32.0f);
    const RV3SpriteQuad& secondRow = quads[4];
    EXPECT_FLOAT_EQ(secondRow.position[0][1], 32.0f);
    EXPECT_FLOAT_EQ(secondRow.position[2][1] - secondRow.position[0][1], 18.0f);
    EXPECT_FLOAT_EQ(secondRow.uv[2][1] - secondRow.uv[0][1], 18.0f / 32.0f);
    // No colour was passed, so the tiles are opaque white.
    EXPECT_EQ(secondRow.colour[0], 0xFFFFFFFFu);
}

// Tiles that cannot move the walk on would never end it.
TEST_F(sprite_group, TilesThatCannotAdvanceAddNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Besides zero, negative, NaN and infinite tiles, the last case starts at 1e8, where
    // neighbouring floats are 8 apart: adding a tile width of 1 gives 1e8 again.
    const struct {
        float x, w, tw, th;
    } cases[] = {{0, 100, 0, 32}, {0, 100, 32, 0}, {0, 100, -1, 32}, {0, 100, nan, 32},
                 {0, 100, 32, nan}, {0, 100, inf, 32}, {1e8f, 100, 1, 1}};
    for (const auto& c : cases) {
        plain->ClearSprites();
        plain->AddTiledSprites(c.x, 0, c.w, 50, c.tw, c.th, 0, 0, 1, 1);
        EXPECT_TRUE(plain->GetQuads().empty()) << c.x << " " << c.tw << " " << c.th;
    }
}

TEST_F(sprite_group, RotationTurnsTheCornersAboutTheCentreButNotTheTexture) {
    plain->AddSprite(0, 0, 4, 2, 0, 0, 1, 1, 90, 1, 1, 1, 1);
    const RV3SpriteQuad& quad = plain->GetQuads().front();
    // The top-left corner (-2, -1) from the centre (2, 1) turns to (1, -2).
    EXPECT_NEAR(quad.position[0][0], 3.0f, 1e-5);
    EXPECT_NEAR(quad.position[0][1], -1.0f, 1e-5);
    // The bottom-right corner (2, 1) from the centre turns to (-1, 2), which lands at (1, 3).
    EXPECT_NEAR(quad.position[5][0], 1.0f, 1e-5);
    EXPECT_NEAR(quad.position[5][1], 3.0f, 1e-5);
    // The texture coordinates stay with their corners, so the picture turns along with the quad.
    EXPECT_EQ(quad.uv[0][0], 0.0f);
    EXPECT_EQ(quad.uv[5][0], 1.0f);
}

TEST_F(sprite_group, QuadBoxesHoldTheirEdgesAndClicksPassThrough) {
    // The four numbers are edges, not a position and a size: x runs from 1 to 3 and y from 2 to 4,
    // both ends included.
    plain->AddSpriteRect(1, 2, 3, 4, 0, 0, 1, 1, 0, 1, 1, 1, 1);
    EXPECT_TRUE(plain->QuadsContain(1, 2));
    EXPECT_TRUE(plain->QuadsContain(3, 4));
    EXPECT_FALSE(plain->QuadsContain(3.01f, 4));
    EXPECT_FALSE(plain->QuadsContain(2, 1.99f));
    // The point lies inside the quad, yet the group does not claim it, so a click goes to whatever
    // is beneath.
    EXPECT_FALSE(plain->ContainsPoint(RV3Vector(2, 3)));
}

TEST_F(sprite_group, OnlyANewSizeMarksTheQuads) {
    plain->SetSize(1, 1);
    AddQuads(*plain, 1);
    // The upload clears the dirty flag that the new quad raised, so the next two checks see the
    // effect of SetSize alone.
    plain->UpdateVertexBuffer();
    plain->SetSize(1, 1);
    EXPECT_FALSE(plain->IsDirty());
    plain->SetSize(2, 1);
    EXPECT_TRUE(plain->IsDirty());
    EXPECT_EQ(plain->GetSize(), RV3Vector(2, 1));
}

TEST_F(sprite_group, AFailedLockRaisesWithTheElementsName) {
    AddQuads(*plain, 2);
    // The device refuses the next Lock, which is the one Think needs to upload the two quads.
    app.Device().FailNext("Lock", gfx9::D3DERR_INVALIDCALL);
    try {
        plain->Think(16.0f);
        FAIL() << "a failed lock was not reported";
    } catch (const RV3Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Could not upload the sprites of 'plain'.");
    }
    // After the failure nothing counts as drawable, and the group is no longer marked dirty.
    EXPECT_EQ(plain->GetDrawnCount(), 0u);
    EXPECT_FALSE(plain->IsDirty());
}

TEST_F(sprite_group, DrawsAllQuadsInOneCallPerPassInsideTheClip) {
    plain->SetRect(0, 0, 1, 1);
    AddQuads(*plain, 3);
    plain->Think(16.0f);
    plain->GetClip() = RV3VRect{0, 0, 0.5f, 0.5f};
    // Calls made before this mark, such as those of the upload, are left out of the check.
    const uint64_t mark = app.Device().Log().Mark();
    EXPECT_EQ(plain->Draw(), 1);
    const std::vector<gfx9::CallRecord> calls = app.Device().Log().Since(mark);
    int draws = 0;
    bool scissor = false;
    for (const gfx9::CallRecord& call : calls) {
        if (call.method == "DrawPrimitive") {
            ++draws;
            // The third argument of DrawPrimitive is the number of triangles: 3 quads * 2 = 6, so
            // one call covers the whole group.
            EXPECT_EQ(call.args.at(2), "6");
        }
        if (call.method == "SetScissorRect") scissor = true;
    }
    // The number of draws depends on the passes, so the test asks for at least one.
    EXPECT_GE(draws, 1);
    EXPECT_TRUE(scissor);
}

}  // namespace
