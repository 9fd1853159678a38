#pragma once
// The interface's side of the world's news: alerts go to the game's alert
// manager, sounds to its sound designer, camera moves to its camera, object
// tags to the game scene; each only while the game has one. The message log
// and the tips go back to the game's own (KVGame::AddLogMessage, ShowTip).
// The program installs one on its game (KVGame::SetWorldEvents), handing it
// the game's const view for what it reads, the engine's side of the game for
// the game scene, and the messages role for the log and the tips.

#include "game/world/KVWorldEvents.h"

class KVGame;
class KVWorldMessages;
class RV3Game;

class KVInterfaceEvents : public KVWorldEvents {
public:
    // The news of that game (not owned): its three sides are one game.
    KVInterfaceEvents(const KVGame& session, RV3Game& engine, KVWorldMessages& messages)
        : m_session(session), m_engine(engine), m_messages(messages) {}
    ~KVInterfaceEvents() override = default;

    void UnitAttacked(KVCmdObject& object) override;
    void PlayInterfaceSound(int32_t sound) override;
    void FocusCamera(const RV3Vector& point) override;
    void MoveCamera(const RV3Vector& point, float heading, bool jump, float timeScale) override;
    RV3PtrListIterTypes::tracked_iterator<KVTagBase> AddObjectTag(
        const RV3PtrListIterTypes::tracked_iterator<KVCmdObject>& object) override;
    void AddFloatingTag(const RV3MacroString& text, const RV3Vector3D& position, const RV3Vector3D& velocity) override;
    // Into the game scene's list of this frame's buff icons.
    void AddBuffIcon(const KVEntityBuff& buff, const RV3Vector3D& position, float scale, float size) override;
    // The game scene withdraws the tags of the news; without one the news ends by itself.
    void RemoveNewsTag(KVTagBase& news) override;
    // The game scene's dialog manager opens it; nothing without either.
    void ShowLevelUp(KVBrigade& brigade) override;
    // The game scene's; 0 without one.
    float GetFogBlend() const override;
    // The game scene's message log, which keeps no category yet; nothing without a scene.
    void AddLogMessage(std::unique_ptr<RV3XMLTree> markup, int32_t category) override;
    void AddContinuedLogMessage(std::unique_ptr<RV3XMLTree> markup, int32_t sound) override;
    // Marks the topic shown in the game's record; the tip's news item comes with the tip windows.
    void ShowTip(int32_t topic) override;
    // The alert lights of the game scene: hungry objects and enemies in sight.
    void AlertUpkeepUnpaid(KVCmdObject& object) override;
    void EnemySighted(KVCmdObject& object) override;
    // The box in the game scene that asks to confirm the disband; nothing without a scene.
    void ConfirmDisband(KVBrigade& brigade, const char* warning) override;
    // The game scene's caption line and message log.
    void ShowCommandCaption(const RV3MacroString& text) override;
    void ShowCommandError(int32_t code) override;
    // Whether the game has its scene, and the scene's caption queue.
    bool HasGameScene() const override;
    void QueueCaption(const RV3XMLTree& text, float displayTime) override;
    // The dialog manager's diplomacy page, the one whose values the world changes.
    void RefreshOpenDialog() override;
    // The game scene's dialog manager selects it in the quest window.
    void ShowQuest(KVQuestObjective* objective, KVQuestTask* task, bool open) override;
    RV3PtrListIterTypes::tracked_iterator<KVTagBase> AddTruceViolationNews(int32_t faction) override;
    RV3PtrListIterTypes::tracked_iterator<KVTagBase> AddTruceCostNews(int32_t faction) override;

    // The game scene's tracker page and its background (KVInterfaceQuestTracker.cpp).
    bool SetQuestTrackerMarkup(const RV3XMLTree& markup) override;
    bool GetQuestTrackerFrame(QuestTrackerFrame& frame) const override;
    void HideQuestTracker() override;
    void ShowQuestTracker(const RV3Vector& backgroundPosition, const RV3Vector& backgroundSize,
                          float backgroundOpacity) override;

private:
    const KVGame&    m_session;
    RV3Game&         m_engine;
    KVWorldMessages& m_messages;
};
