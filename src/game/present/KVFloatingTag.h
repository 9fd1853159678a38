#pragma once
// A short text that rises from a point of the world and fades: two seconds
// fully shown, one fading, then it ends itself. It ages and moves by the
// real frame time, so it runs on while the game is paused.
//
// Presentation, above the world: the interface makes it when the world asks
// (KVWorldEvents::AddFloatingTag), a ram's damage for one.

#include <array>

#include "game/world/KVTagBase.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/core/RV3Vector3D.h"

class KVFloatingTag : public KVTagBase {
public:
    // Starts above 30 (the third coordinate, its height) it moves fast.
    KVFloatingTag(const RV3MacroString& text, const RV3Vector3D& position, const RV3Vector3D& velocity,
                  RV3EntityGUIWindow* parentWindow);

    // Ages, fades and moves; the text centred on the point's place on the
    // screen, no icon.
    void Update(float frameMs) override;

    const RV3Vector3D& GetPosition() const { return m_position; }
    float GetAge() const { return m_age; }
    bool IsFast() const { return m_fast != 0; }

private:
    // The point's place in the parent window by the game camera; false without a camera.
    bool Project(RV3Vector& out) const;

    RV3Vector3D m_position;
    RV3Vector3D m_velocity;
    float       m_age = 0.0f;
    uint8_t     m_fast = 0;
};
