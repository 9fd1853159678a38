/*
 * Lets the player give a brigade a new home city from a small window that lives among the asset
 * list's children. Init creates three windows, which the asset list then owns while the popup
 * keeps plain pointers to them; Open stores the brigade, fills the list from it and shows the
 * windows. A click in the list either changes the home and closes the popup or only moves the
 * camera. Think hides the windows once the cursor has left them, so it has to run regularly while
 * the popup is open.
 */
#include "game/dialogs/KVHomeCityPopup.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/dialogs/KVAssetList.h"
#include "game/dialogs/KVDialogManager.h"
#include "game/dialogs/KVDialogMarkup.h"
#include "game/factions/KVEntityFaction.h"
#include "game/present/KVWindowParams.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldObjects.h"
#include "game/world/KVWorldSelection.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

// Named rather than anonymous: unity builds put this file beside others.
namespace homecitypopup {

// The rectangles of the open popup, from the opening position (screen-height units).
constexpr float kWidth = 0.275f;
constexpr float kHeight = 0.25f;
constexpr float kInset = 0.0125f;
constexpr float kPageWidth = 0.25f;
constexpr float kTitleHeight = 0.0375f;
constexpr float kListHeight = 0.1875f;

struct Element {
    const char* className;
    const char* typeName;
};
// The order matters: Init casts the first window to the sprite, the second to the title page and
// the third to the list page.
const Element kElements[] = {
    {"guisprite", "HCPopupBackground"},
    {"guipage", "HCPopupTitle"},
    {"guipage", "HCPopupList"},
};

// Halves away from zero; a count no 32-bit integer holds shows as its nearest end rather than
// raising out of the list being built.
using kvmarkup::Rounded;

bool HasAttribute(const RV3XMLTree& link, const wchar_t* name) { return link.FindAttribute(name) != nullptr; }

// A missing attribute reads as 0, so callers that must tell it from a real 0 ask HasAttribute
// first.
int32_t IntAttribute(const RV3XMLTree& link, const wchar_t* name) {
    const RV3XMLDataAny* value = link.FindAttribute(name);
    return value ? value->GetInt() : 0;
}

// Returns a new "a" element that the caller has to attach to a tree. The id is stored as a signed
// integer, and OnListAnchor casts it back to unsigned when it reads the link.
RV3XMLTree* Link(const wchar_t* attribute, uint32_t id) {
    auto* link = new RV3XMLTree(L"a");
    link->SetAttribute(attribute, new RV3XMLInt(static_cast<int32_t>(id)));
    return link;
}

using kvmarkup::Image;

}  // namespace homecitypopup

KVHomeCityPopup::KVHomeCityPopup(RV3App* app, KVAssetList* assetList) : app(app), assetList(assetList) {}

KVHomeCityPopup::~KVHomeCityPopup() { brigade = KVBrigade::BrigadeRef(); }

void KVHomeCityPopup::Init() {
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    RV3EntityGUIWindow* made[3] = {};
    for (size_t i = 0; i < std::size(homecitypopup::kElements); ++i) {
        const homecitypopup::Element& element = homecitypopup::kElements[i];
        std::unique_ptr<RV3EntityBase> entity =
            entities ? entities->CreateEntity(element.className, element.typeName, kRV3ClassGUIE) : nullptr;
        auto* window = dynamic_cast<RV3EntityGUIWindow*>(entity.get());
        // On a throw the entity just created is still held by its unique_ptr and is freed, while
        // windows from earlier rounds already belong to the asset list. A missing asset list
        // raises the same error as a missing element.
        if (!window || !assetList)
            RV3_THROW(RV3Exception,
                      FormatString("Error initializing Home City Popup. GUI Element (%s, %s) not found.",
                                   element.className, element.typeName),
                      "KVHomeCityPopup");
        (void)entity.release();
        // The entity pointer has been released just before, so that this second unique_ptr, of the
        // window type AddChild takes, is the sole owner. The window starts hidden until Open shows
        // it.
        assetList->AddChild(std::unique_ptr<RV3EntityGUIWindow>(window), element.typeName, 0.0f);
        window->SetVisible(false);
        made[i] = window;
    }
    // A window of another class than expected gives null here without an error, which is why the
    // other methods test each pointer before using it.
    background = dynamic_cast<RV3EntityGUISprite*>(made[0]);
    titlePage = dynamic_cast<RV3EntityGUIPageLayout*>(made[1]);
    listPage = dynamic_cast<RV3EntityGUIPageLayout*>(made[2]);
    SetWindowVector(background, "WindowColour", 0.0f, 0.0f, 0.0f, 1.0f);
    if (listPage)
        listPage->anchorCallback = [this](const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
            OnListAnchor(anchor);
        };
    if (titlePage) titlePage->SetText(L"Select New Home City");
}

void KVHomeCityPopup::Open(const RV3Vector& position, const KVBrigade::BrigadeRef& tracked) {
    using namespace homecitypopup;
    // Stored first because BuildList takes the brigade from the member, and a later click in the
    // list changes the home of this same brigade.
    brigade = tracked;
    BuildList();
    const float x = position.x;
    const float y = position.y;
    if (background) background->SetRect(x, y, kWidth, kHeight);
    if (titlePage) titlePage->SetRect(x + kInset, y + kInset, kPageWidth, kTitleHeight);
    // The list starts where the title ends. For an opening y of 0.5 the title covers 0.5125 to
    // 0.55 and the list 0.55 to 0.7375, leaving the inset above the background's lower edge at
    // 0.75.
    if (listPage) listPage->SetRect(x + kInset, y + kInset + kTitleHeight, kPageWidth, kListHeight);
    for (RV3EntityGUIWindow* element : {static_cast<RV3EntityGUIWindow*>(background),
                                        static_cast<RV3EntityGUIWindow*>(titlePage),
                                        static_cast<RV3EntityGUIWindow*>(listPage)})
        if (element) element->SetVisible(true);
}

void KVHomeCityPopup::Close() {
    for (RV3EntityGUIWindow* element : {static_cast<RV3EntityGUIWindow*>(background),
                                        static_cast<RV3EntityGUIWindow*>(titlePage),
                                        static_cast<RV3EntityGUIWindow*>(listPage)})
        if (element) element->SetVisible(false);
}

void KVHomeCityPopup::Think() {
    if (!background || !app) return;
    RV3Vector local;
    // The cursor is brought into the background's own coordinates, so the test below compares it
    // with 0 and the size, wherever the popup was opened.
    background->ScreenToLocal(local, app->GetCursorManager().GetClipPosition());
    const RV3Vector& size = background->GetSize();
    // The margin widens the area on each side, so a cursor slightly outside does not close the
    // popup at once. The comparisons are strict: a cursor exactly on the widened edge counts as
    // outside.
    const bool insideX = local.x > -kCloseMargin && local.x < size.x + kCloseMargin;
    const bool insideY = local.y > -kCloseMargin && local.y < size.y + kCloseMargin;
    if (!insideX || !insideY) Close();
}

// Collects the cities the brigade may move to, sorts them and writes a line for each: a name link
// that picks the city, an arrow link that goes to it, and its recruits against its capacity.
// Without a player faction the candidates stay empty and the list says so.
void KVHomeCityPopup::BuildList() {
    const KVBrigade* moved = brigade.Get();
    if (!moved || !moved->GetBrigadeType() || !moved->GetBrigadeType()->GetDefinition().canchangehome) return;
    const KVGame* game = app ? dynamic_cast<const KVGame*>(app->GetGame()) : nullptr;
    const KVEntityFaction* faction = game ? game->GetFaction(game->GetPlayerFactionIndex()) : nullptr;

    const KVCmdObject* home = moved->GetHome().Get();
    std::vector<const KVCity*> candidates;
    if (faction)
        for (const KVEntityFaction::CityRef& ref : faction->GetCities()) {
            const KVCity* city = ref.Get();
            // The cities come from the player's faction but must also carry the brigade's faction
            // index, so a stale reference or a city of another faction is dropped.
            if (!city || city->GetFactionIndex() != moved->GetFactionIndex()) continue;
            if (home && city->GetID() == home->GetID()) continue;
            // The exclusive or leaves a bit set where the two cities differ, so a city stays only
            // when it and the present home both have this flag or both lack it. A brigade without
            // a home skips this test and the one before.
            if (home && ((city->GetFlags() ^ home->GetFlags()) & KVBrigade::kFlagCityDontRebel) != 0) continue;
            candidates.push_back(city);
        }

    // The recruits needed to fill the brigade: 60 of 100 men at 2 recruits per man need 80.
    // Casting before subtracting makes a count above the maximum a negative need instead of a
    // possible unsigned wrap.
    const float need = (static_cast<float>(moved->GetMaxUnits()) - static_cast<float>(moved->GetUnitCount())) *
                       moved->GetBrigadeType()->GetConstant(KVBrigadeType::kRecruitsPerMan);
    const RV3Vector at = moved->GetPosition();
    // Read back to front below: the list shows the cities that can fill the
    // brigade nearest first, then the rest with the most recruits first.
    std::stable_sort(candidates.begin(), candidates.end(), [&](const KVCity* a, const KVCity* b) {
        // With a need of 80, a far city with 90 recruits, a near one with 85 and one with 50 sort
        // as 50, 90, 85 and are listed as 85, 90, 50. When only one of two cities meets the need
        // it also has more recruits, so the second rule puts it ahead in the list and the order
        // stays consistent.
        if (need <= a->GetAvailableRecruits() && need <= b->GetAvailableRecruits())
            return at.DistanceSquared(a->GetPosition()) > at.DistanceSquared(b->GetPosition());
        return a->GetAvailableRecruits() < b->GetAvailableRecruits();
    });

    if (!listPage) return;
    RV3XMLTree list(L"p");
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const KVCity& city = **it;
        RV3XMLTree* name = homecitypopup::Link(L"cityid", city.GetID());
        name->AddChild(new RV3XMLCData(city.GetDisplayName()));
        list.AddChild(name);
        RV3XMLTree* arrow = homecitypopup::Link(L"gotoid", city.GetID());
        arrow->AddChild(homecitypopup::Image(L"pedia_GotoArrow.png"));
        list.AddChild(arrow);
        list.AddChild(new RV3XMLCData(L" ("));
        list.AddChild(homecitypopup::Image(L"pedia_RecruitIcon"));
        const int32_t recruits = homecitypopup::Rounded(city.GetAvailableRecruits());
        const int32_t capacity = homecitypopup::Rounded(city.GetNativePopulation() * 10.0f);
        list.AddChild(new RV3XMLCData(FormatWString(L"%d/%d)", recruits, capacity)));
        list.AddChild(new RV3XMLTree(L"br"));
    }
    if (candidates.empty()) list.AddChild(new RV3XMLCData(L"No other valid cities."));
    // A fresh tree handed over whole: the page lays it out again, and the old
    // entries are freed rather than left behind.
    listPage->TakeXML(list, true);
}

// BuildList gives a link either "cityid" or "gotoid", so a click on a name changes the home and
// closes the popup, while a click on an arrow moves the camera and leaves it open.
void KVHomeCityPopup::OnListAnchor(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
    const RV3XMLTree* link = anchor.anchor;
    if (!link) return;
    KVWorldContext* world = KVGame::OfApp(app);
    if (homecitypopup::HasAttribute(*link, L"cityid")) {
        const auto id = static_cast<uint32_t>(homecitypopup::IntAttribute(*link, L"cityid"));
        // The brigade and the city are looked up again at the click, since either may be gone
        // since the list was built; then no home changes, but the popup still closes.
        if (world && brigade.IsValid())
            if (auto* city = dynamic_cast<KVCity*>(world->Objects().FindCmdObject(id).Get())) brigade->ChangeHome(*city);
        RV3Game* engine = world && app ? app->GetGame() : nullptr;
        auto* scene = engine ? dynamic_cast<KVEntityGameScene*>(engine->GetGameScene()) : nullptr;
        // The refresh comes after ChangeHome so that the asset list is rebuilt from the new home.
        // Without a game scene or dialog manager it is skipped.
        if (KVDialogManager* dialogs = scene ? scene->GetDialogManager() : nullptr) dialogs->RefreshAssetList();
        Close();
    }
    if (homecitypopup::HasAttribute(*link, L"gotoid") && world)
        world->Selection().FocusCameraOnId(static_cast<uint32_t>(homecitypopup::IntAttribute(*link, L"gotoid")));
}
