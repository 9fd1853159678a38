/*
 * Picks the input backend: SDL when it is built in, the null backend was not requested and SDL
 * starts, otherwise the null system.
 */
#include "platform/Headless.h"
#include "platform/input/Input.h"
#include "platform/input/NullInput.h"
#ifdef KESTRION_HAVE_SDL
#include "platform/sdl/SdlInput.h"
#endif

namespace plat::input {

std::unique_ptr<InputSystem> InputSystem::Create() {
#ifdef KESTRION_HAVE_SDL
    if (!NullBackendRequested()) {
        std::string why;
        if (auto system = SdlInputSystem::Create(why)) return system;
    }
#endif
    return std::make_unique<NullInputSystem>();
}

}  // namespace plat::input
