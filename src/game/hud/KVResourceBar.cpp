/*
 * Turns the treasury's figures into a text line and a pulsing icon, and fills the tooltip when the
 * cursor is over them. Init builds the window elements once, then SetValues stores new figures and
 * Update, which has to follow it in the frame, brings them on screen. The two are linked by the
 * current and the shown values each item holds: a difference marks a change, and the time of that
 * change drives the highlight. The elements belong to the window tree and are held here as plain
 * pointers, null when they could not be made.
 */
#include "game/hud/KVResourceBar.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/KVLanguageModule.h"
#include "game/commands/KVTooltipText.h"
#include "game/factions/KVEntityFaction.h"
#include "game/hud/KVHudPulse.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUISpriteGroupType.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/gui/text/RV3EntityGUIPageLayoutType.h"
#include "rv3/gui/text/RV3FontManager.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3TextureResource.h"
#include "rv3/types/RV3ExpressionManager.h"

namespace resourcebar {

// Signed because the text calls also take -1 as a module, as GetTooltip does for the command line.
const int32_t kModule = static_cast<int32_t>(kLanguageKV);
constexpr int32_t kTextGain = 3631;     // %VAL1%, %VAL2%: the treasury holds or grows
constexpr int32_t kTextLoss = 3632;     // the same while it loses gold
constexpr int32_t kTextTooltip = 3583;  // %TITLE%, %TOOLTIP%, %TIPCOMMAND%
constexpr uint32_t kTitleField = 2;
constexpr uint32_t kTooltipField = 3;

// The treasury: icon cell 27, text pair owner 915, article 445.
constexpr int32_t kTreasuryIcon = 27;
constexpr int32_t kTreasuryName = 915;
constexpr uint32_t kTreasuryTopic = 445;

constexpr double kHighlightSeconds = 10.0;
constexpr float kDepth = 0.5f;
constexpr float kTextWidth = 0.1875f;
constexpr float kTextHeight = 0.0625f;
constexpr float kTextMargin = 0.05f;
constexpr float kIconInset = 0.04375f;  // from the right edge; also the rows' pitch
constexpr float kIconTop = 0.0125f;
constexpr float kIconSize = 0.03125f;
constexpr float kAtlasCell = 0.0625f;
constexpr float kAtlasInset = 0.001953125f;  // half a texel of the 256-pixel atlas
// The cell less half a texel on both sides, 0.0625 - 2 x 0.001953125, so that filtering does not
// pick up a neighbouring icon.
constexpr float kAtlasIcon = 0.05859375f;
// The share of brightness the pulse takes away: at a KVHudPulse of 1 a channel drops to 1 - 0.75 =
// 0.25.
constexpr float kPulseDepth = 0.75f;
// The tooltip's hot area: from w - 0.25 on, rows 7 x 0.00625 apart.
constexpr float kHotLeft = 0.25f;
// Reaches far past the right edge, so in effect the left, top and bottom bounds decide.
constexpr float kHotWidth = 40.0f;
constexpr float kHotRowPitch = 7.0f * 0.00625f;
// Equal to the row pitch of 7 x 0.00625, so the areas of neighbouring rows touch without
// overlapping.
constexpr float kHotHeight = 0.04375f;

const char* const kIconTexture = "resources\\images\\gui\\guiicons1.tga";
const char* const kTextShader = "GUITextShadow.shd";
const char* const kIconShader = "MiniMapIcons.shd";

// The budget's arguments in the order of KVEntityFaction::BudgetSource, income then expense.
const wchar_t* const kBudgetArguments[KVEntityFaction::kBudgetSourceCount][2] = {
    {L"%BASEINC%", L"%BASEEXP%"},     {L"%CITYINC%", L"%CITYEXP%"},         {L"%MINEINC%", L"%MINEEXP%"},
    {L"%WATCHINC%", L"%WATCHEXP%"},   {L"%SHRINEINC%", L"%SHRINEEXP%"},     {L"%SUPPLYINC%", L"%SUPPLYEXP%"},
    {L"%TRUCEINC%", L"%TRUCEEXP%"},   {L"%ALLIANCEINC%", L"%ALLIANCEEXP%"}, {L"%NATIVEINC%", L"%NATIVEEXP%"},
    {L"%ALLIEDINC%", L"%ALLIEDEXP%"}, {L"%MERCINC%", L"%MERCEXP%"}};

// Finds the text entry of an owner's numbered field: Pair(915, 2) gives the treasury's title,
// Pair(915, 3) its body.
int32_t Pair(int32_t first, uint32_t second) {
    return static_cast<int32_t>(GetLanguage(kLanguageKV).GetPairIndex(static_cast<uint32_t>(first), second));
}

// The shader of that file, or null (the type keeps the default) when the
// program has no shaders or the file is missing: the bar draws either way.
RV3Shader* FindShader(RV3App& app, const char* name) {
    RV3ShaderManager* shaders = app.GetShaderManager();
    return shaders ? shaders->FindShader(name) : nullptr;
}

}  // namespace resourcebar

// ---- One item ---------------------------------------------------------------------------------

bool KVResourceItem::IsHighlighted(double now) const {
    // The first two tests can hold only between SetValues and the next UpdateText, which makes the
    // values equal and stamps changeTime. Update asks after UpdateText, so there the ten-second
    // window decides.
    return shownExpense != expense || shownIncome != income || now - changeTime < resourcebar::kHighlightSeconds;
}

// Without immediate only the current pair moves, and the next UpdateText finds the difference and
// stamps it. With immediate no difference is left, so no highlight starts; the text itself still
// waits for the next UpdateText.
void KVResourceItem::SetValues(float newExpense, float newIncome, bool immediate) {
    expense = newExpense;
    income = newIncome;
    if (!immediate) return;
    shownExpense = newExpense;
    shownIncome = newIncome;
}

// Takes over changed figures together with their time, then rebuilds the line from the shown pair.
// Equal income and expense count as a gain.
void KVResourceItem::UpdateText(double now) {
    if (expense != shownExpense) {
        changeTime = now;
        shownExpense = expense;
    }
    if (income != shownIncome) {
        changeTime = now;
        shownIncome = income;
    }
    // A switch of entry drops the arguments of the other one.
    text.SetStringRef(shownIncome < shownExpense ? resourcebar::kTextLoss : resourcebar::kTextGain,
                      resourcebar::kModule);
    // Set on every call, even for unchanged figures, because a switch of entry above would
    // otherwise leave the new one without them.
    text.SetFloatArgument(L"%VAL1%", shownExpense, expenseDecimals);
    text.SetFloatArgument(L"%VAL2%", shownIncome, incomeDecimals);
    // shownText is a copy of the last line, kept so that an unchanged one is neither expanded nor
    // set again.
    if (!text.Equals(shownText)) {
        if (textElement) textElement->SetText(text.Expand());
        shownText.Assign(text);
    }
    updateTime = now;
}

// ---- The bar ----------------------------------------------------------------------------------

KVResourceBar::KVResourceBar(KVEntityGameScene* scene) : scene(scene) {
    // The item's index stays 0, by which GetTooltip knows the treasury when it adds the budget.
    // The decimals stay 0 too.
    KVResourceItem& treasury = items[0];
    treasury.iconCell = resourcebar::kTreasuryIcon;
    treasury.nameIndex = resourcebar::kTreasuryName;
    treasury.topic = resourcebar::kTreasuryTopic;
}

KVResourceBar::~KVResourceBar() = default;

// The common time base of the change stamps and the pulse. Without a session it stands at 0.
double KVResourceBar::Clock() const {
    const KVGame* game = scene ? scene->GetSession() : nullptr;
    return game ? game->GetGameTime().GetRealClock() : 0.0;
}

// The text elements come before Layout, which places them; the icons need no placing, as Update
// adds their sprites with positions each frame. A second call would add a second set of children
// beside the first.
void KVResourceBar::Init() {
    RV3EntityGUIWindow* itemsWindow = scene ? scene->FindChild("Items", kRV3ClassUNKN, false) : nullptr;
    RV3App* app = scene ? scene->GetApp() : nullptr;
    if (!itemsWindow || !app) return;
    for (KVResourceItem& item : items) MakeTextElement(*itemsWindow, item);
    Layout();
    MakeIconGroup(*itemsWindow);
}

// The type is set up in full before the entity is made from it. Each early return leaves
// textElement null, which Layout and UpdateText test for.
void KVResourceBar::MakeTextElement(RV3EntityGUIWindow& itemsWindow, KVResourceItem& item) {
    RV3App& app = *scene->GetApp();
    auto* entities = dynamic_cast<RV3EntityManager*>(app.GetEntityManager());
    auto* type = entities ? dynamic_cast<RV3EntityGUIPageLayoutType*>(entities->DefineAnonymousType("guipage")) : nullptr;
    if (!type) return;
    type->GetFont() = RV3Font(app.GetFontManager().FindFontFamily("Day Roman"), 12,
                              RV3ColourRamp(255, 255, 255, 255), 1.0f, false, false, false, false);
    if (RV3ExpressionManager* expressions = RV3ExpressionManager::Instance())
        type->SetEmSizeExpression(expressions->ParseExpression("0.028f"));
    type->SetWrap(false);
    if (RV3Shader* shader = resourcebar::FindShader(app, resourcebar::kTextShader)) type->SetShader(shader);
    std::unique_ptr<RV3EntityBase> made = RV3EntityManager::CreateEntityFromType(type);
    auto* page = dynamic_cast<RV3EntityGUIPageLayout*>(made.get());
    if (!page) return;
    // page already points to the same object, so made gives up ownership here and the pointer
    // passed to AddChild takes it on. Had the cast failed, made would still free the entity.
    made.release();
    itemsWindow.AddChild(std::unique_ptr<RV3EntityGUIWindow>(page), "Resource Text", resourcebar::kDepth);
    page->SetVisible(true);
    item.textElement = page;
}

void KVResourceBar::MakeIconGroup(RV3EntityGUIWindow& itemsWindow) {
    RV3App& app = *scene->GetApp();
    auto* entities = dynamic_cast<RV3EntityManager*>(app.GetEntityManager());
    auto* type =
        entities ? dynamic_cast<RV3EntityGUISpriteGroupType*>(entities->DefineAnonymousType("guispritegroup")) : nullptr;
    if (!type) return;
    // The pulse is drawn through the colour of each sprite, so the type has to use colour.
    type->SetUseColour(true);
    if (RV3Shader* shader = resourcebar::FindShader(app, resourcebar::kIconShader)) type->SetShader(shader);
    std::unique_ptr<RV3EntityBase> made = RV3EntityManager::CreateEntityFromType(type);
    auto* group = dynamic_cast<RV3EntityGUISpriteGroup*>(made.get());
    if (!group) return;
    made.release();
    RV3ResourceManager* resources = app.GetResourceManager();
    // Without the texture the group is still added, just without this parameter.
    if (RV3TextureResource* texture = resources ? resources->GetTexture(resourcebar::kIconTexture, 0) : nullptr) {
        SetShaderTextureParam("TexClr", texture, group->GetExtraShaderParams());
        texture->DecRef();  // the parameter holds its own
    }
    itemsWindow.AddChild(std::unique_ptr<RV3EntityGUIWindow>(group), "Resource Icons", resourcebar::kDepth);
    group->SetVisible(true);
    iconGroup = group;
}

// Aligns the line to the right: a scene 1.6 wide puts x at 1.6 - 0.1875 - 0.05 = 1.3625. It has to
// run again when the width changes, while the icons follow by themselves because Update reads the
// width each frame.
void KVResourceBar::Layout() {
    if (!scene) return;
    const float x = scene->GetSize().x - resourcebar::kTextWidth - resourcebar::kTextMargin;
    for (KVResourceItem& item : items)
        if (item.textElement) item.textElement->SetRect(x, 0.0f, resourcebar::kTextWidth, resourcebar::kTextHeight);
}

// at throws std::out_of_range for a bad index; a negative one turns into a huge size_t and is
// caught the same way.
void KVResourceBar::SetValues(int32_t index, float expense, float income, bool immediate) {
    items.at(static_cast<size_t>(index)).SetValues(expense, income, immediate);
}

void KVResourceBar::Update() {
    if (!scene) return;
    const double now = Clock();
    const float w = scene->GetSize().x;
    if (iconGroup) iconGroup->ClearSprites();
    for (KVResourceItem& item : items) {
        item.UpdateText(now);
        if (!iconGroup) continue;
        const float pulse = 1.0f - resourcebar::kPulseDepth * KVHudPulse(now);
        float red = 1.0f, other = 1.0f;
        // A loss outranks a recent change. Holding red at 1 while the other channels follow the
        // pulse tints the icon red; lowering all three for a recent change darkens it.
        if (item.income < item.expense) {
            other = pulse;
        } else if (item.IsHighlighted(now)) {
            red = other = pulse;
        }
        // The low four bits are the column and the rest the row: cell 27 is column 11, row 1, so u
        // = 0.6875 + 0.001953125 = 0.689453125 and v = 0.064453125.
        const float u = static_cast<float>(item.iconCell & 15) * resourcebar::kAtlasCell + resourcebar::kAtlasInset;
        const float v = static_cast<float>(item.iconCell >> 4) * resourcebar::kAtlasCell + resourcebar::kAtlasInset;
        iconGroup->AddSprite(w - resourcebar::kIconInset,
                             resourcebar::kIconTop + resourcebar::kIconInset * static_cast<float>(item.index),
                             resourcebar::kIconSize, resourcebar::kIconSize, u, v, resourcebar::kAtlasIcon,
                             resourcebar::kAtlasIcon, 0.0f, red, other, other, 1.0f);
    }
    if (iconGroup) iconGroup->UpdateVertexBuffer();
}

// On a scene 1.6 wide the first row takes x above 1.35 and y between 0.0125 and 0.05625. The left
// bound lies 0.0125 before the text element.
const KVResourceItem* KVResourceBar::FindItemAt(float x, float y) const {
    if (!scene) return nullptr;
    const float left = scene->GetSize().x - resourcebar::kHotLeft;
    for (const KVResourceItem& item : items) {
        const float top = resourcebar::kIconTop + static_cast<float>(item.index) * resourcebar::kHotRowPitch;
        if (x > left && x < left + resourcebar::kHotWidth && y > top && y < top + resourcebar::kHotHeight) return &item;
    }
    return nullptr;
}

bool KVResourceBar::GetTooltip(KVTooltipText& tip) {
    RV3App* app = scene ? scene->GetApp() : nullptr;
    const KVGame* game = scene ? scene->GetSession() : nullptr;
    // All tests come before the first write to tip, which keeps it untouched on false.
    if (!app || !game) return false;
    RV3Vector cursor;
    // FindItemAt works in scene units, so the clip position is converted first.
    scene->ScreenToLocal(cursor, app->GetCursorManager().GetClipPosition());
    const KVResourceItem* found = FindItemAt(cursor.x, cursor.y);
    if (!found) return false;
    const KVResourceItem& item = *found;
    tip.text.SetStringRef(resourcebar::kTextTooltip, resourcebar::kModule);
    tip.text.SetTextArgument(L"%TITLE%", resourcebar::Pair(item.nameIndex, resourcebar::kTitleField),
                             resourcebar::kModule);
    tip.text.SetTextArgument(L"%TOOLTIP%", resourcebar::Pair(item.nameIndex, resourcebar::kTooltipField),
                             resourcebar::kModule);
    tip.text.SetTextArgument(L"%TIPCOMMAND%", -1, -1);
    // The breakdown comes straight from the faction, not from the item's figures. Without a
    // faction these arguments are not set and the tooltip is still given.
    if (item.index == 0)
        if (const KVEntityFaction* faction = game->GetFaction(game->GetPlayerFactionIndex())) {
            const KVEntityFaction::Budget& budget = faction->GetBudget();
            for (uint32_t source = 0; source < KVEntityFaction::kBudgetSourceCount; ++source)
                for (uint32_t side = 0; side < 2; ++side)
                    tip.text.SetArgument(resourcebar::kBudgetArguments[source][side],
                                         static_cast<long>(budget[source][side]));
            const int32_t income = faction->GetIncome(), expense = faction->GetExpenses();
            tip.text.SetArgument(L"%TOTALINC%", static_cast<long>(income));
            tip.text.SetArgument(L"%TOTALEXP%", static_cast<long>(expense));
            // Sign and amount are separate arguments, so the amount is absolute: income 120 and
            // expense 150 give "-" and 30. An even balance gives "+" and 0.
            tip.text.SetArgument(L"%NETSIGN%", std::wstring(income >= expense ? L"+" : L"-"));
            tip.text.SetArgument(L"%NETREVENUE%", std::labs(static_cast<long>(income) - expense));
        }
    tip.subject = item.topic;
    tip.layoutFlag = true;
    return true;
}
