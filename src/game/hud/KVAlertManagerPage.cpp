// The page a light's alerts are listed on while the mouse rests on the light,
// and what its links do.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/hud/KVAlertManager.h"
#include "game/map/KVMapRegion.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "game/session/KVPlayerControls.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldSelection.h"
#include "platform/DebugOutput.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LanguageEntry.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The three tables below are parallel, indexed by light: light 0 takes title text 85, hint text 79
// and the binding NextSupplyNews. A change to the order of the lights has to be made in all of
// them.
constexpr uint32_t kTitleTexts[KVAlertManager::kLightCount] = {85, 86, 84};
constexpr uint32_t kKeyHintTexts[KVAlertManager::kLightCount] = {79, 78, 80};
constexpr uint32_t kListEmptyText = 88;
constexpr uint32_t kAutoPauseText = 87;
constexpr const wchar_t* kPageBindingNames[KVAlertManager::kLightCount] = {L"NextSupplyNews", L"NextCombatNews",
                                                                      L"NextEnemyNews"};

constexpr float kPageSide = 0.375f;
// The background is wider than the text by this inset on both sides: 0.375 + 2 x 0.0125 = 0.4,
// which is kBackgroundWidth. Changing one of the three values means changing the others.
constexpr float kPageInset = 0.0125f;
constexpr float kLightOverlap = 0.01f;
constexpr float kBackgroundWidth = 0.4f;

// Returns a bare pointer that nothing here deletes; the callers attach it to a parent with
// AddChild.
RV3XMLTree* PageElement(const wchar_t* name) { return new RV3XMLTree(name); }

void SetPageAttribute(RV3XMLTree& element, const wchar_t* attribute, const std::wstring& value) {
    element.SetAttribute(attribute, new RV3XMLCData(value));
}


// The go-to arrow of a link.
RV3XMLTree* PageArrow() {
    RV3XMLTree* image = PageElement(L"img");
    SetPageAttribute(*image, L"src", L"pedia_GotoArrow.png");
    SetPageAttribute(*image, L"oversrc", L"pedia_GotoArrowLit");
    return image;
}

// The id goes through int32_t because the attribute holds a signed integer; FollowPageLink casts
// it back, so an id above 2147483647 makes the round trip unchanged.
RV3XMLTree* PageObjectLink(uint32_t id) {
    RV3XMLTree* link = PageElement(L"a");
    link->SetAttribute(L"gotoid", new RV3XMLInt(static_cast<int32_t>(id)));
    return link;
}

RV3XMLTree* PageRegionLink(const std::wstring& centre) {
    RV3XMLTree* link = PageElement(L"a");
    SetPageAttribute(*link, L"gotostrategypos", centre);
    return link;
}

// Moves the children of markup parsed from the text under the element; a text
// that is no markup goes in as one text node.
void AddPageMarkup(RV3XMLTree& element, const std::wstring& text) {
    // The key element around the text gives plain words, or several elements side by side, the
    // single root that XML demands. A text with a lone "<" can still fail to parse and then takes
    // the fallback branch.
    RV3XMLTree parsed;
    try {
        parsed.LoadTextFromMemory(ToUTF8(L"<key>" + text + L"</key>"));
    } catch (const RV3Exception&) {
        element.AddChild(new RV3XMLCData(text));
        return;
    }
    RV3XMLTree::ChildList& children = parsed.GetChildren();
    while (!children.empty()) {
        // The pointer is read before the erase, and the child leaves the parsed tree before it
        // joins the new parent, so it does not belong to two trees at once.
        RV3XMLElement* child = *children.begin();
        parsed.EraseChild(children.begin());
        element.AddChild(child);
    }
}

}  // namespace

// Builds the whole page anew from the current alerts, hands it to the text window, then sizes the
// background to the laid-out result. A light outside 0 to kLightCount - 1, such as -1, hides both
// windows and leaves no page shown.
void KVAlertManager::ShowAlertPage(int32_t light) {
    if (!m_text || !m_background) return;
    if (light < 0 || light >= static_cast<int32_t>(kLightCount)) {
        m_background->SetVisible(false);
        m_text->SetVisible(false);
        m_shownPage = -1;
        return;
    }
    const auto index = static_cast<uint32_t>(light);
    m_pageStale[index] = false;
    m_text->SetSize(kPageSide, kPageSide);

    RV3XMLTree* list = PageElement(L"dl");
    if (m_alerts[index].empty()) {
        RV3XMLTree* item = PageElement(L"dd");
        item->AddChild(new RV3XMLTree(ParsedText(kListEmptyText)));
        list->AddChild(item);
    } else {
        // The index groups iterators into the alert map by region, so an alert has to leave its
        // group before it is erased from the map. The region is read from the first entry and
        // stands for the whole group.
        for (const auto& [regionId, entries] : m_regionIndex[index]) {
            if (entries.empty()) continue;
            const KVMapRegion* region = entries.front()->second.region;
            if (!region || !region->m_titleText) continue;
            // Made after both checks, so a skipped region leaves no unattached element behind.
            // Objects that no longer exist are passed over below, while their region keeps its
            // line.
            RV3XMLTree* inner = PageElement(L"dl");
            for (const AlertMap::iterator& alert : entries) {
                const KVCmdObject* object = alert->second.object.Get();
                if (!object) continue;
                RV3XMLTree* item = PageElement(L"dd");
                item->AddChild(new RV3XMLCData(L"-"));
                RV3XMLTree* name = PageObjectLink(alert->first);
                SetPageAttribute(*name, L"up", L"#fff");
                name->AddChild(new RV3XMLCData(object->GetDisplayName()));
                item->AddChild(name);
                // Name and arrow are two links with the same id, so a click on either does the
                // same; underlining is switched off for the arrow's.
                RV3XMLTree* arrow = PageObjectLink(alert->first);
                SetPageAttribute(*arrow, L"underline", L"false");
                arrow->AddChild(PageArrow());
                item->AddChild(arrow);
                inner->AddChild(item);
            }
            // This format must match what ReadMapPoint scans. A centre of (1234.567, 89.1) becomes
            // "1234.57, 89.10", so the camera goes to the centre rounded to hundredths.
            const std::wstring centre = FormatWString(L"%.2f, %.2f", static_cast<double>(region->m_centre.x),
                                                      static_cast<double>(region->m_centre.y));
            RV3XMLTree* item = PageElement(L"dd");
            RV3XMLTree* name = PageRegionLink(centre);
            name->AddChild(new RV3XMLCData(region->m_titleText->text));
            item->AddChild(name);
            RV3XMLTree* arrow = PageRegionLink(centre);
            SetPageAttribute(*arrow, L"underline", L"false");
            arrow->AddChild(PageArrow());
            item->AddChild(arrow);
            item->AddChild(inner);
            list->AddChild(item);
        }
    }

    RV3XMLTree* hint = new RV3XMLTree(ParsedText(kKeyHintTexts[index]));
    RV3App*     app = scene ? scene->GetApp() : nullptr;
    // The hint text marks the place for the key's name with an element whose id is "key". Without
    // that element or without an application the hint goes out as parsed.
    if (RV3XMLTree* key = hint->FindChildById(L"key", true); key && app)
        AddPageMarkup(*key, app->GetInputManager().FormatBindingText(kPageBindingNames[index], 0, true));

    const KVGame* game = GetSession();
    const bool    pauses = game && game->GetAutoPause(index);
    RV3XMLTree*   box = PageElement(L"p");
    RV3XMLTree* toggle = PageElement(L"a");
    // FollowPageLink tests whether this attribute is present and does not read its value. The
    // light is not stored in the link; it comes from m_shownPage at the click.
    SetPageAttribute(*toggle, L"auto-pause", L"");
    SetPageAttribute(*toggle, L"underline", L"false");
    RV3XMLTree* picture = PageElement(L"img");
    SetPageAttribute(*picture, L"src", pauses ? L"checked" : L"unchecked");
    SetPageAttribute(*picture, L"oversrc", pauses ? L"checkedlit" : L"uncheckedlit");
    toggle->AddChild(picture);
    box->AddChild(toggle);
    box->AddChild(new RV3XMLCData(L"  "));
    box->AddChild(new RV3XMLCData(KVGameText(kAutoPauseText)));

    RV3XMLTree* heading = PageElement(L"p");
    SetPageAttribute(*heading, L"align", L"left");
    heading->AddChild(new RV3XMLTree(ParsedText(kTitleTexts[index])));
    heading->AddChild(list);

    RV3XMLTree* body = new RV3XMLTree();
    body->AddChild(heading);
    body->AddChild(box);
    body->AddChild(hint);
    RV3XMLTree document;
    document.AddChild(body);
    m_text->SetXML(document, true);

    const RV3EntityGUIWindow* lit = m_lights[index];
    // With a light at y 0.05 and height 0.04, the text starts at 0.09 - 0.01 + 0.0125 = 0.0925 and
    // the background at 0.08, overlapping the light by 0.01. Without a light window the text keeps
    // its former position.
    if (lit)
        m_text->SetPos(lit->GetPos().x + kPageInset, lit->GetPos().y + lit->GetHeight() - kLightOverlap + kPageInset);
    m_shownPage = light;
    m_text->SetVisible(true);
    m_text->Think(0.0f);

    // The layout has to be current before contentSize is read, since the background's height
    // follows from it.
    m_text->UpdateLayout();
    const float content = m_text->GetScreenScale(m_text->contentSize.width, m_text->contentSize.height).y;
    m_background->SetPos(m_text->GetPos().x - kPageInset, m_text->GetPos().y - kPageInset);
    // A content height of 0.2 gives 0.225. Content taller than the text window is cut to that
    // window's height, so a long list cannot stretch the background.
    m_background->SetSize(kBackgroundWidth, std::min(content, m_text->GetHeight()) + 2.0f * kPageInset);
    m_background->SetVisible(true);
    m_background->Think(0.0f);
}

// The attribute must exist, as both callers check first. %n stores how many characters were read
// without adding to the result of 2, so "1.5, 2 x" fails the length test. The finite test is
// needed because %f also accepts "nan" and "inf".
RV3Vector KVAlertManager::ReadMapPoint(const RV3XMLTree& anchor, const wchar_t* name) {
    const std::string text = ToUTF8(std::wstring(anchor.FindAttribute(name)->GetString().Get()));
    float x = 0.0f, y = 0.0f;
    int   end = -1;
    if (std::sscanf(text.c_str(), "%f, %f%n", &x, &y, &end) != 2 || end != static_cast<int>(text.size()) ||
        !std::isfinite(x) || !std::isfinite(y))
        throw rv3::BadLexicalCast();
    return RV3Vector(x, y);
}

// The tests are independent: a link with several of these attributes carries out each in this
// order. A malformed value raises an exception that OnPageLink turns into a console line.
void KVAlertManager::FollowPageLink(const RV3XMLTree& anchor) {
    const KVGame*   game = GetSession();
    KVWorldContext* world = World();
    if (!game || !world) return;
    KVWorldSelection& selection = world->Selection();
    if (const RV3XMLDataAny* tag = anchor.FindAttribute(L"gototag"))
        selection.FocusCameraOnName(ToUTF8(std::wstring(tag->GetString().Get())));
    if (const RV3XMLDataAny* id = anchor.FindAttribute(L"gotoid"))
        selection.FocusCameraOnId(static_cast<uint32_t>(id->GetInt()));
    if (anchor.FindAttribute(L"gotopos")) selection.FocusCameraOnPosition(ReadMapPoint(anchor, L"gotopos"), false);
    if (anchor.FindAttribute(L"gotostrategypos"))
        selection.FocusCameraOnPosition(ReadMapPoint(anchor, L"gotostrategypos"), true);
    if (anchor.FindAttribute(L"auto-pause") && m_shownPage >= 0) {
        const auto light = static_cast<uint32_t>(m_shownPage);
        Controls()->SetAutoPause(light, !game->GetAutoPause(light));
        // Rebuilding the page makes the check box show the new setting. It comes last because it
        // replaces the markup the clicked link came from, and the anchor is not read afterwards.
        ShowAlertPage(m_shownPage);
    }
}

// A link's text comes from the page's markup and the string files; one that
// names no place must end the click with a console line, not the program.
void KVAlertManager::OnPageLink(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
    if (!anchor.anchor) return;
    std::wstring failure;
    try {
        FollowPageLink(*anchor.anchor);
        return;
    } catch (const RV3Exception& error) {
        // The two error types are caught separately because their messages differ in form: one is
        // already wide, the other is converted from what(). Without an application the message
        // goes to the debug output.
        failure = error.WideMessage();
    } catch (const rv3::BadLexicalCast& error) {
        failure = ToWide(error.what());
    }
    RV3App* app = scene ? scene->GetApp() : nullptr;
    if (app)
        app->GetScriptManager().GetLog() << failure << std::endl;
    else
        plat::DebugOutput(ToUTF8(failure) + "\n");
}
