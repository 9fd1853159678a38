#include "platform/gfx9/null/NullImageStore.h"

#include "platform/gfx9/CallArgs.h"
#include "platform/gfx9/null/NullDevice.h"

namespace gfx9::null {

NullImageStore::NullImageStore(NullDevice& device, Unknown* owner, std::string label, bool blocksReset,
                               MemImage image, D3DPOOL pool, uint32_t usage)
    : link_(device, owner, std::move(label), blocksReset),
      image_(std::move(image)),
      pool_(pool),
      usage_(usage),
      locked_(static_cast<std::size_t>(image_.Faces()) * image_.Levels(), 0) {}

NullImageStore::~NullImageStore() { link_.Device().OnImageGone(*this); }

bool NullImageStore::ValidBox(uint32_t level, const D3DBOX& box) const {
    const uint32_t w = image_.Width(level), h = image_.Height(level), d = image_.Depth(level);
    if (box.Left >= box.Right || box.Top >= box.Bottom || box.Front >= box.Back) return false;
    if (box.Right > w || box.Bottom > h || box.Back > d) return false;
    // Block formats lock whole blocks only.
    const uint32_t bs = image_.Info().blockSize;
    auto aligned = [bs](uint32_t v, uint32_t limit) { return v % bs == 0 || v == limit; };
    return aligned(box.Left, w) && aligned(box.Top, h) && aligned(box.Right, w) && aligned(box.Bottom, h);
}

HRESULT NullImageStore::Lock(const NullObjectLink& caller, std::string_view method, const ArgTexts& args, uint32_t face,
                             uint32_t level, const D3DBOX* box, uint32_t flags, D3DLOCKED_BOX* out) {
    if (HRESULT hr = caller.Injected(method); hr != D3D_OK) return caller.Record(method, args, hr);
    if (!out) return caller.Violation(method, args, "no output for the lock");
    if (face >= image_.Faces() || level >= image_.Levels())
        return caller.Violation(method, args, "lock of a level that does not exist");
    if (box && !ValidBox(level, *box)) return caller.Violation(method, args, "lock region outside the level");
    if (IsLocked(face, level))
        return caller.Violation(method, args, "lock of level " + args::Num(level) + " that is already locked");

    const D3DBOX whole{0, 0, image_.Width(level), image_.Height(level), 0, image_.Depth(level)};
    const D3DBOX& region = box ? *box : whole;
    link_.Device().OnImageLock(*this, face, level, region, flags);
    if (flags & D3DLOCK_DISCARD) image_.Discard(face, level);
    if (!(flags & (D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE)))
        image_.AddDirty(face, image_.ToLevel0(level, Box{region.Left, region.Top, region.Front, region.Right,
                                                         region.Bottom, region.Back}));
    locked_[face * image_.Levels() + level] = 1;
    out->RowPitch = static_cast<int32_t>(image_.RowPitch(level));
    out->SlicePitch = static_cast<int32_t>(image_.SlicePitch(level));
    out->pBits = image_.Data(face, level) + image_.Offset(level, region.Left, region.Top, region.Front);
    return caller.Record(method, args, D3D_OK);
}

HRESULT NullImageStore::Unlock(const NullObjectLink& caller, std::string_view method, const ArgTexts& args,
                               uint32_t face, uint32_t level) {
    if (HRESULT hr = caller.Injected(method); hr != D3D_OK) return caller.Record(method, args, hr);
    if (face >= image_.Faces() || level >= image_.Levels() || !IsLocked(face, level))
        return caller.Violation(method, args, "unlock of a level that is not locked");
    locked_[face * image_.Levels() + level] = 0;
    link_.Device().OnImageUnlock(*this, face, level);
    return caller.Record(method, args, D3D_OK);
}

D3DSURFACE_DESC NullImageStore::Describe(uint32_t level, D3DRESOURCETYPE type) const {
    D3DSURFACE_DESC desc{};
    desc.Format = image_.Format();
    desc.Type = type;
    desc.Usage = usage_;
    desc.Pool = pool_;
    desc.MultiSampleType = D3DMULTISAMPLE_NONE;
    desc.Width = image_.Width(level);
    desc.Height = image_.Height(level);
    return desc;
}

D3DBOX RectToBox(const RECT& rect) {
    auto u = [](int32_t v) { return v < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(v); };
    // A negative edge becomes a value no level reaches, so the box is refused.
    return D3DBOX{u(rect.left), u(rect.top), u(rect.right), u(rect.bottom), 0, 1};
}

}  // namespace gfx9::null
