#pragma once
// The description of one object in video memory (texture, surface, vertex or
// index buffer, render texture, screen). The description outlives device
// loss: Cache creates the device object when it is missing, Release drops
// it and keeps everything needed to create it again. The resource manager
// registers resources, hands out their ids and is the only one to delete
// them, always after Release.

#include <cstdint>
#include <string>
#include <utility>

// Kind codes; GetResourceKindName gives their display names.
enum RV3ResourceKind : int32_t {
    RV3ResourceSurface        = 1,
    RV3ResourceTexture        = 2,
    RV3ResourceDynamicTexture = 3,
    RV3ResourceScreen         = 4,
    RV3ResourceVertexBuffer   = 5,
    RV3ResourceIndexBuffer    = 6,
    RV3ResourceRenderTexture  = 7,
    RV3ResourceSharedVB       = 0x10005,
    RV3ResourceSharedIB       = 0x10006,
};

class RV3Resource {
public:
    // Flag bit: the clean-up never touches the resource.
    static constexpr uint32_t kKeep = 2;

    // Everything zero, the name empty, no device object.
    RV3Resource() = default;
    // Frees the description only, never a device object.
    virtual ~RV3Resource();
    RV3Resource(const RV3Resource&) = delete;
    RV3Resource& operator=(const RV3Resource&) = delete;

    // Extra text for the resource's statistics line.
    virtual std::string DescribeStats() const;
    // Whether the device object exists.
    virtual bool IsCached() const = 0;
    // Creates or loads the device object when missing: 1, or 0 on failure.
    virtual int32_t Cache() = 0;
    // Frees the device object and keeps the description: 1.
    virtual int32_t Release();

    // One more reference held by a user; answers the new count.
    int32_t AddRef() { return ++m_refCount; }
    // A user lets go; answers the new count (the clean-up deletes at 0 or less).
    int32_t DecRef() { return --m_refCount; }

    int32_t GetKind() const { return m_kind; }
    int32_t GetId() const { return m_id; }
    const std::string& GetName() const { return m_name; }
    int32_t GetRefCount() const { return m_refCount; }
    int32_t GetPool() const { return m_pool; }
    uint32_t GetFlags() const { return m_flags; }

    // The manager and the makers of unregistered resources fill these in.
    void SetKind(int32_t kind) { m_kind = kind; }
    void SetId(int32_t id) { m_id = id; }
    void SetName(std::string name) { m_name = std::move(name); }
    void SetRefCount(int32_t count) { m_refCount = count; }
    void SetPool(int32_t pool) { m_pool = pool; }
    void SetFlags(uint32_t flags) { m_flags = flags; }

private:
    int32_t     m_kind = 0;
    int32_t     m_id = 0;        // 0: not made by the manager
    std::string m_name;          // texture file names are stored lower-case
    int32_t     m_refCount = 0;
    int32_t     m_pool = 0;      // D3DPOOL used when the device object is made
    uint32_t    m_flags = 0;
};
