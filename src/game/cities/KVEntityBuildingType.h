#pragma once
// A building's definition (entity class "building", code BLDG), shared by
// every building of the type and by the kinds' definitions, which read it
// first. Its meshes and offsets are in the building's model space (x, up, z).
// Keys, an absent one keeping its default:
//   "blockmode"        "collision" 1, "region" 2 (any case), else 0    0
//   "blockradius"      float                                           2.0
//   "blockpoints"      n floats: n / 2 points                          none
//   "entranceoffset"   two floats                                      0 1
//   "buildradius", "supplyradius"  floats                              2.0, 1.5
//   "splatname", "splatradius", "maxsplatslope"                        "", 0, 0
//   "ruinsmesh", "scaffoldmesh", "buildingmesh", "buildingmeshlow",
//   "miniaturemesh", "flagent", "flagskelent"  entity references       unset
//   "ruinsdecal"       "TEXTURE SIZE U V DU DV", repeated              none
//   "loddist"          float                                           12.5
//   "allowconstruction", "dynamicshadows"  bools                       false
//   "constructcmd", "dismantlecmd"  command names                      "construct", "destruct"
//   "flagcoord"        four floats (x, z, up, unused)                  0 0 0 0
//   "flagstage"        int                                             0
//   "spritesize", "spriteuvs"  two and four floats                     zeros
//   "buildingstage"    a child, repeated: "meshlayer", "particles"
//                      ("KIND CLASS TYPE X UP Z THRESHOLD"), "terraindecal",
//                      "sound", "buff" ("KEY RANGE")
//   "article", "msgcaptured", "msglost", "msgabandoned",
//   "msgconstructionstarted", "msgconstructioncompleted", "msgdismantled",
//   "msgdestroyed"     keys of the game's text table
//   "portraitslot", "numportraits"  ints                               0
//   "tradenode"        "land" 1, "water" 2 (any case), else 0          0
// The five constants come from the globals' "buildingconst" blocks.

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "base/RV3FourCC.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityTypeKey.h"

class KVSettings;
class RV3EntityManager;
class RV3Shader;
class RV3TextureResource;

enum class KVBuildingParticleKind : int32_t { Construction = 0, Destruction = 1, Siege = 2, Active = 3 };

// A particle system a stage runs, at an offset (x, up, z) of the model.
struct KVBuildingParticleDef {
    KVBuildingParticleKind kind = KVBuildingParticleKind::Construction;
    RV3EntityTypeKey       particle;
    std::array<float, 3>   offset{};
    // For siege effects, the active burn level above which they run.
    float threshold = 0.0f;
};

// A decal laid on the terrain under the building; the texture reference is
// the decal's own.
struct KVBuildingDecal {
    KVBuildingDecal() = default;
    KVBuildingDecal(const KVBuildingDecal&) = delete;
    KVBuildingDecal& operator=(const KVBuildingDecal&) = delete;
    ~KVBuildingDecal();

    RV3TextureResource* texture = nullptr;
    float               size = 0.0f;
    float               uMin = 0.0f, vMin = 0.0f, uMax = 0.0f, vMax = 0.0f;
    uint8_t             flag = 0;  // always 0
};

// A buff a stage hands to brigades within range of the building.
struct KVBuildingStageBuff {
    int32_t buffType = 0;
    float   range = 0.0f;
};

struct KVBuildingStage {
    // The mesh layer the stage's progress starts from: the previous stage's.
    int32_t fromLayer = 0;
    int32_t meshlayer = 0;
    std::list<std::unique_ptr<KVBuildingParticleDef>> particles;
    std::list<std::unique_ptr<KVBuildingDecal>>       terrainDecals;
    int32_t sound = 56;  // no sound event
    std::vector<KVBuildingStageBuff> buffs;
};

class KVEntityBuildingType : public RV3EntityBaseType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("BLDG");

    enum class BlockMode : int32_t { None = 0, Collision = 1, Region = 2 };
    enum class TradeNode : int32_t { None = 0, Land = 1, Water = 2 };
    // The constants of a "buildingconst" block, by index.
    enum Constant : int32_t { kXpCapture = 0, kHitPoints, kConstructManDays, kViewRange, kCaptureDays, kConstantCount };
    static const char* const kConstantNames[kConstantCount];
    // The message-log notices of a building, by index.
    enum Message : int32_t {
        kMsgCaptured = 0, kMsgLost, kMsgAbandoned, kMsgConstructionStarted, kMsgConstructionCompleted,
        kMsgDismantled, kMsgDestroyed, kMessageCount
    };
    static const char* const kMessageKeys[kMessageCount];

    // Reads the definition (none: every key at its default). Raises
    // "Unrecognized building particle type: %s" for a particle kind it does
    // not know, the lookups' errors for unknown buff and text keys, and
    // "Building type %s defines no building stage." for a definition without
    // a "buildingstage".
    KVEntityBuildingType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityBuildingType() override;

    bool IsA(uint32_t classId) const override { return classId == kClassId || RV3EntityBaseType::IsA(classId); }
    // A plain building of this definition.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;

    // Sets the five constants from a "buildingconst" block (each an
    // expression; absent or unreadable ones 0).
    virtual void LoadConstants(RV3ConfigNode* block);
    // Finds the high- and low-detail mesh templates (the high one not when the
    // settings' building detail bias is -100 or lower) and, given a shader,
    // caches their resources for it. Without settings both are found.
    virtual void ResolveMeshTemplates(RV3Shader* detail, const KVSettings* settings);
    // Whether buildings of the type may be named by their own texts.
    virtual bool AllowsOwnNameTexts() const { return true; }

    // The globals table's reader of the constants: hands each
    // "buildingconst" block to the type its "buildingtype" and
    // "buildingclass" attributes name, raising for a type the entity manager
    // lacks.
    static void LoadConstantBlocks(RV3ConfigNode& globals, RV3EntityManager* entities);

    float GetConstant(Constant which) const { return m_constants[static_cast<std::size_t>(which)]; }
    const std::array<float, kConstantCount>& GetConstants() const { return m_constants; }

    BlockMode GetBlockMode() const { return m_blockmode; }
    const std::vector<std::unique_ptr<KVBuildingStage>>& GetStages() const { return m_stages; }
    int32_t GetStageCount() const { return static_cast<int32_t>(m_stages.size()); }
    const KVBuildingStage& GetRuinsStage() const { return m_ruinsStage; }
    float GetLodDistance() const { return m_loddist; }
    const RV3EntityTypeKey& GetBuildingMesh() const { return m_buildingmesh; }
    const RV3EntityTypeKey& GetBuildingMeshLow() const { return m_buildingmeshlow; }
    // The templates ResolveMeshTemplates found (high, low), or null.
    const std::array<RV3EntityBaseType*, 2>& GetMeshTemplates() const { return m_meshTemplates; }
    const RV3EntityTypeKey& GetRuinsMesh() const { return m_ruinsmesh; }
    const RV3EntityTypeKey& GetScaffoldMesh() const { return m_scaffoldmesh; }
    const RV3EntityTypeKey& GetMiniatureMesh() const { return m_miniaturemesh; }
    // The icon's size in map units (a width of 0 shows no icon) and its
    // rectangle in the map's object texture (u1, v1, u2, v2).
    const std::array<float, 2>& GetSpriteSize() const { return m_spriteSize; }
    const std::array<float, 4>& GetSpriteUVs() const { return m_spriteUVs; }
    bool HasDynamicShadows() const { return m_dynamicshadows; }
    const RV3EntityTypeKey& GetFlagEntity() const { return m_flagent; }
    const RV3EntityTypeKey& GetFlagSkeleton() const { return m_flagskelent; }
    const std::array<float, 4>& GetFlagCoord() const { return m_flagcoord; }
    int32_t GetFlagStage() const { return m_flagstage; }
    const std::vector<std::array<float, 2>>& GetBlockPoints() const { return m_blockpoints; }
    float GetBlockRadius() const { return m_blockradius; }
    const std::array<float, 2>& GetEntranceOffset() const { return m_entranceoffset; }
    float GetBuildRadius() const { return m_buildradius; }
    float GetSupplyRadius() const { return m_supplyradius; }
    uint32_t GetArticle() const { return m_article; }
    int32_t GetPortraitSlot() const { return m_portraitslot; }
    int32_t GetPortraitCount() const { return m_numportraits; }
    const std::string& GetConstructCommand() const { return m_constructcmd; }
    const std::string& GetDismantleCommand() const { return m_dismantlecmd; }
    uint32_t GetMessage(Message which) const { return m_messages[static_cast<std::size_t>(which)]; }
    TradeNode GetTradeNode() const { return m_tradenode; }
    bool AllowsConstruction() const { return m_allowconstruction; }
    const std::string& GetSplatName() const { return m_splatname; }
    float GetSplatRadius() const { return m_splatradius; }
    float GetMaxSplatSlope() const { return m_maxsplatslope; }

private:
    void ReadKeys(RV3ConfigNode& definition);

protected:
    std::array<float, kConstantCount> m_constants{};
    BlockMode m_blockmode = BlockMode::None;
    std::vector<std::unique_ptr<KVBuildingStage>> m_stages;
    KVBuildingStage m_ruinsStage;
    float m_loddist = 12.5f;
    RV3EntityTypeKey m_buildingmesh;
    RV3EntityTypeKey m_buildingmeshlow;
    std::array<RV3EntityBaseType*, 2> m_meshTemplates{};
    RV3EntityTypeKey m_ruinsmesh;
    RV3EntityTypeKey m_scaffoldmesh;
    RV3EntityTypeKey m_miniaturemesh;
    std::array<float, 2> m_spriteSize{};
    std::array<float, 4> m_spriteUVs{};
    bool m_dynamicshadows = false;
    RV3EntityTypeKey m_flagent;
    RV3EntityTypeKey m_flagskelent;
    std::array<float, 4> m_flagcoord{};
    int32_t m_flagstage = 0;
    std::vector<std::array<float, 2>> m_blockpoints;
    float m_blockradius = 2.0f;
    std::array<float, 2> m_entranceoffset{0.0f, 1.0f};
    float m_buildradius = 2.0f;
    float m_supplyradius = 1.5f;
    uint32_t m_article = 0;
    int32_t m_portraitslot = 0;
    int32_t m_numportraits = 0;
    std::string m_constructcmd = "construct";
    std::string m_dismantlecmd = "destruct";
    std::array<uint32_t, kMessageCount> m_messages{1316, 1320, 1378, 1321, 1317, 1319, 1318};
    TradeNode m_tradenode = TradeNode::None;
    bool m_allowconstruction = false;
    std::string m_splatname;
    float m_splatradius = 0.0f;
    float m_maxsplatslope = 0.0f;
};
