#pragma once
// Entry points of the GL backend of gfx9: its Direct3D object, off-screen
// through EGL (Mesa's surfaceless platform), and its installation as the
// process's real backend.

#include <string>

#include "platform/gfx9/Gfx9.h"

namespace gfx9::gl {

// The GL backend's Direct3D object, its devices drawing off-screen; null
// when EGL or GL cannot serve it, with the reason in `why` when given.
Direct3D* CreateDirect3D(std::string* why = nullptr);
// Makes CreateDirect3D the factory of the real backend (Direct3DCreate9).
void InstallBackend();

}  // namespace gfx9::gl
