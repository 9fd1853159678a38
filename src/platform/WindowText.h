#pragma once
// Text conversion at the window system's boundary: titles and message box
// texts are UTF-16 code units in the engine and UTF-8 for SDL and stderr.
// The platform sits below the engine's own converters, so it carries this one.

#include <string>

namespace plat {

// UTF-16 code units to UTF-8; a lone surrogate becomes U+FFFD.
std::string WindowTextUTF8(const std::wstring& text);

}  // namespace plat
