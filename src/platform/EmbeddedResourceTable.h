#pragma once
// The table of resources built into a program. The build generates it, for
// each program that carries resources, from the project's files (see
// cmake/KestrionProgramResources.cmake); the generated table registers itself
// before main runs, so a program without one simply carries no resources.
// Only EmbeddedResource.cpp reads it.

#include <cstddef>
#include <cstdint>

namespace plat::detail {

struct EmbeddedResourceEntry {
    const char*    name;
    const char*    type;
    const uint8_t* data;
    std::size_t    size;
};

// Makes entries the program's table; the last registration holds.
struct EmbeddedResourceRegistration {
    EmbeddedResourceRegistration(const EmbeddedResourceEntry* entries, std::size_t count);
};

}  // namespace plat::detail
