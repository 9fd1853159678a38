#pragma once
// The GL copies of a device's images. Each texture, back buffer or
// depth-stencil surface gets its GL object the first time a draw needs it,
// filled from the CPU copy. From then on the CPU copy leads for whatever a
// lock writes (the locked region goes up at unlock, UpdateTexture sends its
// dirty region), and the GL object leads for what is drawn into it: a
// level drawn into is read back with glReadPixels before it is next locked.
//
// Textures are bound on a unit of their own (kScratchUnit) while they are
// made or filled, so the units the pipeline binds are never disturbed.

#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/gfx9/MemResource.h"
#include "platform/gfx9/gl/GlApi.h"
#include "platform/gfx9/gl/GlFormat.h"

namespace gfx9::null {
class NullImageStore;
}

namespace gfx9::gl {

struct GlLimits;

struct GlImage {
    GLenum target = 0;          // GL_TEXTURE_2D, _CUBE_MAP, _3D, or GL_RENDERBUFFER
    GLuint name = 0;
    const GlFormat* format = nullptr;
    GLenum internalFormat = 0;  // what the GL object was made with
    uint32_t faces = 1;
    uint32_t levels = 1;
    uint32_t baseLevel = 0;     // GL_TEXTURE_BASE_LEVEL now
    bool srgb = false;          // made with the format's sRGB twin
    std::vector<uint8_t> drawn; // per face and level: drawn into since last read back

    bool IsTexture() const { return target != GL_RENDERBUFFER; }
    // The target of one face: a cube face, or the texture's own target.
    GLenum FaceTarget(uint32_t face) const;
};

class GlImages {
public:
    // The unit textures are bound on while they are made or filled.
    static constexpr uint32_t kScratchUnit = 16;

    explicit GlImages(const GlLimits& limits) : limits_(limits) {}
    ~GlImages();
    GlImages(const GlImages&) = delete;
    GlImages& operator=(const GlImages&) = delete;

    // The GL copy of an image, made and filled at the first call. `kind` is
    // the resource type of the owning texture, or D3DRTYPE_SURFACE for a
    // surface of its own (a depth surface of its own becomes a renderbuffer).
    GlImage& Mirror(null::NullImageStore& store, D3DRESOURCETYPE kind);
    // The GL copy, or null when none was made.
    GlImage* Find(const null::NullImageStore& store);

    // A level is about to be locked: brings its CPU copy up to date when it
    // was drawn into, and notes what a writing lock covers.
    void Locking(null::NullImageStore& store, uint32_t face, uint32_t level, const D3DBOX& box, uint32_t flags);
    // A lock ended: sends what it covered.
    void Unlocked(null::NullImageStore& store, uint32_t face, uint32_t level);
    // Sends the part of every level that a level-0 box covers.
    void SendRegion(null::NullImageStore& store, uint32_t face, const Box& level0Box);
    // Notes that a level was drawn into.
    void MarkDrawn(GlImage& image, uint32_t face, uint32_t level);
    // Drops the GL copy of an image that goes away; answers its target and
    // name (0 when it had none) so that bindings of it can be forgotten.
    std::pair<GLenum, GLuint> Forget(const null::NullImageStore& store);

private:
    struct PendingLock {
        D3DBOX box;
        uint32_t flags;
    };
    using LevelKey = std::tuple<const null::NullImageStore*, uint32_t, uint32_t>;

    void Create(GlImage& image, const MemImage& cpu);
    void SendBox(const GlImage& image, const MemImage& cpu, uint32_t face, uint32_t level, const D3DBOX& box);
    void ReadBack(GlImage& image, MemImage& cpu, uint32_t face, uint32_t level);

    const GlLimits& limits_;
    std::unordered_map<const null::NullImageStore*, GlImage> images_;  // looked up, never listed
    std::map<LevelKey, PendingLock> locks_;
    GLuint readFramebuffer_ = 0;
};

}  // namespace gfx9::gl
