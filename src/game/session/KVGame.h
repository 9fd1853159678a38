#pragma once
// The game object: owner of the world and of the session's state. So far it
// holds the parts of the session that saved games keep through serializers
// of their own (the game options, the calendar, the tips, the pressure
// plates, the quick-select groups and the custom message keys) and the
// steps of the saved game's field list that read and write them.

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "game/dialogs/KVTipManager.h"
#include "game/map/KVPressurePlateManager.h"
#include "game/session/KVGameTime.h"
#include "game/world/KVCmdObject.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/types/RV3BoundSerializer.h"

class KVAlertManager;
class KVEntityFaction;
class KVSettings;
class KVSoundDesigner;

class KVGame {
public:
    enum class GamePhase : int32_t { Intro = 0, ReadyCompanions = 1, Prelude = 2, Rurevuz = 3, Vidoduvi = 4, Game = 5 };
    enum class Difficulty : int32_t { Casual = 0, Normal = 1, Expert = 2 };
    enum class RecruitmentRate : int32_t { Off = 0, Normal = 1, High = 2 };
    enum class FoodProduction : int32_t { Normal = 0, High = 1 };

    using CmdObjectRef = RV3PtrListIterTypes::tracked_iterator<KVCmdObject>;

    // A quick-select group: the player's objects under one number key.
    struct SelectGroup {
        std::list<CmdObjectRef> members;  // in the order they were added
    };
    static constexpr uint32_t kSelectGroupCount = 10;

    // Message slots of the custom texts that scenarios may set.
    static constexpr uint32_t kBoundaryMessageSlot      = 2;
    static constexpr uint32_t kBuildPhalangiteErrorSlot = 14;
    static constexpr uint32_t kBuildCatapultErrorSlot   = 15;
    static constexpr uint32_t kBuildTriremeErrorSlot    = 16;

    KVGame();
    KVGame(const KVGame&) = delete;
    KVGame& operator=(const KVGame&) = delete;
    ~KVGame();

    Difficulty GetDifficulty() const { return m_difficulty; }
    void SetDifficulty(Difficulty difficulty) { m_difficulty = difficulty; }
    RecruitmentRate GetRecruitmentRate() const { return m_recruitmentRate; }
    void SetRecruitmentRate(RecruitmentRate rate) { m_recruitmentRate = rate; }
    FoodProduction GetFoodProduction() const { return m_foodProduction; }
    void SetFoodProduction(FoodProduction production) { m_foodProduction = production; }
    GamePhase GetGamePhase() const { return m_gamePhase; }
    void SetGamePhase(GamePhase phase) { m_gamePhase = phase; }

    KVGameTime& GetGameTime() { return m_gameTime; }
    KVTipManager& GetTipManager() { return m_tipManager; }
    KVPressurePlateManager& GetPressurePlateManager() { return m_pressurePlates; }
    // The group of a slot, 0 to 9.
    SelectGroup& GetSelectGroup(uint32_t slot) { return m_selectGroups.at(slot); }

    // Makes a command object known to the game's lookups.
    void RegisterCmdObject(const CmdObjectRef& object);
    // The live command object with that ID; an empty reference when none.
    CmdObjectRef FindCmdObject(uint32_t id) const;

    // The key name of the game string set for a message slot; empty when
    // none is set.
    std::string GetMessageKey(uint32_t slot) const;
    // Sets a message slot to the game string of that key name (an unknown
    // name raises the string table's error); the empty name clears the slot.
    void SetMessageKey(uint32_t slot, const std::string& keyName);

    // Writes "difficulty", "recruitment", "foodproduction" and "gamephase",
    // each unless at its default.
    void WriteSessionOptions(RV3XMLTree& scenario);
    // Reads the four options; an absent one takes its default.
    void ReadSessionOptions(const RV3XMLTree& scenario);
    // Writes one element per message slot that is set.
    void WriteMessageKeys(RV3XMLTree& scenario);
    // Reads the message slots; an absent element clears its slot.
    void ReadMessageKeys(const RV3XMLTree& scenario);
    // Writes one "quickselect" element per group with live members, by slot.
    void WriteQuickSelectGroups(RV3XMLTree& scenario);
    // Adds the members of every "quickselect" element to the group its
    // "slot" names (0 when absent); a slot above 9 is skipped with a debug
    // line. A member ID that names no command object raises.
    void ReadQuickSelectGroups(const RV3XMLTree& scenario);

private:
    Difficulty      m_difficulty      = Difficulty::Normal;
    RecruitmentRate m_recruitmentRate = RecruitmentRate::Normal;
    FoodProduction  m_foodProduction  = FoodProduction::Normal;
    GamePhase       m_gamePhase       = GamePhase::Game;

    KVGameTime                                 m_gameTime;
    KVTipManager                               m_tipManager;
    KVPressurePlateManager                     m_pressurePlates;
    std::array<SelectGroup, kSelectGroupCount> m_selectGroups;
    std::list<CmdObjectRef>                    m_cmdObjects;    // registration order
    std::map<uint32_t, uint32_t>               m_messageSlots;  // slot -> index in the game's string table

    // Session services that commandable objects read (added with them).
public:
    // Index of the globals constant "constbrigadetransferrate".
    static constexpr uint32_t kConstBrigadeTransferRate = 5;
    static constexpr uint32_t kGlobalConstantCount      = 72;

    int32_t GetPlayerFactionIndex() const { return m_playerFaction; }
    void SetPlayerFactionIndex(int32_t index) { m_playerFaction = index; }
    // The session's factions by index; the entity manager owns them.
    std::vector<KVEntityFaction*>& GetFactions() { return m_factions; }
    // The faction at an index; null outside the list.
    KVEntityFaction* GetFaction(int32_t index) const;
    // Objects showing a command preview.
    std::list<CmdObjectRef>& GetPreviewList() { return m_previewList; }
    // A constant of the globals table by index; 0 until the table is read.
    float GetGlobalConstant(uint32_t index) const { return m_globalConstants.at(index); }
    void SetGlobalConstant(uint32_t index, float value) { m_globalConstants.at(index) = value; }
    // The services below are owned elsewhere and may be absent (headless runs).
    KVSettings* GetSettings() const { return m_settings; }
    void SetSettings(KVSettings* settings) { m_settings = settings; }
    KVAlertManager* GetAlertManager() const { return m_alertManager; }
    void SetAlertManager(KVAlertManager* manager) { m_alertManager = manager; }
    KVSoundDesigner* GetSoundDesigner() const { return m_soundDesigner; }
    void SetSoundDesigner(KVSoundDesigner* designer) { m_soundDesigner = designer; }

private:
    int32_t                                    m_playerFaction = 1;
    std::vector<KVEntityFaction*>              m_factions;
    std::list<CmdObjectRef>                    m_previewList;
    std::array<float, kGlobalConstantCount>    m_globalConstants{};
    KVSettings*                                m_settings      = nullptr;  // not owned
    KVAlertManager*                            m_alertManager  = nullptr;  // not owned
    KVSoundDesigner*                           m_soundDesigner = nullptr;  // not owned
};

// "corvanelost" and "game" both read as the last phase; it is written as
// "corvanelost".
RV3_ENUM_NAMES(KVGame::GamePhase, {"intro", KVGame::GamePhase::Intro},
               {"readycompanions", KVGame::GamePhase::ReadyCompanions}, {"prelude", KVGame::GamePhase::Prelude},
               {"rurevuz", KVGame::GamePhase::Rurevuz}, {"vidoduvi", KVGame::GamePhase::Vidoduvi},
               {"game", KVGame::GamePhase::Game}, {"corvanelost", KVGame::GamePhase::Game});
RV3_ENUM_NAMES(KVGame::Difficulty, {"casual", KVGame::Difficulty::Casual}, {"normal", KVGame::Difficulty::Normal},
               {"expert", KVGame::Difficulty::Expert});
RV3_ENUM_NAMES(KVGame::RecruitmentRate, {"off", KVGame::RecruitmentRate::Off},
               {"normal", KVGame::RecruitmentRate::Normal}, {"high", KVGame::RecruitmentRate::High});
RV3_ENUM_NAMES(KVGame::FoodProduction, {"normal", KVGame::FoodProduction::Normal},
               {"high", KVGame::FoodProduction::High});

// The type serializer of a quick-select group carries the game, in which
// member IDs are found on reading, and the group's slot, written as "slot".
template <>
class RV3Serializer<KVGame::SelectGroup> : public RV3SerializerBase<KVGame::SelectGroup> {
public:
    explicit RV3Serializer(KVGame* game = nullptr, uint32_t slot = 0) : m_game(game), m_slot(slot) {}

    KVGame* GetGame() const { return m_game; }
    uint32_t GetSlot() const { return m_slot; }

private:
    KVGame*  m_game;  // not owned
    uint32_t m_slot;
};

// A group as the attribute "slot" and one "obj" element per live member, in
// list order, holding the member's object ID. Reading appends the object of
// each "obj" ID to the group (twice for a repeated ID) and leaves "slot" to
// the game's reader, which chose the group by it.
template <>
class RV3BoundSerializer<KVGame::SelectGroup> : public RV3BoundSerializerBase<KVGame::SelectGroup> {
public:
    using RV3BoundSerializerBase<KVGame::SelectGroup>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

// Compiled once, in KVGame.cpp (see RV3BoundSerializerBase.h). The enum
// leaves are left to each user: their constructor is defined in the class,
// and GCC emits no copy of it for an explicit instantiation, so an
// unoptimised user that is told it exists elsewhere finds none.
extern template class RV3BoundSerializerBase<KVGame::GamePhase>;
extern template class RV3BoundSerializerEnum<KVGame::GamePhase>;
extern template class RV3BoundSerializerBase<KVGame::Difficulty>;
extern template class RV3BoundSerializerEnum<KVGame::Difficulty>;
extern template class RV3BoundSerializerBase<KVGame::RecruitmentRate>;
extern template class RV3BoundSerializerEnum<KVGame::RecruitmentRate>;
extern template class RV3BoundSerializerBase<KVGame::FoodProduction>;
extern template class RV3BoundSerializerEnum<KVGame::FoodProduction>;
extern template class RV3BoundSerializerBase<KVGame::SelectGroup>;
