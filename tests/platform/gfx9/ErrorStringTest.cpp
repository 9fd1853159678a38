/*
 * Checks that codes with a known name are returned as that name and others as 0x with eight hex
 * digits.
 */
#include "platform/gfx9/ErrorString.h"

#include <gtest/gtest.h>

namespace gfx9 {
namespace {

TEST(ErrorStringTest, NamesTheLayersCodesAndPrintsOthersInHex) {
    struct Case {
        HRESULT hr;
        const char* text;
    };
    // The cast is needed because 0x8876086D does not fit a signed HRESULT, and braces forbid
    // narrowing; 0x12 shows the zero padding.
    const Case cases[] = {
        {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
        {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
        {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
        {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
        {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA"},
        {static_cast<HRESULT>(0x8876086Du), "0x8876086D"},
        {0x12, "0x00000012"},
    };
    for (const Case& c : cases) EXPECT_EQ(DXGetErrorString(c.hr), c.text);
}

}  // namespace
}  // namespace gfx9
