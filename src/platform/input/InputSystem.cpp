#include "platform/input/Input.h"
#include "platform/input/NullInput.h"

namespace plat::input {

// The SDL input system lands with its backend; until then every process reads no devices.
std::unique_ptr<InputSystem> InputSystem::Create() { return std::make_unique<NullInputSystem>(); }

}  // namespace plat::input
