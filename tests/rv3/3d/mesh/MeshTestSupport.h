#pragma once
// What the mesh entity tests share on top of the shader fixture: the
// application's shared buffers, an expression manager and an entity manager
// with the engine's classes, the text of the fixtures in tests/data/meshes
// and the contents of vertex and index chunks.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../shader/ShaderTestSupport.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3SharedVBChunk.h"
#include "rv3/types/RV3ExpressionManager.h"

// A chunk's bytes read back as 4-byte values.
template <class T>
std::vector<T> ChunkValues(RV3SharedVBChunk* chunk) {
    static_assert(sizeof(T) == 4);
    void* data = nullptr;
    EXPECT_TRUE(chunk->Lock(data));
    std::vector<T> out(chunk->GetSize() / 4);
    std::memcpy(out.data(), data, out.size() * 4);
    chunk->Unlock();
    return out;
}

// The first count indices of an index chunk; empty (a failure) when it does not lock.
inline std::vector<uint16_t> ChunkIndices(RV3SharedIBChunk* chunk, std::size_t count) {
    void* data = nullptr;
    EXPECT_TRUE(chunk->Lock(data));
    if (data == nullptr) return {};
    std::vector<uint16_t> out(static_cast<uint16_t*>(data), static_cast<uint16_t*>(data) + count);
    chunk->Unlock();
    return out;
}

class MeshEntityTest : public ShaderTest {
protected:
    // Shared buffers of these sizes; an index buffer only with indexCount, a
    // fixed-format vertex buffer only with fvf.
    MeshEntityTest(uint32_t vertexBytes, uint32_t indexCount, uint32_t fvf = 0, uint32_t fvfVertexCount = 0) {
        resources->CreateSharedVB(vertexBytes);
        if (indexCount != 0) resources->CreateSharedIB(indexCount);
        if (fvf != 0) resources->CreateSharedVBForFVF(fvf, fvfVertexCount);
        app.AdoptResourceManager(std::move(resources));
        expressions.Initialize(&app);
        app.SetExpressionManager(&expressions);
        app.SetEntityManager(&entities);
        entities.Init(&app);
        RegisterEngineEntityClasses(entities);
    }

    // The text of a file in tests/data/meshes; a failure when it cannot be read.
    static std::string MeshFixtureText(const std::string& name) {
        std::ifstream file(std::string(KESTRION_TEST_DATA_DIR) + "/meshes/" + name, std::ios::binary);
        EXPECT_TRUE(file) << name;
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    RV3ExpressionManager expressions;
    RV3EntityManager     entities;
};
