#pragma once
// The load steps of the sound design, run by the loading screen after the
// Ogg conversion: the designer made and started, its sound groups' first
// sounds cached, its music segments loaded. They live beside the designer,
// above the session, so the session does not queue them itself: the
// program's sound design queues them with the designer it makes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "game/session/LoadItem.h"

class KVSoundDesigner;

// Where the application keeps its sound designer: what it holds (null
// while there is none) and how a new one is stored there.
struct KVSoundDesignerSlot {
    std::function<KVSoundDesigner*()>                      get;
    std::function<void(std::unique_ptr<KVSoundDesigner>)> store;
};

// Makes the designer when the application has none, starts it and turns
// its own caching of the sound groups off until the loading screen ends;
// then, in every call, loads all intensities of the music's section "A" and
// of the section playing. Done once the application has a designer.
class SoundDesignerLoadItem : public LoadItem {
public:
    using Factory = std::function<std::unique_ptr<KVSoundDesigner>(RV3App*)>;

    SoundDesignerLoadItem(RV3App* app, KVSoundDesignerSlot slot, Factory create);

    // Raises RV3Exception "Could not create sound designer." when the
    // factory makes none, "Could not initialize sound designer." when its
    // Init does not answer 1. Progress 1.
    int Step(float* progress) override;
    bool IsDone() override;

private:
    KVSoundDesignerSlot m_slot;
    Factory             m_create;
};

// Caches, one sound per call, the first "mintocache" sounds of each sound
// group that is not stream-only, and recomputes every group's weights as it
// leaves it. A sound that does not cache ends its group's caching here (the
// designer caches the rest later), so the step always ends. Progress: the
// share of groups finished, 1 without groups.
class SoundGroupLoadItem : public LoadItem {
public:
    SoundGroupLoadItem(RV3App* app, std::function<KVSoundDesigner*()> designer);

    // Raises RV3Exception "Error caching sound group. Could not find next
    // uncached sound." when a group's next sound is not in the sound manager.
    int Step(float* progress) override;
    bool IsDone() override;

private:
    std::function<KVSoundDesigner*()> m_designer;
    std::size_t                       m_group = 0;
    uint32_t                          m_finished = 0;
};

// Loads the music one segment per call, section by section. Progress: the
// share of sections done, 1 without sections.
class ComposerLoadItem : public LoadItem {
public:
    ComposerLoadItem(RV3App* app, std::function<KVSoundDesigner*()> designer);

    int Step(float* progress) override;
    bool IsDone() override;

private:
    std::size_t SectionCount();

    std::function<KVSoundDesigner*()> m_designer;
    uint32_t                          m_section = 0;
};
