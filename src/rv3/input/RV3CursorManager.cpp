#include "rv3/input/RV3CursorManager.h"

#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/input/RV3InputHost.h"
#include "rv3/resources/RV3ScreenResource.h"

RV3CursorManager::RV3CursorManager() = default;

RV3CursorManager::~RV3CursorManager() = default;

void RV3CursorManager::Init(RV3InputHost* app) { m_app = app; }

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

RV3Vector RV3CursorManager::GetClipPosition() const {
    const RV3ScreenResource* screen = m_app ? m_app->GetPrimaryScreen() : nullptr;
    if (!screen) return RV3Vector(0.0f, 0.0f);
    RV3Vector clip;
    screen->PixelToClip(static_cast<int32_t>(m_x), static_cast<int32_t>(m_y), clip.x, clip.y);
    return clip;
}

void RV3CursorManager::SetPixelPosition(const RV3Vector& pixels) {
    m_x = pixels.x;
    m_y = pixels.y;
}
