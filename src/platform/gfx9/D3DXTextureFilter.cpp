#include "platform/gfx9/D3DXTextureFilter.h"

namespace gfx9 {

namespace {

struct FilterRow {
    uint32_t word;
    ImageFilter filter;
};

constexpr FilterRow kFilters[] = {
    {D3DX_FILTER_NONE, ImageFilter::None},       {D3DX_FILTER_POINT, ImageFilter::Point},
    {D3DX_FILTER_LINEAR, ImageFilter::Linear},   {D3DX_FILTER_TRIANGLE, ImageFilter::Linear},
    {D3DX_FILTER_BOX, ImageFilter::Box},
};

// The filter kind sits in the low bits; the flags above it change nothing here.
constexpr uint32_t kFilterKindMask = 0xFFFF;

}  // namespace

bool D3DXImageFilter(uint32_t word, ImageFilter fallback, ImageFilter* filter) {
    if (word == D3DX_DEFAULT) {
        *filter = fallback;
        return true;
    }
    for (const FilterRow& row : kFilters)
        if (row.word == (word & kFilterKindMask)) {
            *filter = row.filter;
            return true;
        }
    return false;
}

}  // namespace gfx9
