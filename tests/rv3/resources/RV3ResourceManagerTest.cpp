/*
 * Checks how the resource manager shares, numbers, cleans up, releases and reports its resources,
 * on the null device supplied by the fixture. A typical test requests resources, drops references
 * or changes their state, runs a clean-up or release, and then looks at the registered list and
 * the cached flags. Being registered and being cached are separate: a released resource keeps its
 * id and can be loaded again, while a deleted one is gone and its pointer must not be used.
 * Statistics are compared with stored text files.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ResourceTestSupport.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/resources/RV3DynamicIBResource.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3Resource.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3SharedIBResource.h"
#include "rv3/resources/RV3SharedVBChunk.h"
#include "rv3/resources/RV3SharedVBResource.h"
#include "rv3/resources/RV3SurfaceResource.h"
#include "rv3/resources/RV3TextureHint.h"
#include "rv3/resources/RV3TextureResource.h"

namespace {

// Binary mode keeps the line ends as stored, since the comparison is byte for byte. A file that
// cannot be opened reads as no text, so the comparison fails rather than this helper.
std::string Golden(const std::string& name) {
    std::ifstream in(std::string(KESTRION_TEST_DATA_DIR) + "/resources/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class RV3ResourceManagerTest : public ResourceTest {
protected:
    // Whether a resource of that id is still registered.
    bool Registered(int32_t id) const {
        // Searching by id works even after the clean-up has destroyed the object, when a pointer
        // kept from before could no longer be read.
        for (const auto& resource : manager->GetResources())
            if (resource->GetId() == id) return true;
        return false;
    }
};

TEST_F(RV3ResourceManagerTest, TexturesAreSharedByLowerCaseNameAndCountEveryRequest) {
    AddFile("data\\tree.dds", MakeTga(4, 4));  // the name says DDS, the bytes decide
    RV3TextureResource* first = manager->GetTexture("Data\\Tree.DDS", 0);
    RV3TextureResource* second = manager->GetTexture("data\\tree.dds", 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetName(), "data\\tree.dds");
    // Each request adds a reference even when it finds an existing texture, so each needs its own
    // DecRef before the clean-up may take the texture.
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ(first->GetId(), 1);
    EXPECT_EQ(first->GetKind(), RV3ResourceTexture);
    EXPECT_EQ(first->GetPool(), gfx9::D3DPOOL_MANAGED);
    EXPECT_TRUE(first->IsCached());
    EXPECT_EQ(manager->GetTexture("", 0), nullptr);
    EXPECT_EQ(manager->GetResources().size(), 1u);
}

TEST_F(RV3ResourceManagerTest, IdsStartAtOneAndAreNeverReused) {
    RV3TextureResource* texture = manager->GetTexture("a.tga", RV3ResourceManager::kRegisterOnly);
    RV3DynamicVBResource* buffer = manager->CreateDynamicVBResourceBySize(64, "b");
    EXPECT_EQ(texture->GetId(), 1);
    EXPECT_EQ(buffer->GetId(), 2);
    EXPECT_EQ(manager->NextId(), 3);  // a resource made outside the manager

    // The request left one reference; the clean-up spares the texture until that is dropped.
    texture->DecRef();
    manager->FlushUnusedResources();
    EXPECT_FALSE(Registered(1));
    RV3TextureResource* again = manager->GetTexture("a.tga", RV3ResourceManager::kRegisterOnly);
    // Id 1 was freed by the clean-up and 3 was used up by the bare NextId call, so the new texture
    // gets 4.
    EXPECT_EQ(again->GetId(), 4);
}

TEST_F(RV3ResourceManagerTest, TheCleanUpDeletesReleasesOrSparesEachResourceByItsState) {
    AddFile("t.tga", MakeTga(4, 4));
    struct Case {
        const char* what;
        RV3Resource* resource;
        bool         registered;  // afterwards
        bool         cached;      // afterwards
    };
    auto texture = [&](const char* name, uint32_t flags, int32_t refs, std::unique_ptr<RV3TextureHint> hint) {
        AddFile(name, MakeTga(4, 4));
        RV3TextureResource* made = manager->GetTexture(name, flags);
        made->SetHint(std::move(hint));
        // Overwrites the reference taken by GetTexture, so that a row can start at zero or even
        // below it.
        made->SetRefCount(refs);
        return made;
    };
    auto hint = [](bool allowCleanup) {
        auto made = std::make_unique<RV3TextureHint>();
        made->allowCleanup = allowCleanup;
        return made;
    };
    RV3DynamicVBResource* unusedBuffer = manager->CreateDynamicVBResourceBySize(64, "vb");
    // Creation counts as one reference; without this the buffer would be spared as still in use.
    unusedBuffer->DecRef();
    RV3SurfaceResource* unusedSurface = manager->GetSurface("images/quadrants_top_16.tga", 0, 0, 0, 0);
    unusedSurface->DecRef();

    // A count of zero or less makes a resource a candidate. Without a hint it is deleted, a hint
    // that allows clean-up has it released but kept registered, and a hint that forbids it or the
    // kKeep flag leaves it untouched.
    const Case cases[] = {
        {"unhinted, unreferenced", texture("a.tga", 0, 0, nullptr), false, false},
        {"negative count", texture("b.tga", 0, -1, nullptr), false, false},
        {"referenced", texture("c.tga", 0, 1, nullptr), true, true},
        {"kept", texture("d.tga", RV3ResourceManager::kKeep, 0, nullptr), true, true},
        {"hint allows clean-up", texture("e.tga", 0, 0, hint(true)), true, false},
        {"hint forbids clean-up", texture("f.tga", 0, 0, hint(false)), true, true},
        {"dynamic buffer", unusedBuffer, false, false},
        {"surface", unusedSurface, false, false},
    };
    // The ids are collected before the clean-up because the pointers of deleted rows dangle
    // afterwards.
    std::vector<int32_t> ids;
    for (const Case& c : cases) ids.push_back(c.resource->GetId());

    EXPECT_EQ(manager->FlushUnusedResources(), 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // This has to be an ASSERT: if a resource was deleted against expectation, the test must
        // stop before the cached check reads through its pointer.
        ASSERT_EQ(Registered(ids[i]), c.registered);
        if (c.registered) {
            EXPECT_EQ(c.resource->IsCached(), c.cached);
        }
    }
    // Deleted ones left their caches: asking again makes new objects;
    // released ones are found again under their old ids.
    EXPECT_NE(manager->GetTexture("a.tga", 0)->GetId(), ids[0]);
    // The request also loads the released texture again, which the next check sees through the old
    // pointer.
    EXPECT_EQ(manager->GetTexture("e.tga", 0)->GetId(), ids[4]);
    EXPECT_TRUE(cases[4].resource->IsCached());
    EXPECT_NE(manager->GetSurface("images/quadrants_top_16.tga", 0, 0, 0, 0)->GetId(), ids[7]);
}

TEST_F(RV3ResourceManagerTest, ADeletedSharedBufferIsNoLongerOfferedChunks) {
    RV3SharedVBResource* first = manager->CreateSharedVB(100);
    RV3SharedVBResource* second = manager->CreateSharedVB(100);
    // The 50 units would fit either buffer; the chunk goes to the one created first.
    RV3SharedVBChunk* chunk = manager->CreateSharedVBChunkBySize(50, "chunk");
    ASSERT_EQ(chunk->GetOwner(), first);

    // With its only reference gone the first buffer is deleted, while the chunk, still referenced
    // itself, stays valid and merely loses its place.
    first->DecRef();
    manager->FlushUnusedResources();
    EXPECT_FALSE(chunk->IsCached());
    ASSERT_EQ(chunk->Cache(), 1);
    EXPECT_EQ(chunk->GetOwner(), second);
    uint32_t total, free, totalChunks, freeChunks, largest;
    manager->GetSharedVBStats(0, total, free, totalChunks, freeChunks, largest);
    // Two buffers would make 200, so 100 shows that the deleted one has left the totals too.
    EXPECT_EQ(total, 100u);
    EXPECT_EQ(totalChunks, 1u);
}

TEST_F(RV3ResourceManagerTest, StatisticsOfAnEmptyManagerAreHeadingsAndZeros) {
    EXPECT_EQ(manager->StatsText(), Golden("stats_empty.txt"));
    // Starting at 9 proves that the zeros are written by the call and not left over.
    uint32_t total = 9, free = 9, totalChunks = 9, freeChunks = 9, largest = 9;
    manager->GetSharedVBStats(0x142, total, free, totalChunks, freeChunks, largest);
    EXPECT_EQ(std::vector<uint32_t>({total, free, totalChunks, freeChunks, largest}), std::vector<uint32_t>(5, 0));
}

TEST_F(RV3ResourceManagerTest, StatisticsListEveryResourceAndTheSharedBuffers) {
    AddFile("ground.tga", MakeTga(8, 8));
    manager->CreateSharedVB(1000);
    manager->CreateSharedVBForFVF(0x102, 50);
    manager->CreateSharedIB(300);
    manager->GetTexture("Ground.TGA", 0);
    // No such file was added in this test: registering alone is enough for an entry, so the
    // statistics also cover a texture that is not loaded.
    manager->GetTexture("later.tga", RV3ResourceManager::kRegisterOnly);
    manager->CreateDynamicTexture(64, 32, gfx9::D3DFMT_A8R8G8B8, 1, "page");
    manager->CreateDynamicVBResource(0x102, 4, "sprites");
    manager->CreateDynamicIBResource(6, "quad");
    manager->CreateSharedVBChunkBySize(400, "mesh");
    manager->CreateSharedVBChunk(0x102, 10, "patch");
    manager->CreateSharedIBChunk(120, "patch");
    manager->GetSurface("images/quadrants_top_16.tga", 0, 0, 0, 0);

    const std::string text = manager->StatsText();
    EXPECT_EQ(text, Golden("stats_populated.txt"));
    // Both forms of PrintStats, to standard output and to a given stream, must write exactly what
    // StatsText returns.
    testing::internal::CaptureStdout();
    manager->PrintStats();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), text);
    std::ostringstream out;
    manager->PrintStats(out);
    EXPECT_EQ(out.str(), text);
}

TEST_F(RV3ResourceManagerTest, KindNamesComeFromOneTable) {
    // The shared kinds are the plain numbers with 0x10000 added: 0x10005 is 5, the vertex buffer,
    // in its shared form. That part is not simply stripped, or 0x10007 would be named like 7
    // instead of Unknown.
    const std::pair<int32_t, const char*> names[] = {
        {1, "Surface"},       {2, "Texture"},       {3, "Dynamic Texture"},
        {4, "Screen"},        {5, "Vertex Buffer"}, {6, "Index Buffer"},
        {7, "Render Texture"}, {0x10005, "Shared Vertex Buffer"}, {0x10006, "Shared Index Buffer"},
        {0, "Unknown"},       {8, "Unknown"},       {0x10007, "Unknown"},
    };
    for (const auto& [kind, name] : names) EXPECT_EQ(RV3ResourceManager::GetResourceKindName(kind), name) << kind;
}

TEST_F(RV3ResourceManagerTest, ReleaseAllDropsEveryDeviceObjectAndUseBringsThemBack) {
    AddFile("ground.tga", MakeTga(8, 8));
    RV3TextureResource* texture = manager->GetTexture("ground.tga", 0);
    RV3DynamicVBResource* buffer = manager->CreateDynamicVBResourceBySize(64, "vb");
    manager->CreateSharedIB(100);
    RV3SharedIBChunk* chunk = manager->CreateSharedIBChunk(10, "chunk");

    // Unlike the clean-up, this ignores reference counts: the resources here are all still
    // referenced, and they stay registered.
    EXPECT_EQ(manager->ReleaseAll(), 1);
    for (const auto& resource : manager->GetResources()) EXPECT_FALSE(resource->IsCached()) << resource->GetName();
    // The device lists just its default-pool objects; the managed texture is covered by the loop
    // above.
    EXPECT_TRUE(gfx9::null::AsNullDevice(Device())->LiveDefaultObjects().empty());

    void* data = nullptr;
    EXPECT_EQ(texture->Cache(), 1);
    // The buffer and the chunk are not cached by hand as the texture was; Lock has to bring back
    // what it needs.
    EXPECT_TRUE(buffer->Lock(data));
    EXPECT_TRUE(buffer->Unlock());
    EXPECT_TRUE(chunk->Lock(data));
    EXPECT_TRUE(chunk->Unlock());
    EXPECT_TRUE(texture->IsCached() && buffer->IsCached() && chunk->IsCached());
}

TEST_F(RV3ResourceManagerTest, SharedBuffersCanAllBeLockedAndUnlockedAtOnce) {
    RV3SharedVBResource* vertices = manager->CreateSharedVB(100);
    RV3SharedIBResource* indices = manager->CreateSharedIB(100);
    RV3SharedIBResource* spare = manager->CreateSharedIB(100);
    manager->LockSharedBuffers(true);
    EXPECT_EQ(vertices->GetLockCount(), 1);
    EXPECT_EQ(indices->GetLockCount(), 1);
    // Unlocked by hand, so its count is already zero when the common unlock reaches it.
    ASSERT_TRUE(spare->Unlock());
    // Taken after the manual unlock so that only those of the common call are counted: three
    // buffers less the spare makes two.
    const std::size_t unlocks = Log().Count("Unlock");
    manager->LockSharedBuffers(false);
    EXPECT_EQ(vertices->GetLockCount(), 0);
    EXPECT_EQ(indices->GetLockCount(), 0);
    // Zero and not -1: a buffer that is not locked must not be counted down further.
    EXPECT_EQ(spare->GetLockCount(), 0);
    EXPECT_EQ(Log().Count("Unlock"), unlocks + 2);  // the one unlocked already is left alone
}

TEST_F(RV3ResourceManagerTest, WhileTheProfilerRecordsLookupsAndTheCleanUpLeaveNotes) {
    // The profiler is one instance shared by the whole program, so the destructor resets it
    // however the test ends. Recording is switched on before NewFrame, whose frame then collects
    // the sections read below.
    struct ProfilerSession {
        ProfilerSession() {
            RV3Profiler::Instance().Reset();
            RV3Profiler::Instance().SetRecording(true);
            RV3Profiler::Instance().NewFrame();
        }
        ~ProfilerSession() { RV3Profiler::Instance().Reset(); }
    } session;

    // Dropping the reference at once leaves the count at zero, which gives the clean-up a texture
    // to delete and to note.
    manager->GetTexture("Terrain\\Grass.TGA", RV3ResourceManager::kRegisterOnly)->DecRef();
    manager->FlushUnusedResources();

    const RV3Profiler::Section& frame = RV3Profiler::Instance().Root().children.back();
    std::vector<std::string> sections;
    for (const RV3Profiler::Section& section : frame.children)
        sections.push_back(section.name + " " + std::to_string(section.line) + " [" + section.tag + "]");
    // The lookup notes the name as it was asked for, the clean-up the lower-case name under which
    // the texture is stored.
    EXPECT_EQ(sections, (std::vector<std::string>{
                            "RV3ResourceManager::GetTexture 337 [Terrain\\Grass.TGA; ]",
                            "flushresource 175 [Type: Texture, Ref: 0, File: terrain\\grass.tga ; ]",
                        }));
}

TEST_F(RV3ResourceManagerTest, DestroyingTheManagerReleasesEveryDeviceObject) {
    AddFile("ground.tga", MakeTga(8, 8));
    manager->CreateSharedVB(1000);
    manager->CreateSharedVBChunkBySize(100, "chunk");
    manager->CreateDynamicTexture(16, 16, gfx9::D3DFMT_A8R8G8B8, 1, "");
    manager->GetTexture("ground.tga", 0);
    EXPECT_EQ(RV3ResourceManager::Instance(), manager.get());

    // Destroyed here rather than with the fixture, so the device can still be asked which objects
    // are left.
    manager.reset();
    EXPECT_EQ(RV3ResourceManager::Instance(), nullptr);
    EXPECT_TRUE(gfx9::null::AsNullDevice(Device())->LiveDefaultObjects().empty());
    // The current device is reached through the manager's lifetime: once that ends, callers get
    // null even though the device itself still exists.
    EXPECT_EQ(RV3ResourceManager::CurrentDevice(), nullptr);
}

}  // namespace
