#include "game/scenes/KVEntityGameScene.h"

#include "game/hud/KVCaptionManager.h"

void KVEntityGameScene::QueueCaption(const RV3XMLTree& text, float displayTime) {
    GetCaptionManager().QueueCaption(text, displayTime);
}

void KVEntityGameScene::ShowQuest(KVQuestObjective* objective, KVQuestTask* task, bool open) {
    if (m_dialogManager) m_dialogManager->ShowQuest(objective, task, open);
}

void KVEntityGameScene::ShowArticleByName(const std::string& key) {
    if (m_dialogManager) m_dialogManager->ShowArticleByName(key);
}
