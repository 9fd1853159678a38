#pragma once
// The tutorial tips of the game. So far it holds which of the 24 topics have
// been shown in this game, which saved games keep: one child element per
// topic, named by the topic's key, holding true; a topic not shown writes
// nothing and reads as not shown. The record is the session's, as every game
// (a test's or a tool's too) saves it; the tip windows that read it come with
// the dialogs.

#include <array>
#include <cstddef>

#include "rv3/types/RV3BoundSerializer.h"

class RV3EntityGUIScene;
class RV3LanguageEntry;

class KVTipManager {
public:
    static constexpr std::size_t kTopicCount = 24;

    // The key of each topic, by topic number.
    static const std::array<const char*, kTopicCount> TopicKeys;

    // True once the topic's tip was shown in this game.
    bool IsShown(std::size_t topic) const { return m_shown.at(topic); }
    void SetShown(std::size_t topic, bool shown) { m_shown.at(topic) = shown; }
    // Shows the topic's tip once per game in the game scene; while there is
    // no scene nothing is shown and the topic stays unshown. The tip's
    // message comes with the tip windows.
    void ShowTip(std::size_t topic, RV3EntityGUIScene* scene);

    virtual ~KVTipManager() = default;
    // The game text of the next tip the loading screen shows, or null for
    // none; the tips and their order come with the tip windows, so there is
    // none yet.
    virtual const RV3LanguageEntry* GetNextLoadingTip() { return nullptr; }

private:
    friend class RV3BoundSerializer<KVTipManager>;

    std::array<bool, kTopicCount> m_shown{};
};

template <>
class RV3BoundSerializer<KVTipManager> : public RV3BoundSerializerBase<KVTipManager> {
public:
    using RV3BoundSerializerBase<KVTipManager>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

// Compiled once, in KVTipManager.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVTipManager>;
