#pragma once
// A faction's definition: its name's article, its shield and banner, its
// colours, the shields its units carry, the brigade types it fields and the
// recruitment bias the globals give it. The type makes the faction and the
// sprite type that shows its shield in the interface's rich text.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/xml/RV3Color.h"

class RV3ConfigNode;
class RV3EntityManager;

class KVEntityFactionType : public RV3EntityBaseType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("FACT");
    // The atlas of faction shields and the size it is addressed as.
    static constexpr const char* kShieldAtlas = "Resources\\Images\\GUI\\portraits.dds";
    static constexpr unsigned kShieldAtlasWidth = 1024;
    static constexpr unsigned kShieldAtlasHeight = 2048;
    // The shield types of "unitshields", in the order GetUnitShields takes them.
    static constexpr int32_t kShieldTypeCount = 3;

    KVEntityFactionType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityFactionType() override;

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override { return classId == kClassId || RV3EntityBaseType::IsA(classId); }

    // Reads the faction's entry of the globals table ("factionconst"): its "recruitmentbias", 0 when absent.
    virtual void LoadFactionConstants(RV3ConfigNode& entry);
    // Hands each "factionconst" entry of the globals table to the faction type its "name" names;
    // a name that names none raises "Error loading faction constants. Faction type not found: %s".
    static void LoadConstantBlocks(RV3ConfigNode& root, RV3EntityManager* entities);

    // "guicolour": the faction's colour on the interface; transparent black when not given.
    const RV3Color& GetGuiColour() const { return m_guiColour; }
    // "shieldslot": the faction's cell in the faction portrait atlas (16 columns, 32 rows).
    int32_t GetShieldSlot() const { return m_shieldSlot; }
    // The shield cell's rectangle in the atlas: u0, v0, u1, v1.
    std::array<float, 4> GetShieldRect() const;

    // What the faction's units wear: "unitcolour", two colour sets a unit's team colour is blended
    // between (all 0 when the key is absent, 1 for values a present key leaves out), and
    // "unitshields", the range of shield slots (first, last) for each shield type (normal, peltast,
    // sail).
    const std::array<RV3Color, 2>& GetUnitColours() const { return m_unitColours; }
    std::pair<int32_t, int32_t> GetUnitShields(int32_t shieldType) const {
        return shieldType >= 0 && shieldType < kShieldTypeCount ? m_unitShields[static_cast<size_t>(shieldType)]
                                                                : std::pair<int32_t, int32_t>{0, 0};
    }

    // The sprite type the type defines for its shield, which tables name in their markup: its
    // class ("guisprite") and its type name; empty when the type had no entity manager to define it.
    const std::string& GetGuiSpriteClass() const { return m_guiSpriteClass; }
    const std::string& GetGuiSpriteType() const { return m_shieldImage; }
    virtual std::wstring GetShieldSpriteName() const;
    // The same type name, as the rich text's image source.
    const std::string& GetShieldImage() const { return m_shieldImage; }
    // "article": the index of the faction's encyclopedia text in the game's
    // string table, whose pairs give the faction's name and adjective; 0 for none.
    uint32_t GetArticleIndex() const { return m_articleIndex; }
    void SetArticleIndex(uint32_t index) { m_articleIndex = index; }

    // "bannertexture" and "banneroffset": the banner its building flags wave and its offset there.
    const std::string& GetBannerTextureName() const { return m_bannerTextureName; }
    const std::array<float, 2>& GetBannerOffset() const { return m_bannerOffset; }
    // "canbuildtriremes".
    bool CanBuildTriremes() const { return m_canBuildTriremes; }
    // "brigadeent": the (class, type) names of the brigade types the faction fields, in file order.
    const std::vector<std::pair<std::string, std::string>>& GetBrigadeEntities() const { return m_brigadeEntities; }

    // "recruitmentbias": what the faction's cities add to the recruitment rate, 0 unless set.
    float GetRecruitmentBias() const { return m_recruitmentBias; }
    void SetRecruitmentBias(float bias) { m_recruitmentBias = bias; }

    // Defines the sprite type of the shield, with its cell of the atlas, and keeps its names. It
    // is an interface sprite, so it is defined above the world (present/KVFactionTypeShield.cpp)
    // by the prototype that makes the game's faction types as they load
    // (KVFactionTypePrototype); nothing in the world calls it.
    void DefineShieldSprite();

private:
    void ReadKeys(RV3ConfigNode& definition);

protected:
    float m_recruitmentBias = 0.0f;
    uint32_t m_articleIndex = 0;
    RV3Color m_guiColour{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t  m_shieldSlot = 0;
    std::string m_bannerTextureName;
    std::array<float, 2> m_bannerOffset{0.0f, 0.0f};
    std::array<RV3Color, 2> m_unitColours{RV3Color{0, 0, 0, 0}, RV3Color{0, 0, 0, 0}};
    std::array<std::pair<int32_t, int32_t>, kShieldTypeCount> m_unitShields{};
    std::string m_guiSpriteClass;
    // The shield's sprite type name.
    std::string m_shieldImage;
    bool m_canBuildTriremes = false;
    std::vector<std::pair<std::string, std::string>> m_brigadeEntities;
};
