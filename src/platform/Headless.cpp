#include "platform/Headless.h"

#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool NullBackendRequested() {
    const char* requested = std::getenv("KESTRION_BACKEND");
    if (requested && std::strcmp(requested, "null") == 0) return true;
    return !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY");
}

}  // namespace plat
