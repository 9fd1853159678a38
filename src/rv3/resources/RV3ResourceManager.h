#pragma once
// The one registry of resources: hands out ids, keeps the texture and
// surface caches by lower-case name, makes every kind of resource through
// its factories, owns the shared vertex and index buffers that chunks are
// carved from, deletes unreferenced resources in its periodic clean-up,
// releases every device object before a device reset, reads the texture
// hints and prints statistics.
//
// From Init until it is destroyed, the manager is reachable process-wide;
// resources reach the graphics device through it (manager, application,
// display, device). When any link is missing there is no device, and device
// operations answer failure instead of raising.
//
// Reference counts: GetTexture adds one per call, every factory returns its
// object with one reference for the caller. A holder that lets go calls
// DecRef; only the clean-up and the destructor delete a registered resource.

#include <cstdint>
#include <iosfwd>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx9/Gfx9.h"

class RV3BoundStateCache;
class RV3FileManager;
class RV3ResourceHost;
class RV3Resource;
class RV3TextureResource;
class RV3DynamicTextureResource;
class RV3RenderTextureResource;
class RV3ScreenResource;
class RV3TheoraTexture;
class RV3AVITexture;
class RV3SurfaceResource;
class RV3DynamicVBResource;
class RV3DynamicIBResource;
class RV3SharedVBResource;
class RV3SharedIBResource;
class RV3SharedVBChunk;
class RV3SharedIBChunk;

class RV3ResourceManager {
public:
    // GetTexture and GetSurface flags.
    static constexpr uint32_t kRegisterOnly = 1;  // register, do not load now
    static constexpr uint32_t kKeep = 2;          // the clean-up never touches it (at creation only)
    static constexpr uint32_t kNoMipMaps = 4;     // a hint that asks for one level

    using ResourceList = std::list<std::unique_ptr<RV3Resource>>;

    // Empty lists and maps, no application, detail scale 1.0, last id 0.
    RV3ResourceManager();
    // Releases and deletes every resource, in creation order.
    ~RV3ResourceManager();
    RV3ResourceManager(const RV3ResourceManager&) = delete;
    RV3ResourceManager& operator=(const RV3ResourceManager&) = delete;

    // Keeps the application and becomes the process-wide manager: 1.
    int32_t Init(RV3ResourceHost* app);

    // The process-wide manager, or null. Resources reach the device through
    // it, so it is a process global by design: set by Init, cleared at shutdown.
    static RV3ResourceManager* Instance();
    // The device through manager and application, or null.
    static gfx9::Device* CurrentDevice();
    // The application's record of bound device state, or null.
    static RV3BoundStateCache* CurrentStateCache();
    // The application's file manager, or null.
    static RV3FileManager* CurrentFileManager();

    // The texture of that file (letter case ignored), registered on first
    // request, with one more reference; loaded unless kRegisterOnly. Null for
    // an empty name. A load that raises takes the reference back first.
    RV3TextureResource* GetTexture(const std::string& name, uint32_t flags);
    // GetTexture's twin over the surface cache: a system-memory surface of
    // that size and format read from the file.
    RV3SurfaceResource* GetSurface(const std::string& name, uint32_t width, uint32_t height, uint32_t format,
                                   uint32_t flags);
    // A nameless surface from the device, registered only when the device made it.
    RV3SurfaceResource* CreateSurface(uint32_t width, uint32_t height, uint32_t format, int32_t pool);

    // Each registers the object with one reference and the next id, calls
    // its Cache and returns it; when Cache raises, the reference is taken
    // back before the exception passes on.
    RV3DynamicVBResource* CreateDynamicVBResource(uint32_t fvf, uint32_t vertexCount, const std::string& name);
    RV3DynamicVBResource* CreateDynamicVBResourceBySize(uint32_t size, const std::string& name);
    RV3DynamicIBResource* CreateDynamicIBResource(uint32_t indexCount, const std::string& name);
    RV3SharedVBChunk* CreateSharedVBChunk(uint32_t fvf, uint32_t vertexCount, const std::string& name);
    RV3SharedVBChunk* CreateSharedVBChunkBySize(uint32_t size, const std::string& name);
    RV3SharedIBChunk* CreateSharedIBChunk(uint32_t indexCount, const std::string& name);
    RV3SharedVBResource* CreateSharedVB(uint32_t size);
    RV3SharedVBResource* CreateSharedVBForFVF(uint32_t fvf, uint32_t vertexCount);
    RV3SharedIBResource* CreateSharedIB(uint32_t indexCount);
    RV3DynamicTextureResource* CreateDynamicTexture(uint32_t width, uint32_t height, uint32_t format, uint32_t levels,
                                                    const std::string& name);
    // Video textures of that file: 32-bit ARGB, sized by the file when cached.
    RV3TheoraTexture* CreateTheoraTexture(const std::string& name, uint32_t levels);
    RV3AVITexture* CreateAVITexture(const std::string& name, uint32_t levels);
    RV3RenderTextureResource* CreateRenderTexture(uint32_t width, uint32_t height, uint32_t format,
                                                  uint32_t depthStencilFormat, uint32_t levels, const std::string& name);
    // A windowed screen for another window than the display's, with its own
    // swap chain (and a depth-stencil surface unless the format is 0).
    RV3ScreenResource* CreateScreenResource(plat::Window* window, uint32_t depthStencilFormat);

    // Offers the chunk to the shared buffers of its format, in creation
    // order, until one takes it: 1, else 0. A buffer that raises ends the search.
    int32_t PlaceSharedVBChunk(RV3SharedVBChunk* chunk);
    // Offers the chunk to the shared index buffers in creation order: 1, else 0.
    int32_t PlaceSharedIBChunk(RV3SharedIBChunk* chunk);

    // Releases or deletes every resource nobody holds: 1.
    int32_t FlushUnusedResources();
    // Releases every resource, in list order: 1.
    int32_t ReleaseAll();
    // Locks every shared buffer, or unlocks those that are locked.
    void LockSharedBuffers(bool lock);
    // Writes StatsText to standard output, or to the stream.
    void PrintStats() const;
    void PrintStats(std::ostream& out) const;
    // Every resource's line and the shared-buffer table.
    std::string StatsText() const;
    // Sums over the shared vertex buffers of one format, in bytes.
    void GetSharedVBStats(uint32_t fvf, uint32_t& total, uint32_t& free, uint32_t& totalChunks, uint32_t& freeChunks,
                          uint32_t& largest) const;
    // Sums over the shared index buffers, in indices; totalChunks counts
    // placed chunks and free blocks together.
    void GetSharedIBStats(uint32_t& total, uint32_t& free, uint32_t& totalChunks, uint32_t& freeChunks,
                          uint32_t& largest) const;
    // The display name of a kind code ("Texture" ...), "Unknown" for others.
    static std::string GetResourceKindName(int32_t kind);

    // Reads the hints file through the file manager: true when it was found
    // and its root is "texturehints".
    bool LoadTextureHints(const std::string& path);
    // Sets the named switch that hints may require (exact name); a name no
    // hint required yet gets an entry of its own.
    void SetHintSetting(const std::string& name, bool value);
    // The named switch, or null when there is none.
    const bool* FindHintSetting(const std::string& name) const;

    float GetTextureDetailScale() const { return m_textureDetailScale; }
    void SetTextureDetailScale(float scale) { m_textureDetailScale = scale; }
    // A new id, for resources made outside the manager.
    int32_t NextId() { return ++m_lastId; }
    // Every registered resource, in creation order.
    const ResourceList& GetResources() const { return m_resources; }
    RV3ResourceHost* GetApp() const { return m_app; }

private:
    // Appends the resource to the list with the given kind, the next id,
    // the reference count and the pool; answers it.
    template <class T>
    T* Register(std::unique_ptr<T> resource, int32_t kind, int32_t refCount, int32_t pool);
    // Calls Cache on a new factory product, taking the caller's reference
    // back when it raises.
    template <class T>
    T* CacheNew(T* resource);
    // Drops a resource's cache entry and shared-list entry before it is deleted.
    void Unlink(RV3Resource* resource);
    // The settings entry of that name, made (off) when missing.
    bool* HintSetting(const std::string& name);
    // Releases and deletes everything.
    void Shutdown();

    RV3ResourceHost*                            m_app = nullptr;  // not owned
    ResourceList                                m_resources;      // owning, creation order
    std::map<std::string, RV3SurfaceResource*>  m_surfaceCache;   // lower-case names
    std::map<std::string, RV3TextureResource*>  m_textureCache;   // lower-case file names
    std::vector<RV3SharedVBResource*>           m_sharedVBs;      // creation order
    std::vector<RV3SharedIBResource*>           m_sharedIBs;      // creation order
    float                                       m_textureDetailScale = 1.0f;
    int32_t                                     m_lastId = 0;
    std::map<std::string, bool>                 m_hintSettings;   // hints point at the values
};
