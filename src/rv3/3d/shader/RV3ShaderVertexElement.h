#pragma once
// One element of a shader's vertex stream as a shader file names it: which
// per-vertex data of a mesh feeds it (kind), and how the vertex declaration
// describes it (usage, usage index, type and size in 4-byte units).

#include <cstdint>
#include <string>

struct RV3ShaderVertexElement {
    std::string name;
    int32_t     kind = 0;
    int32_t     usage = 0;
    int32_t     usageIndex = 0;
    int32_t     type = 0;
    int32_t     size = 0;
};
