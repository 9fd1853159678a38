/*
 * Keeps a GL buffer for each Direct3D buffer that a draw has used, and brings it up to date when a
 * writing lock ends. Locked opens a write and notes its range, Written narrows it, and Unlocked
 * uploads and resets the notes. Until Mirror has made the GL buffer the lock calls do nothing,
 * since Mirror uploads the whole CPU copy anyway. Mirror, Unlocked, Forget and the destructor call
 * GL, so the context must be current for them.
 */
#include "platform/gfx9/gl/GlBuffers.h"

namespace gfx9::gl {

namespace {

// Any other resource, or a failed GetDesc, counts as usage 0, which Mirror turns into
// GL_STATIC_DRAW.
uint32_t UsageOf(Resource& buffer) {
    if (auto* vb = dynamic_cast<VertexBuffer*>(&buffer)) {
        D3DVERTEXBUFFER_DESC desc{};
        if (SUCCEEDED(vb->GetDesc(&desc))) return desc.Usage;
    } else if (auto* ib = dynamic_cast<IndexBuffer*>(&buffer)) {
        D3DINDEXBUFFER_DESC desc{};
        if (SUCCEEDED(ib->GetDesc(&desc))) return desc.Usage;
    }
    return 0;
}

}  // namespace

GlBuffers::~GlBuffers() {
    for (auto& [owner, buffer] : buffers_) glDeleteBuffers(1, &buffer.name);
}

GLuint GlBuffers::Mirror(Resource& buffer, const MemBuffer& memory) {
    auto it = buffers_.find(&buffer);
    if (it != buffers_.end()) return it->second.name;
    GlBuffer made;
    made.usage = (UsageOf(buffer) & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    glGenBuffers(1, &made.name);
    // The copy-write target leaves the array and element bindings alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, made.name);
    glBufferData(GL_COPY_WRITE_BUFFER, memory.Size(), memory.Data(), made.usage);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return buffers_.emplace(&buffer, made).first->second.name;
}

void GlBuffers::Locked(Resource& buffer, uint32_t offset, uint32_t size, uint32_t flags) {
    auto it = buffers_.find(&buffer);
    if (it == buffers_.end() || (flags & D3DLOCK_READONLY)) return;
    GlBuffer& mirror = it->second;
    mirror.writing = true;
    // Once set, the discard holds until the unlock, even if a further lock comes without the flag.
    mirror.discard = mirror.discard || (flags & D3DLOCK_DISCARD) != 0;
    mirror.locked.emplace_back(offset, size);
}

void GlBuffers::Written(Resource& buffer, uint32_t offset, uint32_t size) {
    auto it = buffers_.find(&buffer);
    if (it != buffers_.end() && it->second.writing) it->second.written.emplace_back(offset, size);
}

void GlBuffers::Unlocked(Resource& buffer, const MemBuffer& memory) {
    auto it = buffers_.find(&buffer);
    if (it == buffers_.end() || !it->second.writing) return;
    GlBuffer& mirror = it->second;
    glBindBuffer(GL_COPY_WRITE_BUFFER, mirror.name);
    // This branch runs at most once per buffer, as the usage is dynamic afterwards; the whole
    // upload makes the noted ranges unnecessary.
    if (mirror.usage == GL_STATIC_DRAW) {
        // A buffer written again after it was made is not static, whatever its
        // Direct3D usage said: it is given again whole under the usage that
        // expects updates (the drivers' performance notes on every update of a
        // static buffer are about this hint).
        mirror.usage = GL_DYNAMIC_DRAW;
        glBufferData(GL_COPY_WRITE_BUFFER, memory.Size(), memory.Data(), mirror.usage);
    } else {
        if (mirror.discard) glBufferData(GL_COPY_WRITE_BUFFER, memory.Size(), nullptr, mirror.usage);
        // Noted writes replace the locked ranges: a lock of 4096 bytes with one note (256, 64)
        // sends only 64 bytes from offset 256.
        for (const auto& [offset, size] : mirror.written.empty() ? mirror.locked : mirror.written)
            if (size) glBufferSubData(GL_COPY_WRITE_BUFFER, offset, size, memory.Data() + offset);
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    mirror.writing = false;
    mirror.discard = false;
    mirror.locked.clear();
    mirror.written.clear();
}

GLuint GlBuffers::Forget(const Unknown* buffer) {
    auto it = buffers_.find(buffer);
    if (it == buffers_.end()) return 0;
    const GLuint name = it->second.name;
    glDeleteBuffers(1, &name);
    // The map is keyed by address, so the entry must go before a new buffer can be created at the
    // same one.
    buffers_.erase(it);
    return name;
}

}  // namespace gfx9::gl
