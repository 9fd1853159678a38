#pragma once
// The shared pieces of the strategy-map layers' drawing: a cached copy of
// built vertices in a shared vertex buffer, and the shader manager's
// texture and vector parameters by index and name.

#include <array>
#include <cstdint>
#include <string>

class RV3App;
class RV3ShaderManager;
class RV3SharedVBChunk;
class RV3TextureResource;

namespace kvmaplayer {

// Built-in texture parameters the layers bind.
constexpr int32_t kLayerTextureParam = 19;
constexpr int32_t kBackgroundTextureParam = 20;
constexpr int32_t kFogTextureParam = 21;
constexpr int32_t kSpriteSheetParam = 22;
constexpr int32_t kWorldMatParam = 0;

// A new shared chunk holding a copy of count vertices of that size and
// format; null when no chunk can be had or filled.
RV3SharedVBChunk* CopyToSharedChunk(uint32_t fvf, const void* vertices, uint32_t count, uint32_t vertexSize,
                                    const std::string& name);
// Drops the reference held and forgets the chunk.
void ReleaseChunk(RV3SharedVBChunk*& chunk);
// The application's shader manager; null without one.
RV3ShaderManager* ShadersOf(RV3App* app);
// "name" = value among the manager's parameters.
void SetVector(RV3ShaderManager& shaders, const char* name, const std::array<float, 4>& value);
// The world matrix (built-in 0) the identity.
void SetIdentityWorld(RV3ShaderManager& shaders);
// The texture of a file with one reference; null for an empty name or one that cannot be had.
RV3TextureResource* TakeTexture(const std::string& name);
void ReleaseTexture(RV3TextureResource*& texture);
// Reads up to count numbers of the text, separated by blanks or commas, into
// out; a text holding fewer leaves out as it was. True when all were read.
bool ReadNumbers(const std::string& text, float* out, int count);

}  // namespace kvmaplayer
