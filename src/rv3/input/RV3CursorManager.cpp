#include "rv3/input/RV3CursorManager.h"

#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/gui/RV3EntityGUISprite.h"

RV3CursorManager::RV3CursorManager() = default;

RV3CursorManager::~RV3CursorManager() = default;

void RV3CursorManager::Init(RV3App* app) { m_app = app; }

void RV3CursorManager::Shutdown() {
    RV3EntityBaseType* type = m_spriteWindows.empty() ? nullptr : m_spriteWindows.front()->GetType();
    m_spriteWindows.clear();
    if (type && type->GetInstanceCount() <= 0) type->FlushResources();
}

void RV3CursorManager::Think(float frameMs) {
    for (const auto& window : m_spriteWindows) window->Think(frameMs);
}

void RV3CursorManager::Draw() {
    for (const auto& window : m_spriteWindows) window->Draw();
}
