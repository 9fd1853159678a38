#pragma once
// A key stroke (key code with Ctrl, Alt and Shift) packed in one 32-bit word,
// the key of the script engine's key binds. Key texts are not interpreted
// yet: every text gives the word 0, so bound keys never run.

#include <cstdint>
#include <string>

class RV3ShortcutKey {
public:
    RV3ShortcutKey() = default;
    explicit RV3ShortcutKey(uint32_t value) : m_value(value) {}

    // Sets the key from a text of words separated by blanks and tabs; raises
    // RV3Exception "No keycode specified!" when it holds no word.
    void ParseKeyCodes(const std::wstring& text);
    // The key as text that ParseKeyCodes reads back (a saved key bind's "key").
    std::wstring KeyCodesText() const;

    uint32_t Value() const { return m_value; }

    friend bool operator<(const RV3ShortcutKey& a, const RV3ShortcutKey& b) { return a.m_value < b.m_value; }
    friend bool operator==(const RV3ShortcutKey& a, const RV3ShortcutKey& b) { return a.m_value == b.m_value; }

private:
    uint32_t m_value = 0;
};
