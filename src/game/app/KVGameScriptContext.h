#pragma once
// The script commands' context over the program's game: each operation is
// the game's own. The host keeps one and points it at its game whenever a
// command asks for it, so a game made or replaced between two commands is
// the one the next command sees.

#include "game/scripts/KVScriptContext.h"

class KVGame;

class KVGameScriptContext final : public KVScriptContext {
public:
    // The context over game, which the host keeps alive while commands run.
    KVGameScriptContext& Over(KVGame& game) {
        m_game = &game;
        return *this;
    }

    KVWorldContext& World() const override;
    RV3EntityGUIScene* GetGameScene() const override;
    KVGameCamera* GetCameraLogic() const override;
    RV3Camera* GetCamera() const override;
    void ShowTipIn(std::size_t topic, RV3EntityGUIScene* scene) override;
    const KVGameTime& GetGameTime() const override;
    void SetPaused(bool paused) override;
    void SetPauseLock(bool locked) override;
    void SetTimeRateIndex(int32_t index) override;
    void SetGameDay(float day) override;
    KVSelection& GetSelection() const override;
    const std::list<CmdObjectRef>& GetSelectGroupMembers(uint32_t slot) const override;
    KVBrigade* GetSelectedBrigade() const override;
    KVObjectIndex<KVCity>& GetCities() const override;
    KVObjectIndex<KVEntityBuilding>& GetBuildings() const override;
    RV3PtrList<KVBrigade>& GetBrigades() const override;
    KVBrigade* GetBrigadeById(uint32_t id) const override;
    BrigadeRef FindBrigadeLinkByTag(const std::string& tag) const override;
    KVRegionIndex& GetRegionIndex() const override;
    const std::vector<std::unique_ptr<KVEnvSoundRegion>>& GetEnvSoundRegions() const override;
    KVAISession& GetAISession() const override;
    KVTuning& EditTuning() override;
    void SetGamePhase(KVWorldRules::GamePhase phase) override;
    void SetCanBuild(uint32_t unlock, bool can) override;
    int LoadGlobals() override;
    void SetBoundary(std::unique_ptr<RV3StaticPoly> boundary) override;
    void SetBoundaryMessage(const std::string& key) override;
    std::wstring GetSaveGamePath(const std::wstring& name, bool nameIsPath) const override;
    void SaveGame(const std::wstring& name, bool plain, bool nameIsPath) override;
    void RequestLoad(const std::wstring& name, bool nameIsPath) override;
    double GetAutosaveTimer() const override;

private:
    KVGame* m_game = nullptr;
};
