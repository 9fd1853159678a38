#pragma once
// The real graphics backend of a program that shows a window.

namespace plat {

// Makes the GL backend that draws into SDL windows the process's real gfx9
// backend (Direct3DCreate9 outside KESTRION_BACKEND=null). A build without
// SDL or GL has none: Direct3DCreate9 then answers null there.
void InstallWindowedGraphics();

}  // namespace plat
