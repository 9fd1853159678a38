#pragma once
// The drawing resources the session's world scene and its loads share with
// the objects they draw.

#include <array>
#include <cstdint>

class KVObjectPresenter;
class KVWorldView;
class RV3EntityMesh;
class RV3Shader;

class KVWorldDrawing {
public:
    // The world scene that draws the world this frame; null while none does.
    virtual KVWorldView* GetWorldView() const = 0;
    // The shader buildings and terrain props ready their meshes for: "Buildings Low.shd"
    // while the city shader is set low, else "Buildings Bump.shd"; null without a shader manager
    // or when the file is nowhere.
    virtual RV3Shader* GetBuildingShader() const = 0;
    // The resource chip mesh of that digit (chip values 1, 2, 5 and 10 for
    // 0 to 3); null when it is missing.
    virtual RV3EntityMesh* GetResourceChipMesh(uint32_t digit) const = 0;
    // The colour of the strategy map's cargo markers; white until the game's globals give one.
    virtual std::array<float, 3> GetCargoMarkerColour() const { return {1.0f, 1.0f, 1.0f}; }
    // The mesh of the bases that mark an object's contents; null until the
    // world scene makes it.
    virtual RV3EntityMesh* GetMiniatureBaseMesh() const = 0;
    // The quest pillar's mesh of the part (0 base, 1 top, 2 segment, 3 critical marker); null
    // until the world scene makes it, or when the globals name none.
    virtual RV3EntityMesh* GetQuestPillarMesh(uint32_t /*part*/) const { return nullptr; }
    // What fills the interface's windows for an object (its panels, rollover and buff icons);
    // null while the session has none, and then the windows stay as they are.
    virtual KVObjectPresenter* GetObjectPresenter() const = 0;

protected:
    ~KVWorldDrawing() = default;
};
