/*
 * Keeps one framebuffer object in step with the render targets set on the device. Bind resolves
 * each surface to its GL image, compares it with what was attached last and calls GL only for the
 * differences; completeness is checked again only after a change. A status_ of 0 means that
 * everything must be attached anew: it is the starting value, and Forget restores it. MarkDrawn
 * relies on the attachments that the latest Bind recorded, so it belongs after it.
 */
#include "platform/gfx9/gl/GlFramebuffer.h"

#include <cstdio>

#include "platform/gfx9/gl/GlImages.h"
#include "platform/gfx9/null/NullSurface.h"

namespace gfx9::gl {

// Needs a current GL context, as does the destructor.
GlFramebuffer::GlFramebuffer() { glGenFramebuffers(1, &framebuffer_); }

GlFramebuffer::~GlFramebuffer() { glDeleteFramebuffers(1, &framebuffer_); }

// Mirror fixes the GL target when it first sees a store, so a surface inside a texture has to pass
// its container's type; otherwise a cube face would be created as a plain 2D image. No surface
// gives an empty attachment.
GlFramebuffer::Attachment GlFramebuffer::Resolve(Surface* surface, GlImages& images) {
    auto* view = static_cast<null::NullSurface*>(surface);
    if (!view) return {};
    auto* texture = dynamic_cast<BaseTexture*>(view->Container());
    GlImage& image = images.Mirror(view->Store(), texture ? texture->GetType() : D3DRTYPE_SURFACE);
    return Attachment{&image, image.name, view->Face(), view->Level()};
}

// Works on whatever is bound to GL_FRAMEBUFFER, hence the bind at the start of Bind. Attaching
// name 0 empties the point.
void GlFramebuffer::Attach(GLenum point, const Attachment& a) {
    if (!a.image) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, 0, 0);
    } else if (!a.image->IsTexture()) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, a.name);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, point, a.image->FaceTarget(a.face), a.name,
                               static_cast<GLint>(a.level));
    }
}

bool GlFramebuffer::Bind(const null::NullDeviceState& state, GlImages& images, std::string& why) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    bool changed = status_ == 0;
    for (uint32_t i = 0; i < null::MAX_RENDER_TARGETS; ++i) {
        const Attachment want = Resolve(state.renderTargets[i].Get(), images);
        if (want == colour_[i] && status_ != 0) continue;
        Attach(GL_COLOR_ATTACHMENT0 + i, want);
        colour_[i] = want;
        changed = true;
    }
    const Attachment depth = Resolve(state.depthStencil.Get(), images);
    // The format decides the point: D24S8 takes the combined depth-stencil point, D16 depth alone,
    // and no surface gives 0.
    const GLenum point = depth.image ? depth.image->format->attachment : 0;
    if (!(depth == depth_) || point != depthPoint_ || status_ == 0) {
        // A D16 surface leaves the stencil point empty; switching between the
        // two kinds must not leave the old one attached.
        Attach(GL_DEPTH_STENCIL_ATTACHMENT, Attachment{});
        if (point) Attach(point, depth);
        depth_ = depth;
        depthPoint_ = point;
        changed = true;
    }
    if (changed) {
        // Unset targets keep their place as GL_NONE, so shader output i still goes to target i:
        // with only targets 0 and 2 set, entry 1 is GL_NONE.
        GLenum buffers[null::MAX_RENDER_TARGETS];
        for (uint32_t i = 0; i < null::MAX_RENDER_TARGETS; ++i)
            buffers[i] = colour_[i].image ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        glDrawBuffers(null::MAX_RENDER_TARGETS, buffers);
        status_ = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    // A failed status is kept too, so binding the same targets again fails without another check.
    if (status_ != GL_FRAMEBUFFER_COMPLETE) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", status_);
        why = std::string("GL cannot draw into these targets (framebuffer status ") + code + ")";
        return false;
    }
    return true;
}

// Depth is left out, because GlImages::ReadBack copies no depth image back.
void GlFramebuffer::MarkDrawn(GlImages& images) {
    for (const Attachment& a : colour_)
        if (a.image) images.MarkDrawn(*a.image, a.face, a.level);
}

void GlFramebuffer::Forget(GLuint name) {
    // GL detaches a deleted image from the bound framebuffer itself; what is
    // left is to attach again whatever comes next.
    for (Attachment& a : colour_)
        if (a.name == name) {
            // GL may hand a deleted name out again. Were the old name kept, Bind would take a new
            // image with that name for the one already attached.
            a = Attachment{};
            status_ = 0;
        }
    if (depth_.name == name) {
        depth_ = Attachment{};
        status_ = 0;
    }
}

}  // namespace gfx9::gl
