#pragma once
// A brigade's definition (entity class "brigade"), read whole: the attributes
// that containers, supply sharing, captures and the general pool read, the AI
// role scores and the encyclopedia block, and the 17 constants every type
// shares from the globals table's "brigadeconst" blocks (LoadConstantBlocks,
// which the game's globals load calls). CreateInstance makes the brigade, a
// KVBrigade.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/RV3FourCC.h"
#include "game/brigades/KVFormations.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityTypeKey.h"
#include "rv3/types/RV3BoundSerializerEnum.h"

class KVEntityUnitType;
class RV3EntityManager;
class RV3XMLTree;

class KVBrigadeType : public RV3EntityBaseType {
public:
    enum class Subclass : int32_t {
        None     = 0,
        General  = 1,
        Worker   = 2,
        Catapult = 3,
        Sheep    = 4,
        Migrant  = 5,
        Caravan  = 6,
        Trireme  = 7,
        Escort   = 8,
        Slave    = 9,
    };

    enum class SoundStyle : int32_t { Infantry = 0, Cavalry = 1, Catapult = 2, Cart = 3, Sheep = 4, Ship = 5 };
    enum class ThreatClass : int32_t {
        None = 0,
        LightMelee,
        LightRanged,
        LightMixed,
        Heavy,
        Phalangite,
        LightCavalry,
        HeavyCavalry,
        Catapult,
        Trireme,
    };
    // The 17 tuning constants of "brigadeconst" blocks, in the order they are read.
    enum Constant : int32_t {
        kXpDefeat = 0,
        kHitPoints,
        kMeleeDamagePerDay,
        kMissileDamagePerThrow,
        kMissileDefence,
        kMissileRange,
        kCargoCapacityPerUnit,
        kRecruitDays,
        kRecruitsPerMan,
        kCostPerDay,
        kViewRange,
        kInitiative,
        kLogistics,
        kHeroics,
        kEngineering,
        kWalkSpeed,
        kRunSpeed,
        kConstantCount,
    };
    static constexpr int32_t kAIRoleCount = 14;
    static const char* const kConstantNames[kConstantCount];

    // One line of the unit composition: the type, the units a brigade gets first, the most it may
    // have (0 no limit) and the weight of the further draws.
    struct CompositionEntry {
        KVEntityUnitType* unitType = nullptr;  // the entity manager's
        int32_t           minimum  = 0;
        int32_t           maximum  = 0;
        float             weight   = 0.0f;
    };

    // What the definition's keys set, each field named by its key.
    struct Definition {
        int32_t          stancechangestyle = 1;
        SoundStyle       soundstyle        = SoundStyle::Infantry;
        ThreatClass      threatclass       = ThreatClass::None;
        bool             permadeath        = false;
        int32_t          reinforcesize     = 10;
        int32_t          maxreinforcements = 2;
        std::string      buildcommandent;
        float            unitcargosize     = 2.0f;
        bool             carrycargo        = false;
        bool             carrytroops       = false;
        bool             consumesupplies   = true;
        RV3EntityTypeKey supplydeathpile{"cargopile", "supplybagpile"};
        RV3EntityTypeKey oredeathpile{"cargopile", "supplybagpile"};
        bool             waterunit         = false;
        bool             disbandable       = true;
        bool             usemorale         = true;
        bool             surrenderinmelee  = false;
        bool             surrenderimmediately = false;
        bool             alwaysswarm       = true;
        bool             cansprint         = true;
        bool             canchangeformation = true;
        bool             blockimpact       = false;
        bool             canchangehome     = true;
        float            rearguardrank     = 0.0f;
        int32_t          portraitslot      = 0;
        std::string      portraitfile;
        RV3EntityTypeKey miniatureent;
        float            miniatureradius   = 1.2f;
    };

    // The class id of brigade types in type lookups.
    static constexpr uint32_t kClassId = RV3MakeId("BRGD");
    // Most units a brigade of one type fields, and each unit count of its definition may give:
    // data from others must not make a brigade that fills the memory. Honest types field dozens.
    static constexpr int32_t kMaxUnits = 1000;
    // Most "unit" lines of one composition; honest types have a handful.
    static constexpr int32_t kMaxCompositionLines = 64;

    // Reads the definition (none: every key at its default); raises on a bad key, naming it.
    KVBrigadeType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVBrigadeType() override;

    bool IsA(uint32_t classId) const override { return classId == kClassId || RV3EntityBaseType::IsA(classId); }
    // A brigade of this type; none when it cannot be allocated.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    // Reads the keys of a definition again; 1. Raises as the constructor does.
    int Load(RV3ConfigNode* definition) override;
    // Sets the 17 constants from a "brigadeconst" block (each an expression, absent ones 0) and
    // works the AI role scores out again.
    virtual void LoadConstants(RV3ConfigNode* block);
    // The globals table's reader of the constants: hands each "brigadeconst" block of the table to
    // the type its "brigadetype" names, raising for a type the entity manager lacks.
    static void LoadConstantBlocks(RV3ConfigNode& globals, RV3EntityManager* entities);

    const Definition& GetDefinition() const { return m_definition; }
    const std::vector<CompositionEntry>& GetComposition() const { return m_composition; }
    float GetConstant(Constant which) const { return m_constants[static_cast<std::size_t>(which)]; }
    const std::array<float, kConstantCount>& GetConstants() const { return m_constants; }
    bool IsWaterUnit() const { return m_definition.waterunit; }
    bool CarriesTroops() const { return m_definition.carrytroops; }
    // "movestyle": 0 on foot, 1 "vehicle", 2 "ship", 3 "phalangite", 4 "cavalry".
    int32_t GetMoveStyle() const { return m_moveStyle; }
    static constexpr int32_t kMoveStyleCavalry = 4;
    // "constmissilerange": how far its units shoot.
    float GetMissileRange() const { return m_missileRange; }
    // "keepnativecolour" (its units wear their own faction's colours also while captured) and
    // "faceslot", the range of face slots (first, last) they choose from.
    bool KeepsNativeColour() const { return m_keepNativeColour; }
    const std::array<int32_t, 2>& GetFaceSlots() const { return m_faceSlots; }
    int32_t GetBaseUnitCount() const { return static_cast<int32_t>(m_build.unitCount); }

    // The portrait's cell of the 8 x 16 atlas as texture coordinates: u0, v0, u1, v1.
    std::array<float, 4> GetPortraitRect() const { return PortraitRect(m_definition.portraitslot); }
    static std::array<float, 4> PortraitRect(int32_t slot);
    static constexpr const char* kPortraitAtlas = "Resources\\Images\\GUI\\portraits.dds";
    // The sprite type that shows the portrait; empty until DefinePortraitSprite has defined it.
    const RV3EntityTypeKey& GetPortraitSprite() const { return m_portraitSprite; }
    // Defines the sprite type of the portrait, with its cell of the atlas. It is an interface
    // sprite, so it is defined above the world (present/KVBrigadeTypePortrait.cpp) by the
    // prototype that makes the game's brigade types as they load (KVBrigadeTypePrototype);
    // nothing in the world calls it.
    void DefinePortraitSprite();

    // The AI's score of the type for a force role (0-13); raises for any other role.
    float ComputeAIRoleScore(int32_t role) const;
    void UpdateAIRoleScores();
    float GetAIRoleScore(int32_t role) const { return m_aiRoleScores.at(static_cast<std::size_t>(role)); }
    // The value of a skill level 0-4; raises for any other.
    static float GetSkillValue(int32_t level);

    // The encyclopedia's block of base statistics and starting skills; the caller owns it.
    RV3XMLTree* BuildStatsXML(std::unique_ptr<RV3XMLTree>& out) const;

    Subclass GetSubclass() const { return m_subclass; }
    // Brigades of the type build: plain soldiers, workers and slaves.
    bool CanBuild() const {
        return m_subclass == Subclass::None || m_subclass == Subclass::Worker || m_subclass == Subclass::Slave;
    }
    // The two attack values; a brigade whose type has neither above 0 cannot fight.
    float GetMeleeAttack() const { return m_meleeAttack; }
    float GetRangedAttack() const { return m_rangedAttack; }
    // "containerorder": brigades with a higher value are listed first in a container.
    uint32_t GetContainerOrder() const { return m_containerOrder; }
    // "capturable": a faction that takes the brigade makes it its own.
    bool IsCapturable() const { return m_capturable; }
    // "constcostperday" in whole gold, halves rounded up; twice that when doubled.
    int32_t GetDailyCost(bool doubled) const;

    // The formation type the brigade takes for a kind; null when the type has none (never for None).
    KVEntityFormationType* GetFormationType(FormationKind kind) const {
        const auto index = static_cast<std::size_t>(kind);
        return index > 0 && index < m_formations.size() ? m_formations[index] : nullptr;
    }
    // "defaultformation": the kind a brigade takes when no other is chosen.
    FormationKind GetDefaultFormation() const { return m_defaultFormation; }
    // "groupposrank": where a brigade stands in a group's rows (10 and above the battle line).
    float GetGroupPosRank() const { return m_groupPosRank; }

    // What the build button shows of the type.
    struct BuildValues {
        uint32_t article            = 0;     // "article"
        uint32_t unitCount          = 0;     // "basenumunits"
        float    recruitsPerMan     = 0.0f;  // "constrecruitsperman"
        float    hitPoints          = 0.0f;  // "consthitpoints"
        float    meleeDamagePerDay  = 0.0f;  // "constmeleedamageperday"
        float    missileDamage      = 0.0f;  // "constmissiledamageperthrow"
        float    missileDefence     = 0.0f;  // "constmissiledefence", a fraction
        float    initiative         = 0.0f;  // "constinitiative"
        float    logistics          = 0.0f;  // "constlogistics"
        float    heroics            = 0.0f;  // "constheroics"
        float    engineering        = 0.0f;  // "constengineering"
        bool     earnsExperience    = false; // "earnxp"
        bool     buildForCaptor     = false; // "buildcaptorfaction": the captor pays no double cost
    };
    const BuildValues& GetBuildValues() const { return m_build; }
    // The most units a brigade of the type fields: "basenumunits" and every reinforcement
    // ("maxreinforcements" x "reinforcesize", negative values counting as 0).
    int64_t GetFullUnitCount() const {
        return static_cast<int64_t>(m_build.unitCount) +
               static_cast<int64_t>(std::max(0, m_definition.maxreinforcements)) * std::max(0, m_definition.reinforcesize);
    }

    // "alwaysswarm": its units leave the formation to close with their enemies.
    bool AlwaysSwarms() const { return m_definition.alwaysswarm; }
    // "blockimpact": a charge into its brigades gains no bonus. "carrycargo": its units carry packs.
    bool BlocksImpact() const { return m_definition.blockimpact; }
    bool CarriesCargo() const { return m_definition.carrycargo; }
protected:
    // Load's steps, on a rewound definition.
    void ReadKeys(RV3ConfigNode& definition);
    // The keys that name a word of a table (formation, styles, article, threat, subclass), and
    // those that give a flag, number, text or type.
    void ReadWordKeys(RV3ConfigNode& definition);
    void ReadValueKeys(RV3ConfigNode& definition);
    void ReadFormations(RV3ConfigNode& definition);
    void ReadComposition(RV3ConfigNode& definition);
    // Refuses unit counts past kMaxUnits and compositions past kMaxCompositionLines, naming the key.
    void CheckUnitBounds(RV3ConfigNode& definition) const;
    Subclass m_subclass       = Subclass::None;
    float    m_meleeAttack    = 0.0f;
    float    m_rangedAttack   = 0.0f;
    uint32_t m_containerOrder = 0;
    bool     m_capturable     = false;
    float    m_dailyCost      = 0.0f;
    std::array<KVEntityFormationType*, kFormationKindCount> m_formations{};  // not owned
    FormationKind m_defaultFormation = FormationKind::Line;
    float         m_groupPosRank     = -10.0f;
    BuildValues   m_build;

    Definition                         m_definition;
    std::vector<CompositionEntry>      m_composition;
    std::array<float, kConstantCount>  m_constants{};
    std::array<float, kAIRoleCount>    m_aiRoleScores{};
    RV3EntityTypeKey                   m_portraitSprite{"sprite", "portraitgroup"};
    int32_t                            m_moveStyle    = 0;
    float                              m_missileRange = 0.0f;
    bool                               m_keepNativeColour = false;
    std::array<int32_t, 2>             m_faceSlots{0, 0};
};

RV3_ENUM_NAMES(KVBrigadeType::Subclass, {"general", KVBrigadeType::Subclass::General},
               {"worker", KVBrigadeType::Subclass::Worker}, {"catapult", KVBrigadeType::Subclass::Catapult},
               {"sheep", KVBrigadeType::Subclass::Sheep}, {"migrant", KVBrigadeType::Subclass::Migrant},
               {"caravan", KVBrigadeType::Subclass::Caravan}, {"trireme", KVBrigadeType::Subclass::Trireme},
               {"escort", KVBrigadeType::Subclass::Escort}, {"slave", KVBrigadeType::Subclass::Slave});
