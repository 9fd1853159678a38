#pragma once
// A buff's definition (entity class "buff", code BUFF): which kind of buff it is and how its icon
// shows. Each definition read from the entity files registers under its kind in one process-wide
// table, which commandable objects consult; a second definition of a kind while the first lives
// raises "Buff type already defined: %s". Keys, an absent one keeping its default:
//   "type"            kind name (KVEntityBuff::BuffTypeFromString)      0
//                     (a second "type" after the entity's name; without one the name is the kind)
//   "article"         game-text key, kept as its index                  0
//   "showportrait", "show3d", "showmini", "showtitle", "showrollover"   true
//   "showremote", "showtooltip"                                         false
//   "spriteent"       entity reference of the icon sprite               none
//   "uv2default"      bool                                              false
//   "texturerect"     four expressions: left, top, right, bottom        0, 0, 1, 1
//   "texturerect2"    likewise                                          "texturerect"
//   "wipetexturerect" four floats                                       0.0075, 0.0075, 0.4925, 0.4925
//   "flashrate"       seconds per blink (0: steady)                     0
//   "portraitpos"     0-7 around the portrait                           -1

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/RV3FourCC.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityTypeKey.h"

class KVEntityBuffType : public RV3EntityBaseType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("BUFF");
    // Buff types are bit numbers of a 64-bit mask.
    static constexpr int32_t kMaxBuffTypes = 64;

    // An icon rectangle in the icon texture.
    struct Rect {
        float left = 0.0f, top = 0.0f, right = 1.0f, bottom = 1.0f;
    };

    // Reads the definition and registers the type under its kind; a type defined in code (no
    // definition) is not registered.
    KVEntityBuffType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityBuffType() override;

    // A new buff of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override { return classId == kClassId || RV3EntityBaseType::IsA(classId); }

    // The definition registered for a buff type, or null (also outside 0..63).
    static KVEntityBuffType* Find(int32_t buffType);
    // Enters a definition under its buff type; null clears the slot.
    static void Register(int32_t buffType, KVEntityBuffType* type);

    int32_t GetBuffType() const { return m_buffType; }
    uint32_t GetArticle() const { return m_article; }
    bool ShowsPortrait() const { return m_showPortrait; }
    bool Shows3D() const { return m_show3D; }
    bool ShowsMini() const { return m_showMini; }
    bool ShowsTitle() const { return m_showTitle; }
    bool ShowsRemote() const { return m_showRemote; }
    bool ShowsRollover() const { return m_showRollover; }
    bool ShowsTooltip() const { return m_showTooltip; }
    // 0-7 around the portrait; -1 when none.
    int32_t GetPortraitPos() const { return m_portraitPos; }
    bool UsesSecondRect() const { return m_uv2Default; }
    const Rect& GetTextureRect() const { return m_textureRect; }
    const Rect& GetTextureRect2() const { return m_textureRect2; }
    const Rect& GetWipeTextureRect() const { return m_wipeTextureRect; }
    const RV3EntityTypeKey& GetSpriteEntity() const { return m_spriteEntity; }
    // What the details block of a tooltip lists: the buff's name is the text
    // keyed by its article (the text number), listed while "showtooltip" is set,
    // with the image at the icon path (UTF-8), which no key sets yet.
    uint32_t GetTextNumber() const { return m_article; }
    bool IsListedInDetails() const { return m_showTooltip; }
    const std::string& GetIconPath() const { return m_iconPath; }
    // Seconds per blink unless an object asks otherwise.
    float GetFlashRate() const { return m_flashRate; }

protected:
    int32_t          m_buffType     = 0;
    uint32_t         m_article      = 0;
    bool             m_showPortrait = true;
    bool             m_show3D       = true;
    bool             m_showMini     = true;
    bool             m_showTitle    = true;
    bool             m_showRemote   = false;
    bool             m_showRollover = true;
    bool             m_showTooltip  = false;
    int32_t          m_portraitPos  = -1;
    bool             m_uv2Default   = false;
    Rect             m_textureRect;
    Rect             m_textureRect2;
    Rect             m_wipeTextureRect{0.0075f, 0.0075f, 0.4925f, 0.4925f};
    RV3EntityTypeKey m_spriteEntity;
    float            m_flashRate    = 0.0f;
    std::string      m_iconPath;

private:
    void ReadKeys(RV3ConfigNode& definition);
};
