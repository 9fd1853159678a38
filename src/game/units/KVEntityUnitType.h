#pragma once
// A unit definition (entity class "unit", code UNIT): up to eight modes, one per way of moving and
// fighting, each with the skeleton it animates, its level-of-detail meshes, textures, movement and
// blocking values, impact sounds and the actions available in it grouped by action type; and the
// type-wide switches, missile data and the linked units (a cart behind its puller) that travel with
// each unit. A mode takes its actions first from the named states of its skeleton, then from its
// "action" children, which update or add to them; the weights of each list become cumulative pick
// thresholds over the actions without a fixed next type.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/RV3FourCC.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVWorldLink.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityTypeKey.h"

class RV3EntitySkeletonType;
class RV3Shader;
class RV3TextureResource;

// A unit's outline for blocking: a circle, or a capsule along the unit's facing when length > 0.
struct KVUnitBlockShape {
    float                radius = 0.3f;
    std::array<float, 2> offset{0, 0};  // side, forward
    float                length = 0.0f;
};

class KVUnitMode {
public:
    enum Index : int32_t { Foot, Horseback, Routing, FootPack, FootSword, Slave, SlavePack, Rebel, kModeCount };
    enum ShieldType : int32_t { ShieldNormal = 0, ShieldPeltast = 1, ShieldSail = 2 };
    enum MoveStyle : int32_t { StyleNone = 0, StyleVehicle = 1, StyleShip = 2, StylePhalangite = 3, StyleCavalry = 4 };

    struct LodMesh {
        float              distance = 0.0f;
        RV3EntityBaseType* meshType = nullptr;  // the entity manager's
    };

    explicit KVUnitMode(int32_t index) : index(index) {}
    virtual ~KVUnitMode();
    KVUnitMode(const KVUnitMode&) = delete;
    KVUnitMode& operator=(const KVUnitMode&) = delete;

    // Skeleton, LOD meshes (only while none are read), sound-layer flags and impact sounds.
    virtual void Load(RV3ConfigNode* node);
    // Finds or makes one action per run of named skeleton states.
    virtual void ExtractActions();
    // Readies for the shader (without forcing) the mesh type of every level-of-detail record whose
    // distance is at least the application's detail distance; records without a mesh type are
    // passed over.
    virtual void TouchLodMeshes(RV3Shader* shader);
    // Turns each list's weights into cumulative thresholds.
    void NormaliseActions();
    // Loads those of the three textures that are named and not loaded yet; without a resource
    // manager nothing is loaded.
    void LoadTextures();

    // The mode name's index, or -1.
    static int32_t IndexOfName(const std::string& name);
    static const char* NameOf(int32_t index);
    // "ship" 2, "vehicle" 1, "phalangite" 3, "cavalry" 4, anything else 0.
    static int32_t MoveStyleOf(const std::string& text);

    int32_t                 index;
    float                   turnSpeed = 10.0f;
    float                   shuffleSpeed = 2.0f;
    int32_t                 moveStyle = StyleNone;
    std::array<float, 2>    heightRange{0.98f, 1.02f};
    int32_t                 shieldType = ShieldNormal;
    std::array<KVUnitBlockShape, 2> blockShapes;  // normal stance, combat stance
    std::array<float, 3>    blockWeight{2.0f, 1.0f, 1.0f};  // standing, walking, running
    float                   meleeRange = 0.3f;
    float                   meleeAngle = 0.94f;
    std::string             skinTextureName;
    std::string             bumpTextureName;
    std::string             bloodTextureName;
    // The three textures, loaded by the first unit that takes the mode; one reference each.
    RV3TextureResource*     skinTexture = nullptr;
    RV3TextureResource*     bumpTexture = nullptr;
    RV3TextureResource*     bloodTexture = nullptr;
    bool                    wideTexture = false;
    std::map<std::string, std::pair<std::string, std::string>> weapons;
    std::array<std::vector<std::unique_ptr<KVUnitAction>>, KVUnitAction::kActionTypeCount> actions;
    uint32_t                soundLayerFlags = 0;
    std::vector<std::unique_ptr<KVUnitActionSoundTrigger>> impactSoundTriggers;
    RV3EntitySkeletonType*  skeletonType = nullptr;  // the entity manager's
    std::vector<LodMesh>    lodMeshes;
};

class KVEntityUnitType : public RV3EntityBaseType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("UNIT");

    struct LinkedUnit {
        RV3EntityBaseType*   unitType = nullptr;  // the entity manager's
        std::array<float, 2> parentOffset{0, 0};  // side, forward
        std::array<float, 2> childOffset{0, 0};
        bool                 hinge = false;
    };

    KVEntityUnitType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityUnitType() override;

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    int Load(RV3ConfigNode* definition) override;
    bool IsA(uint32_t classId) const override { return classId == kClassId || RV3EntityBaseType::IsA(classId); }

    KVUnitMode* GetMode(int32_t index) const {
        return index >= 0 && index < KVUnitMode::kModeCount ? modes[static_cast<size_t>(index)].get() : nullptr;
    }

    std::array<std::unique_ptr<KVUnitMode>, KVUnitMode::kModeCount> modes;
    int32_t                 defaultMode = 0;
    std::vector<LinkedUnit> linkedUnits;
    RV3EntityTypeKey        missileEntity;
    std::array<float, 3>    missileLaunchOffset{-0.135f, 0.3375f, -0.3375f};
    int32_t                 missileLaunchFrame = 0;
    bool                    general = false;
    bool                    faceForward = false;
    bool                    allowShuffle = true;
    bool                    burnOnDestroy = false;
    std::vector<std::array<float, 3>> firePositions;

    // The type name, also while the definition is read (before the entity manager names the type).
    const std::string& GetName() const { return GetTypeName().empty() ? m_definitionName : GetTypeName(); }
    // The game that lives for the type's application now, whose tuning a definition read during
    // play is timed by; null when none.
    KVWorldContext* GetWorld() const { return m_world->Get(); }

private:
    void LoadMode(RV3ConfigNode& node);

    const KVWorldLink* m_world;  // the application's, never null
    std::string        m_definitionName;
};
