#pragma once
// The definition of a cargo pile (entity class "cargopile", code PILE).
//
// Keys, each read once, a missing one keeping its default:
//   "tonsperitem"      float  2.0    amount one item of the stack stands for
//   "lossperday"       float  0.0    amount lost per day on the ground
//   "autodestruct"     bool   false  an empty pile removes itself
//   "drawshadowvolume" bool   true   the items cast shadow volumes
//   "article"          text   none   game-text key in module KV, kept as its index
//   "portraitslot"     int    0      cell of the portrait and icon atlas
//   "meshent"          entity reference of the item mesh
//   "cargotype"        "supplies" or "ore" (anything else raises)

#include <cstdint>
#include <memory>
#include <string>

#include "base/RV3FourCC.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityTypeKey.h"

class KVEntityCargoPileType : public RV3EntityBaseType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("PILE");

    // Reads the keys; an unknown "cargotype" raises "Unknown cargo type: %s".
    KVEntityCargoPileType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityCargoPileType() override;

    // Answers PILE and any class.
    bool IsA(uint32_t classId) const override;
    // A new pile of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;

    float GetTonsPerItem() const { return m_tonsPerItem; }
    float GetLossPerDay() const { return m_lossPerDay; }
    bool DestroysWhenEmpty() const { return m_autoDestruct; }
    bool DrawsShadowVolume() const { return m_drawShadowVolume; }
    uint32_t GetArticle() const { return m_article; }
    int32_t GetPortraitSlot() const { return m_portraitSlot; }
    const RV3EntityTypeKey& GetMeshEntity() const { return m_meshEntity; }
    int32_t GetCargoType() const { return m_cargoType; }

private:
    void ReadKeys(RV3ConfigNode& definition);

    float            m_tonsPerItem      = 2.0f;
    float            m_lossPerDay       = 0.0f;
    bool             m_autoDestruct     = false;
    bool             m_drawShadowVolume = true;
    uint32_t         m_article          = 0;
    int32_t          m_portraitSlot     = 0;
    RV3EntityTypeKey m_meshEntity;
    int32_t          m_cargoType        = 0;
};
