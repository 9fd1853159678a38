/*
 * Turns a result code into its symbolic name by a linear search through one constant table.
 */
#include "platform/gfx9/Gfx9Types.h"

namespace gfx9 {

namespace {

struct CodeName {
    HRESULT code;
    const char* name;
};

// Zero appears once, as D3D_OK; S_OK has the same value, so a second row for it would never be
// reached.
constexpr CodeName kCodeNames[] = {
    {D3D_OK, "D3D_OK"},
    {S_FALSE, "S_FALSE"},
    {E_FAIL, "E_FAIL"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
    {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING"},
    {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
    {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
    {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA"},
};

}  // namespace

const char* ResultCodeName(HRESULT hr) {
    for (const CodeName& entry : kCodeNames)
        if (entry.code == hr) return entry.name;
    // An unlisted code gives null, so test the result before using it as text.
    return nullptr;
}

}  // namespace gfx9
