#pragma once
// The real graphics backend of a program: in its window, or off screen.

namespace plat {

// Makes the GL backend that draws into SDL windows the process's real gfx9
// backend (Direct3DCreate9 outside KESTRION_BACKEND=null). A build without
// SDL or GL has none: Direct3DCreate9 then answers null there.
void InstallWindowedGraphics();
// Makes the GL backend that draws without a window (an EGL context of its
// own, KESTRION_BACKEND=offscreen) the real gfx9 backend; a build without
// GL has none.
void InstallOffscreenGraphics();
// What a program's main installs before its application starts: the windowed
// graphics, or the off-screen ones when KESTRION_BACKEND asks for them, and,
// for a headless run with a frame limit, the manual clock its frames advance
// (left installed for the whole process: objects destroyed after main may
// read the clock).
void InstallProgramBackends();

}  // namespace plat
