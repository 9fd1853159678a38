#pragma once
// News with given texts and console scripts, such as an encyclopedia
// article that has become available: its primary key runs one script, its
// secondary key the other.

#include <array>
#include <string>

#include "game/present/KVNewsTag.h"

class KVExplicitNewsTag : public KVNewsTag {
public:
    // The text is game string textIndex; a primary command index of 0 means
    // the news has no primary command.
    KVExplicitNewsTag(uint32_t portraitCell, uint32_t maskCell, int32_t textIndex, const std::array<float, 4>& colour,
                      int32_t primaryCommandIndex, int32_t titleIndex, std::wstring tooltip, std::wstring primaryScript,
                      std::wstring secondaryScript, bool closeOnPrimary, bool closeOnHide,
                      RV3EntityGUIWindow* parentWindow);

    // The title and text with a line per key command: the primary one when
    // there is one, the hide key when it closes the news; empty with neither.
    KVTagTooltip& GetTooltip() override;
    void OnPrimary() override;
    void OnSecondary() override;

private:
    void RunScript(const std::wstring& script) const;

    int32_t      m_primaryCommandIndex;
    int32_t      m_titleIndex;
    std::wstring m_tooltip;
    std::wstring m_primaryScript;
    std::wstring m_secondaryScript;
};
