#pragma once
// The load step that loads, before play starts, every texture that the
// texture hints keep for the whole session (those whose hint does not allow
// the clean-up), one resource of the resource manager per call. Textures the
// clean-up may flush, and textures without a hint, load when first drawn.

#include <cstdint>
#include <string>

#include "game/session/LoadItem.h"
#include "rv3/resources/RV3ResourceManager.h"

class TextureLoadItem : public LoadItem {
public:
    explicit TextureLoadItem(RV3App* app) : LoadItem(app) {}

    // Visits the next resource: 0 when a kept texture could not be had (it
    // is skipped, with a debug line naming it, so loading goes on), else 1.
    // The visit that reaches the end writes the load-time row "Textures".
    int Step(float* progress) override;
    // True before the first step, and once every resource is visited.
    bool IsDone() override;
    std::wstring GetStatusText() override;
    // The name of the resource the next step visits; empty before the first
    // step and at the end.
    std::wstring GetStatusDetail() override;

private:
    using Cursor = RV3ResourceManager::ResourceList::const_iterator;

    // Requests a kept texture and gives its reference back: false when none came.
    static bool Preload(RV3ResourceManager& manager, const RV3Resource& resource);
    bool AtEnd() const { return !m_resources || m_cursor == m_resources->end(); }

    const RV3ResourceManager::ResourceList* m_resources = nullptr;  // the manager's; null without one
    Cursor   m_cursor;
    uint8_t  m_notStarted = 1;
    uint32_t m_visited    = 0;
    uint32_t m_startMs    = 0;
};
