#pragma once
// The framebuffer object a GL device draws into: the colour targets and the
// depth-stencil surface bound on the device, re-attached when they change.
// The back buffer is a target like any other (an RGBA texture), so the
// same object serves it.

#include <array>
#include <cstdint>
#include <string>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/gl/GlApi.h"
#include "platform/gfx9/null/NullDeviceState.h"

namespace gfx9::gl {

class GlImages;
struct GlImage;

class GlFramebuffer {
public:
    GlFramebuffer();
    ~GlFramebuffer();
    GlFramebuffer(const GlFramebuffer&) = delete;
    GlFramebuffer& operator=(const GlFramebuffer&) = delete;

    // Binds the framebuffer with the device's current targets; false, with
    // `why`, when GL cannot draw into that combination.
    bool Bind(const null::NullDeviceState& state, GlImages& images, std::string& why);
    // Notes that the bound colour targets were drawn into.
    void MarkDrawn(GlImages& images);
    // An image went away: it no longer counts as attached.
    void Forget(GLuint name);
    GLuint Name() const { return framebuffer_; }

private:
    struct Attachment {
        GlImage* image = nullptr;
        GLuint name = 0;
        uint32_t face = 0;
        uint32_t level = 0;
        bool operator==(const Attachment& other) const {
            return name == other.name && face == other.face && level == other.level;
        }
    };

    static Attachment Resolve(Surface* surface, GlImages& images);
    void Attach(GLenum point, const Attachment& attachment);

    GLuint framebuffer_ = 0;
    std::array<Attachment, null::MAX_RENDER_TARGETS> colour_;
    Attachment depth_;
    GLenum depthPoint_ = 0;
    GLenum status_ = 0;
};

}  // namespace gfx9::gl
