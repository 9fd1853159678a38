#pragma once
// The GL copies of a device's vertex and index buffers. A buffer gets its GL
// object the first time a draw needs it, filled from the CPU copy; after
// that each writing lock sends, at unlock, the ranges noted as written
// (VertexBuffer::NoteWrite) or else the range it locked, orphaning the GL
// store first under D3DLOCK_DISCARD so that a draw still reading the old
// content is not waited for.

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/MemResource.h"
#include "platform/gfx9/gl/GlApi.h"

namespace gfx9::gl {

class GlBuffers {
public:
    GlBuffers() = default;
    ~GlBuffers();
    GlBuffers(const GlBuffers&) = delete;
    GlBuffers& operator=(const GlBuffers&) = delete;

    // The GL buffer mirroring `buffer`, made and filled at the first call.
    GLuint Mirror(Resource& buffer, const MemBuffer& memory);

    void Locked(Resource& buffer, uint32_t offset, uint32_t size, uint32_t flags);
    void Written(Resource& buffer, uint32_t offset, uint32_t size);
    void Unlocked(Resource& buffer, const MemBuffer& memory);
    // Drops the GL copy of a buffer that goes away; answers its name (0 when
    // it had none) so that bindings of it can be forgotten.
    GLuint Forget(const Unknown* buffer);

private:
    using Range = std::pair<uint32_t, uint32_t>;  // offset, size

    struct GlBuffer {
        GLuint name = 0;
        GLenum usage = GL_STATIC_DRAW;
        bool discard = false;
        bool writing = false;
        std::vector<Range> locked;
        std::vector<Range> written;
    };

    std::unordered_map<const Unknown*, GlBuffer> buffers_;  // looked up, never listed
};

}  // namespace gfx9::gl
