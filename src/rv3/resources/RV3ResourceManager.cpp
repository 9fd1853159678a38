/*
 * Creates, shares, cleans up and deletes device resources. A factory fills in a description,
 * Register takes ownership and assigns the id, and CacheNew has the object build its device side;
 * GetTexture and GetSurface first look for an entry under the lower-case name. m_resources is the
 * owning list, while both caches and both shared-buffer lists hold bare pointers to the same
 * objects, so Unlink has to run before a single object is deleted. Until a manager's Init has run,
 * the Current functions answer null. Reference counts only mark what FlushUnusedResources may
 * drop; letting go deletes nothing on the spot.
 */
#include "rv3/resources/RV3ResourceManager.h"

#include <utility>

#include "platform/gfx9/D3DXMath.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3Utils.h"
#include "rv3/resources/RV3AVITexture.h"
#include "rv3/resources/RV3DynamicIBResource.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3RenderTextureResource.h"
#include "rv3/resources/RV3Resource.h"
#include "rv3/resources/RV3ResourceHost.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3SharedIBResource.h"
#include "rv3/resources/RV3SharedVBChunk.h"
#include "rv3/resources/RV3SharedVBResource.h"
#include "rv3/resources/RV3SurfaceResource.h"
#include "rv3/resources/RV3TextureHint.h"
#include "rv3/resources/RV3TextureResource.h"
#include "rv3/resources/RV3TheoraTexture.h"

namespace {

// Names the manager whose Init ran last; it is not an owning pointer.
RV3ResourceManager* g_instance = nullptr;

// Compares the pointer as well as the key, so an entry held by another resource of the same name
// survives. A surface from CreateSurface was never entered in the cache, so nothing is erased for
// it.
template <class Map, class Value>
void EraseEntry(Map& map, const std::string& key, const Value* value) {
    const auto found = map.find(key);
    if (found != map.end() && found->second == value) map.erase(found);
}

// Compares addresses only and never reads through the pointers. The classes must be complete here,
// because T* has to convert to its RV3Resource base for the comparison.
template <class T>
void ErasePointer(std::vector<T*>& list, const RV3Resource* value) {
    std::erase_if(list, [&](const T* item) { return item == value; });
}

}  // namespace

RV3ResourceManager::RV3ResourceManager() = default;

RV3ResourceManager::~RV3ResourceManager() { Shutdown(); }

int32_t RV3ResourceManager::Init(RV3ResourceHost* app) {
    // Kept as a bare pointer, so the application has to stay alive as long as the Current
    // functions can reach it.
    m_app = app;
    g_instance = this;
    return 1;
}

RV3ResourceManager* RV3ResourceManager::Instance() { return g_instance; }

// Walks the links on each call and stores nothing, so a device that the application replaces is
// picked up by the next call.
gfx9::Device* RV3ResourceManager::CurrentDevice() {
    return g_instance && g_instance->m_app ? g_instance->m_app->GetDevice() : nullptr;
}

RV3BoundStateCache* RV3ResourceManager::CurrentStateCache() {
    return g_instance && g_instance->m_app ? g_instance->m_app->GetBoundStateCache() : nullptr;
}

RV3FileManager* RV3ResourceManager::CurrentFileManager() {
    return g_instance && g_instance->m_app ? g_instance->m_app->GetFileManager() : nullptr;
}

template <class T>
T* RV3ResourceManager::Register(std::unique_ptr<T> resource, int32_t kind, int32_t refCount, int32_t pool) {
    // Taken before the move below, which leaves the unique_ptr empty. The object itself does not
    // move, so this pointer stays good until the list erases its entry.
    T* raw = resource.get();
    raw->SetKind(kind);
    raw->SetId(NextId());
    raw->SetRefCount(refCount);
    raw->SetPool(pool);
    m_resources.push_back(std::move(resource));
    return raw;
}

// Only an exception counts as failure. A 0 from Cache is ignored, so the caller still gets a
// registered object without its device side and can call Cache on it again.
template <class T>
T* RV3ResourceManager::CacheNew(T* resource) {
    try {
        resource->Cache();
    } catch (...) {
        // The caller never sees the object, so it cannot let go of it.
        resource->DecRef();
        // The object stays registered, its count now down from 1 to 0, which leaves its deletion
        // to the next FlushUnusedResources.
        throw;
    }
    return resource;
}

RV3TextureResource* RV3ResourceManager::GetTexture(const std::string& name, uint32_t flags) {
    if (name.empty()) return nullptr;
    RV3ProfileScope section("RV3ResourceManager::GetTexture", 337);
    RV3Profiler::Instance().TagSection(name);
    std::string key = name;
    // The key also becomes the resource's name, and Unlink finds the cache entry by that name.
    // Renaming a cached resource would leave a dangling pointer in the map.
    ToLowerInPlace(key);

    RV3TextureResource* texture = nullptr;
    if (const auto found = m_textureCache.find(key); found != m_textureCache.end()) {
        texture = found->second;
    } else {
        auto made = std::make_unique<RV3TextureResource>();
        made->SetName(key);
        // Stores a single bit: flags 7 gives 2. FlushUnusedResources tests it with
        // RV3Resource::kKeep, so the two constants must keep the same value. A request that finds
        // the texture already registered does not change it.
        made->SetFlags(flags & kKeep);
        // Registered with count 0, because the AddRef below adds the first reference for new and
        // found textures alike.
        texture = Register(std::move(made), RV3ResourceTexture, 0, gfx9::D3DPOOL_MANAGED);
        m_textureCache.emplace(key, texture);
    }
    // Done before Cache, so a first load can already see the hint. A hint also keeps the object
    // registered: FlushUnusedResources may release such a texture at count 0 but does not delete
    // it.
    if (flags & kNoMipMaps) {
        if (!texture->GetHint()) texture->SetHint(std::make_unique<RV3TextureHint>());
        texture->GetHint()->useMipMaps = false;
    }
    texture->AddRef();
    // Skipping the load does not skip the reference: a kRegisterOnly caller has to call DecRef
    // like any other.
    if (!(flags & kRegisterOnly)) {
        try {
            texture->Cache();
        } catch (...) {
            // The caller gets no pointer to let go of: keep the count true.
            texture->DecRef();
            // The cache entry remains, so a later GetTexture finds the same object and tries Cache
            // again.
            throw;
        }
    }
    return texture;
}

RV3SurfaceResource* RV3ResourceManager::GetSurface(const std::string& name, uint32_t width, uint32_t height,
                                                   uint32_t format, uint32_t flags) {
    if (name.empty()) return nullptr;
    std::string key = name;
    ToLowerInPlace(key);

    RV3SurfaceResource* surface = nullptr;
    // The name alone decides a match. If the first request said 64 by 64 and a later one says 128
    // by 128, the later caller gets the 64 by 64 surface, since its own size and format are not
    // looked at.
    if (const auto found = m_surfaceCache.find(key); found != m_surfaceCache.end()) {
        surface = found->second;
    } else {
        auto made = std::make_unique<RV3SurfaceResource>();
        made->SetName(key);
        made->SetDescription(width, height, format);
        surface = Register(std::move(made), RV3ResourceSurface, 0, gfx9::D3DPOOL_SYSTEMMEM);
        m_surfaceCache.emplace(key, surface);
    }
    surface->AddRef();
    if (!(flags & kRegisterOnly)) surface->Cache();
    return surface;
}

RV3SurfaceResource* RV3ResourceManager::CreateSurface(uint32_t width, uint32_t height, uint32_t format,
                                                      int32_t pool) {
    gfx9::Device* device = CurrentDevice();
    if (!device) return nullptr;
    // The device object comes first, so a refusal leaves no half-made entry in the registry.
    // Detach then hands the reference on to the resource, and no Cache call is needed.
    gfx9::Ref<gfx9::Surface> made;
    if (gfx9::FAILED(device->CreateOffscreenPlainSurface(width, height, static_cast<gfx9::D3DFORMAT>(format),
                                                         static_cast<gfx9::D3DPOOL>(pool), made.Receive())))
        return nullptr;
    auto surface = std::make_unique<RV3SurfaceResource>();
    surface->SetDescription(width, height, format);
    surface->AdoptSurface(made.Detach());
    return Register(std::move(surface), RV3ResourceSurface, 1, pool);
}

RV3DynamicVBResource* RV3ResourceManager::CreateDynamicVBResource(uint32_t fvf, uint32_t vertexCount,
                                                                  const std::string& name) {
    auto made = std::make_unique<RV3DynamicVBResource>();
    made->SetName(name);
    // The description takes bytes, not vertices: a format of position and diffuse colour is 12 + 4
    // = 16 bytes, so 100 vertices give 1600.
    made->SetDescription(fvf, gfx9::D3DXGetFVFVertexSize(fvf) * vertexCount);
    return CacheNew(Register(std::move(made), RV3ResourceVertexBuffer, 1, gfx9::D3DPOOL_DEFAULT));
}

RV3DynamicVBResource* RV3ResourceManager::CreateDynamicVBResourceBySize(uint32_t size, const std::string& name) {
    auto made = std::make_unique<RV3DynamicVBResource>();
    made->SetName(name);
    made->SetDescription(0, size);
    return CacheNew(Register(std::move(made), RV3ResourceVertexBuffer, 1, gfx9::D3DPOOL_DEFAULT));
}

RV3DynamicIBResource* RV3ResourceManager::CreateDynamicIBResource(uint32_t indexCount, const std::string& name) {
    auto made = std::make_unique<RV3DynamicIBResource>();
    made->SetName(name);
    made->SetCount(indexCount);
    return CacheNew(Register(std::move(made), RV3ResourceIndexBuffer, 1, gfx9::D3DPOOL_DEFAULT));
}

RV3SharedVBChunk* RV3ResourceManager::CreateSharedVBChunk(uint32_t fvf, uint32_t vertexCount,
                                                          const std::string& name) {
    auto made = std::make_unique<RV3SharedVBChunk>();
    made->SetName(name);
    made->SetDescription(fvf, gfx9::D3DXGetFVFVertexSize(fvf) * vertexCount);
    return CacheNew(Register(std::move(made), RV3ResourceVertexBuffer, 1, gfx9::D3DPOOL_DEFAULT));
}

RV3SharedVBChunk* RV3ResourceManager::CreateSharedVBChunkBySize(uint32_t size, const std::string& name) {
    auto made = std::make_unique<RV3SharedVBChunk>();
    made->SetName(name);
    // Format 0 still takes part in matching: PlaceSharedVBChunk pairs this chunk with buffers that
    // also report 0, not with those made for a particular vertex format.
    made->SetDescription(0, size);
    return CacheNew(Register(std::move(made), RV3ResourceVertexBuffer, 1, gfx9::D3DPOOL_DEFAULT));
}

RV3SharedIBChunk* RV3ResourceManager::CreateSharedIBChunk(uint32_t indexCount, const std::string& name) {
    auto made = std::make_unique<RV3SharedIBChunk>();
    made->SetName(name);
    made->SetCount(indexCount);
    return CacheNew(Register(std::move(made), RV3ResourceIndexBuffer, 1, gfx9::D3DPOOL_DEFAULT));
}

RV3SharedVBResource* RV3ResourceManager::CreateSharedVB(uint32_t size) {
    auto made = std::make_unique<RV3SharedVBResource>();
    made->SetDescription(0, size);
    // The shared kind differs from that of chunks and dynamic buffers; Unlink relies on it to find
    // the list this buffer must be taken from.
    RV3SharedVBResource* buffer = Register(std::move(made), RV3ResourceSharedVB, 1, gfx9::D3DPOOL_DEFAULT);
    m_sharedVBs.push_back(buffer);
    return CacheNew(buffer);
}

RV3SharedVBResource* RV3ResourceManager::CreateSharedVBForFVF(uint32_t fvf, uint32_t vertexCount) {
    auto made = std::make_unique<RV3SharedVBResource>();
    made->SetDescription(fvf, gfx9::D3DXGetFVFVertexSize(fvf) * vertexCount);
    RV3SharedVBResource* buffer = Register(std::move(made), RV3ResourceSharedVB, 1, gfx9::D3DPOOL_DEFAULT);
    m_sharedVBs.push_back(buffer);
    return CacheNew(buffer);
}

RV3SharedIBResource* RV3ResourceManager::CreateSharedIB(uint32_t indexCount) {
    auto made = std::make_unique<RV3SharedIBResource>();
    made->SetCount(indexCount);
    RV3SharedIBResource* buffer = Register(std::move(made), RV3ResourceSharedIB, 1, gfx9::D3DPOOL_DEFAULT);
    // Appending keeps creation order, which is the order in which PlaceSharedIBChunk tries the
    // buffers.
    m_sharedIBs.push_back(buffer);
    return CacheNew(buffer);
}

RV3DynamicTextureResource* RV3ResourceManager::CreateDynamicTexture(uint32_t width, uint32_t height, uint32_t format,
                                                                    uint32_t levels, const std::string& name) {
    auto made = std::make_unique<RV3DynamicTextureResource>();
    made->SetName(name);
    made->SetDescription(width, height, format, levels);
    return CacheNew(Register(std::move(made), RV3ResourceDynamicTexture, 1, gfx9::D3DPOOL_DEFAULT));
}

RV3TheoraTexture* RV3ResourceManager::CreateTheoraTexture(const std::string& name, uint32_t levels) {
    auto made = std::make_unique<RV3TheoraTexture>();
    made->SetName(name);
    made->SetDescription(0, 0, gfx9::D3DFMT_A8R8G8B8, levels);
    return CacheNew(Register(std::move(made), RV3ResourceDynamicTexture, 1, gfx9::D3DPOOL_DEFAULT));
}

RV3AVITexture* RV3ResourceManager::CreateAVITexture(const std::string& name, uint32_t levels) {
    auto made = std::make_unique<RV3AVITexture>();
    made->SetName(name);
    made->SetDescription(0, 0, gfx9::D3DFMT_A8R8G8B8, levels);
    return CacheNew(Register(std::move(made), RV3ResourceDynamicTexture, 1, gfx9::D3DPOOL_DEFAULT));
}

RV3RenderTextureResource* RV3ResourceManager::CreateRenderTexture(uint32_t width, uint32_t height, uint32_t format,
                                                                  uint32_t depthStencilFormat, uint32_t levels,
                                                                  const std::string& name) {
    auto made = std::make_unique<RV3RenderTextureResource>();
    made->SetName(name);
    made->SetDescription(width, height, format, depthStencilFormat, levels);
    // The class derives from the texture resource, but this kind keeps it out of the hint check in
    // FlushUnusedResources, so at count 0 it is deleted outright.
    return CacheNew(Register(std::move(made), RV3ResourceRenderTexture, 1, gfx9::D3DPOOL_DEFAULT));
}

RV3ScreenResource* RV3ResourceManager::CreateScreenResource(plat::Window* window, uint32_t depthStencilFormat) {
    auto made = std::make_unique<RV3ScreenResource>();
    // The setters have to come before CacheNew, which calls Cache at once.
    made->SetWindow(window);
    made->SetWindowed(true);
    made->SetPrimary(false);
    made->SetDepthStencilFormat(depthStencilFormat);
    return CacheNew(Register(std::move(made), RV3ResourceScreen, 1, gfx9::D3DPOOL_DEFAULT));
}

// First fit: a buffer that answers false is passed over for the next of the same format. No buffer
// is created when all decline, so the caller has to handle 0.
int32_t RV3ResourceManager::PlaceSharedVBChunk(RV3SharedVBChunk* chunk) {
    for (RV3SharedVBResource* buffer : m_sharedVBs)
        if (buffer->GetFVF() == chunk->GetFVF() && buffer->CacheChunk(chunk)) return 1;
    return 0;
}

int32_t RV3ResourceManager::PlaceSharedIBChunk(RV3SharedIBChunk* chunk) {
    for (RV3SharedIBResource* buffer : m_sharedIBs)
        if (buffer->CacheChunk(chunk)) return 1;
    return 0;
}

// Sorts each resource into one of three outcomes: left alone (count above 0, keep flag, or a hint
// that forbids clean-up), released but still registered (any other hint), or released and deleted.
// A texture at count 0 without hint or flag goes the last way, and its next GetTexture makes a new
// object with a new id.
int32_t RV3ResourceManager::FlushUnusedResources() {
    for (auto at = m_resources.begin(); at != m_resources.end();) {
        RV3Resource* resource = at->get();
        if (resource->GetRefCount() > 0 || (resource->GetFlags() & RV3Resource::kKeep)) {
            ++at;
            continue;
        }
        // A hinted texture keeps its object, id and cache entry: its hint
        // would be lost with it. One that must stay loaded is not touched.
        const auto* texture = resource->GetKind() == RV3ResourceTexture
                                  ? dynamic_cast<const RV3TextureResource*>(resource)
                                  : nullptr;
        const RV3TextureHint* hint = texture ? texture->GetHint() : nullptr;
        if (hint && !hint->allowCleanup) {
            ++at;
            continue;
        }
        {
            RV3ProfileScope section("flushresource", 175);
            RV3Profiler& profiler = RV3Profiler::Instance();
            // The text is built only while recording, which spares the string work on ordinary
            // passes.
            if (profiler.IsRecording())
                profiler.TagSection("Type: " + GetResourceKindName(resource->GetKind()) +
                                    ", Ref: " + std::to_string(resource->GetRefCount()) + ", File: " +
                                    resource->GetName() + " " + resource->DescribeStats());
            resource->Release();
        }
        if (hint) {
            ++at;
            continue;
        }
        Unlink(resource);
        // Unlink has to come first, as it reads the kind and name of the object deleted here. The
        // erase answers the next position, since the current iterator is no longer valid.
        at = m_resources.erase(at);
    }
    return 1;
}

void RV3ResourceManager::Unlink(RV3Resource* resource) {
    switch (resource->GetKind()) {
        case RV3ResourceTexture:
            EraseEntry(m_textureCache, resource->GetName(), resource);
            break;
        case RV3ResourceSurface:
            EraseEntry(m_surfaceCache, resource->GetName(), resource);
            break;
        // A deleted shared buffer must not be offered chunks any more.
        case RV3ResourceSharedVB:
            ErasePointer(m_sharedVBs, resource);
            break;
        case RV3ResourceSharedIB:
            ErasePointer(m_sharedIBs, resource);
            break;
        // The other kinds are in no cache or shared list, so erasing them from m_resources is
        // enough.
        default:
            break;
    }
}

// Counts, ids and cache entries stay as they are, so holders keep valid pointers. Direct3D 9
// refuses a reset while default-pool objects exist; nothing is created again here, that takes a
// later Cache on each resource.
int32_t RV3ResourceManager::ReleaseAll() {
    for (const auto& resource : m_resources) resource->Release();
    return 1;
}

void RV3ResourceManager::LockSharedBuffers(bool lock) {
    for (const auto& resource : m_resources) {
        void* ignored = nullptr;
        if (auto* vb = dynamic_cast<RV3SharedVBResource*>(resource.get())) {
            // The count check matters for a buffer made between the two calls: it was never
            // locked, has count 0 and is skipped. Each unlocking call undoes one lock per buffer,
            // not all of them.
            if (lock)
                vb->Lock(ignored);
            else if (vb->GetLockCount() > 0)
                vb->Unlock();
        } else if (auto* ib = dynamic_cast<RV3SharedIBResource*>(resource.get())) {
            if (lock)
                ib->Lock(ignored);
            else if (ib->GetLockCount() > 0)
                ib->Unlock();
        }
    }
}

void RV3ResourceManager::Shutdown() {
    // Cleared before the loop, so the Current functions answer null to the Release calls below. If
    // another manager has taken over since, its registration is left standing.
    if (g_instance == this) g_instance = nullptr;
    while (!m_resources.empty()) {
        // Release goes before the deletion because a resource's destructor frees only the
        // description. Reading the front anew each round holds no iterator across the call.
        m_resources.front()->Release();
        m_resources.pop_front();
    }
    // These lists and maps own nothing, and the loop has deleted the objects they point to, so
    // they are emptied as well.
    m_sharedVBs.clear();
    m_sharedIBs.clear();
    m_textureCache.clear();
    m_surfaceCache.clear();
}
