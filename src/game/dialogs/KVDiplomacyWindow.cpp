/*
 * Builds the diplomacy page as a markup tree, from the factions Init collected and the player's
 * relation to each, and handles the links in it. The build writes a faction number and an action
 * word into the anchors; a click or a hover brings the anchor back, and ActionFaction turns the
 * number into a faction again. A click requests the change from the faction table and rebuilds the
 * page, while a tooltip asks the same table for its check and only explains the outcome. The
 * window keeps no copy of a relation between calls, so a build or a tooltip reads the current
 * state.
 */
#include "game/dialogs/KVDiplomacyWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/commands/KVTooltipText.h"
#include "game/dialogs/KVDialogManager.h"
#include "game/dialogs/KVDialogMarkup.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTable.h"
#include "game/present/KVTruceViolationNewsTag.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "game/session/KVTipManager.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/types/RV3ValueKind.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace diplomacywindow {

using Relation = KVEntityFaction::FactionRelation;
using Status = Relation::Status;

const auto kKV = static_cast<int32_t>(kLanguageKV);

const RV3Language& Texts() { return GetLanguage(kLanguageKV); }
int32_t TextIndex(const char* key) { return static_cast<int32_t>(Texts().GetIndex(key)); }

using kvmarkup::Rounded;

using kvmarkup::AttributeText;

using kvmarkup::Element;
using kvmarkup::SetText;
using kvmarkup::Text;
void Number(RV3XMLTree& parent, int32_t value) { Text(parent, std::to_wstring(value)); }
void SetNumber(RV3XMLTree& element, const wchar_t* name, float value) {
    element.SetAttribute(name, new RV3XMLFloat(value));
}
void Move(RV3XMLTree& parent, float fromLeft) { parent.AddChild(kvmarkup::Move(fromLeft)); }
// release() ends the unique_ptr's ownership, so from here on the tree is responsible for the
// child.
void Adopt(RV3XMLTree& parent, std::unique_ptr<RV3XMLTree> child) { parent.AddChild(child.release()); }

// One of the three action buttons, with its images as the check allows it.
struct Button {
    // Written into the anchor's "action" attribute and compared again by OnAnchorClicked and
    // ActionTooltip, so a changed word must change in all of them.
    const wchar_t* action;
    Status         status;
    const wchar_t* normal;
    const wchar_t* lit;
    // Stands in for both normal and lit when the check refuses, so a refused button does not light
    // up under the mouse.
    const wchar_t* disabled;
};
constexpr Button kTruceButton = {L"truce", Status::Truce, L"diplomacytrucebtn", L"diplomacytrucebtnlit",
                                 L"diplomacytrucebtndisabled"};
constexpr Button kAllianceButton = {L"alliance", Status::Alliance, L"diplomacyalliancebtn",
                                    L"diplomacyalliancebtnlit", L"diplomacyalliancebtndisabled"};
constexpr Button kWarButton = {L"hostile", Status::Hostile, L"diplomacyhostilebtn", L"diplomacyhostilebtnlit",
                               L"diplomacyhostilebtndisabled"};

// Appends a picture link that OnAnchorClicked can act on: the faction's number as text and the
// action word travel in its attributes. The expand button is made here too, so the action links of
// a faction share one form.
void Link(RV3XMLTree& parent, const std::wstring& faction, const wchar_t* action, const wchar_t* src,
          const wchar_t* overSrc) {
    RV3XMLTree* link = Element(parent, L"a");
    link->SetAttribute(L"faction", new RV3XMLCData(faction));
    SetText(*link, L"action", action);
    SetText(*link, L"underline", L"false");
    link->AddChild(kvmarkup::Image(src, overSrc));
}

// The label of a detail line: a link to its article in white.
void DetailLabel(RV3XMLTree& parent, float labelLeft, const wchar_t* article, const char* text, float valueLeft) {
    Move(parent, labelLeft);
    RV3XMLTree* label = Element(parent, L"a");
    SetText(*label, L"up", L"#fff");
    SetText(*label, L"href", article);
    Text(*label, KVGameText(text));
    Move(parent, valueLeft);
}

// Running cost 1 or more is an expense of the player; anything else an income.
const char* CostLabel(int32_t cost) {
    return cost >= 1 ? "Diplomacy_Window::TotalExpense" : "Diplomacy_Window::TotalIncome";
}

// Appends the running cost on a line of its own. The amount is shown without sign because the
// label already tells the direction: an activeCost of -7 reads as an income of 7, and 7 as an
// expense of 7. A hostile relation gets only an empty text and no line break.
void AppendCost(RV3XMLTree& parent, const Relation& relation) {
    if (relation.status == Status::Hostile) {
        Text(parent, std::wstring());
        return;
    }
    RV3XMLTree* cost = Element(parent, L"");
    Element(*cost, L"br");
    Move(*cost, 22.0f);
    RV3XMLTree* label = Element(*cost, L"a");
    SetText(*label, L"up", L"#fff");
    RV3XMLElement::Parse(*label, KVGameText(CostLabel(relation.activeCost)));
    Move(*cost, 48.0f);
    Number(*cost, static_cast<int32_t>(std::llabs(relation.activeCost)));
    Text(*cost, L" ");
    cost->AddChild(kvmarkup::Image(L"pedia_Goldcoin.png"));
}

}  // namespace diplomacywindow

KVEntityDiplomacyWindow::KVEntityDiplomacyWindow(RV3EntityBaseType* type) : KVDialogBase(type) {}

KVEntityDiplomacyWindow::~KVEntityDiplomacyWindow() = default;

// Looks the page up on every call and gives null when the child is absent or of another class,
// which is why Init, BuildPage and GetTooltip test the result.
RV3EntityGUIPageLayout* KVEntityDiplomacyWindow::FactionsPage() const {
    using namespace diplomacywindow;
    return dynamic_cast<RV3EntityGUIPageLayout*>(FindChild("Factions", kRV3ClassGPLO, false));
}

bool KVEntityDiplomacyWindow::Init() {
    using namespace diplomacywindow;
    if (!RV3GUIDialog::Init()) return false;
    SetTitle(KVGameText("Diplomacy_Window::TITLE"));
    if (RV3EntityGUIPageLayout* page = FactionsPage())
        page->anchorCallback = [this](const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
            OnAnchorClicked(anchor);
        };
    m_factions.clear();
    if (const KVGame* game = Session()) {
        // Each name once, not once per comparison.
        std::vector<std::pair<std::wstring, const KVEntityFaction*>> named;
        for (const KVEntityFaction* faction : game->GetFactions())
            if (faction) named.emplace_back(faction->GetName(), faction);
        // The stable sort keeps factions of equal name in the order the game gives them.
        std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : named) m_factions.push_back(entry.second);
    }
    BuildPage();
    return true;
}

void KVEntityDiplomacyWindow::Think(float frameMs) {
    using namespace diplomacywindow;
    RV3EntityGUIScene::Think(frameMs);
    ApplyFontScale(FactionsPage());
}

// Decides from current state whether a faction gets a line, so one that m_factions has held since
// Init can appear or vanish at the next BuildPage. Needs a session: BuildPage tests for it before
// calling.
bool KVEntityDiplomacyWindow::IsListed(const KVEntityFaction& faction) const {
    using namespace diplomacywindow;
    const KVGame* game = Session();
    const int32_t player = game->GetPlayerFactionIndex();
    // Number 0 never gets a line, which agrees with ActionFaction refusing 0.
    if (faction.GetIndex() == 0 || faction.GetIndex() == player || !faction.IsDiscovered()) return false;
    if (!game->GetFaction(player)) return false;
    // A hostile faction shows once it holds a city.
    return !faction.GetCities().empty() ||
           game->GetFactionRelation(static_cast<uint32_t>(player), static_cast<uint32_t>(faction.GetIndex())).status !=
               Status::Hostile;
}

void KVEntityDiplomacyWindow::BuildPage() {
    using namespace diplomacywindow;
    const KVGame* game = Session();
    RV3EntityGUIPageLayout* page = FactionsPage();
    // Read before the text is replaced and set again afterwards, so that opening a faction or
    // clicking a button does not move the reader to another place.
    const int32_t scroll = page ? page->GetScrollY() : 0;
    RV3XMLTree root;
    if (game)
        for (const KVEntityFaction* faction : m_factions)
            if (IsListed(*faction)) AppendFaction(root, *faction);
    ResolveExpression("controls.Factions.text", &root, RV3ValueXMLTree, true);
    if (page) page->SetScroll(0, scroll);
}

// Adds one paragraph for the line and, for an expanded faction, a second one for the details and
// buttons. Relies on the session and player faction that BuildPage and IsListed have checked.
void KVEntityDiplomacyWindow::AppendFaction(RV3XMLTree& root, const KVEntityFaction& faction) {
    using namespace diplomacywindow;
    const KVGame* game = Session();
    const auto player = static_cast<uint32_t>(game->GetPlayerFactionIndex());
    const auto number = static_cast<uint32_t>(faction.GetIndex());
    const Relation& relation = game->GetFactionRelation(player, number);
    const std::wstring factionText = std::to_wstring(number);

    RV3XMLTree* line = Element(root, L"p");
    SetText(*line, L"margin-bottom:", L"0.01");
    SetText(*line, L"align", L"left");
    RV3XMLTree* size = Element(*Element(*line, L"b"), L"size");
    SetNumber(*size, L"em", 1.25f);
    Adopt(*size, relation.BuildStatusIcon());
    Move(*size, 8.0f);
    Adopt(*size, relation.BuildHostilityBar());
    Move(*size, 11.0f);
    Adopt(*size, relation.BuildIntimidationBar());
    Move(*size, 15.0f);
    RV3XMLTree* name = Element(*size, L"a");
    name->SetAttribute(L"href", new RV3XMLCData(ToWide(faction.GetArticleKey())));
    SetText(*name, L"over", L"#fff");
    Text(*name, faction.GetName());
    // One link serves both ways: only its pictures follow the flag, while the action stays
    // "expand", which toggles.
    const bool expanded = faction.IsExpanded();
    Link(*size, factionText, L"expand", expanded ? L"diplomacyhidebtn" : L"diplomacyexpandbtn",
         expanded ? L"diplomacyhidebtnlit" : L"diplomacyexpandbtnlit");
    if (!expanded) return;

    // The tab stops of the details grow with the font: at a scale of 1.5 the labels start at 33
    // and the values at 79.5.
    const float scale = FontScale();
    const float labelLeft = 22.0f * scale;
    const float valueLeft = 53.0f * scale;
    RV3XMLTree* details = Element(root, L"p");
    SetNumber(*details, L"margin-bottom:", 0.01f);
    RV3XMLTree* small = Element(*details, L"size");
    SetNumber(*small, L"em", 0.85f);
    DetailLabel(*small, labelLeft, L"Hostility", "Diplomacy_Window::Hostility", valueLeft);
    // The level is a fraction shown in hundredths: 0.426 becomes 42.6 and shows as 43.
    Number(*small, Rounded(relation.hostility * 100.0f));
    Text(*small, L"/100 ");
    Adopt(*small, relation.BuildHostilityBar());
    Element(*small, L"br");
    DetailLabel(*small, labelLeft, L"Intimidation", "Diplomacy_Window::Intimidation", valueLeft);
    Number(*small, Rounded(relation.intimidation * 100.0f));
    Text(*small, L" ");
    Adopt(*small, relation.BuildIntimidationBar());
    Element(*small, L"br");
    DetailLabel(*small, labelLeft, L"DiplomaticStatus", "Diplomacy_Window::Relations", valueLeft);
    Text(*small, relation.GetStatusString());
    Text(*small, L" ");
    Adopt(*small, relation.BuildStatusIcon());
    AppendCost(*small, relation);

    Element(*details, L"br");
    Move(*details, 35.0f);
    RV3XMLTree* buttons = Element(*details, L"size");
    SetNumber(*buttons, L"em", 1.75f);
    const KVFactionTable& table = game->GetFactionTable();
    bool first = true;
    for (const Button* button : {&kTruceButton, &kAllianceButton, &kWarButton}) {
        if (!first) Text(*buttons, L"  ");
        first = false;
        // Zero means allowed. A refused button keeps its link and its action, so its tooltip can
        // still tell why and a click still reaches ProposeRelation; only the pictures change.
        const bool allowed = table.CheckRelationChange(player, number, static_cast<int32_t>(button->status)) == 0;
        Link(*buttons, factionText, button->action, allowed ? button->normal : button->disabled,
             allowed ? button->lit : button->disabled);
    }
}

// Turns an anchor back into a faction, for clicks and tooltips alike. Callers need no null test: a
// missing attribute, the number 0, an absent session or a number the game does not know raises
// instead.
const KVEntityFaction& KVEntityDiplomacyWindow::ActionFaction(const RV3XMLTree& anchor) const {
    using namespace diplomacywindow;
    const RV3XMLDataAny* attribute = anchor.FindAttribute(L"faction");
    if (!attribute) RV3_THROW(RV3Exception, "Error in diplomacy action. Faction not found.", "KVDiplomacyWindow");
    const int32_t number = attribute->GetInt();
    const KVGame* game = Session();
    const KVEntityFaction* faction = number != 0 && game ? game->GetFaction(number) : nullptr;
    if (!faction)
        RV3_THROW(RV3Exception, "Error in diplomacy action. Invalid faction: " + std::to_string(number),
                  "KVDiplomacyWindow");
    return *faction;
}

void KVEntityDiplomacyWindow::OnAnchorClicked(const RV3EntityGUIPageLayout::AnchorCallbackStruct& clicked) {
    using namespace diplomacywindow;
    if (!clicked.anchor) return;
    const RV3XMLTree& anchor = *clicked.anchor;
    // The two attributes are handled one after the other, so an anchor with both opens the article
    // and performs the action.
    if (anchor.FindAttribute(L"href")) {
        auto* scene = dynamic_cast<KVEntityGameScene*>(GameScene());
        if (KVDialogManager* dialogs = scene ? scene->GetDialogManager() : nullptr)
            dialogs->ShowArticleByName(ToUTF8(AttributeText(anchor, L"href")));
    }
    if (!anchor.FindAttribute(L"action")) return;
    const KVEntityFaction& faction = ActionFaction(anchor);
    KVFactionTable& factions = World()->Factions().GetFactionTable();
    const int32_t player = factions.GetPlayerFactionIndex();
    if (!factions.GetFaction(player))
        RV3_THROW(RV3Exception, "Error in diplomacy action. Missing player faction: " + std::to_string(player),
                  "KVDiplomacyWindow");

    // An unknown word matches no branch below and leads only to a rebuild.
    const std::wstring action = AttributeText(anchor, L"action");
    const auto a = static_cast<uint32_t>(player);
    const auto b = static_cast<uint32_t>(faction.GetIndex());
    if (action == L"expand")
        factions.GetFaction(faction.GetIndex())->SetExpanded(!faction.IsExpanded());
    else if (action == L"truce")
        factions.ProposeRelation(a, b, Status::Truce);
    else if (action == L"alliance")
        factions.ProposeRelation(a, b, Status::Alliance);
    else if (action == L"hostile")
        factions.ProposeRelation(a, b, Status::Hostile);
    // Comes last, because the build replaces the page content that the clicked anchor came from;
    // nothing here reads the anchor after it.
    BuildPage();
}

bool KVEntityDiplomacyWindow::GetTooltip(KVEntityGameScene*, KVTooltipText& tooltip) {
    using namespace diplomacywindow;
    RV3EntityGUIPageLayout* page = FactionsPage();
    const RV3XMLTree* anchor = page ? page->GetPageTexture().hoveredAnchor : nullptr;
    if (!anchor) return false;
    // An action wins over an article here, whereas a click performs both. When the chosen helper
    // gives nothing, subject and layoutFlag stay as they were.
    const bool given = anchor->FindAttribute(L"action") ? ActionTooltip(*anchor, tooltip)
                                                        : ArticleTooltip(*anchor, tooltip);
    if (!given) return false;
    uint32_t more = 0;
    Texts().TryGetIndex("Diplomacy_Window", more);
    tooltip.subject = more;
    tooltip.layoutFlag = true;
    return true;
}

// Asked every frame while the mouse rests on the link: an article the table
// lacks, or one without a title, gives no tooltip rather than an error.
bool KVEntityDiplomacyWindow::ArticleTooltip(const RV3XMLTree& anchor, KVTooltipText& tooltip) const {
    using namespace diplomacywindow;
    if (!anchor.FindAttribute(L"href")) return false;
    const std::string key = ToUTF8(AttributeText(anchor, L"href"));
    const RV3LanguageEntry* article = nullptr;
    uint32_t title = 0;
    // Both entries are needed: for the link "Hostility" the table must hold "Hostility" for the
    // paragraph and "Hostility::ARTICLETITLE" for the title.
    if (!Texts().TryGetEntry(key, article) || !Texts().TryGetIndex(key + "::ARTICLETITLE", title)) return false;
    std::wstring paragraph;
    if (!KVTipManager::FirstParagraph(article->text, paragraph)) return false;
    tooltip.text.SetStringRef(TextIndex("Formatting::BasicTooltip"), kKV);
    tooltip.text.ClearArguments();
    tooltip.text.SetTextArgument(L"%TITLE%", static_cast<int32_t>(title), kKV);
    tooltip.text.SetArgument(L"%TOOLTIP%", paragraph);
    // The same form serves the action tooltips, where this placeholder holds a command line; an
    // article has no command, so -1 goes in instead.
    tooltip.text.SetTextArgument(L"%TIPCOMMAND%", -1, -1);
    return true;
}

// Explains a truce, alliance or war button in one of three ways: the declaration of war, the new
// price of an existing agreement, or an offer with its cost split into parts. The table is only
// asked for its check here; no change is requested.
bool KVEntityDiplomacyWindow::ActionTooltip(const RV3XMLTree& anchor, KVTooltipText& tooltip) {
    using namespace diplomacywindow;
    const std::wstring action = AttributeText(anchor, L"action");
    const Button* button = action == L"truce"      ? &kTruceButton
                           : action == L"alliance" ? &kAllianceButton
                           : action == L"hostile"  ? &kWarButton
                                                   : nullptr;
    // Stands before the button test, so an "expand" anchor with a bad faction raises as well,
    // although expand has no tooltip of its own.
    const KVEntityFaction& faction = ActionFaction(anchor);
    if (!button) return false;
    const KVGame* game = Session();
    const int32_t player = game->GetPlayerFactionIndex();
    if (!game->GetFaction(player)) return false;
    const auto a = static_cast<uint32_t>(player);
    const auto b = static_cast<uint32_t>(faction.GetIndex());
    const KVFactionTable& table = game->GetFactionTable();
    const Relation& relation = table.GetFactionRelation(a, b);
    const int32_t check = table.CheckRelationChange(a, b, static_cast<int32_t>(button->status));
    RV3MacroString& text = tooltip.text;
    // The command lines come first: their own placeholders are filled by the
    // arguments after them.
    auto begin = [&](const char* form) {
        // Each branch calls this before setting its own arguments, since ClearArguments would drop
        // them. %COMMAND% is left for the branch to fill.
        text.SetStringRef(TextIndex(form), kKV);
        text.ClearArguments();
        text.SetTextArgument(L"%TIPCOMMAND%", TextIndex("Formatting::SingleTipCommand"), kKV);
        text.SetTextArgument(L"%COMMAND1%",
                             TextIndex(check ? "Formatting::PressCommandError" : "Formatting::PressCommand"), kKV);
    };
    // True when the button names the status already in force and CanRenew agrees. During a truce,
    // the truce button can thus show the renewal, while the alliance button still shows an offer.
    const bool renewal = relation.status == button->status && button->status != Status::Hostile && relation.CanRenew();

    if (button->status == Status::Hostile) {
        begin(check ? "Formatting::RelationsErrorTooltip" : "Formatting::BasicTooltip");
        text.SetTextArgument(L"%TITLE%", TextIndex("DeclareWar::TITLE"), kKV);
        text.SetTextArgument(L"%COMMAND%", TextIndex("DeclareWar::TITLE"), kKV);
        text.SetTextArgument(L"%TOOLTIP%", TextIndex("DeclareWar::TOOLTIP"), kKV);
    } else if (renewal) {
        const int32_t newCost = button->status == Status::Truce ? relation.GetTruceCostTotal(player)
                                                                : relation.GetAllianceCostTotal(player);
        begin(check ? "Formatting::RelationsErrorTooltip" : "Formatting::BasicTooltip");
        text.SetTextArgument(L"%TITLE%", TextIndex("TruceCost_News::TITLE"), kKV);
        text.SetTextArgument(L"%TOOLTIP%", TextIndex("TruceCost_News::TOOLTIP"), kKV);
        text.SetTextArgument(L"%COMMAND%", TextIndex("TruceCost_News::COMMAND1"), kKV);
        text.SetArgument(L"%FACTION%", faction.GetName());
        // The signs are seen from the player's purse: a newCost of 12 shows as "-" and 12, a
        // newCost of -5 as "+" and 5.
        text.SetArgument(L"%NEWCOST%", static_cast<int32_t>(std::llabs(newCost)));
        text.SetArgument(L"%NEWSIGN%", std::wstring(newCost >= 1 ? L"-" : L"+"));
        text.SetArgument(L"%ACTIVECOST%", static_cast<int32_t>(std::llabs(relation.activeCost)));
        text.SetArgument(L"%CURSIGN%", std::wstring(relation.activeCost >= 1 ? L"-" : L"+"));
        text.SetArgument(L"%CLR%", std::wstring(check ? L"#f00" : L"#fff"));
        text.SetArgument(L"%TIME%", KVTruceViolationNewsTag::SecondsLeft(game->GetGameDay(), relation.costChangeDay));
    } else {
        const bool truce = button->status == Status::Truce;
        int32_t base = 0, hostilityCost = 0, intimidationCost = 0;
        if (truce)
            relation.ComputeTruceCost(player, base, hostilityCost, intimidationCost);
        else
            relation.ComputeAllianceCost(player, base, hostilityCost, intimidationCost);
        // The parts carry their own signs: 10 + 5 - 3 gives 12, an expense shown in red, while a
        // total of 0 is labelled income and shown in green.
        const int32_t total = base + hostilityCost + intimidationCost;
        const KVEntityFaction& own = *game->GetFaction(player);
        // Compares the player's income with the expenses after the change. A truce adds only its
        // total. An alliance also adds the partner's expenses less its income, and its base
        // income: with partner expenses 50, income 40 and base income 5, own expenses 60 and a
        // total of 20, the limit is 10 + 5 + 60 + 20 = 95, so an income of 95 suffices and 94 does
        // not.
        const bool insufficient =
            truce ? own.GetIncome() < own.GetExpenses() + total
                  : own.GetIncome() < (faction.GetExpenses() - faction.GetIncome()) + faction.GetBaseIncome() +
                                          own.GetExpenses() + total;
        const char* form = "Formatting::RelationsTooltip";
        // The full error form goes with a lack of gold, found by the comparison above for a truce
        // and by the check's own code for an alliance; other refusals take the plain error form.
        if (check != 0)
            form = (truce ? insufficient : check == KVEntityCommandType::kErrInsufficientgold)
                       ? "Formatting::RelationsErrorFullTooltip"
                       : "Formatting::RelationsErrorTooltip";
        begin(form);
        const char* title = truce ? "OfferTruce::TITLE" : "OfferAlliance::TITLE";
        text.SetTextArgument(L"%TITLE%", TextIndex(title), kKV);
        text.SetTextArgument(L"%COMMAND%", TextIndex(title), kKV);
        text.SetTextArgument(L"%TOOLTIP%", TextIndex(truce ? "OfferTruce::TOOLTIP" : "OfferAlliance::TOOLTIP"), kKV);
        text.SetArgument(L"%BASECOST%", base);
        text.SetArgument(L"%HOSTCOST%", hostilityCost);
        text.SetArgument(L"%HOSTILITY%", Rounded(relation.hostility * 100.0f));
        // Shown without sign, because %INTSIGN% supplies one from the intimidation level: above 0
        // it is "-", otherwise "+".
        text.SetArgument(L"%INTCOST%", std::abs(intimidationCost));
        text.SetArgument(L"%INTSIGN%", std::wstring(relation.intimidation > 0.0f ? L"-" : L"+"));
        text.SetArgument(L"%INTIMIDATION%", Rounded(relation.intimidation * 100.0f));
        text.SetArgument(L"%COST%", std::abs(total));
        text.SetTextArgument(L"%EXPENSE%", TextIndex(CostLabel(total)), kKV);
        text.SetArgument(L"%TOTALCLR%", std::wstring(total < 1 ? L"#0f0" : L"#f00"));
        text.SetArgument(L"%CLR%", std::wstring(insufficient ? L"#f00" : L"#fff"));
    }
    RV3EntityBaseType* type = GetType();
    // Without a type or an RV3App behind it the key stays empty, and the tooltip still appears.
    auto* app = type ? dynamic_cast<RV3App*>(type->GetApp()) : nullptr;
    text.SetArgument(L"%KEY%", app ? app->GetInputManager().FormatBindingText(L"SelectionPrimary", 0, false)
                                   : std::wstring());
    FormatCommandErrorText(game, check, text, 0);
    return true;
}

std::unique_ptr<RV3EntityBase> KVEntityDiplomacyWindowType::CreateInstance() {
    using namespace diplomacywindow;
    return std::make_unique<KVEntityDiplomacyWindow>(this);
}
