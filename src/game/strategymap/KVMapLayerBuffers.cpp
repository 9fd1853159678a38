/*
 * Gives the layers small helpers for shared vertex chunks, textures, shader parameters and number
 * lists. Chunks and textures are handed out with one reference, which the caller gives back
 * through the matching release function. Failure to get one shows as null, so a layer can carry on
 * without it.
 */
#include "game/strategymap/KVMapLayerBuffers.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3SharedVBChunk.h"
#include "rv3/resources/RV3TextureResource.h"

namespace kvmaplayer {

RV3SharedVBChunk* CopyToSharedChunk(uint32_t fvf, const void* vertices, uint32_t count, uint32_t vertexSize,
                                    const std::string& name) {
    RV3ResourceManager* resources = RV3ResourceManager::Instance();
    if (!resources || count == 0) return nullptr;
    RV3SharedVBChunk* chunk = resources->CreateSharedVBChunk(fvf, count, name);
    if (!chunk) return nullptr;
    void* target = nullptr;
    // A chunk that cannot be filled is given back here, since the caller sees only null and could
    // not release it.
    if (!chunk->Lock(target) || !target) {
        ReleaseChunk(chunk);
        return nullptr;
    }
    std::memcpy(target, vertices, static_cast<std::size_t>(count) * vertexSize);
    chunk->Unlock();
    return chunk;
}

// Taking the pointer by reference clears the caller's copy, so a second call does nothing. DecRef
// comes last because the chunk may be gone after it.
void ReleaseChunk(RV3SharedVBChunk*& chunk) {
    if (chunk) {
        chunk->Release();
        chunk->DecRef();
    }
    chunk = nullptr;
}

RV3ShaderManager* ShadersOf(RV3App* app) { return app ? app->GetShaderManager() : nullptr; }

void SetVector(RV3ShaderManager& shaders, const char* name, const std::array<float, 4>& value) {
    SetShaderVectorParam(name, value.data(), shaders.Params());
}

void SetIdentityWorld(RV3ShaderManager& shaders) {
    gfx9::D3DXMATRIX identity;
    gfx9::D3DXMatrixIdentity(&identity);
    shaders.SetMatrixParam(kWorldMatParam, &identity._11);
}

RV3TextureResource* TakeTexture(const std::string& name) {
    RV3ResourceManager* resources = RV3ResourceManager::Instance();
    if (!resources || name.empty()) return nullptr;
    try {
        return resources->GetTexture(name, 0);
    } catch (const RV3Exception&) {
        return nullptr;
    }
}

void ReleaseTexture(RV3TextureResource*& texture) {
    if (texture) texture->DecRef();
    texture = nullptr;
}

// The numbers are gathered aside first, so "1, 2" with a count of 3 returns false and leaves out
// untouched. Text after the last wanted number is ignored. A separator is not required where a
// number plainly ends: "1-2" reads as 1 and -2.
bool ReadNumbers(const std::string& text, float* out, int count) {
    std::vector<float> values;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (at < end && static_cast<int>(values.size()) < count) {
        while (at < end && (*at == ' ' || *at == ',' || *at == '\t' || *at == '\n' || *at == '\r')) ++at;
        if (at == end) break;
        float value = 0.0f;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc()) return false;
        values.push_back(value);
        at = next;
    }
    if (static_cast<int>(values.size()) < count) return false;
    std::copy(values.begin(), values.end(), out);
    return true;
}

}  // namespace kvmaplayer
