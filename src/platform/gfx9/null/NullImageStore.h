#pragma once
// The content of a null surface or texture: its CPU image, pool and usage,
// and which levels are locked. Locks hand out pointers into the image with a
// tight pitch and mark what they cover dirty, as Direct3D 9 does for
// UpdateTexture; a D3DLOCK_DISCARD lock first gives the level fresh memory
// filled with 0xCD, so code that counts on the old content fails visibly.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx9/MemResource.h"
#include "platform/gfx9/null/NullObjectLink.h"

namespace gfx9::null {

class NullImageStore {
public:
    NullImageStore(NullDevice& device, Unknown* owner, std::string label, bool blocksReset, MemImage image,
                   D3DPOOL pool, uint32_t usage);
    ~NullImageStore();
    NullImageStore(const NullImageStore&) = delete;
    NullImageStore& operator=(const NullImageStore&) = delete;

    NullObjectLink& Link() { return link_; }
    const std::string& Label() const { return link_.Label(); }
    MemImage& Image() { return image_; }
    const MemImage& Image() const { return image_; }
    D3DPOOL Pool() const { return pool_; }
    uint32_t Usage() const { return usage_; }

    // Locks a box of a level of a face (the whole level for null) for the
    // call `method` made on `caller` with `args`, and logs it.
    HRESULT Lock(const NullObjectLink& caller, std::string_view method, const ArgTexts& args, uint32_t face,
                 uint32_t level, const D3DBOX* box, uint32_t flags, D3DLOCKED_BOX* out);
    // Ends the lock of a level of a face, and logs it.
    HRESULT Unlock(const NullObjectLink& caller, std::string_view method, const ArgTexts& args, uint32_t face,
                   uint32_t level);
    bool IsLocked(uint32_t face, uint32_t level) const { return locked_[face * image_.Levels() + level] != 0; }
    // Size, format, usage and pool of one level.
    D3DSURFACE_DESC Describe(uint32_t level, D3DRESOURCETYPE type) const;

private:
    bool ValidBox(uint32_t level, const D3DBOX& box) const;

    NullObjectLink link_;
    MemImage image_;
    D3DPOOL pool_;
    uint32_t usage_;
    std::vector<uint8_t> locked_;  // by face, then level
};

// The box a RECT selects, or the whole level for null.
D3DBOX RectToBox(const RECT& rect);

}  // namespace gfx9::null
