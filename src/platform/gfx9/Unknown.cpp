#include "platform/gfx9/Gfx9.h"

namespace gfx9 {

uint32_t Unknown::AddRef() { return ++refs_; }

uint32_t Unknown::Release() {
    // Over-releasing is the caller's fault; refusing it keeps the object
    // alive for whoever still holds it instead of freeing it twice.
    if (refs_ == 0) return 0;
    const uint32_t left = --refs_;
    if (left == 0) {
        // The temporary hold keeps this object alive while it lets go of
        // objects that may, in turn, give up their holds on it.
        ++holds_;
        OnLastRelease();
        --holds_;
        DeleteIfUnused();
    }
    return left;
}

void Unknown::Hold() { ++holds_; }

void Unknown::Unhold() {
    if (holds_ == 0) return;
    --holds_;
    DeleteIfUnused();
}

void Unknown::DeleteIfUnused() {
    if (refs_ == 0 && holds_ == 0) delete this;
}

}  // namespace gfx9
