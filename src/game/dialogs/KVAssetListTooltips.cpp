// The asset list's type, its tooltips for rows and column headers, the jump
// arrows and the highlight bars behind the rows of the selected objects.

#include <cmath>
#include <memory>
#include <string>

#include "game/app/settings/KVSettings.h"
#include "game/commands/KVTooltipText.h"
#include "game/dialogs/KVAssetList.h"
#include "game/dialogs/KVDialogMarkup.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldObjects.h"
#include "game/world/KVWorldSelection.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIScrollBar.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/types/RV3MacroString.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

// Named rather than anonymous: unity builds put this file beside others.
namespace assetlisttips {

// Both the lookup in TextIndex and the text arguments below use this one module; an index is only
// meaningful together with the module it was looked up in.
constexpr auto kModule = static_cast<int32_t>(kLanguageKV);

// The hovered link of the page when it carries the attribute.
const RV3XMLDataAny* HoveredAttribute(RV3EntityGUIPageLayout* page, const wchar_t* attribute) {
    // A missing page, no hovered link and a link without the attribute all end in null, so callers
    // need a single check.
    const RV3XMLTree* hovered = page ? page->GetPageTexture().hoveredAnchor : nullptr;
    return hovered ? hovered->FindAttribute(attribute) : nullptr;
}

// The index is cast to signed so that -1 can stand for an unknown key; callers test the sign
// before falling back.
int32_t TextIndex(const std::string& name) {
    uint32_t index = 0;
    return GetLanguage(kLanguageKV).TryGetIndex(name, index) ? static_cast<int32_t>(index) : -1;
}

}  // namespace assetlisttips

std::unique_ptr<RV3EntityBase> KVAssetListType::CreateInstance() { return std::make_unique<KVAssetList>(this); }

// Rows are tried before headers. The tooltip is written only on the paths that answer true: each
// return of false comes before the first change to it, so the caller can go on to its next source
// with the same tooltip.
bool KVAssetList::GetTooltip(KVEntityGameScene* scene, KVTooltipText& tooltip) {
    using namespace assetlisttips;
    KVWorldContext* world = World();

    // A row: its object's own tooltip.
    if (const RV3XMLDataAny* select = HoveredAttribute(assetsPage, L"select"); select && world && scene) {
        // The link carries the object's ID, not a pointer, so a row whose object no longer
        // resolves just falls through to the header test.
        KVCmdObject::Ref object = world->Objects().FindCmdObject(static_cast<uint32_t>(select->GetInt()));
        if (object.IsValid())
            if (const RV3MacroString* text = object->GetTooltip(*scene, 2)) {
                tooltip.text.Assign(*text);
                tooltip.subject = object->TooltipArticle();
                tooltip.layoutFlag = true;
                return true;
            }
    }

    // A column header: what the column shows and how to sort by it.
    const RV3XMLDataAny* id = HoveredAttribute(columnLabelsPage, L"id");
    // currentTab is the first index into kColumnKeys, so it is checked before the table is read.
    if (!id || currentTab >= kTabCount) return false;
    const auto column = static_cast<uint32_t>(id->GetInt());
    // The cast to unsigned lets one comparison reject both ends: an id of -1 becomes 4294967295
    // and fails like one that is too large.
    if (column >= static_cast<uint32_t>(kMaxColumns)) return false;
    const std::string key = kColumnKeys[currentTab][column];
    if (key.empty()) return false;

    // The title is looked up as the key with ::TITLE, then as the bare key, and ends at index 0,
    // so it is never negative when it is used below.
    int32_t title = TextIndex(key + "::TITLE");
    if (title < 0) title = TextIndex(key);
    if (title < 0) title = 0;
    const int32_t tip = TextIndex(key + "::TOOLTIP");
    // Stays empty without an application, and %KEY% is then filled with an empty string.
    std::wstring binding;
    if (m_app) binding = m_app->GetInputManager().FormatBindingText(L"SelectionPrimary", 0, false);

    RV3MacroString& text = tooltip.text;
    // Cleared first so that no argument set for an earlier text remains beside the ones set here.
    text.ClearArguments();
    text.SetStringRef(TextIndex("Formatting::BasicTooltip"), kModule);
    text.SetTextArgument(L"%TITLE%", title, kModule);
    text.SetTextArgument(L"%TOOLTIP%", tip, kModule);
    text.SetTextArgument(L"%TIPCOMMAND%", TextIndex("Formatting::SingleTipCommand"), kModule);
    text.SetTextArgument(L"%COMMAND1%", TextIndex("Formatting::PressCommand"), kModule);
    text.SetArgument(L"%KEY%", binding);  // a copy: the tooltip outlives this call
    text.SetTextArgument(L"%COMMAND%", TextIndex("AssetList::SortColumnCommand"), kModule);
    // A header belongs to no object, so there is no article to name, unlike the row case above.
    tooltip.subject = 0;
    tooltip.layoutFlag = true;
    return true;
}

// A link without gotoid, or a dialog without a world, leaves the camera where it is.
void KVAssetList::OnJumpButtonsAnchor(const Anchor& anchor) {
    const RV3XMLDataAny* id = anchor.anchor ? anchor.anchor->FindAttribute(L"gotoid") : nullptr;
    KVWorldContext* world = World();
    if (id && world) world->Selection().FocusCameraOnId(static_cast<uint32_t>(id->GetInt()));
}

// Reuses the existing bars in list order, makes more when they run out and removes the surplus.
// With three bars and two selected rows, the first two bars are moved and the third goes; with one
// bar and three rows, two are made. Bars are not tied to particular objects.
void KVAssetList::UpdateSelectionBars() {
    if (!selectionBarType) return;
    const KVGame* game = Session();
    // Marks the first bar not yet used in this pass. Without a game or a page it stays at the
    // beginning, so the last loop removes every bar.
    auto next = selectionBars.begin();
    if (game && assetsPage) {
        const float s = FontScale();
        for (const KVCmdObject::Ref& entry : game->GetSelectedObjects()) {
            if (!entry.IsValid()) continue;
            const RV3VRect rect = assetsPage->GetAnchorRect(std::to_wstring(entry->GetID()));
            const float height = std::fabs(rect.bottom - rect.top);
            // An entry without a row height gets no bar and uses none up; written as a negation,
            // the test also turns away NaN.
            if (!(height > 0.0f)) continue;
            RV3EntityGUIWindow* bar = nullptr;
            if (next != selectionBars.end()) {
                bar = *next++;
            } else {
                std::unique_ptr<RV3EntityBase> made = RV3EntityManager::CreateEntityFromType(selectionBarType);
                auto* window = dynamic_cast<RV3EntityGUIWindow*>(made.get());
                // On a wrong type the entity is still owned by made and is destroyed here. Leaving
                // early strands no surplus bar, since next is already at the end.
                if (!window) return;
                // Ownership moves from the entity pointer to the window pointer given to AddChild;
                // the list keeps only a plain pointer.
                made.release();
                AddChild(std::unique_ptr<RV3EntityGUIWindow>(window), std::string(), 1.0f);
                selectionBars.push_back(window);
                bar = window;
                // push_back may invalidate next, and the end position makes the following entry
                // create its own bar.
                next = selectionBars.end();
            }
            // The bar stops short of the page's right edge by the shown scroll bar's width. The
            // last argument follows the font scale: 0.0025 at scale 1, 0.005 at scale 2.
            kvmarkup::PlaceHighlight(*bar, 0.0f, rect.top, assetsPage->GetSize().x - kvmarkup::ShownBarWidth(*assetsPage),
                                     height, 0.0025f * s);
        }
    }
    while (next != selectionBars.end()) {
        // The window is removed while the iterator still names it; erase then yields the next
        // surplus bar.
        RemoveChild(*next);
        next = selectionBars.erase(next);
    }
}
