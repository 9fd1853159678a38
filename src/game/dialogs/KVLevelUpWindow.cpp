/*
 * Fills the level-up page from markup templates of the game's texts and keeps it in step with the
 * selected brigade. One handle names the brigade shown: Init, SetBrigade and Think set it, and
 * BuildPage turns it into either a short message or the filled skills template, which it parses
 * and gives to the "Stats" page. Clicks come back through OnAnchorClicked, which acts on the
 * brigade and builds the page again. The handle is resolved anew for each use, so a brigade that
 * has gone reads as none.
 */
#include "game/dialogs/KVLevelUpWindow.h"

#include <array>
#include <list>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/dialogs/KVDialogMarkup.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "game/session/KVSessionSound.h"
#include "game/session/KVSessionView.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldObject.h"
#include "game/world/KVWorldObjects.h"
#include "game/world/KVWorldSelection.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr int32_t kBrigadeKind = KVWorldObject::kTypeBrigade;
// Levels run from 0 to 4, so a skill at 4 has no next value and no cost to show.
constexpr int32_t kTopSkillLevel = 4;
constexpr int32_t kLinkSound = 1;  // "buttonsmall"

// What the page shows of each skill, in skill order (0 initiative, 1
// logistics, 2 heroics, 3 engineering): its link name, the placeholders of
// its rank, description, cost, command and colour, and its texts.
struct SkillRow {
    // OnAnchorClicked compares this with a link's "stat" attribute, so it must stay equal to the
    // names the page's markup uses.
    const char*    stat;
    const wchar_t* rank;
    const wchar_t* description;
    const wchar_t* cost;
    const wchar_t* command;
    const wchar_t* colour;
    const char*    descriptionText;
    const char*    commandText;
};
// A row's position is the skill number passed to GetSkillUpgradeCost and BuySkillLevel and the
// index into the brigade's levels, so reordering the rows would show and buy the wrong skill.
constexpr std::array<SkillRow, KVBrigade::kSkillCount> kSkills = {{
    {"initiative", L"%INITIATIVE%", L"%INITIATIVEDESC%", L"%INITIATIVECOST%", L"%INITIATIVECMD%", L"%INITCLR%",
     "LevelUp::InitiativeDesc", "LevelUp::IncreaseInitiative"},
    {"logistics", L"%LOGISTICS%", L"%LOGISTICSDESC%", L"%LOGISTICSCOST%", L"%LOGISTICSCMD%", L"%LOGCLR%",
     "LevelUp::LogisticsDesc", "LevelUp::IncreaseLogistics"},
    {"heroics", L"%HEROICS%", L"%HEROICSDESC%", L"%HEROICSCOST%", L"%HEROICSCMD%", L"%HERCLR%",
     "LevelUp::HeroicsDesc", "LevelUp::IncreaseHeroics"},
    {"engineering", L"%ENGINEERING%", L"%ENGINEERINGDESC%", L"%ENGINEERINGCOST%", L"%ENGINEERINGCMD%", L"%ENGCLR%",
     "LevelUp::EngineeringDesc", "LevelUp::IncreaseEngineering"},
}};
// The current and next values of logistics, heroics and engineering.
constexpr std::array<std::array<const wchar_t*, 2>, KVBrigade::kSkillCount> kPercentValues = {{
    {nullptr, nullptr},
    {L"%CURFOOD%", L"%NEXTFOOD%"},
    {L"%CURHEROICS%", L"%NEXTHEROICS%"},
    {L"%CURSKILL%", L"%NEXTSKILL%"},
}};

std::wstring Percent(float value) {
    // The skill values are 0 to 1: halves round up, as away from zero.
    return FormatWString(L"%d", kvmarkup::Rounded(value * 100.0f));
}

std::wstring OneDecimal(float value) { return FormatWString(L"%.1f", static_cast<double>(value)); }

// Null when the window has no such child or the child is not a page layout; Init and BuildPage
// then leave the page out.
RV3EntityGUIPageLayout* StatsPage(RV3EntityGUIWindow& window) {
    return dynamic_cast<RV3EntityGUIPageLayout*>(window.FindChild("Stats", kRV3ClassGPLO, false));
}

// Earns skills for the player: its side is the player's, its type earns
// experience, it is no mercenary and not held by an ally.
bool EarnsSkillsForPlayer(const KVBrigade& brigade, const KVGame& game) {
    // A brigade without a type fails the test below, which is what lets SkillsPage dereference the
    // type without a check of its own.
    const KVBrigadeType* type = brigade.GetBrigadeType();
    return game.IsPlayerFaction(brigade.GetFactionIndex()) && type && type->GetBuildValues().earnsExperience &&
           !brigade.ServesCaptor() && !brigade.IsHeldByAlly();
}

}  // namespace

KVLevelUpWindow::KVLevelUpWindow(RV3EntityBaseType* type) : KVDialogBase(type) {}

KVLevelUpWindow::~KVLevelUpWindow() { m_brigade = KVCmdObject::Ref(); }

KVBrigade* KVLevelUpWindow::GetBrigade() const {
    return m_brigade.IsValid() ? dynamic_cast<KVBrigade*>(m_brigade.Get()) : nullptr;
}

bool KVLevelUpWindow::Init() {
    if (!RV3GUIDialog::Init()) return false;
    SetTitle(KVGameText("LevelUp::TITLE"));
    if (RV3EntityGUIPageLayout* page = StatsPage(*this))
        page->anchorCallback = [this](const RV3EntityGUIPageLayout::AnchorCallbackStruct& click) {
            OnAnchorClicked(click);
        };
    // With none or several brigades selected the handle stays empty and the first page is the
    // "none selected" message; Think takes a brigade over once exactly one is selected.
    if (World() && World()->Selection().CountSelected(kBrigadeKind) == 1) {
        m_brigade = Session()->GetSelection().TrackPrimarySelection(kBrigadeKind);
        if (const KVBrigade* brigade = GetBrigade()) m_lastXP = brigade->GetXP();
    }
    BuildPage();
    return true;
}

// The brigade is also made the sole selection because Think follows the selection: otherwise the
// next frame would swap it for the selected one or clear it. Without a world the handle is emptied
// and the page shows the "none selected" message.
void KVLevelUpWindow::SetBrigade(KVBrigade& brigade) {
    m_brigade = World() ? World()->Objects().FindCmdObject(brigade.GetID()) : KVCmdObject::Ref();
    if (World() && m_brigade.IsValid()) World()->Selection().SelectOnly(m_brigade);
    BuildPage();
}

void KVLevelUpWindow::Think(float frameMs) {
    if (World()) {
        const uint32_t count = World()->Selection().CountSelected(kBrigadeKind);
        KVCmdObject::Ref selected = Session()->GetSelection().TrackPrimarySelection(kBrigadeKind);
        const auto* primary = selected.IsValid() ? dynamic_cast<const KVBrigade*>(selected.Get()) : nullptr;
        const KVBrigade* shown = GetBrigade();
        // Three cases follow: a brigade is shown but the selection is no longer exactly one, so it
        // is dropped; none is shown and exactly one is selected, so it is taken over; or both
        // exist, and the page is rebuilt for another brigade or for enough new experience. With
        // 100 noted, 101 leaves the page alone and 101.5 rebuilds it. The last case needs no count
        // test, as the first has ruled out any count but one.
        if (shown && (!primary || count != 1)) {
            m_brigade = KVCmdObject::Ref();
            BuildPage();
        } else if (!shown && primary && count == 1) {
            m_brigade = selected;
            BuildPage();
        } else if (shown && primary &&
                   (primary->GetID() != shown->GetID() || primary->GetXP() > m_lastXP + 1.0f)) {
            m_brigade = selected;
            m_lastXP = primary->GetXP();
            BuildPage();
        }
    }
    ApplyFontScale(StatsPage(*this));
    RV3EntityGUIScene::Think(frameMs);
}

// Works by successive replacement in one string, so order matters: a text that may itself hold
// placeholders goes in before the values that fill them. The brigade must have a type, which
// BuildPage ensures by calling this after EarnsSkillsForPlayer.
std::wstring KVLevelUpWindow::SkillsPage(const KVBrigade& brigade) const {
    const KVBrigadeType& type = *brigade.GetBrigadeType();
    const std::array<int32_t, KVBrigade::kSkillCount> levels = brigade.GetSkillLevels();
    std::wstring page = KVGameText("LevelUp::Contents");
    const auto rankName = [](int32_t level) {
        // The rank texts are numbered from 1: level 0 reads "General_Pool::stat1" and level 4
        // "General_Pool::stat5".
        return RV3GUIDialog::EscapeMarkup(KVGameText(("General_Pool::stat" + std::to_string(level + 1)).c_str()));
    };
    for (std::size_t skill = 0; skill < kSkills.size(); ++skill) ReplaceAll(page, kSkills[skill].rank, rankName(levels[skill]));

    // One skill below the top is enough to keep the progress message: levels 4, 4, 4, 3 show
    // points and experience, while 4, 4, 4, 4 show the top-level message.
    bool anyBelowTop = false;
    for (int32_t level : levels) anyBelowTop = anyBelowTop || level < kTopSkillLevel;
    if (anyBelowTop) {
        ReplaceAll(page, L"%MESSAGE%", KVGameText("LevelUp::LevelUpMessage"));
        ReplaceAll(page, L"%POINTS%", FormatWString(L"%d", brigade.GetSkillPoints()));
        // The cast drops the fraction, so 99.9 experience shows as 99 and the bar's figure never
        // runs ahead of what was earned.
        ReplaceAll(page, L"%XP%", FormatWString(L"%d", static_cast<int>(brigade.GetXPInLevel())));
        ReplaceAll(page, L"%MAXXP%", FormatWString(L"%d", static_cast<int>(brigade.GetXPLevelSpan())));
    } else {
        ReplaceAll(page, L"%MESSAGE%", KVGameText("LevelUp::MaxLevelMessage"));
    }

    const float viewRange = type.GetConstant(KVBrigadeType::kViewRange);
    const float initiativeViewRange = Session() ? Session()->GetTuning().initiativeViewRange : 0.0f;
    for (std::size_t skill = 0; skill < kSkills.size(); ++skill) {
        const SkillRow& row = kSkills[skill];
        const int32_t level = levels[skill];
        // Leaving here also keeps the code below from asking for the value of level 5 or the cost
        // of a rank beyond the top.
        if (level >= kTopSkillLevel) {
            ReplaceAll(page, row.description, KVGameText("LevelUp::MaxSkill"));
            continue;
        }
        // The description goes in before the cost and the values, so placeholders inside it are
        // filled by the steps below.
        ReplaceAll(page, row.description, KVGameText(row.descriptionText));
        const int32_t cost = brigade.GetSkillUpgradeCost(static_cast<int32_t>(skill));
        ReplaceAll(page, row.cost, FormatWString(L"%d", cost));
        const float now = KVBrigadeType::GetSkillValue(level);
        const float next = KVBrigadeType::GetSkillValue(level + 1);
        // Initiative has two effects, view range and stamina, instead of one percentage. With a
        // view range of 8, an initiative range of 2 and a skill value of 0.25, the view is 8 + 2 *
        // 1.25 = 10.5 and the stamina 1.25 * 10 = 12.5.
        if (skill == 0) {
            ReplaceAll(page, L"%CURVIEW%", OneDecimal(viewRange + initiativeViewRange * (now + 1.0f)));
            ReplaceAll(page, L"%NEXTVIEW%", OneDecimal(viewRange + initiativeViewRange * (next + 1.0f)));
            ReplaceAll(page, L"%CURSTAMINA%", OneDecimal((now + 1.0f) * 10.0f));
            ReplaceAll(page, L"%NEXTSTAMINA%", OneDecimal((next + 1.0f) * 10.0f));
        } else {
            // Row 0 of the table holds null names, so this branch must not be reached for
            // initiative. A value of 0.25 is written as 25, without a percent sign.
            ReplaceAll(page, kPercentValues[skill][0], Percent(now));
            ReplaceAll(page, kPercentValues[skill][1], Percent(next));
        }
        // Points equal to the cost are enough: 3 points for a cost of 3 give the buying link and
        // white, 2 points give no link and red.
        const bool affordable = brigade.GetSkillPoints() >= cost;
        ReplaceAll(page, row.command, affordable ? KVGameText(row.commandText) : std::wstring());
        ReplaceAll(page, row.colour, affordable ? L"#fff" : L"#f00");
    }
    // The brigade's own texts last and escaped: a name is plain text, never
    // markup, and never a placeholder of the steps above.
    ReplaceAll(page, L"%PORTRAIT%", RV3GUIDialog::EscapeMarkup(ToWide(type.GetPortraitSprite().typeName)));
    ReplaceAll(page, L"%NAME%", RV3GUIDialog::EscapeMarkup(brigade.GetDisplayName()));
    return page;
}

void KVLevelUpWindow::BuildPage() {
    const KVBrigade* brigade = GetBrigade();
    std::wstring markup;
    // The tests go from the general to the particular: the later ones need a brigade, and
    // SkillsPage needs one that has a type.
    if (!brigade)
        markup = KVGameText("LevelUp::NoneSelected");
    else if (World() && World()->Selection().CountSelected(kBrigadeKind) > 1)
        markup = KVGameText("LevelUp::TooManySelected");
    else if (!Session() || !EarnsSkillsForPlayer(*brigade, *Session()))
        markup = KVGameText("LevelUp::NotSupported");
    else
        markup = SkillsPage(*brigade);
    RV3XMLTree root(L"text");
    RV3XMLElement::Parse(root, markup);
    if (RV3EntityGUIPageLayout* page = StatsPage(*this)) page->SetXML(root, false);
}

void KVLevelUpWindow::OnAnchorClicked(const RV3EntityGUIPageLayout::AnchorCallbackStruct& click) {
    KVBrigade* brigade = GetBrigade();
    // Without a brigade the whole click is ignored, article links included.
    if (!brigade || !click.anchor) return;
    if (const RV3XMLDataAny* stat = click.anchor->FindAttribute(L"stat")) {
        const std::string name = ToUTF8(stat->GetString().Get());
        bool named = false;
        for (std::size_t skill = 0; skill < kSkills.size(); ++skill)
            if (name == kSkills[skill].stat) {
                brigade->BuySkillLevel(static_cast<int32_t>(skill));
                named = true;
            }
        // The sound answers the click on a skill link, whether or not a rank was bought.
        if (KVSessionSound* sound = Session() ? Session()->GetSoundDesigner() : nullptr) sound->PlayGUISound(kLinkSound);
        // A name of no skill buys nothing; the leader skills are recomputed all the same.
        if (!named) brigade->UpdateGeneralSkills();
    }
    if (const RV3XMLDataAny* href = click.anchor->FindAttribute(L"href"))
        if (KVSessionView* view = KVSessionView::Of(GameScene()))
            view->ShowArticleByName(ToUTF8(href->GetString().Get()));
    // The rebuild comes last, after both attributes have been read from the clicked element,
    // because it gives the page new contents. It also shows the points left and the new rank at
    // once.
    BuildPage();
}

std::unique_ptr<RV3EntityBase> KVLevelUpWindowType::CreateInstance() { return std::make_unique<KVLevelUpWindow>(this); }
