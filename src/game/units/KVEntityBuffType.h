#pragma once
// A buff's definition: which buff type it is and how its icon shows at a
// portrait. Each definition registers under its buff type in one
// process-wide table, which commandable objects consult.

#include <array>
#include <cstdint>

#include "rv3/entities/RV3EntityBaseType.h"

class KVEntityBuffType : public RV3EntityBaseType {
public:
    // Buff types are bit numbers of a 64-bit mask.
    static constexpr int32_t kMaxBuffTypes = 64;

    // An icon rectangle in the icon texture.
    struct Rect {
        float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    };

    KVEntityBuffType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityBuffType() override;

    // The definition registered for a buff type, or null (also outside 0..63).
    static KVEntityBuffType* Find(int32_t buffType);
    // Enters a definition under its buff type; null clears the slot.
    static void Register(int32_t buffType, KVEntityBuffType* type);

    int32_t GetBuffType() const { return m_buffType; }
    bool ShowsPortrait() const { return m_showPortrait; }
    // 0-7 around the portrait; -1 when none.
    int32_t GetPortraitPos() const { return m_portraitPos; }
    bool UsesSecondRect() const { return m_uv2Default; }
    const Rect& GetTextureRect() const { return m_textureRect; }
    const Rect& GetTextureRect2() const { return m_textureRect2; }
    // Seconds per blink unless an object asks otherwise.
    float GetFlashRate() const { return m_flashRate; }

protected:
    int32_t m_buffType     = 0;
    bool    m_showPortrait = false;
    int32_t m_portraitPos  = -1;
    bool    m_uv2Default   = false;
    Rect    m_textureRect;
    Rect    m_textureRect2;
    float   m_flashRate    = 0.0f;
};
