/*
 * Passes the world's events on to whichever part of the interface can show them. A handler looks
 * its receiver up at the moment of the event, through the session for alerts, sounds and the
 * camera or through the engine for the scene, because a game can run without them. A missing
 * receiver drops the event or gives a neutral result such as an empty iterator, 0 or false;
 * removed news falls back to the base class instead. Log messages and tips need no look-up and go
 * straight to the messages role, which is held by reference.
 */
#include "game/scenes/KVInterfaceEvents.h"

#include <memory>

#include "game/brigades/KVBrigade.h"
#include "game/dialogs/KVDialogManager.h"
#include "game/hud/KVAlertManager.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameCamera.h"
#include "game/session/KVSessionSound.h"
#include "game/session/KVSessionView.h"
#include "game/session/KVTipManager.h"
#include "game/world/KVWorldMessages.h"
#include "game/present/KVNewsTag.h"
#include "rv3/app/RV3Game.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "game/present/KVTruceCostNewsTag.h"
#include "game/present/KVTruceViolationNewsTag.h"
#include "rv3/xml/RV3XMLTree.h"

void KVInterfaceEvents::UnitAttacked(KVCmdObject& object) {
    if (KVAlertManager* alerts = m_session.GetAlertManager()) alerts->AlertUnitAttacked(object);
}

void KVInterfaceEvents::AlertUpkeepUnpaid(KVCmdObject& object) {
    if (KVAlertManager* alerts = m_session.GetAlertManager()) alerts->AlertBuilding(object);
}

void KVInterfaceEvents::EnemySighted(KVCmdObject& object) {
    if (KVAlertManager* alerts = m_session.GetAlertManager()) alerts->AlertUnitVisible(object);
}

void KVInterfaceEvents::PlayInterfaceSound(int32_t sound) {
    if (KVSessionSound* sounds = m_session.GetSoundDesigner()) sounds->PlayGUISound(sound);
}

// Feeds the camera its own zoom and angle back, so the point is the one thing that changes, and
// fixes the jump to true, which MoveCamera leaves to its caller.
void KVInterfaceEvents::FocusCamera(const RV3Vector& point) {
    KVGameCamera* camera = m_session.GetCameraLogic();
    if (!camera) return;
    camera->MoveTo(m_engine.GetGameScene(), point, true, camera->GetZoom(), camera->GetAngle(), 1.0f);
}

// The zoom is read back from the camera and so stays as it is, while the heading takes the place
// of the current angle.
void KVInterfaceEvents::MoveCamera(const RV3Vector& point, float heading, bool jump, float timeScale) {
    KVGameCamera* camera = m_session.GetCameraLogic();
    if (!camera) return;
    camera->MoveTo(m_engine.GetGameScene(), point, jump, camera->GetZoom(), heading, timeScale);
}

// A scene of another type than KVEntityGameScene fails the cast and counts as none, so callers
// must be ready for an empty iterator.
RV3PtrListIterTypes::tracked_iterator<KVTagBase> KVInterfaceEvents::AddObjectTag(
    const RV3PtrListIterTypes::tracked_iterator<KVCmdObject>& object) {
    auto* scene = dynamic_cast<KVEntityGameScene*>(m_engine.GetGameScene());
    return scene ? scene->AddObjectTag(object) : RV3PtrListIterTypes::tracked_iterator<KVTagBase>();
}

float KVInterfaceEvents::GetFogBlend() const {
    const auto* scene = dynamic_cast<const KVEntityGameScene*>(m_engine.GetGameScene());
    return scene ? scene->GetFogBlend() : 0.0f;
}

void KVInterfaceEvents::AddFloatingTag(const RV3MacroString& text, const RV3Vector3D& position,
                                       const RV3Vector3D& velocity) {
    if (auto* scene = dynamic_cast<KVEntityGameScene*>(m_engine.GetGameScene()))
        scene->AddFloatingTag(text, position, velocity);
}

void KVInterfaceEvents::AddBuffIcon(const KVEntityBuff& buff, const RV3Vector3D& position, float scale, float size) {
    // The entry holds the buff's address, not a copy, so the buff has to outlive the entry's use.
    // The position is copied number by number.
    if (auto* scene = dynamic_cast<KVEntityGameScene*>(m_engine.GetGameScene()))
        scene->buffIcons.push_back({&buff, {position.x, position.y, position.z}, scale, size});
}

void KVInterfaceEvents::RemoveNewsTag(KVTagBase& news) {
    auto* scene = dynamic_cast<KVEntityGameScene*>(m_engine.GetGameScene());
    // Both casts must succeed for the scene to withdraw the tag. News that is no KVNewsTag goes to
    // the base class even while a scene exists.
    if (auto* tag = dynamic_cast<KVNewsTag*>(&news); scene && tag)
        scene->RemoveNewsTag(*tag);
    else
        KVWorldEvents::RemoveNewsTag(news);
}

void KVInterfaceEvents::ShowLevelUp(KVBrigade& brigade) {
    auto* scene = dynamic_cast<KVEntityGameScene*>(m_engine.GetGameScene());
    if (KVDialogManager* dialogs = scene ? scene->GetDialogManager() : nullptr) dialogs->ShowLevelUp(brigade);
}

// The game keeps the message log and the tips; the world's events reach them through it.
void KVInterfaceEvents::AddLogMessage(std::unique_ptr<RV3XMLTree> markup, int32_t category) {
    m_messages.AddLogMessage(std::move(markup), category, 0);
}

void KVInterfaceEvents::AddContinuedLogMessage(std::unique_ptr<RV3XMLTree> markup, int32_t sound) {
    // Differs from AddLogMessage in the last argument, 1 instead of 0, and the sound takes the
    // place the category has there. The markup is given away and must not be used afterwards.
    m_messages.AddLogMessage(std::move(markup), sound, 1);
}

void KVInterfaceEvents::ShowTip(int32_t topic) { m_messages.ShowTip(topic); }

void KVInterfaceEvents::ConfirmDisband(KVBrigade& brigade, const char* warning) {
    // The plain engine scene is enough here, so unlike most handlers this one does not ask for a
    // KVEntityGameScene.
    if (RV3EntityGUIScene* scene = m_engine.GetGameScene()) brigade.ShowDisbandWarning(*scene, warning);
}

void KVInterfaceEvents::ShowCommandCaption(const RV3MacroString& text) {
    if (auto* scene = dynamic_cast<KVEntityGameScene*>(m_engine.GetGameScene())) scene->ShowCommandCaption(text);
}

void KVInterfaceEvents::ShowCommandError(int32_t code) {
    if (auto* scene = dynamic_cast<KVEntityGameScene*>(m_engine.GetGameScene())) scene->ShowCommandError(code);
}

bool KVInterfaceEvents::HasGameScene() const { return dynamic_cast<KVEntityGameScene*>(m_engine.GetGameScene()) != nullptr; }

void KVInterfaceEvents::QueueCaption(const RV3XMLTree& text, float displayTime) {
    if (auto* scene = dynamic_cast<KVEntityGameScene*>(m_engine.GetGameScene())) scene->QueueCaption(text, displayTime);
}

void KVInterfaceEvents::ShowQuest(KVQuestObjective* objective, KVQuestTask* task, bool open) {
    if (auto* scene = dynamic_cast<KVEntityGameScene*>(m_engine.GetGameScene())) scene->ShowQuest(objective, task, open);
}

void KVInterfaceEvents::RefreshOpenDialog() {
    auto* scene = dynamic_cast<KVEntityGameScene*>(m_engine.GetGameScene());
    // Two things can be missing, the scene and its dialog manager; the conditional folds both into
    // one null test.
    if (KVDialogManager* dialogs = scene ? scene->GetDialogManager() : nullptr) dialogs->RefreshDiplomacy();
}

RV3PtrListIterTypes::tracked_iterator<KVTagBase> KVInterfaceEvents::AddTruceViolationNews(int32_t faction) {
    auto* scene = dynamic_cast<KVEntityGameScene*>(m_engine.GetGameScene());
    if (!scene) return {};
    // The tag is built after the scene check because its constructor is given the scene. It is
    // held by a base class pointer since AddTag is handed the unique_ptr itself.
    std::unique_ptr<KVTagBase> news = std::make_unique<KVTruceViolationNewsTag>(faction, scene);
    return scene->AddTag(news);
}

RV3PtrListIterTypes::tracked_iterator<KVTagBase> KVInterfaceEvents::AddTruceCostNews(int32_t faction) {
    auto* scene = dynamic_cast<KVEntityGameScene*>(m_engine.GetGameScene());
    if (!scene) return {};
    std::unique_ptr<KVTagBase> news = std::make_unique<KVTruceCostNewsTag>(faction, scene);
    return scene->AddTag(news);
}
