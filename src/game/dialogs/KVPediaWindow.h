#pragma once
// The encyclopedia: articles of the game's text table with a back and
// forward history. The page "Message" shows one article at a time (built by
// KVPediaPage); "BackButton" and "ForwardButton" step through the history,
// each enabled exactly while its side holds an entry, and "HomeButton" opens
// the home article. The history lives as long as the window.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

#include "game/dialogs/KVDialogBase.h"
#include "game/dialogs/KVPediaPage.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUISceneType.h"

class KVGame;

class KVPediaWindow : public KVDialogBase {
public:
    // The back history keeps this many articles.
    static constexpr std::size_t kHistoryLimit = 50;

    // Keeps the type, which must outlive the window.
    explicit KVPediaWindow(RV3EntityBaseType* type);
    ~KVPediaWindow() override;

    // The dialog's Init, the title, both history buttons disabled, then the home article.
    bool Init() override;
    // A click of one history button (back before forward before home), the
    // scene's think, then the page's em size: its type's times the
    // interface font scale.
    void Think(float frameMs) override;

    // Shows the article of that game text (0: the home article). Another
    // article than the shown one goes to the end of the back history, whose
    // oldest entry goes beyond kHistoryLimit; the forward history empties.
    // An article that cannot be built raises before the history changes.
    virtual void OpenArticle(int32_t index);
    // Builds the article's page into "Message"; the history stays.
    void RenderArticle(int32_t index);
    // Fills the placeholders of element and its descendants for the article index.
    void ExpandPlaceholders(RV3XMLTree& element, int32_t index);

    // The back history, oldest first; the forward history, next first; the shown article.
    const std::list<int32_t>& GetBackHistory() const { return m_back; }
    const std::list<int32_t>& GetForwardHistory() const { return m_forward; }
    int32_t GetCurrentArticle() const { return m_current; }

private:
    KVPediaPage Builder() const;
    void SetButtonEnabled(const char* name, bool enabled);
    bool WasClicked(const char* name) const;
    void PlayClick();

    std::list<int32_t> m_back;
    std::list<int32_t> m_forward;
    int32_t            m_current = 0;
};

// The encyclopedia's type (class "KVPediaWindow"): a scene type making encyclopedia windows.
class KVPediaWindowType : public RV3EntityGUISceneType {
public:
    KVPediaWindowType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUISceneType(app, definition) {}

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
};

using KVPediaWindowPrototype = RV3EntityTypePrototypeOf<KVPediaWindowType>;
