/*
 * Implements a news item whose texts and scripts are handed in when it is made. The constructor
 * stores them and sets the news line, GetTooltip builds the tooltip with a line for each key that
 * does something, and the two key handlers pass their script to the script manager.
 * SetCommandLine, which writes one such line, is shared through the kvnews namespace.
 */
#include "game/present/KVExplicitNewsTag.h"

#include <utility>

#include "game/present/KVNewsTexts.h"
#include "rv3/app/RV3App.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/script/RV3ScriptManager.h"

// Joins the command's name with the key now bound to it. Without an app the key is left empty.
void kvnews::SetCommandLine(RV3MacroString& line, int32_t lineIndex, int32_t commandIndex, const wchar_t* binding,
                            RV3App* app) {
    line.SetStringRef(lineIndex, Module());
    line.SetTextArgument(L"%COMMAND%", commandIndex, Module());
    line.SetArgument(L"%KEY%", app ? app->GetInputManager().FormatBindingText(binding, 0, false) : std::wstring());
}

KVExplicitNewsTag::KVExplicitNewsTag(uint32_t portraitCell, uint32_t maskCell, int32_t textIndex,
                                     const std::array<float, 4>& colour, int32_t primaryCommandIndex,
                                     int32_t titleIndex, std::wstring tooltip, std::wstring primaryScript,
                                     std::wstring secondaryScript, bool closeOnPrimary, bool closeOnHide,
                                     RV3EntityGUIWindow* parentWindow)
    : KVNewsTag(closeOnPrimary, closeOnHide, parentWindow), m_primaryCommandIndex(primaryCommandIndex),
      m_titleIndex(titleIndex), m_tooltip(std::move(tooltip)), m_primaryScript(std::move(primaryScript)),
      m_secondaryScript(std::move(secondaryScript)) {
    SetPortraitCell(portraitCell);
    SetMaskCell(maskCell);
    m_colour = colour;
    EditText().SetStringRef(kvnews::kNewsLine, kvnews::Module());
    EditText().SetTextArgument(L"%TEXT%", textIndex, kvnews::Module());
}

// The line macros are filled before they are nested in the commands macro, and that one before it
// goes into the frame.
KVTagTooltip& KVExplicitNewsTag::GetTooltip() {
    using namespace kvnews;
    KVTagTooltip& tooltip = NewsTooltip();
    const bool primary = m_primaryCommandIndex != 0;
    const bool hide = ClosesOnHide();
    if (!primary && !hide) return tooltip;
    RV3MacroString* next = &tooltip.commandLines[0];
    if (primary) SetCommandLine(*next++, kCommandLine, m_primaryCommandIndex, kPrimaryBinding, GetApp());
    if (hide) SetCommandLine(*next, kCommandLine, kHideCommand, kHideBinding, GetApp());
    RV3MacroString commands;
    if (primary && hide) {
        commands.SetStringRef(kTipTwoCommands, Module());
        commands.SetMacroArgument(L"%COMMAND1%", tooltip.commandLines[0]);
        commands.SetMacroArgument(L"%COMMAND2%", tooltip.commandLines[1]);
    } else {
        commands.SetStringRef(kTipOneCommand, Module());
        commands.SetMacroArgument(L"%COMMAND1%", tooltip.commandLines[0]);
    }
    tooltip.text.SetStringRef(kTipFrame, Module());
    tooltip.text.SetTextArgument(L"%TITLE%", m_titleIndex, Module());
    tooltip.text.SetArgument(L"%TOOLTIP%", m_tooltip);
    tooltip.text.SetMacroArgument(L"%TIPCOMMAND%", commands);
    return tooltip;
}

void KVExplicitNewsTag::OnPrimary() { RunScript(m_primaryScript); }

void KVExplicitNewsTag::OnSecondary() { RunScript(m_secondaryScript); }

void KVExplicitNewsTag::RunScript(const std::wstring& script) const {
    // An empty script means the key does nothing, so no script object is created for it.
    if (RV3App* app = GetApp(); app && !script.empty()) app->GetScriptManager().CreateScript(script, L"Unnamed script");
}
