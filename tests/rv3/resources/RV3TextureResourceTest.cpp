/*
 * Checks how image files, raw bytes and blank requests become device textures and surfaces, by
 * driving the fixture's manager and then asking the device objects for their size, format and
 * texels. Loading tests set up files, device caps, detail scale and hint first, since Cache builds
 * the texture from whatever is in force when it runs. Cache's return value, IsCached and HasFailed
 * are read together, because a texture that is waiting and one that has failed are both uncached.
 * Release puts a loaded or failed texture back to where Cache can try again. The later tests write
 * through LockRect and UnlockRect and compare what the device texture then shows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ResourceTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/resources/RV3MemoryTextureResource.h"
#include "rv3/resources/RV3SurfaceResource.h"
#include "rv3/resources/RV3TextureHint.h"
#include "rv3/resources/RV3TextureResource.h"

namespace {

using gfx9::D3DFMT_A8R8G8B8;

// Joins width and height so that one EXPECT_EQ compares both, and a failure shows the whole size
// instead of half of it.
struct Size {
    Size(uint32_t w, uint32_t h) : width(w), height(h) {}
    uint32_t width;
    uint32_t height;
    bool operator==(const Size&) const = default;
};

// gtest finds this operator by argument-dependent lookup, so it has to stay in the same namespace
// as Size. Without it a failed comparison prints raw bytes.
std::ostream& operator<<(std::ostream& out, const Size& size) { return out << size.width << "x" << size.height; }

class RV3TextureResourceTest : public ResourceTest {
protected:
    // A registered texture that is not loaded yet, with the hint given (or none).
    RV3TextureResource* Registered(const std::string& name, std::unique_ptr<RV3TextureHint> hint = nullptr) {
        // Registering without loading leaves time to attach the hint before the first Cache. The
        // manager keeps the texture, so callers must not delete the pointer.
        RV3TextureResource* texture = manager->GetTexture(name, RV3ResourceManager::kRegisterOnly);
        texture->SetHint(std::move(hint));
        return texture;
    }
    // An empty hint is not the same as no hint: it has no levels of detail, but still leads to a
    // full mip chain, where a null hint gives one level.
    static std::unique_ptr<RV3TextureHint> Hint(std::vector<RV3TextureHint::Lod> lods = {}) {
        auto hint = std::make_unique<RV3TextureHint>();
        hint->lods = std::move(lods);
        return hint;
    }
    // Size of level 0 of a loaded 2D texture.
    static Size LoadedSize(const RV3TextureResource& texture) {
        // The cast is unchecked, so the texture must be loaded and must be neither a cube nor a
        // volume.
        auto* plain = static_cast<gfx9::Texture*>(texture.GetTexture());
        gfx9::D3DSURFACE_DESC desc{};
        plain->GetLevelDesc(0, &desc);
        return {desc.Width, desc.Height};
    }
    void RequirePowersOfTwo(bool conditional) {
        gfx9::D3DCAPS9 caps{};
        // All other caps stay zero. POW2 alone demands powers of two; together with
        // NONPOW2CONDITIONAL it lets other sizes through under conditions.
        caps.TextureCaps = gfx9::D3DPTEXTURECAPS_POW2 | (conditional ? gfx9::D3DPTEXTURECAPS_NONPOW2CONDITIONAL : 0);
        shaders.SetDeviceCaps(caps);
    }
};

TEST_F(RV3TextureResourceTest, ImageFilesLoadAsTheirKindWithOneLevelUnlessAHintAsksForMipMaps) {
    struct Case {
        const char*           file;
        bool                  hinted;
        gfx9::D3DRESOURCETYPE type;
        uint32_t              levels;
        uint32_t              width;
        uint32_t              height;
        gfx9::D3DFORMAT       format;
    };
    // Hinted rows expect the full chain down to 1x1: 64, 32, 16, 8, 4, 2, 1 makes 7 levels, and 8,
    // 4, 2, 1 makes 4. The unhinted DDS rows expect a single level.
    const Case cases[] = {
        {"images/quadrants_rgba_64.png", false, gfx9::D3DRTYPE_TEXTURE, 1, 64, 64, D3DFMT_A8R8G8B8},
        {"images/quadrants_rgb_64.png", true, gfx9::D3DRTYPE_TEXTURE, 7, 64, 64, gfx9::D3DFMT_X8R8G8B8},
        {"images/quadrants_top_16.tga", false, gfx9::D3DRTYPE_TEXTURE, 1, 16, 16, gfx9::D3DFMT_X8R8G8B8},
        {"images/dxt1_64.dds", true, gfx9::D3DRTYPE_TEXTURE, 7, 64, 64, gfx9::D3DFMT_DXT1},
        {"images/dxt5_64.dds", false, gfx9::D3DRTYPE_TEXTURE, 1, 64, 64, gfx9::D3DFMT_DXT5},
        {"images/cube_8.dds", true, gfx9::D3DRTYPE_CUBETEXTURE, 4, 8, 8, D3DFMT_A8R8G8B8},
        {"images/volume_8x8x4.dds", false, gfx9::D3DRTYPE_VOLUMETEXTURE, 1, 8, 8, D3DFMT_A8R8G8B8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RV3TextureResource* texture = Registered(c.file, c.hinted ? Hint() : nullptr);
        ASSERT_EQ(texture->Cache(), 1);
        ASSERT_TRUE(texture->IsCached());
        gfx9::BaseTexture* loaded = texture->GetTexture();
        // This must stop the test on a mismatch, because the casts below trust c.type.
        ASSERT_EQ(loaded->GetType(), c.type);
        EXPECT_EQ(loaded->GetLevelCount(), c.levels);
        EXPECT_EQ(Size(texture->GetImageWidth(), texture->GetImageHeight()), Size(c.width, c.height));

        gfx9::D3DSURFACE_DESC desc{};
        if (c.type == gfx9::D3DRTYPE_TEXTURE) static_cast<gfx9::Texture*>(loaded)->GetLevelDesc(0, &desc);
        if (c.type == gfx9::D3DRTYPE_CUBETEXTURE) static_cast<gfx9::CubeTexture*>(loaded)->GetLevelDesc(0, &desc);
        // A volume has a description type of its own. Its shared fields are copied into desc so
        // that the checks after the branches serve all three kinds.
        if (c.type == gfx9::D3DRTYPE_VOLUMETEXTURE) {
            gfx9::D3DVOLUME_DESC volume{};
            static_cast<gfx9::VolumeTexture*>(loaded)->GetLevelDesc(0, &volume);
            EXPECT_EQ(volume.Depth, 4u);
            desc.Width = volume.Width;
            desc.Height = volume.Height;
            desc.Format = volume.Format;
            desc.Pool = volume.Pool;
        }
        EXPECT_EQ(Size(desc.Width, desc.Height), Size(c.width, c.height));
        EXPECT_EQ(desc.Format, c.format);
        // Managed textures keep a system memory copy and so survive a device reset without being
        // loaded again.
        EXPECT_EQ(desc.Pool, gfx9::D3DPOOL_MANAGED);
    }
}

TEST_F(RV3TextureResourceTest, LowerDetailDividesTheSizeByTheLastMatchingLevelOfDetail) {
    AddFile("big.tga", MakeTga(1024, 512));
    // Each level of detail is a shift and a threshold. It matches when the scale lies below the
    // threshold, and the size is then shifted right by that amount.
    struct Case {
        std::vector<RV3TextureHint::Lod> lods;
        float                            scale;
        Size                             expected;
    };
    const std::vector<RV3TextureHint::Lod> hintsFile = {{1, 0.5f}, {2, 0.25f}};
    const std::vector<RV3TextureHint::Lod> loader = {{1, 0.75f}, {2, 0.4f}};
    // At scale 0.2 both levels of hintsFile match, and the shift of 2 gives 1024 >> 2 = 256 by 512
    // >> 2 = 128. The shifts do not add up, as 1 + 2 would give 128x64. A shift of 33 acts as 33 -
    // 32 = 1, hence 512x256.
    const Case cases[] = {
        {hintsFile, 0.3f, {512, 256}},
        {hintsFile, 0.2f, {256, 128}},
        {hintsFile, 1.0f, {1024, 512}},
        {loader, 0.5f, {512, 256}},  // the first matches, the second does not
        {loader, 0.3f, {256, 128}},  // both match: the last wins
        {loader, 0.9f, {1024, 512}},
        {{{33, 0.5f}}, 0.3f, {512, 256}},  // the shift counts modulo 32
        {{}, 0.3f, {1024, 512}},
    };
    RV3TextureResource* texture = Registered("big.tga");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", " << c.lods.size() << " levels of detail");
        manager->SetTextureDetailScale(c.scale);
        // One texture serves every case, so the previous result has to go before Cache can build
        // at the new scale.
        texture->Release();
        texture->SetHint(Hint(c.lods));
        // A hint asks for mip maps unless told otherwise; this case is about the size of level 0
        // alone.
        texture->GetHint()->useMipMaps = false;
        ASSERT_EQ(texture->Cache(), 1);
        EXPECT_EQ(LoadedSize(*texture), c.expected);
        // The image size stays that of the file, however far the texture itself was reduced.
        EXPECT_EQ(Size(texture->GetImageWidth(), texture->GetImageHeight()), Size(1024, 512));
    }
}

TEST_F(RV3TextureResourceTest, SizesAreRoundedUpToPowersOfTwoOnlyWhereTheDeviceNeedsThem) {
    AddFile("odd.tga", MakeTga(300, 200));
    struct Case {
        bool powersOfTwo;
        bool conditional;
        bool hinted;
        Size expected;
    };
    // Each side is rounded up by itself: 300 becomes 512 and 200 becomes 256. With the conditional
    // cap, or with no power-of-two cap, 300x200 stays as it is.
    const Case cases[] = {
        {true, false, false, {512, 256}},
        {true, false, true, {512, 256}},  // a hint at full detail does not scale
        {true, true, false, {300, 200}},
        {false, false, false, {300, 200}},
    };
    RV3TextureResource* texture = Registered("odd.tga");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pow2 " << c.powersOfTwo << ", conditional " << c.conditional << ", hinted "
                                        << c.hinted);
        // The caps are set afresh in both branches, so that no case inherits those of the one
        // before.
        if (c.powersOfTwo)
            RequirePowersOfTwo(c.conditional);
        else
            shaders.SetDeviceCaps({});
        texture->Release();
        // Had this level matched, its shift of 3 would divide each side by eight, which could not
        // be mistaken for 512x256.
        texture->SetHint(c.hinted ? Hint({{3, 0.5f}}) : nullptr);
        ASSERT_EQ(texture->Cache(), 1);
        EXPECT_EQ(LoadedSize(*texture), c.expected);
    }
}

TEST_F(RV3TextureResourceTest, AMissingFileRaisesOnceKeepsNoReferenceAndIsNotRetriedUntilReleased) {
    try {
        // The mixed case is deliberate: the message and the lookup below use the lower-case name,
        // so both spellings must reach one entry.
        manager->GetTexture("Textures\\Missing.PNG", 0);
        FAIL() << "no exception";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ(error.what(), "Texture file not found: textures\\missing.png");
        EXPECT_STREQ(error.SourceFile(), "Resources\\RV3BasicResources");
    }
    // Fetches the entry left by the failed request without loading it. A count of 1 shows that the
    // request which raised gave its reference back.
    RV3TextureResource* texture = manager->GetTexture("textures\\missing.png", RV3ResourceManager::kRegisterOnly);
    EXPECT_EQ(texture->GetRefCount(), 1);  // this request's only
    EXPECT_TRUE(texture->HasFailed());

    // The file turns up: a failed texture is left alone until it is released.
    AddFile("textures\\missing.png", MakeTga(4, 4));
    // Asking again neither raises nor loads; the caller gets the same failed entry.
    EXPECT_EQ(manager->GetTexture("textures\\missing.png", 0), texture);
    EXPECT_FALSE(texture->IsCached());
    EXPECT_EQ(texture->Cache(), 0);
    texture->Release();
    // Release cleared the failure. The bytes are a TGA under a .png name, so the format is taken
    // from the contents and not from the extension.
    EXPECT_EQ(texture->Cache(), 1);
    EXPECT_TRUE(texture->IsCached());
}

TEST_F(RV3TextureResourceTest, BytesThatAreNoImageFailWithoutRaisingAndAreNotReadAgain) {
    AddFile("broken.png", "this is not an image file at all, just some words");
    RV3TextureResource* texture = manager->GetTexture("broken.png", 0);
    // Unlike a missing file, undecodable bytes give the caller a texture, which has to be checked
    // with IsCached or HasFailed.
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->IsCached());
    EXPECT_TRUE(texture->HasFailed());
    // The file now holds a good image, so a result of 0 from Cache proves that the failure was
    // remembered and the file left unread.
    AddFile("broken.png", MakeTga(4, 4));
    EXPECT_EQ(texture->Cache(), 0);
}

TEST_F(RV3TextureResourceTest, ATextureWaitsForTheSettingsItsHintRequires) {
    AddFile("bump.tga", MakeTga(8, 8));
    manager->SetHintSetting("terrainbump", false);
    auto hint = Hint();
    hint->requirements.push_back(manager->FindHintSetting("terrainbump"));
    RV3TextureResource* texture = Registered("bump.tga", std::move(hint));

    // Waiting is not a failure: Cache returns 1 although nothing was loaded, so its result alone
    // does not say that a texture exists.
    EXPECT_EQ(texture->Cache(), 1);
    EXPECT_FALSE(texture->IsCached());
    manager->SetHintSetting("terrainbump", true);
    // No Release is needed here, because waiting did not mark the texture as failed.
    EXPECT_EQ(texture->Cache(), 1);
    EXPECT_TRUE(texture->IsCached());
    // A texture already loaded stays loaded.
    manager->SetHintSetting("terrainbump", false);
    EXPECT_TRUE(texture->IsCached());
}

TEST_F(RV3TextureResourceTest, WithoutADeviceATextureIsNotLoadedAndTriedAgainLater) {
    AddFile("later.tga", MakeTga(8, 8));
    gfx9::Device* device = Device();
    // The test's own reference keeps the device alive while the display has none, so that the same
    // pointer can be handed back below.
    device->AddRef();
    display.SetDevice(nullptr);
    RV3TextureResource* texture = manager->GetTexture("later.tga", 0);
    EXPECT_FALSE(texture->IsCached());
    // This is what separates a missing device from a missing file, and lets the later Cache
    // succeed without a Release.
    EXPECT_FALSE(texture->HasFailed());
    display.SetDevice(device);
    EXPECT_EQ(texture->Cache(), 1);
    EXPECT_TRUE(texture->IsCached());
}

TEST_F(RV3TextureResourceTest, AMemoryTextureLoadsFromBytesItDoesNotOwn) {
    const std::string tga = MakeTga(16, 8);
    const std::vector<uint8_t> bytes(tga.begin(), tga.end());
    // This texture lives on the stack outside the manager, so the test sets its pool itself. It is
    // declared after bytes and therefore destroyed before them.
    RV3MemoryTextureResource texture;
    texture.SetPool(gfx9::D3DPOOL_MANAGED);
    EXPECT_EQ(texture.Cache(), 1);  // nothing to load yet
    EXPECT_FALSE(texture.IsCached());

    texture.SetImage(&bytes);
    ASSERT_EQ(texture.Cache(), 1);
    EXPECT_EQ(LoadedSize(texture), Size(16, 8));
    EXPECT_EQ(texture.GetTexture()->GetLevelCount(), 1u);
    texture.Release();
}

TEST_F(RV3TextureResourceTest, ADynamicTextureLocksRectanglesOfItsCopyAndShowsThemOnUnlock) {
    RV3DynamicTextureResource* texture = manager->CreateDynamicTexture(64, 64, D3DFMT_A8R8G8B8, 1, "");
    EXPECT_TRUE(texture->IsCached());
    EXPECT_EQ(texture->DescribeStats(), ", Width 64, Height 64, Levels 1");

    // Right and bottom are exclusive, so the locked area is 30 - 10 = 20 wide and 60 - 20 = 40
    // high.
    const gfx9::RECT rect{10, 20, 30, 60};
    RV3LockedSurface locked;
    ASSERT_TRUE(texture->LockRect(0, locked, 0, &rect));
    EXPECT_EQ(locked.width, 20u);
    EXPECT_EQ(locked.height, 40u);
    EXPECT_EQ(locked.format, static_cast<uint32_t>(D3DFMT_A8R8G8B8));
    // A row of 20 texels at 4 bytes needs 80 bytes; the pitch may be larger, so rows must be
    // stepped by pitch and not by width.
    EXPECT_GE(locked.pitch, 80);
    const uint32_t red = 0xFFFF0000u;
    // The pointer starts at the rectangle's corner, not the texture's, so this texel lands at (10,
    // 20).
    std::memcpy(locked.bits, &red, 4);
    ASSERT_TRUE(texture->UnlockRect(0));
    // Reads the device texture, not the copy that was locked, which shows that the unlock carried
    // the write across.
    EXPECT_EQ(Pixel(static_cast<gfx9::Texture*>(texture->GetTexture()), 0, 10, 20), red);

    ASSERT_TRUE(texture->LockRect(0, locked, 0, nullptr));
    EXPECT_EQ(Size(locked.width, locked.height), Size(64, 64));
    ASSERT_TRUE(texture->UnlockRect(0));
}

TEST_F(RV3TextureResourceTest, ADynamicTextureReleasedForAResetIsMadeAgainByItsNextLock) {
    RV3DynamicTextureResource* texture = manager->CreateDynamicTexture(32, 32, D3DFMT_A8R8G8B8, 1, "");
    manager->ReleaseAll();
    EXPECT_FALSE(texture->IsCached());
    EXPECT_EQ(texture->GetSource(), nullptr);

    // Creation made calls of its own, so the test measures the increase and not the total.
    const std::size_t before = Log().Count("CreateTexture");
    RV3LockedSurface locked;
    ASSERT_TRUE(texture->LockRect(0, locked, 0, nullptr));
    ASSERT_TRUE(texture->UnlockRect(0));
    EXPECT_EQ(Log().Count("CreateTexture"), before + 2);  // the device texture and its copy
    EXPECT_TRUE(texture->IsCached());
}

TEST_F(RV3TextureResourceTest, ANamedDynamicTextureKeepsItsFileImageAroundTheFirstWrite) {
    // The left half is green and the right half blue, split at x = 16, so both can be recognised
    // after the write.
    AddFile("page.tga", MakeTga(32, 32, [](uint32_t x, uint32_t) { return x < 16 ? 0xFF00FF00u : 0xFF0000FFu; }));
    RV3DynamicTextureResource* texture = manager->CreateDynamicTexture(32, 32, D3DFMT_A8R8G8B8, 1, "page.tga");

    const gfx9::RECT corner{0, 0, 2, 2};
    RV3LockedSurface locked;
    ASSERT_TRUE(texture->LockRect(0, locked, 0, &corner));
    const uint32_t white = 0xFFFFFFFFu;
    // Writes one texel of the locked 2x2 corner. The probes below lie outside the corner, one in
    // each half, and would lose their colours if the file were not loaded before the write.
    std::memcpy(locked.bits, &white, 4);
    ASSERT_TRUE(texture->UnlockRect(0));

    auto* shown = static_cast<gfx9::Texture*>(texture->GetTexture());
    EXPECT_EQ(Pixel(shown, 0, 0, 0), white);
    EXPECT_EQ(Pixel(shown, 0, 8, 8), 0xFF00FF00u);
    EXPECT_EQ(Pixel(shown, 0, 24, 30), 0xFF0000FFu);
}

TEST_F(RV3TextureResourceTest, ADynamicTextureTheDeviceRefusesRaisesWithAdvice) {
    // The refusal is armed before the creation it is meant to hit.
    gfx9::null::AsNullDevice(Device())->FailNext("CreateTexture", gfx9::E_OUTOFMEMORY);
    try {
        manager->CreateDynamicTexture(4096, 4096, D3DFMT_A8R8G8B8, 1, "");
        FAIL() << "no exception";
    } catch (const RV3Exception& error) {
        // Format 21 is the numeric value of D3DFMT_A8R8G8B8.
        EXPECT_STREQ(error.what(),
                     "Error creating dynamic texture. (Width: 4096, Height: 4096, Format: 21, Err: E_OUTOFMEMORY)\nTry "
                     "lowering your detail settings or resolution.");
    }
    // The refused texture stays in the manager's list as its last entry, but nobody holds a
    // reference to it.
    EXPECT_EQ(manager->GetResources().back()->GetRefCount(), 0);
}

TEST_F(RV3TextureResourceTest, SurfacesTakeTheFileSizeOrKeepTheSizeTheyWereGiven) {
    // Zero width, height and format leave all three to the file.
    RV3SurfaceResource* ownSize = manager->GetSurface("images/quadrants_rgba_64.png", 0, 0, 0, 0);
    ASSERT_TRUE(ownSize->IsCached());
    EXPECT_EQ(Size(ownSize->GetWidth(), ownSize->GetHeight()), Size(64, 64));
    EXPECT_EQ(ownSize->GetFormat(), static_cast<uint32_t>(D3DFMT_A8R8G8B8));
    EXPECT_EQ(ownSize->GetPool(), gfx9::D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(ownSize->DescribeStats(), ", Width 64, Height 64");

    // The file is 16x16, so a 32x8 surface shows that the requested size wins over the image's.
    RV3SurfaceResource* given =
        manager->GetSurface("images/quadrants_top_16.tga", 32, 8, gfx9::D3DFMT_X8R8G8B8, 0);
    ASSERT_TRUE(given->IsCached());
    gfx9::D3DSURFACE_DESC desc{};
    given->GetSurface()->GetDesc(&desc);
    EXPECT_EQ(Size(desc.Width, desc.Height), Size(32, 8));
    EXPECT_EQ(desc.Format, gfx9::D3DFMT_X8R8G8B8);

    const gfx9::RECT rect{4, 2, 12, 6};
    RV3LockedSurface locked;
    ASSERT_TRUE(given->LockRect(locked, &rect, 0));
    EXPECT_EQ(Size(locked.width, locked.height), Size(8, 4));
    EXPECT_TRUE(given->UnlockRect());

    // A missing surface file does not raise as a missing texture file does; the caller gets an
    // unloaded surface, and Cache reports 0.
    RV3SurfaceResource* missing = manager->GetSurface("no/such/file.png", 0, 0, 0, 0);
    EXPECT_FALSE(missing->IsCached());
    EXPECT_EQ(missing->Cache(), 0);
}

TEST_F(RV3TextureResourceTest, ANamelessSurfaceIsRegisteredOnlyWhenTheDeviceMakesIt) {
    RV3SurfaceResource* surface = manager->CreateSurface(16, 16, D3DFMT_A8R8G8B8, gfx9::D3DPOOL_SYSTEMMEM);
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->IsCached());
    EXPECT_EQ(surface->GetRefCount(), 1);
    EXPECT_EQ(surface->GetKind(), RV3ResourceSurface);

    gfx9::null::AsNullDevice(Device())->FailNext("CreateOffscreenPlainSurface", gfx9::D3DERR_INVALIDCALL);
    EXPECT_EQ(manager->CreateSurface(16, 16, D3DFMT_A8R8G8B8, gfx9::D3DPOOL_SYSTEMMEM), nullptr);
    // The one entry is the first surface. A refused nameless surface gives null and leaves no
    // entry, whereas a refused dynamic texture stays listed.
    EXPECT_EQ(manager->GetResources().size(), 1u);
}

}  // namespace
