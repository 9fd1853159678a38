#pragma once
// What the title menu's pages (load, save, options) share: the menu that
// opened them, the fade-out that ends them, and the lookups of their
// elements, texts and services.

#include <cstdint>
#include <string>

#include "rv3/gui/RV3GUIDialog.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/xml/RV3XMLTree.h"

class KVGame;
class KVPlayerControls;
class KVTitleSceneWindow;
class RV3App;
class RV3FileManager;

class KVTitleMenuPage : public RV3GUIDialog {
public:
    explicit KVTitleMenuPage(RV3EntityBaseType* type) : RV3GUIDialog(type) {}

    // Set by the menu before the page is added below its "Items".
    void SetOwnerTitle(KVTitleSceneWindow* title) { ownerTitle = title; }
    KVTitleSceneWindow* GetOwnerTitle() const { return ownerTitle; }
    // The page is fading away; its links no longer react.
    bool IsPageClosing() const { return closing; }

    // Closes the page once it has faded out, then thinks as a scene.
    void Think(float frameMs) override;

protected:
    // The menu's links come back and the page fades out in a second.
    void StartClosing();
    // The page layout of that name anywhere below the page, or null.
    RV3EntityGUIPageLayout* FindPage(const std::string& name) const;
    // The game's text parsed as markup; a text that is none shows as plain text.
    static RV3XMLTree ParseText(uint32_t index);
    static std::wstring AttributeText(const RV3XMLTree* element, const wchar_t* name);
    static std::wstring AnchorId(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor);
    void PlayGUISound(int32_t sound) const;
    RV3App* App() const;
    // The game of the type's program through its const view, and what the menu changes of it;
    // null without one.
    const KVGame* Game() const;
    KVPlayerControls* PlayerControls() const;
    RV3FileManager* Files() const;

    KVTitleSceneWindow* ownerTitle = nullptr;  // the parent's parent
    bool                closing = false;
};
