// What the interface shows of a building: its title and display name, the
// construction gauge's row and details, the progress line of construction and
// dismantling, and the notices it posts to the message log. Every text is a
// macro string of the game's table.

#include <array>
#include <cmath>

#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/world/KVObjectPresenter.h"
#include "game/world/KVProgressInfo.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Categories of the pairs a building's texts are found by.
constexpr uint32_t kNameField = 2;
constexpr uint32_t kDescriptionField = 3;
constexpr uint32_t kArticleField = 7;
constexpr uint32_t kRuinsNameField = 881;
constexpr uint32_t kRuinsDescriptionField = 882;
constexpr uint32_t kCommandNameField = 275;

// Texts of the game's table.
constexpr int32_t kTooltipFrameText = 3583;
constexpr int32_t kVisibleTooltipText = 3637;
constexpr int32_t kStageStatusText = 3671;
constexpr int32_t kFortProgressText = 3686;
constexpr int32_t kProgressText = 3691;
constexpr int32_t kConstructionDetailsTitle = 5275;
constexpr int32_t kConstructionDetailsText = 5276;

constexpr int32_t kConstructionGauge = 16;

RV3Language& Texts() { return GetLanguage(kLanguageKV); }

// Finds a text by its owner and the field wanted of it, such as the name or the description.
int32_t PairText(uint32_t owner, uint32_t field) { return static_cast<int32_t>(Texts().GetPairIndex(owner, field)); }

// Gives callers a type that surely exists and has an article, or throws, so they can use the
// reference without a check.
const KVEntityBuildingType& TypeWithArticle(const KVEntityBuilding& building) {
    const KVEntityBuildingType* type = building.GetBuildingType();
    if (!type || type->GetArticle() == 0)
        RV3_THROW(RV3Exception,
                  FormatString("String index not defined for building. (%s)",
                               type ? type->GetTypeName().c_str() : ""),
                  "KVEntityBuilding");
    return *type;
}

// A variable the command does not have reads as 0, so the progress line shows zero for it.
uint32_t UnsignedVariable(const KVEntityCommand& command, KVEntityCommand::VariableType which) {
    KVEntityCommand::VariableData value{};
    return command.GetVariable(which, value) ? value.u : 0u;
}

}  // namespace

// Picks the command whose progress is displayed, or null. The running command wins; a pending one
// counts only if it has progressed recently.
const KVEntityCommand* KVEntityBuilding::GetShownCommand() const {
    const KVEntityCommand* running = GetRunningCommand();
    if (running && running->GetCommandType()->ShowsRunningProgress()) return running;
    const KVEntityCommand* pending = GetPendingCommand();
    if (pending && pending->GetCommandType()->ShowsPendingProgress() && pending->IsRecentlyProgressed())
        return pending;
    return nullptr;
}

// The array is allocated on first use, so buildings never asked for a status carry only a pointer.
// A slot out of range makes at() throw.
RV3MacroString& KVEntityBuilding::StatusMacro(int32_t slot) {
    if (!m_statusMacros) m_statusMacros = std::make_unique<std::array<RV3MacroString, kStatusSlots>>();
    return m_statusMacros->at(static_cast<std::size_t>(slot));
}

RV3MacroString& KVEntityBuilding::TooltipMacro() { return TooltipText(); }

// The building's own name if it has one, otherwise its type's. The result is a reference to
// m_titleMacro, which GetDisplayName also fills, so use it before calling either one again.
RV3MacroString& KVEntityBuilding::GetTitle() const {
    const KVEntityBuildingType& type = TypeWithArticle(*this);
    const uint32_t owner = m_nameIndex != 0 ? static_cast<uint32_t>(m_nameIndex) : type.GetArticle();
    m_titleMacro.SetStringRef(PairText(owner, kNameField), static_cast<int32_t>(kLanguageKV));
    return m_titleMacro;
}

RV3MacroString& KVEntityBuilding::GetDisplayName() {
    const KVEntityBuildingType& type = TypeWithArticle(*this);
    // At stage 0 the type's ruins name replaces its ordinary name.
    const uint32_t field = m_constructionStage != 0.0f ? kNameField : kRuinsNameField;
    m_titleMacro.SetStringRef(PairText(type.GetArticle(), field), static_cast<int32_t>(kLanguageKV));
    if (m_nameIndex != 0)
        m_titleMacro.SetTextArgument(L"%NAME%", PairText(static_cast<uint32_t>(m_nameIndex), kNameField),
                                     static_cast<int32_t>(kLanguageKV));
    else
        m_titleMacro.SetArgument(L"%NAME%", L"");
    return m_titleMacro;
}

RV3MacroString& KVEntityBuilding::FillTooltip() {
    const KVEntityBuildingType& type = TypeWithArticle(*this);
    const auto kv = static_cast<int32_t>(kLanguageKV);
    RV3MacroString& tooltip = TooltipMacro();
    // The record is every object's: nothing of the one asked before stays in it.
    tooltip.ClearArguments();
    // Ruins show only a title and a description; the faction and buffs are not filled in for them.
    if (m_constructionStage == 0.0f) {
        tooltip.SetStringRef(kTooltipFrameText, kv);
        tooltip.SetMacroArgument(L"%TITLE%", GetDisplayName());
        tooltip.SetTextArgument(L"%TOOLTIP%", PairText(type.GetArticle(), kRuinsDescriptionField), kv);
        return tooltip;
    }
    const auto own = static_cast<uint32_t>(m_nameIndex);
    // The building's own description is used only if the type allows it, the building has a name
    // index and the text exists. In every other case the type's description serves.
    const uint32_t described =
        type.AllowsOwnNameTexts() && own != 0 && Texts().HasPairString(own, kDescriptionField) ? own : type.GetArticle();
    // The frame chosen here must fit the arguments set below: a hidden building gets the plain
    // one, without faction or buffs.
    tooltip.SetStringRef(IsHidden() ? kTooltipFrameText : kVisibleTooltipText, kv);
    tooltip.SetMacroArgument(L"%TITLE%", GetDisplayName());
    tooltip.SetTextArgument(L"%TOOLTIP%", PairText(described, kDescriptionField), kv);
    if (!IsHidden()) {
        // The faction's name is the text keyed by its type's key; the key
        // itself is no name to show.
        const KVEntityFaction* faction = GetFaction();
        uint32_t owner = 0;
        if (faction && Texts().TryGetIndex(faction->GetTypeName(), owner) && Texts().HasPairString(owner, kNameField))
            tooltip.SetTextArgument(L"%FACTION%", PairText(owner, kNameField), kv);
        else
            tooltip.SetArgument(L"%FACTION%", L"");
        std::wstring buffs;
        tooltip.SetArgument(L"%BUFFS%", BuildDetailsText(buffs));
    }
    return tooltip;
}

// Fills the shared tooltip first, then sets the article, then lets BuildCommandTooltip finish. The
// article follows the same rule as the description, but tests for the article field.
RV3MacroString* KVEntityBuilding::GetTooltip(const KVSelectionPanel& panel, int32_t mode) {
    FillTooltip();
    const KVEntityBuildingType& type = TypeWithArticle(*this);
    const auto own = static_cast<uint32_t>(m_nameIndex);
    TooltipArticle() =
        type.AllowsOwnNameTexts() && own != 0 && Texts().HasPairString(own, kArticleField) ? own : type.GetArticle();
    return BuildCommandTooltip(panel, mode);
}

RV3MacroString* KVEntityBuilding::GetStatusText(int32_t kind, int32_t slot) {
    if (kind != kConstructionGauge) return nullptr;
    RV3MacroString& status = StatusMacro(slot);
    status.SetStringRef(kStageStatusText, static_cast<int32_t>(kLanguageKV));
    // The stage number is shown in hundredths, so a stage of 1.5 reads 150.
    status.SetArgument(L"%STAGE%", static_cast<int32_t>(std::floor(m_constructionStage * 100.0f)));
    return &status;
}

// Uses the same shared tooltip as FillTooltip, so its arguments are cleared before the new ones
// are set. Gauges of other kinds get null.
RV3MacroString* KVEntityBuilding::GetDetailsText(int32_t kind) {
    if (kind != kConstructionGauge) return nullptr;
    RV3MacroString& details = TooltipMacro();
    details.SetStringRef(kTooltipFrameText, static_cast<int32_t>(kLanguageKV));
    details.ClearArguments();
    details.SetTextArgument(L"%TITLE%", kConstructionDetailsTitle, static_cast<int32_t>(kLanguageKV));
    details.SetTextArgument(L"%TOOLTIP%", kConstructionDetailsText, static_cast<int32_t>(kLanguageKV));
    details.SetTextArgument(L"%TIPCOMMAND%", -1, -1);
    return &details;
}

// Leaves progress untouched when there is no command to show. Construction and dismantling are
// handled here, other commands by the base class.
void KVEntityBuilding::GetProgressInfo(KVProgressInfo& progress) {
    const KVEntityCommand* command = GetShownCommand();
    if (!command) return;
    progress.flags = 0;
    const KVEntityBuildingType* type = GetBuildingType();
    progress.kind = type ? type->GetPortraitSlot() : 0;
    const int32_t kind = command->GetCommandKind();
    if (kind != KVEntityCommandType::kConstruct && kind != KVEntityCommandType::kDestruct) {
        KVHabitation::GetProgressInfo(progress);
        return;
    }
    float within = std::fmod(m_constructionStage, 1.0f);
    // A whole stage counts as a full one, not an empty one. At 2.0 construction shows 1 and
    // dismantling 0; at 2.25 they show 0.25 and 0.75.
    if (within == 0.0f) within = 1.0f;
    FillProgressLine(progress, *command, kind == KVEntityCommandType::kConstruct ? within : 1.0f - within);
}

void KVEntityBuilding::FillProgressLine(KVProgressInfo& progress, const KVEntityCommand& command, float shown) const {
    progress.SetFraction(shown);
    // Read back from progress after SetFraction, so the text and the bar share one value. Rounding
    // down keeps 0.999 at 99 percent until the work is done.
    const int32_t percent = std::min(static_cast<int32_t>(std::floor(100.0f * progress.fraction)), 100);
    RV3MacroString& text = progress.text;
    text.SetStringRef(IsKindOf(kTypeFort) ? kFortProgressText : kProgressText, static_cast<int32_t>(kLanguageKV));
    text.SetTextArgument(L"%COMMAND%", PairText(command.GetCommandType()->GetArticle(), kCommandNameField),
                         static_cast<int32_t>(kLanguageKV));
    text.SetArgument(L"%RATE%", UnsignedVariable(command, KVEntityCommandType::kWorkRate));
    text.SetArgument(L"%BONUS%", UnsignedVariable(command, KVEntityCommandType::kWorkBonus));
    text.SetArgument(L"%PROGRESS%", percent);
}

// The presenter does the filling; without a world or a presenter the window stays as it is. The
// two methods below work the same way.
void KVEntityBuilding::FillRolloverWindow(RV3EntityGUIWindow* sceneWindow) {
    const KVWorldContext* world = GetWorld();
    if (KVObjectPresenter* presenter = world ? world->Drawing().GetObjectPresenter() : nullptr)
        presenter->FillRolloverWindow(*this, sceneWindow);
}

void KVEntityBuilding::FillSidePanel(KVSelectionPanel& panel) {
    const KVWorldContext* world = GetWorld();
    if (KVObjectPresenter* presenter = world ? world->Drawing().GetObjectPresenter() : nullptr)
        presenter->FillSidePanel(*this, panel);
}

void KVEntityBuilding::FillPortraitSlot(KVSelectionPanel& panel) {
    const KVWorldContext* world = GetWorld();
    if (KVObjectPresenter* presenter = world ? world->Drawing().GetObjectPresenter() : nullptr)
        presenter->FillPortraitSlot(*this, panel);
}

// Builds a message from the type's text for this kind. A given tree is cleared and reused; with
// null a new one is allocated and returned, and the caller must take charge of it.
RV3XMLTree* KVEntityBuilding::MakeMessage(RV3XMLTree* output, int32_t kind, KVCmdObject* agent) {
    const KVEntityBuildingType* type = GetBuildingType();
    const uint32_t text =
        type && kind >= 0 && kind < KVEntityBuildingType::kMessageCount
            ? type->GetMessage(static_cast<KVEntityBuildingType::Message>(kind))
            : 0;
    // A missing type, a kind out of range and an undefined text all end here, before output is
    // touched. Past this point type cannot be null.
    if (text == 0)
        RV3_THROW(RV3Exception, FormatWString(L"Error getting building message type: %d. No string is defined.", kind),
                  "KVEntityBuilding");
    if (output)
        output->Clear();
    else
        output = new RV3XMLTree();
    // Must come before the searches below, which look for elements by id in the parsed text. An
    // element the text lacks is simply skipped.
    RV3XMLElement::Parse(*output, LanguageEntryText(Texts().GetString(text)));

    if (RV3XMLTree* title = output->FindChildById(L"title", true)) {
        RV3MacroString name(L"", PairText(type->GetArticle(), kNameField), static_cast<int32_t>(kLanguageKV));
        // The name goes into the type's name text; without one the placeholder is emptied so that
        // it does not show in the title.
        if (m_nameIndex != 0 && Texts().HasPairString(static_cast<uint32_t>(m_nameIndex), kNameField))
            name.SetTextArgument(L"%NAME%", PairText(static_cast<uint32_t>(m_nameIndex), kNameField),
                                 static_cast<int32_t>(kLanguageKV));
        else
            name.SetArgument(L"%NAME%", L"");
        title->AddChild(new RV3XMLCData(name.Expand()));
    }
    // The agent's faction is named only when an agent is given and has one.
    if (agent)
        if (RV3XMLTree* slot = output->FindChildById(L"agentfaction", true))
            if (KVEntityFaction* faction = agent->GetFaction()) slot->AddChild(new RV3XMLCData(faction->GetName()));
    if (RV3XMLTree* slot = output->FindChildById(L"factionname", true))
        if (KVEntityFaction* faction = GetFaction()) slot->AddChild(new RV3XMLCData(faction->GetName()));
    if (RV3XMLTree* anchor = output->FindChildById(L"gotoanchor", true))
        anchor->SetAttribute(L"gotopos",
                             new RV3XMLCData(FormatWString(L"%g, %g", static_cast<double>(m_position.x),
                                                           static_cast<double>(m_position.y))));
    return output;
}
