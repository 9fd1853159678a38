/*
 * Follows texture hints from the hints file to the loaded texture. Reading the file registers each
 * named texture without loading it and attaches a hint with mip map use, clean-up permission, size
 * reductions and required settings. Settings live in the manager and hints point at them, so
 * switching one takes effect without reading the file again. The detail scale and the hint then
 * decide the size and level count when a texture is loaded, so both must be in place before that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResourceTestSupport.h"
#include "rv3/resources/RV3Resource.h"
#include "rv3/resources/RV3TextureHint.h"
#include "rv3/resources/RV3TextureResource.h"

namespace {

using Lods = std::vector<std::pair<int32_t, float>>;

// Helpers that look at registered textures without loading them or keeping references.
class RV3TextureHintTest : public ResourceTest {
protected:
    RV3TextureResource* Texture(const std::string& name) {
        RV3TextureResource* texture = manager->GetTexture(name, RV3ResourceManager::kRegisterOnly);
        // Gives back the reference GetTexture took, so the reference counts checked later are not
        // disturbed. The pointer stays usable because the manager keeps the texture until a flush.
        texture->DecRef();
        return texture;
    }
    // Turns the entries into pairs, which can be compared and printed by the test framework.
    static Lods LodsOf(const RV3TextureHint& hint) {
        Lods lods;
        for (const RV3TextureHint::Lod& lod : hint.lods) lods.emplace_back(lod.shift, lod.threshold);
        return lods;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& resource : manager->GetResources()) names.push_back(resource->GetName());
        return names;
    }
};

TEST_F(RV3TextureHintTest, TheHintsFileRegistersEveryNamedTextureWithItsFirstHint) {
    // Names come back in registration order, so the list below also fixes the order in which the
    // file is worked through.
    ASSERT_TRUE(manager->LoadTextureHints("resources\\texturehints.xnt"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"terrain\\grass.tga", "terrain\\rock.tga", "terrain\\grass_bump.tga",
                                                 "units\\spearman.tga", "ui\\cursor.tga"}));

    const bool* terrainBump = manager->FindHintSetting("terrainbump");
    const bool* otherCase = manager->FindHintSetting("TerrainBump");
    ASSERT_NE(terrainBump, nullptr);
    ASSERT_NE(otherCase, nullptr);
    // Names that differ in case are two separate settings with their own values, both off until
    // the game sets them.
    EXPECT_NE(terrainBump, otherCase);
    EXPECT_FALSE(*terrainBump);
    EXPECT_EQ(manager->FindHintSetting("unitbump"), nullptr);  // only a hint's first "require" counts

    struct Expected {
        const char*              name;
        bool                     useMipMaps;
        bool                     allowCleanup;
        Lods                     lods;
        std::vector<const bool*> requirements;
        uint32_t                 flags;
    };
    const Expected expected[] = {
        {"terrain\\grass.tga", true, false, {{1, 0.5f}, {2, 0.25f}}, {}, RV3Resource::kKeep},
        {"terrain\\rock.tga", true, false, {{1, 0.5f}, {2, 0.25f}}, {}, RV3Resource::kKeep},
        {"terrain\\grass_bump.tga", false, true, {}, {terrainBump}, 0},
        {"units\\spearman.tga", true, true, {{0, 0.4f}}, {otherCase}, 0},
        {"ui\\cursor.tga", true, true, {}, {}, 0},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        RV3TextureResource* texture = Texture(e.name);
        ASSERT_NE(texture->GetHint(), nullptr);
        const RV3TextureHint& hint = *texture->GetHint();
        EXPECT_EQ(hint.useMipMaps, e.useMipMaps);
        EXPECT_EQ(hint.allowCleanup, e.allowCleanup);
        EXPECT_EQ(LodsOf(hint), e.lods);
        // Compares addresses, not values: the hint must refer to the manager's own setting, or
        // later changes would not reach it.
        EXPECT_EQ(hint.requirements, e.requirements);
        EXPECT_EQ(texture->GetFlags(), e.flags);
        EXPECT_EQ(texture->GetRefCount(), 0);  // the loader took its references back
        EXPECT_FALSE(texture->IsCached());
    }
}

TEST_F(RV3TextureHintTest, SettingsAreMatchedByExactName) {
    ASSERT_TRUE(manager->LoadTextureHints("resources\\texturehints.xnt"));
    // Switched after loading, and the hint answers differently at once because it reads the
    // setting through its pointer. The other spelling stays off, so the unit texture's requirement
    // is still unmet.
    manager->SetHintSetting("terrainbump", true);
    EXPECT_TRUE(Texture("terrain\\grass_bump.tga")->GetHint()->RequirementsMet());
    EXPECT_FALSE(Texture("units\\spearman.tga")->GetHint()->RequirementsMet());
    manager->SetHintSetting("TerrainBump", true);
    EXPECT_TRUE(Texture("units\\spearman.tga")->GetHint()->RequirementsMet());
}

TEST_F(RV3TextureHintTest, WithoutAHintsFileTheGameCanStillSetItsSwitches) {
    EXPECT_FALSE(manager->LoadTextureHints("resources\\images\\texturehints.xnt"));
    EXPECT_TRUE(manager->GetResources().empty());
    for (const char* name : {"terrainbump", "buildingsbump", "unitbump"}) {
        // Setting an unknown name creates it, so the game needs no hints file in order to set its
        // switches.
        EXPECT_NO_THROW(manager->SetHintSetting(name, true));
        ASSERT_NE(manager->FindHintSetting(name), nullptr);
        EXPECT_TRUE(*manager->FindHintSetting(name));
    }
    // A hints file read afterwards sees the value already set.
    ASSERT_TRUE(manager->LoadTextureHints("resources\\texturehints.xnt"));
    // Loading keeps a setting that already exists. Starting it again at false would undo the
    // choice the game made earlier.
    EXPECT_TRUE(Texture("terrain\\grass_bump.tga")->GetHint()->RequirementsMet());
}

TEST_F(RV3TextureHintTest, AFileWithAnotherRootLoadsNothing) {
    EXPECT_FALSE(manager->LoadTextureHints("resources\\wrongroot.xnt"));
    EXPECT_TRUE(manager->GetResources().empty());
}

TEST_F(RV3TextureHintTest, TheNoMipMapsFlagGivesOrChangesAHint) {
    RV3TextureResource* plain = manager->GetTexture("plain.tga", RV3ResourceManager::kRegisterOnly);
    EXPECT_EQ(plain->GetHint(), nullptr);
    // Asking again for a registered name finds the same texture, so the flag acts on the object
    // already held in plain. The hint it creates still allows clean-up.
    manager->GetTexture("plain.tga", RV3ResourceManager::kRegisterOnly | RV3ResourceManager::kNoMipMaps);
    ASSERT_NE(plain->GetHint(), nullptr);
    EXPECT_FALSE(plain->GetHint()->useMipMaps);
    EXPECT_TRUE(plain->GetHint()->allowCleanup);

    ASSERT_TRUE(manager->LoadTextureHints("resources\\texturehints.xnt"));
    RV3TextureResource* grass = Texture("terrain\\grass.tga");
    manager->GetTexture("terrain\\grass.tga", RV3ResourceManager::kRegisterOnly | RV3ResourceManager::kNoMipMaps);
    EXPECT_FALSE(grass->GetHint()->useMipMaps);
    EXPECT_EQ(grass->GetHint()->lods.size(), 2u);  // the rest of the file's hint stays
}

TEST_F(RV3TextureHintTest, HintedTexturesLoadWithTheirLevelsAndSizes) {
    AddFile("terrain\\grass.tga", MakeTga(256, 128));
    AddFile("ui\\cursor.tga", MakeTga(32, 32));
    AddFile("plain.tga", MakeTga(32, 32));
    ASSERT_TRUE(manager->LoadTextureHints("resources\\texturehints.xnt"));
    // The scale is read while a texture loads, so it has to be set before the GetTexture calls
    // below.
    manager->SetTextureDetailScale(0.3f);

    struct Case {
        const char* name;
        uint32_t    levels;
        uint32_t    width;
    };
    // Halving 256 x 128 gives 128 x 64, whose chain 128, 64, 32, 16, 8, 4, 2, 1 has 8 levels. A
    // width of 32 gives 6.
    const Case cases[] = {
        {"terrain\\grass.tga", 8, 128},  // 0.3 matches the 0.5 entry only: half size, full chain
        {"ui\\cursor.tga", 6, 32},       // a hint without "usemipmaps" gives a full chain
        {"plain.tga", 1, 32},            // a texture without a hint gets one level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RV3TextureResource* texture = manager->GetTexture(c.name, 0);
        ASSERT_TRUE(texture->IsCached());
        auto* loaded = static_cast<gfx9::Texture*>(texture->GetTexture());
        EXPECT_EQ(loaded->GetLevelCount(), c.levels);
        gfx9::D3DSURFACE_DESC desc{};
        loaded->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, c.width);
    }
}

TEST(RV3TextureHintDivisorTest, TheLastEntryAtOrAboveTheScaleSetsTheDivisor) {
    RV3TextureHint hint;
    hint.lods = {{1, 0.5f}, {2, 0.25f}};
    struct Case {
        float    scale;
        uint32_t divisor;
    };
    // The divisor is 2 to the power of the chosen shift. At 0.3 only the 0.5 entry qualifies,
    // giving 2; at 0.2 both do and the later one gives 4. Equal values qualify, so 0.25 gives 4,
    // and at 0.6 none does, which leaves full size.
    for (const Case c : {Case{0.3f, 2}, Case{0.2f, 4}, Case{0.25f, 4}, Case{0.5f, 2}, Case{0.6f, 1}}) {
        EXPECT_EQ(hint.Divisor(c.scale), c.divisor) << "scale " << c.scale;
    }
    hint.lods = {{-1, 1.0f}};
    EXPECT_EQ(hint.Divisor(0.5f), 0x80000000u);  // -1 modulo 32 is 31
}

}  // namespace
