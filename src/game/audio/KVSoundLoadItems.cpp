/*
 * Carries out the sound part of loading in steps that a caller repeats: Step does some work and
 * reports a progress fraction, and IsDone says whether work is left. The first item fills the
 * designer slot. The other two ask a callback for the designer on every call and count as done
 * while it answers null, so the designer has to exist before they are asked. Between calls they
 * keep only their place in the list of groups or sections.
 */
#include "game/audio/KVSoundLoadItems.h"

#include <utility>

#include "game/audio/KVSoundDesigner.h"
#include "platform/DebugOutput.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/sound/RV3Sound.h"
#include "rv3/sound/RV3SoundManager.h"

SoundDesignerLoadItem::SoundDesignerLoadItem(RV3App* app, KVSoundDesignerSlot slot, Factory create)
    : LoadItem(app), m_slot(std::move(slot)), m_create(std::move(create)) {}

int SoundDesignerLoadItem::Step(float* progress) {
    KVSoundDesigner* designer = m_slot.get();
    if (!designer) {
        std::unique_ptr<KVSoundDesigner> made = m_create ? m_create(m_app) : nullptr;
        if (!made) RV3_THROW(RV3Exception, std::string("Could not create sound designer."), "KVLoadingScene");
        // The raw pointer is taken before the move, which leaves made empty; from the store on,
        // the slot has the ownership.
        designer = made.get();
        m_slot.store(std::move(made));
        if (designer->Init() != 1)
            RV3_THROW(RV3Exception, std::string("Could not initialize sound designer."), "KVLoadingScene");
        // Reached only for a designer made in this call; one that was already in the slot keeps
        // its setting.
        designer->SetLoadingSoundGroups(false);
    }
    if (KVMusicComposer* composer = designer->GetComposer()) {
        if (KVMusicSection* section = composer->FindSection("A")) section->CacheSegments(KVMusicSection::kAllIntensities);
        if (KVMusicSection* current = composer->GetCurrentSection())
            current->CacheSegments(KVMusicSection::kAllIntensities);
    }
    if (progress) *progress = 1.0f;
    return 1;
}

bool SoundDesignerLoadItem::IsDone() { return m_slot.get() != nullptr; }

SoundGroupLoadItem::SoundGroupLoadItem(RV3App* app, std::function<KVSoundDesigner*()> designer)
    : LoadItem(app), m_designer(std::move(designer)) {}

int SoundGroupLoadItem::Step(float* progress) {
    KVSoundDesigner* designer = m_designer ? m_designer() : nullptr;
    const std::size_t count = designer ? designer->GetSoundGroupCount() : 0;
    // A call either caches one sound or leaves the group. With a minimum of 2 and nothing cached,
    // two calls cache a sound each, and the third finds 2 < 2 false, normalizes and moves on.
    if (m_group < count) {
        KVSoundGroup* group = designer->GetSoundGroup(m_group);
        bool cached = false;
        if (group && !group->IsStreamOnly() && group->GetCachedCount() < group->GetMinToCache()) {
            // The answer is -1 when no entry is left to try; sound then stays null and the step
            // raises.
            const int32_t index = group->FirstUncachedSound();
            RV3SoundManager* sounds = m_app ? m_app->GetSoundManager() : nullptr;
            RV3Sound* sound = sounds && index >= 0 ? sounds->GetSoundByIndex(index, true) : nullptr;
            if (!sound)
                RV3_THROW(RV3Exception, std::wstring(L"Error caching sound group. Could not find next uncached sound."),
                          "KVLoadingScene");
            cached = sound->Cache();
            if (cached)
                group->MarkCached(index);
            else
                // Asking again would ask forever; the designer caches what is left.
                plat::DebugOutput("Sound group " + std::to_string(m_group) + ": sound " + std::to_string(index) +
                                  " does not cache; the group goes on with what it has.\n");
        }
        // Still false for a null, stream-only or sufficiently cached group as well as for a sound
        // that failed, so none of these can hold up the walk.
        if (!cached) {
            if (group) group->Normalize();
            ++m_group;
            ++m_finished;
        }
    }
    if (progress) *progress = count == 0 ? 1.0f : static_cast<float>(m_finished) / static_cast<float>(count);
    return 1;
}

bool SoundGroupLoadItem::IsDone() {
    KVSoundDesigner* designer = m_designer ? m_designer() : nullptr;
    return !designer || m_group >= designer->GetSoundGroupCount();
}

ComposerLoadItem::ComposerLoadItem(RV3App* app, std::function<KVSoundDesigner*()> designer)
    : LoadItem(app), m_designer(std::move(designer)) {}

std::size_t ComposerLoadItem::SectionCount() {
    KVSoundDesigner* designer = m_designer ? m_designer() : nullptr;
    KVMusicComposer* composer = designer ? designer->GetComposer() : nullptr;
    return composer ? composer->GetSectionCount() : 0;
}

int ComposerLoadItem::Step(float* progress) {
    const std::size_t count = SectionCount();
    if (m_section < count) {
        // A count above m_section means SectionCount has just found both designer and composer, so
        // neither is tested again.
        KVMusicSection* section = m_designer()->GetComposer()->GetSection(m_section);
        if (!section || !section->CacheNextSegment()) ++m_section;
    }
    if (progress) *progress = count == 0 ? 1.0f : static_cast<float>(m_section) / static_cast<float>(count);
    return 1;
}

bool ComposerLoadItem::IsDone() { return m_section >= SectionCount(); }
