/*
 * Holds a GL image for each CPU image store that GL uses and moves pixels between the two. Mirror
 * creates the GL image on first use and uploads all of it; later CPU writes arrive through a
 * Locking and Unlocked pair or through SendRegion. Drawing goes the other way, and lazily:
 * MarkDrawn flags a face and level as newer in GL, and the next lock of it reads the pixels back
 * unless it discards them. The maps are keyed by store address, so Forget must run before a store
 * goes away.
 */
#include "platform/gfx9/gl/GlImages.h"

#include <algorithm>

#include "platform/gfx9/ImagePixels.h"
#include "platform/gfx9/gl/GlLimits.h"
#include "platform/gfx9/null/NullImageStore.h"

namespace gfx9::gl {

namespace {

// Divides by 2^shift rounding up: 5 at shift 1 gives (5 + 1) / 2 = 3. The sum is 64 bits wide, so
// a value near the 32-bit limit cannot wrap.
uint32_t CeilShift(uint32_t value, uint32_t shift) {
    const uint64_t unit = uint64_t{1} << std::min<uint32_t>(shift, 31);
    return static_cast<uint32_t>((value + unit - 1) / unit);
}

// The part of a level that a level-0 box covers.
D3DBOX LevelBox(const MemImage& image, uint32_t level, const Box& level0) {
    // Rounds outward, so every texel the box touches is covered: 3..5 at level 1 becomes 1..3.
    // Clamping to the level can leave nothing: 4..5 of a 5-wide image, where level 1 is 2 wide,
    // gives 2..2, which SendBox skips.
    const uint32_t shift = std::min<uint32_t>(level, 31);
    D3DBOX box{};
    box.Left = std::min(level0.left >> shift, image.Width(level));
    box.Top = std::min(level0.top >> shift, image.Height(level));
    box.Front = std::min(level0.front >> shift, image.Depth(level));
    box.Right = std::min(std::max(CeilShift(level0.right, shift), box.Left + 1), image.Width(level));
    box.Bottom = std::min(std::max(CeilShift(level0.bottom, shift), box.Top + 1), image.Height(level));
    box.Back = std::min(std::max(CeilShift(level0.back, shift), box.Front + 1), image.Depth(level));
    return box;
}

D3DBOX WholeLevel(const MemImage& image, uint32_t level) {
    // D3DBOX lists left, top, right and bottom before front and back, so the depth pair comes
    // last.
    return D3DBOX{0, 0, image.Width(level), image.Height(level), 0, image.Depth(level)};
}

// The default serves surfaces outside any texture. Depth ones become renderbuffers; colour ones
// become 2D textures, which ReadBack can handle, while it passes over renderbuffers.
GLenum TargetFor(D3DRESOURCETYPE kind, const GlFormat& format) {
    switch (kind) {
    case D3DRTYPE_CUBETEXTURE: return GL_TEXTURE_CUBE_MAP;
    case D3DRTYPE_VOLUMETEXTURE: return GL_TEXTURE_3D;
    case D3DRTYPE_TEXTURE: return GL_TEXTURE_2D;
    default: return format.Depth() ? GL_RENDERBUFFER : GL_TEXTURE_2D;
    }
}

// Tight rows starting at the box's corner, as the CPU copy lays them out.
void SetUnpackBox(const MemImage& cpu, uint32_t level, const D3DBOX& box) {
    // Rows are tight: a 5-pixel R8G8B8 row has 15 bytes, and GL's default alignment of 4 would
    // step 16. Uploads pass the start of the level, and the skips move to the corner: Left 8 and
    // Top 2 in a 64-wide level start 2 * 64 + 8 = 136 pixels in. This state is global to the
    // context, so it has to be reset after use.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(cpu.Width(level)));
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, static_cast<GLint>(cpu.Height(level)));
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, static_cast<GLint>(box.Left));
    glPixelStorei(GL_UNPACK_SKIP_ROWS, static_cast<GLint>(box.Top));
    glPixelStorei(GL_UNPACK_SKIP_IMAGES, static_cast<GLint>(box.Front));
}

// DXT has no 3D form in GL; volumes of it go up decoded.
bool DecodedOnUpload(const GlImage& image) { return image.format->Compressed() && image.target == GL_TEXTURE_3D; }

// Decodes slice by slice into tight 4-byte BGRA pixels. The sizes are computed as size_t, so that
// a large volume does not overflow 32 bits.
std::vector<uint8_t> DecodeVolumeLevel(const MemImage& cpu, uint32_t level) {
    const uint32_t w = cpu.Width(level), h = cpu.Height(level), d = cpu.Depth(level);
    std::vector<uint8_t> bgra(static_cast<std::size_t>(w) * h * d * 4);
    for (uint32_t z = 0; z < d; ++z)
        DecodePixels(cpu.Format(), cpu.Data(0, level) + static_cast<std::size_t>(z) * cpu.SlicePitch(level),
                     cpu.RowPitch(level), w, h, bgra.data() + static_cast<std::size_t>(z) * w * h * 4);
    return bgra;
}

}  // namespace

// GL numbers the six cube faces consecutively in Direct3D's order (+X, -X, +Y, -Y, +Z, -Z), so
// face 3 is negative Y.
GLenum GlImage::FaceTarget(uint32_t face) const {
    return target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target;
}

// The GL context must still be current here.
GlImages::~GlImages() {
    for (auto& [store, image] : images_) {
        if (image.IsTexture())
            glDeleteTextures(1, &image.name);
        else
            glDeleteRenderbuffers(1, &image.name);
    }
    if (readFramebuffer_) glDeleteFramebuffers(1, &readFramebuffer_);
}

GlImage* GlImages::Find(const null::NullImageStore& store) {
    auto it = images_.find(&store);
    return it == images_.end() ? nullptr : &it->second;
}

GlImage& GlImages::Mirror(null::NullImageStore& store, D3DRESOURCETYPE kind) {
    // The kind matters only on the first call for a store; afterwards the existing image is
    // returned whatever kind is passed.
    if (GlImage* found = Find(store)) return *found;
    const MemImage& cpu = store.Image();
    GlImage image;
    // Precondition: the format is one that FindGlFormat lists, as the result is dereferenced on
    // the next line.
    image.format = FindGlFormat(cpu.Format());
    image.target = TargetFor(kind, *image.format);
    image.faces = cpu.Faces();
    image.levels = cpu.Levels();
    // One flag per face and level at face * levels + level: with 10 levels, face 2 level 3 is
    // entry 23. Zero says that the CPU copy is up to date.
    image.drawn.assign(static_cast<std::size_t>(image.faces) * image.levels, 0);
    const bool texture = kind == D3DRTYPE_TEXTURE || kind == D3DRTYPE_CUBETEXTURE || kind == D3DRTYPE_VOLUMETEXTURE;
    // Render targets stay linear: they are read back as they were drawn.
    image.srgb = texture && limits_.srgbDecode && image.format->srgbFormat != 0 &&
                 !(store.Usage() & D3DUSAGE_RENDERTARGET) && !DecodedOnUpload(image);
    // The choice is final, since the storage is allocated with it. Volumes of DXT are stored as
    // RGBA8 to match the decoded pixels that Create and SendBox send.
    image.internalFormat = DecodedOnUpload(image) ? GL_RGBA8
                           : image.srgb           ? image.format->srgbFormat
                                                  : image.format->internalFormat;
    Create(image, cpu);
    // GlFramebuffer keeps pointers to these entries, so images_ has to be a container that does
    // not move its elements when others are added.
    return images_.emplace(&store, std::move(image)).first->second;
}

void GlImages::Create(GlImage& image, const MemImage& cpu) {
    const GlFormat& format = *image.format;
    // A renderbuffer gets storage only; its contents are undefined until something is cleared or
    // drawn.
    if (!image.IsTexture()) {
        glGenRenderbuffers(1, &image.name);
        glBindRenderbuffer(GL_RENDERBUFFER, image.name);
        glRenderbufferStorage(GL_RENDERBUFFER, image.internalFormat, static_cast<GLsizei>(cpu.Width()),
                              static_cast<GLsizei>(cpu.Height()));
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        return;
    }
    glGenTextures(1, &image.name);
    // Working on the scratch unit leaves the texture bindings of the other units alone. The active
    // unit stays changed on return.
    glActiveTexture(GL_TEXTURE0 + kScratchUnit);
    glBindTexture(image.target, image.name);
    glTexParameteri(image.target, GL_TEXTURE_BASE_LEVEL, 0);
    // GL's default maximum level is 1000; without this limit a texture with a shortened mip chain
    // would be incomplete and could not be sampled properly.
    glTexParameteri(image.target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(image.levels - 1));
    glTexParameteriv(image.target, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle.data());
    SetUnpackBox(cpu, 0, D3DBOX{});
    // A row length of 0 means the width given to each upload, so one setting fits all the levels,
    // each with its own width.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    for (uint32_t face = 0; face < image.faces; ++face)
        for (uint32_t level = 0; level < image.levels; ++level) {
            const auto w = static_cast<GLsizei>(cpu.Width(level)), h = static_cast<GLsizei>(cpu.Height(level));
            const auto d = static_cast<GLsizei>(cpu.Depth(level));
            // Depth images start empty: nothing reads their CPU copy back.
            const uint8_t* data = format.Depth() ? nullptr : cpu.Data(face, level);
            if (DecodedOnUpload(image)) {
                const std::vector<uint8_t> bgra = DecodeVolumeLevel(cpu, level);
                glTexImage3D(GL_TEXTURE_3D, static_cast<GLint>(level), GL_RGBA8, w, h, d, 0, GL_BGRA,
                             GL_UNSIGNED_BYTE, bgra.data());
            } else if (format.Compressed()) {
                glCompressedTexImage2D(image.FaceTarget(face), static_cast<GLint>(level), image.internalFormat, w, h,
                                       0, static_cast<GLsizei>(cpu.LevelBytes(level)), data);
            } else if (image.target == GL_TEXTURE_3D) {
                glTexImage3D(GL_TEXTURE_3D, static_cast<GLint>(level), static_cast<GLint>(image.internalFormat), w,
                             h, d, 0, format.uploadFormat, format.uploadType, data);
            } else {
                glTexImage2D(image.FaceTarget(face), static_cast<GLint>(level),
                             static_cast<GLint>(image.internalFormat), w, h, 0, format.uploadFormat,
                             format.uploadType, data);
            }
        }
    glBindTexture(image.target, 0);
}

void GlImages::SendBox(const GlImage& image, const MemImage& cpu, uint32_t face, uint32_t level,
                       const D3DBOX& box) {
    const GlFormat& format = *image.format;
    // Renderbuffers and depth images take no CPU pixels, and an empty box has nothing to send.
    if (!image.IsTexture() || format.Depth() || box.Left >= box.Right || box.Top >= box.Bottom) return;
    glActiveTexture(GL_TEXTURE0 + kScratchUnit);
    glBindTexture(image.target, image.name);
    const auto lvl = static_cast<GLint>(level);
    if (DecodedOnUpload(image)) {
        // The box is ignored on this path: the whole level is decoded and sent again.
        const std::vector<uint8_t> bgra = DecodeVolumeLevel(cpu, level);
        SetUnpackBox(cpu, 0, D3DBOX{});
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
        glTexSubImage3D(GL_TEXTURE_3D, lvl, 0, 0, 0, static_cast<GLsizei>(cpu.Width(level)),
                        static_cast<GLsizei>(cpu.Height(level)), static_cast<GLsizei>(cpu.Depth(level)), GL_BGRA,
                        GL_UNSIGNED_BYTE, bgra.data());
    } else if (format.Compressed()) {
        // Block rows are not contiguous for a part of a level; the level goes whole.
        glCompressedTexSubImage2D(image.FaceTarget(face), lvl, 0, 0, static_cast<GLsizei>(cpu.Width(level)),
                                  static_cast<GLsizei>(cpu.Height(level)), image.internalFormat,
                                  static_cast<GLsizei>(cpu.LevelBytes(level)), cpu.Data(face, level));
    } else {
        // The data pointer below stays at the start of the level, because the skips set here
        // already lead to the box.
        SetUnpackBox(cpu, level, box);
        const auto w = static_cast<GLsizei>(box.Right - box.Left), h = static_cast<GLsizei>(box.Bottom - box.Top);
        if (image.target == GL_TEXTURE_3D)
            glTexSubImage3D(GL_TEXTURE_3D, lvl, static_cast<GLint>(box.Left), static_cast<GLint>(box.Top),
                            static_cast<GLint>(box.Front), w, h, static_cast<GLsizei>(box.Back - box.Front),
                            format.uploadFormat, format.uploadType, cpu.Data(face, level));
        else
            glTexSubImage2D(image.FaceTarget(face), lvl, static_cast<GLint>(box.Left), static_cast<GLint>(box.Top),
                            w, h, format.uploadFormat, format.uploadType, cpu.Data(face, level));
    }
    // Skips left over from this box would shift the next upload made elsewhere.
    SetUnpackBox(cpu, 0, D3DBOX{});
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    glBindTexture(image.target, 0);
}

void GlImages::ReadBack(GlImage& image, MemImage& cpu, uint32_t face, uint32_t level) {
    uint8_t& drawn = image.drawn[face * image.levels + level];
    // Without drawing since the last copy, the CPU pixels are current, and the slow glReadPixels
    // is spared.
    if (!drawn) return;
    drawn = 0;
    const GlFormat& format = *image.format;
    if (!image.IsTexture() || format.Depth() || format.Compressed()) return;
    // The read binding is saved and put back at the end, so the caller's framebuffer setup
    // survives a lock in the middle of a frame.
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    if (!readFramebuffer_) glGenFramebuffers(1, &readFramebuffer_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, image.FaceTarget(face), image.name,
                           static_cast<GLint>(level));
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Row 0 of the framebuffer is the top of the image (upper-left clip
    // origin), as in the CPU copy: no rows to turn over.
    glReadPixels(0, 0, static_cast<GLsizei>(cpu.Width(level)), static_cast<GLsizei>(cpu.Height(level)),
                 format.uploadFormat, format.uploadType, cpu.Data(face, level));
    // A deleted texture stays alive while a framebuffer that is not bound still holds it, so the
    // image is detached at once.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, image.FaceTarget(face), 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
}

void GlImages::Locking(null::NullImageStore& store, uint32_t face, uint32_t level, const D3DBOX& box,
                       uint32_t flags) {
    GlImage* image = Find(store);
    // Without a GL image there is nothing to keep in step; Mirror uploads the CPU copy as it
    // stands when it first needs one.
    if (!image) return;
    // DISCARD gives up the old contents, so pixels drawn by GL are dropped instead of read back.
    if (flags & D3DLOCK_DISCARD)
        image->drawn[face * image->levels + level] = 0;
    else
        ReadBack(*image, store.Image(), face, level);
    // Read-only locks leave no record, so Unlocked sends nothing for them.
    if (!(flags & D3DLOCK_READONLY)) locks_[LevelKey{&store, face, level}] = PendingLock{box, flags};
}

void GlImages::Unlocked(null::NullImageStore& store, uint32_t face, uint32_t level) {
    auto it = locks_.find(LevelKey{&store, face, level});
    if (it == locks_.end()) return;
    // After a discard the CPU copy may differ from GL outside the locked box as well, because
    // nothing was read back; the whole level has to go up.
    const D3DBOX box = (it->second.flags & D3DLOCK_DISCARD) ? WholeLevel(store.Image(), level) : it->second.box;
    // The box was copied out above, since erasing invalidates the iterator. The record goes even
    // if the GL image no longer exists.
    locks_.erase(it);
    if (GlImage* image = Find(store)) SendBox(*image, store.Image(), face, level, box);
}

void GlImages::SendRegion(null::NullImageStore& store, uint32_t face, const Box& level0Box) {
    GlImage* image = Find(store);
    if (!image || level0Box.Empty()) return;
    const MemImage& cpu = store.Image();
    for (uint32_t level = 0; level < cpu.Levels(); ++level) {
        // From here on the CPU copy counts as the newer one; a flag left set would make the next
        // lock overwrite it with GL's pixels.
        image->drawn[face * image->levels + level] = 0;
        SendBox(*image, cpu, face, level, LevelBox(cpu, level, level0Box));
    }
}

void GlImages::MarkDrawn(GlImage& image, uint32_t face, uint32_t level) {
    image.drawn[face * image.levels + level] = 1;
}

std::pair<GLenum, GLuint> GlImages::Forget(const null::NullImageStore& store) {
    // A new store could get the same address, and a leftover lock would then be taken for its own.
    // erase returns the next iterator, which keeps the loop valid.
    for (auto it = locks_.begin(); it != locks_.end();)
        it = std::get<0>(it->first) == &store ? locks_.erase(it) : std::next(it);
    auto it = images_.find(&store);
    if (it == images_.end()) return {0, 0};
    const GlImage& image = it->second;
    // Copied before the erase, as `image` refers into the map. The caller can use the pair to drop
    // its own records of the name, as GlFramebuffer::Forget does; a pair of zeros says that the
    // store had no GL image.
    const std::pair<GLenum, GLuint> forgotten{image.target, image.name};
    if (image.IsTexture())
        glDeleteTextures(1, &image.name);
    else
        glDeleteRenderbuffers(1, &image.name);
    images_.erase(it);
    return forgotten;
}

}  // namespace gfx9::gl
