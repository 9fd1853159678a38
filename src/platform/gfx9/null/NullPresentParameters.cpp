#include "platform/gfx9/null/NullPresentParameters.h"

#include "platform/gfx9/MemResource.h"
#include "platform/gfx9/null/NullSettings.h"

namespace gfx9::null {

std::string CompletePresentParameters(D3DPRESENT_PARAMETERS& params) {
    if (params.Windowed) {
        uint32_t width = 0, height = 0;
        settings::ClientSize(width, height);
        if (params.BackBufferWidth == 0) params.BackBufferWidth = width;
        if (params.BackBufferHeight == 0) params.BackBufferHeight = height;
        if (params.BackBufferFormat == D3DFMT_UNKNOWN) params.BackBufferFormat = D3DFMT_X8R8G8B8;
    } else if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0) {
        return "a full-screen back buffer needs a size";
    }
    const FormatInfo* colour = FindFormatInfo(params.BackBufferFormat);
    if (!colour || colour->depth || colour->blockSize != 1) return "back-buffer format is not a colour format";
    if (params.EnableAutoDepthStencil) {
        const FormatInfo* depth = FindFormatInfo(params.AutoDepthStencilFormat);
        if (!depth || !depth->depth) return "automatic depth-stencil format is not a depth format";
    }
    if (params.BackBufferCount == 0) params.BackBufferCount = 1;
    return {};
}

}  // namespace gfx9::null
