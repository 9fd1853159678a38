/*
 * Covers GUI sprites and the sprite types that supply their meshes: aspect, texture changes,
 * texture offset, drawing and errors. A sprite takes its mesh from what its type names when the
 * sprite is created, so tests that alter a type do so before adding the sprite concerned. Drawing
 * is judged by the calls found in the device's log. Each test loads the types into a new app, so a
 * texture set in one does not reach another.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GuiTestSupport.h"
#include "rv3/3d/mesh/RV3EntitySpriteMesh.h"
#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/gui/RV3EntityGUISpriteType.h"

namespace {

class gui_sprite : public testing::Test {
protected:
    gui_sprite() { app.LoadTypes("elements.xnt"); }

    RV3EntityGUISpriteType& SpriteType(const std::string& name) {
        return *dynamic_cast<RV3EntityGUISpriteType*>(app.Entities().FindEntityType("guisprite", name, kRV3ClassUNKN));
    }
    RV3EntityGUISprite& AddSprite(const std::string& type) {
        auto sprite = app.Make<RV3EntityGUISprite>("guisprite", type);
        RV3EntityGUISprite& added = *sprite;
        app.Root().AddChild(std::move(sprite), type, 0.0f);
        return added;
    }
    // Draw calls the device logged since the mark.
    int DrawCallsSince(uint64_t mark) {
        int count = 0;
        // Other logged calls, such as state changes, are passed over; one quad counts as one.
        for (const gfx9::CallRecord& record : app.Device().Log().Since(mark))
            if (record.method == "DrawPrimitive") ++count;
        return count;
    }

    guitest::GuiTestApp app;
};

TEST_F(gui_sprite, AspectIsTheTextureRegionsWidthOverHeightInPixels) {
    EXPECT_FLOAT_EQ(SpriteType("picture").GetAspect(), 2.0f);
    // A type with no texture yet answers 0 instead of dividing by a zero height.
    EXPECT_EQ(SpriteType("blank").GetAspect(), 0.0f);

    // Half of 256 pixels by all of 64 is 128 / 64 = 2. The region's fractions alone would give
    // 0.5.
    SpriteType("blank").SetTexture(RV3VRect{0.0f, 0.0f, 0.5f, 1.0f}, std::string(), 256, 64);
    EXPECT_FLOAT_EQ(SpriteType("blank").GetAspect(), 2.0f);
}

TEST_F(gui_sprite, SetTextureDefinesANewAnonymousMeshTypeEachTimeAndEarlierSpritesKeepTheirs) {
    RV3EntityGUISpriteType& type = SpriteType("blank");
    type.SetTexture(RV3VRect{0.0f, 0.0f, 1.0f, 1.0f}, std::string(), 64, 64);
    // The key is copied, so it still names the first mesh type after the second SetTexture
    // replaces it in the sprite type.
    const RV3EntityTypeKey first = type.GetMeshEntity();
    RV3EntityGUISprite& before = AddSprite("blank");
    type.SetTexture(RV3VRect{0.0f, 0.0f, 1.0f, 0.5f}, std::string(), 64, 64);
    const RV3EntityTypeKey second = type.GetMeshEntity();
    RV3EntityGUISprite& after = AddSprite("blank");

    EXPECT_EQ(first.className, "spritemesh");
    // rfind from position 0 tests whether the name starts with "Anon"; the rest differs from one
    // definition to the next.
    EXPECT_EQ(first.typeName.rfind("Anon", 0), 0u);
    EXPECT_NE(first.typeName, second.typeName);
    ASSERT_NE(before.GetMesh(), nullptr);
    ASSERT_NE(after.GetMesh(), nullptr);
    EXPECT_EQ(before.GetMesh()->GetType()->GetTypeName(), first.typeName);
    EXPECT_EQ(after.GetMesh()->GetType()->GetTypeName(), second.typeName);
    // The replaced mesh type has to stay registered, since the earlier sprite still uses it.
    EXPECT_NE(app.Entities().FindEntityType("spritemesh", first.typeName, kRV3ClassSPRM), nullptr);
}

TEST_F(gui_sprite, TextureOffsetMovesThePictureOfEverySpriteOfTheMeshType) {
    RV3EntityGUISprite& first = AddSprite("picture");
    RV3EntityGUISprite& second = AddSprite("picture");
    first.SetTextureOffset({0.25f, -0.5f});
    // The offset lives in the mesh type both sprites share, so setting it through one is seen
    // through the other. A sprite without a mesh has none to report.
    ASSERT_TRUE(second.GetTextureOffset().has_value());
    EXPECT_EQ(second.GetTextureOffset()->x, 0.25f);
    EXPECT_EQ(second.GetTextureOffset()->y, -0.5f);
    EXPECT_FALSE(AddSprite("blank").GetTextureOffset().has_value());
}

TEST_F(gui_sprite, DrawsItsQuadOnlyWhileVisibleAndNotTransparent) {
    RV3EntityGUISprite& sprite = AddSprite("picture");
    sprite.Think(10.0f);
    // Marked after the Think, so the count covers the Draw alone.
    uint64_t mark = app.Device().Log().Mark();
    sprite.Draw();
    EXPECT_EQ(DrawCallsSince(mark), 1);

    sprite.SetAlpha(0.0f);
    mark = app.Device().Log().Mark();
    // No Think comes between, so the new alpha must act on the very next draw.
    sprite.Draw();
    EXPECT_EQ(DrawCallsSince(mark), 0);
}

TEST_F(gui_sprite, ThinkWithoutAMeshRaisesTheSpriteMeshError) {
    RV3EntityGUISprite& sprite = AddSprite("blank");
    try {
        sprite.Think(10.0f);
        FAIL() << "a sprite without a mesh must raise";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ(error.what(), "Couldn't create sprite mesh: , ");
    }
    // A "lost" sprite already fails while being made, whereas a "blank" one can be made and added
    // and fails at its first Think.
    EXPECT_THROW(app.Make<RV3EntityGUISprite>("guisprite", "lost"), RV3Exception);
}

}  // namespace
