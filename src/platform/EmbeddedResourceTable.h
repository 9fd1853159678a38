#pragma once
// The table of resources built into the program. The build generates its
// definition (EmbeddedResourceTable.cpp in the build folder) from the
// project's files; only EmbeddedResource.cpp reads it.

#include <cstddef>
#include <cstdint>

namespace plat::detail {

struct EmbeddedResourceEntry {
    const char*    name;
    const char*    type;
    const uint8_t* data;
    std::size_t    size;
};

extern const EmbeddedResourceEntry kEmbeddedResources[];
extern const std::size_t kEmbeddedResourceCount;

}  // namespace plat::detail
