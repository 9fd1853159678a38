#pragma once
// OpenGL as the GL backend calls it: libepoxy resolves every entry point
// (core 3.3 and the extensions the backend uses) at its first call, for
// whichever context is current. Only files of this folder include it.

#include <epoxy/gl.h>
