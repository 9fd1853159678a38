// The texts every commandable object's tooltip shares: the hint lines of the
// inputs that act on it and the details block of its buffs and contents.
// Each is a macro string of the game's table, or rich text built from them.

#include <array>
#include <optional>
#include <string>

#include "game/app/settings/KVSettings.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVEntityBuffType.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVPanelTexts.h"
#include "game/world/KVSelectionPanel.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldRules.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/types/RV3MacroString.h"

namespace {

const auto kHintModule = static_cast<int32_t>(kLanguageKV);

// Hint lines.
constexpr int32_t kTooltipBothLines = 3608;
constexpr int32_t kSingleHint = 3621;
constexpr int32_t kDummyLeaderHint = 3622;
constexpr int32_t kCommandErrorHint = 3623;
constexpr int32_t kArmedCommandHint = 3629;
constexpr int32_t kTooltipFirstLine = 3638;
constexpr int32_t kSelectedLine = 5100;
constexpr int32_t kSelectText = 5101;
constexpr int32_t kAddToSelectionText = 5102;
constexpr int32_t kDummyFirstAction = 5107;
constexpr int32_t kRemoveFromSelectionText = 5119;
constexpr int32_t kDummySecondAction = 5120;
// Passed with a command type's article to GetPairIndex, which yields the index of the command's
// name.
constexpr uint32_t kHintCommandField = 2;
// The command page while a command is armed.
constexpr int32_t kArmedCommandPage = 2;
// A command kind that hints only at the object under it when it is a brigade.
constexpr int32_t kPlainOrderKind = 1;

// Details block.
constexpr int32_t kDetailsLine = 3643;
constexpr int32_t kDetailsBlock = 3644;
constexpr int32_t kGeneralLine = 1917;
constexpr int32_t kTriremeCount = 1928;
constexpr int32_t kCatapultCount = 1910;
constexpr int32_t kWorkerCount = 1929;
constexpr int32_t kSlaveCount = 1927;
constexpr int32_t kFurtherBrigadeCount = 1909;
constexpr uint32_t kBuffNameField = 181;
// Compared with "greater than" before a name is added, so a brigade is still named at a count of 5
// and the seventh is the first to be only counted. Generals raise the count too, but are never cut
// off by it.
constexpr int32_t kNamedLineLimit = 5;

RV3Language& HintTexts() { return GetLanguage(kLanguageKV); }

// An index of -1 marks a line as empty; BuildCommandTooltip tests for it when it joins the two
// lines.
void ClearLine(RV3MacroString& line) {
    line.SetStringRef(-1, -1);
    line.ClearArguments();
}

// Gives an empty text when the object has no app. The action is compared as a string, not by
// pointer, and only IssueOrder sets the last flag of the call.
std::wstring BindingText(const KVCmdObject& object, const wchar_t* action) {
    RV3App* app = object.GetApp();
    if (!app) return {};
    const bool issueOrder = std::wstring(action) == L"IssueOrder";
    return app->GetInputManager().FormatBindingText(action, 0, issueOrder);
}

// A command without a type is still looked up, with article 0.
void SetCommandName(RV3MacroString& line, const wchar_t* argument, const KVEntityCommand& command) {
    const KVEntityCommandType* type = command.GetCommandType();
    const uint32_t article = type ? type->GetArticle() : 0;
    line.SetTextArgument(argument, static_cast<int32_t>(HintTexts().GetPairIndex(article, kHintCommandField)), kHintModule);
}

// False also when there is no world or no settings, so the keys then keep their default roles.
bool SwapsSelectionKeys(const KVCmdObject& object) {
    const KVWorldContext* world = object.GetWorld();
    const KVSettings* settings = world ? world->Rules().GetSettings() : nullptr;
    return settings && settings->primarySelectionStyle == KVSettings::SelectionStyle::Brigade;
}

// An object counts as inside when the ground has no boundary or the app is in debug mode; only a
// position the polygon does not contain is outside.
bool OutsideBoundary(const KVCmdObject& object) {
    const KVWorldContext* world = object.GetWorld();
    const RV3StaticPoly* boundary = world ? world->Ground().GetBoundary() : nullptr;
    if (!boundary || (object.GetApp() && object.GetApp()->GetDebug())) return false;
    return !boundary->Contains(object.GetPosition());
}

// With a null argument the value is ignored and the string is expanded as it stands.
std::wstring ExpandedText(int32_t index, const wchar_t* argument, const std::wstring& value) {
    RV3MacroString text(L"", index, kHintModule);
    if (argument) text.SetArgument(argument, value);
    return text.Expand();
}

std::wstring CountLine(int32_t index, uint32_t count) { return ExpandedText(index, L"%NUM%", std::to_wstring(count)); }

}  // namespace

// Picks a first line for selecting and a second for ordering or toggling, then nests them in the
// tooltip's %TIPCOMMAND% argument. The tooltip's own string must be set beforehand: the default
// GetTooltip resets it to -1, and then nothing is added here.
RV3MacroString* KVCmdObject::BuildCommandTooltip(const KVSelectionPanel& panel, int32_t mode) {
    RV3MacroString& tooltip = TooltipText();
    if (tooltip.StringIndex() == -1) return &tooltip;
    // Both lines live in the object's panel texts and outlast the call, so every path below has to
    // set or clear them, or the hint of an earlier call would show again.
    RV3MacroString& first = PanelTexts().hintLines[0];
    RV3MacroString& second = PanelTexts().hintLines[1];
    auto setSingle = [&](RV3MacroString& line, const wchar_t* action, int32_t command) {
        line.SetStringRef(kSingleHint, kHintModule);
        line.SetArgument(L"%KEY%", BindingText(*this, action));
        line.SetTextArgument(L"%COMMAND%", command, kHintModule);
    };
    KVEntityCommand* armed = panel.GetArmedCommand();
    // Stays empty for anything that is not a brigade, so testing it below also tests the kind of
    // object.
    const std::optional<KVBrigadeListing> brigade =
        IsKindOf(kTypeBrigade) ? GetBrigadeListing() : std::optional<KVBrigadeListing>();

    // Set once the second line is settled too, which skips the choice of a second line further
    // down.
    bool completed = false;
    if (panel.commandPage == kArmedCommandPage) {
        if (armed) {
            first.SetStringRef(kArmedCommandHint, kHintModule);
            first.SetArgument(L"%KEY%", BindingText(*this, L"SelectionPrimary"));
            SetCommandName(first, L"%COMMAND%", *armed);
        } else {
            // On this page with nothing armed both lines are empty, and the tooltip loses its
            // command part.
            ClearLine(first);
        }
        ClearLine(second);
        completed = true;
    } else if (brigade) {
        const KVCmdObject* leader = brigade->groupLeader;
        // The two-key line needs a dummy leader without a siege path and a mode other than 1 and
        // 2; all other brigades get the plain select or selected line.
        if (!leader || !leader->IsDummy() || leader->HasSiegePath() || mode == 1 || mode == 2) {
            if (IsSelected()) {
                first.SetStringRef(kSelectedLine, kHintModule);
                // The line may still hold the key and command of an earlier hint.
                first.ClearArguments();
            } else {
                setSingle(first, L"SelectionPrimary", kSelectText);
            }
        } else {
            // Only the keys change places, the two actions keep their order: with the Brigade
            // style the first action shows SelectionSecondary and the second SelectionPrimary.
            const bool swap = SwapsSelectionKeys(*this);
            first.SetStringRef(kDummyLeaderHint, kHintModule);
            first.SetArgument(L"%KEY1%", BindingText(*this, swap ? L"SelectionSecondary" : L"SelectionPrimary"));
            first.SetTextArgument(L"%COMMAND1%", kDummyFirstAction, kHintModule);
            first.SetArgument(L"%KEY2%", BindingText(*this, swap ? L"SelectionPrimary" : L"SelectionSecondary"));
            first.SetTextArgument(L"%COMMAND2%", kDummySecondAction, kHintModule);
        }
    } else if (IsSelected()) {
        // Tested before hiding and the boundary, so a selected object keeps its line even when it
        // is hidden or outside.
        first.SetStringRef(kSelectedLine, kHintModule);
        first.ClearArguments();
    } else if (IsHidden() || OutsideBoundary(*this)) {
        ClearLine(first);
    } else {
        setSingle(first, L"SelectionPrimary", kSelectText);
    }

    if (!completed) {
        // The first match wins. In mode 1 the panel is handed the line inside the condition
        // itself, so that branch has nothing left to do when the call succeeds; when it fails, the
        // armed command and the brigade are still tried.
        if (mode == 2) {
            ClearLine(second);
        } else if (mode == 1 && panel.FormatContextCommandHint(second)) {
        } else if (armed && armed->HasError()) {
            // The error is tested before the command's kind, so a plain order that is refused
            // still shows why.
            second.SetStringRef(kCommandErrorHint, kHintModule);
            second.SetArgument(L"%KEY%", BindingText(*this, L"IssueOrder"));
            SetCommandName(second, L"%COMMAND%", *armed);
            armed->FormatError(second, 0);
        } else if (armed && armed->GetCommandType() && armed->GetCommandType()->GetCommandType() != kPlainOrderKind) {
            // A plain order without an error does not come here: over a brigade it falls through
            // to the toggle hint, over anything else the line is cleared.
            second.SetStringRef(kSingleHint, kHintModule);
            second.SetArgument(L"%KEY%", BindingText(*this, L"IssueOrder"));
            SetCommandName(second, L"%COMMAND%", *armed);
        } else if (brigade) {
            // The secondary key is shown only for a grouped brigade, outside mode 1 and with the
            // keys in their default roles.
            const bool secondaryToggle = mode != 1 && brigade->grouped && !SwapsSelectionKeys(*this);
            setSingle(second, secondaryToggle ? L"SelectionSecondaryToggle" : L"SelectionPrimaryToggle",
                      IsSelected() ? kRemoveFromSelectionText : kAddToSelectionText);
        } else {
            ClearLine(second);
        }
    }

    // The first line decides whether there is a hint at all. A hidden, unselected object that is
    // no brigade has none, so a second line set by an armed command is dropped with it.
    if (first.StringIndex() == -1) {
        tooltip.SetTextArgument(L"%TIPCOMMAND%", -1, -1);
    } else if (second.StringIndex() == -1) {
        RV3MacroString hint(L"%TIPCOMMAND%", kTooltipFirstLine, kHintModule);
        hint.SetMacroArgument(L"%COMMAND1%", first);
        tooltip.SetMacroArgument(L"%TIPCOMMAND%", hint);
    } else {
        RV3MacroString hint(L"%TIPCOMMAND%", kTooltipBothLines, kHintModule);
        hint.SetMacroArgument(L"%COMMAND1%", first);
        hint.SetMacroArgument(L"%COMMAND2%", second);
        tooltip.SetMacroArgument(L"%TIPCOMMAND%", hint);
    }
    return &tooltip;
}

// Collects the lines for buffs, then contents, then counts, and wraps them in one block. The text
// is cleared first, so a hidden or undiscovered object gives an empty one and reveals nothing.
std::wstring& KVCmdObject::BuildDetailsText(std::wstring& out) const {
    out.clear();
    if (IsHidden() || !IsDiscovered()) return out;
    std::wstring lines;
    auto append = [&](const std::wstring& detail) { lines += ExpandedText(kDetailsLine, L"%DETAIL%", detail); };

    for (const auto& [buffType, buff] : m_buffs) {
        // A buff is listed only if it has a type with a text number, a listing flag and an icon.
        const KVEntityBuffType* type = buff ? buff->GetBuffType() : nullptr;
        if (!type || type->GetTextNumber() == 0 || !type->IsListedInDetails() || type->GetIconPath().empty())
            continue;
        RV3MacroString name(L"", static_cast<int32_t>(HintTexts().GetPairIndex(type->GetTextNumber(), kBuffNameField)),
                            kHintModule);
        append(L"<img src=\"" + ToWide(type->GetIconPath()) + L"\"/>&nbsp;" + name.Expand());
    }

    bool separated = false;
    uint32_t named = 0, slaves = 0, workers = 0, catapults = 0, triremes = 0, further = 0;
    for (const Ref& entry : m_contents) {
        const KVCmdObject* object = entry.IsValid() ? entry.Get() : nullptr;
        const std::optional<KVBrigadeListing> brigade = object ? object->GetBrigadeListing() : std::nullopt;
        if (!brigade) continue;
        // An empty line parts the buffs from the contents, so it is needed only if a buff was
        // written.
        if (!separated && !lines.empty()) append(L"");
        // Set even when no empty line was added; otherwise the next brigade would find the lines
        // filled and put a gap between two brigades.
        separated = true;
        using Line = KVBrigadeListing::Line;
        if (brigade->line == Line::General) {
            RV3MacroString general(L"", kGeneralLine, kHintModule);
            general.SetArgument(L"%NAME%", object->GetDisplayName());
            const auto& levels = brigade->skillLevels;
            // Levels are stored from zero and shown from one: a stored 0 reads as 1.
            general.SetArgument(L"%INITIATIVE%", std::to_wstring(levels[0] + 1));
            general.SetArgument(L"%LOGISTICS%", std::to_wstring(levels[1] + 1));
            general.SetArgument(L"%HEROICS%", std::to_wstring(levels[2] + 1));
            general.SetArgument(L"%ENGINEERING%", std::to_wstring(levels[3] + 1));
            append(general.Expand());
            ++named;
        } else if (brigade->line == Line::Slave) {
            ++slaves;
        } else if (brigade->line == Line::Worker) {
            ++workers;
        } else if (brigade->line == Line::Catapult) {
            ++catapults;
        } else if (brigade->line == Line::Trireme) {
            ++triremes;
        } else if (brigade->line == Line::Dummy) {
        } else if (named > kNamedLineLimit) {
            // Eight ordinary brigades and no general give six names and a further count of 2.
            ++further;
        } else {
            append(object->GetDisplayName());
            ++named;
        }
    }
    // The array order is the order on screen; kinds with a count of zero get no line.
    const std::array<std::pair<int32_t, uint32_t>, 5> summaries = {{{kTriremeCount, triremes},
                                                                    {kCatapultCount, catapults},
                                                                    {kWorkerCount, workers},
                                                                    {kSlaveCount, slaves},
                                                                    {kFurtherBrigadeCount, further}}};
    for (const auto& [text, count] : summaries)
        if (count != 0) append(CountLine(text, count));

    // Without any line the result stays empty rather than holding an empty block.
    if (!lines.empty()) out = ExpandedText(kDetailsBlock, L"%DETAILS%", lines);
    return out;
}
