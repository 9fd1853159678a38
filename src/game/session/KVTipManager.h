#pragma once
// The game's tips. Tutorial tips: 24 fixed topics, each shown once per game
// as a news message with the title and first paragraph of an encyclopedia
// article, whose primary command opens the article; which topics were shown
// is saved with the game (one child element per topic, named by the topic's
// key, holding true; a topic not shown writes nothing and reads as not
// shown). Loading tips: game texts the loading screen shows in rotation, the
// next one's position kept in the user's settings ("NextLoadingTip").
// Both lists come from "resources\data\tutorialtips.xnt" and
// "resources\data\loadingtips.xnt". The record is the session's, as every
// game (a test's or a tool's too) keeps and saves one.
//
// A tip shows as a news message through KVSessionView::AddNews;
// FirstParagraph cuts the article's first paragraph for it and for the other
// windows that show one.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "rv3/types/RV3BoundSerializer.h"

class KVSavedFields;
class KVWorldRules;
class RV3App;
class RV3EntityGUIScene;
class RV3LanguageEntry;

class KVTipManager {
public:
    static constexpr std::size_t kTopicCount = 24;
    static constexpr const char* kTutorialTipsFile = "resources\\data\\tutorialtips.xnt";
    static constexpr const char* kLoadingTipsFile = "resources\\data\\loadingtips.xnt";

    // The key of each topic, by topic number.
    static const std::array<const char*, kTopicCount> TopicKeys;

    // The files come through the application's file manager, the loading
    // tips' position from the settings of the rules the game that owns the
    // manager hands it; without rules the rotation starts at the first tip.
    explicit KVTipManager(RV3App* app = nullptr, KVWorldRules* rules = nullptr) : m_app(app), m_rules(rules) {}
    virtual ~KVTipManager() = default;
    KVTipManager(const KVTipManager&) = delete;
    KVTipManager& operator=(const KVTipManager&) = delete;

    // Reads both tip files; a missing file, or one that is not a list of its
    // kind, adds nothing. 0 without an application (nothing read), else 1.
    // A tip naming no topic raises "Unknown tip: %s", a tutorial tip naming
    // an article the game's texts lack raises the string table's error.
    int LoadTips();

    // True once the topic's tip was shown in this game.
    bool IsShown(std::size_t topic) const { return m_shown.at(topic); }
    void SetShown(std::size_t topic, bool shown) { m_shown.at(topic) = shown; }
    // The article the topic shows; null when no tip names one.
    const RV3LanguageEntry* GetTip(std::size_t topic) const { return m_tips.at(topic); }
    // The keys of the loading tips, in file order.
    const std::vector<std::string>& GetLoadingTipKeys() const { return m_loadingTipKeys; }

    // Shows the topic's tip once per game as a news message in the game
    // scene; without a tip for the topic, or while there is no scene,
    // nothing is shown and the topic stays unshown. An article without its
    // "::ARTICLETITLE" text raises the string table's error before anything
    // is shown.
    virtual void ShowTip(std::size_t topic, RV3EntityGUIScene* scene);

    // The game text of the next loading tip, or null when there are none.
    // The tips come in file order and wrap around; a position at or past the
    // end of the list starts again at the first. A key the game's texts lack
    // raises the string table's error.
    virtual const RV3LanguageEntry* GetNextLoadingTip();

    // The topic number of a key (exact, case-sensitive); any other key
    // raises RV3Exception "Unknown tip: <key>" (source KVTipManager).
    static int TopicFromName(const std::string& key);

    // The first paragraph of an article's markup: from its first "<p>" up to
    // the first "</p>" after it, closed by "</p>". False (paragraph left
    // empty) when the text has no "<p>" or no "</p>" after it, so that a
    // stray closing tag before the paragraph never cuts a garbled body.
    static bool FirstParagraph(const std::wstring& article, std::wstring& paragraph);

private:
    friend class RV3BoundSerializer<KVTipManager>;
    void VisitSavedFields(KVSavedFields& fields);

    void LoadTutorialTips();
    void LoadLoadingTips();

    RV3App*                                         m_app = nullptr;    // not owned
    KVWorldRules*                                   m_rules = nullptr;  // not owned
    std::array<const RV3LanguageEntry*, kTopicCount> m_tips{};        // owned by the string table
    std::array<bool, kTopicCount>                   m_shown{};
    std::vector<std::string>                        m_loadingTipKeys;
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
