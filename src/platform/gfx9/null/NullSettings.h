#pragma once
// What the null backend's objects read of the process-wide settings that
// NullBackend.h lets tests change.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx9/null/NullBackend.h"

namespace gfx9::null::settings {

bool Available();
std::vector<Adapter> Adapters();
void ClientSize(uint32_t& width, uint32_t& height);
// A pending process-wide injected failure of `method`, or D3D_OK.
HRESULT TakeInjected(std::string_view method);

}  // namespace gfx9::null::settings
