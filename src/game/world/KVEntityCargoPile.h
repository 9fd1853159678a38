#pragma once
// A heap of supplies or ore lying on the map (or carried by a brigade, or
// kept by a building): a commandable object and an entity of the class
// "cargopile". Its fields and the amount it holds are here; its per-update
// rules, commands, texts and drawing come with the cargo piles.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/world/KVCmdObject.h"
#include "rv3/entities/RV3EntityBase.h"

class KVEntityCargoPileType;

class KVEntityCargoPile : public KVCmdObject, public RV3EntityBase {
public:
    enum class State : int32_t { Idle = 0, Appearing = 1, Vanishing = 2, ItemAdded = 3, ItemRemoved = 4, Dead = 5 };

    KVEntityCargoPile(KVEntityCargoPileType* type, RV3App* app);
    ~KVEntityCargoPile() override;

    bool IsKindOf(int32_t code) const override { return code == kTypeCargoPile || KVCmdObject::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeCargoPile; }

    KVEntityCargoPileType* GetCargoPileType() const;
    // Takes up to the wanted amount; what was taken. A selected pile redraws
    // its amount.
    float TakeAmount(float wanted);
    float GetAmount() const { return m_amount; }
    // The amount a creator gives the pile (or a reset empties it to).
    void SetAmount(float amount) { m_amount = amount; }
    State GetState() const { return m_state; }
    void SetState(State state) { m_state = state; }
    // The type's cargo type.
    int32_t GetCargoType() const;
    bool IsStacked() const { return m_stacked; }
    void SetStacked(bool stacked) { m_stacked = stacked; }
    // The map point it lies at, which brigades measure their reach to.
    RV3Vector GetPosition() const override { return RV3Vector(m_position[0], m_position[1]); }
    // Where a pile that is dropped lies: its map point and ground height.
    void SetPlacement(const RV3Vector& point, float height) {
        m_position = {point.x, point.y};
        m_height = height;
        m_matrixStale = true;
    }

protected:
    std::array<float, 2>                       m_position{};
    float                                      m_height      = 0.0f;
    float                                      m_heading     = 0.0f;
    std::array<float, 16>                      m_worldMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool                                       m_matrixStale = true;
    float                                      m_itemScale   = 1.0f;
    State                                      m_state       = State::Idle;
    float                                      m_amount      = 0.0f;
    uint32_t                                   m_shownItems  = 0;
    std::unique_ptr<RV3EntityBase>             m_itemMesh;
    bool                                       m_stacked     = false;
    float                                      m_fire        = 0.0f;
    std::vector<std::unique_ptr<RV3EntityBase>> m_fireSystems;
    std::vector<std::unique_ptr<RV3EntityBase>> m_smokeSystems;
};
