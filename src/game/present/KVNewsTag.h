#pragma once
// A news entry of the message log at the left edge of the screen: a tag
// with a portrait, a line of text on a coloured background and up to three
// key commands while the pointer is over it. News waits below the screen
// until the scene lets it into the log, then slides into its row with a
// short bounce.
//
// The world's events withdraw a news by its tag base
// (KVWorldEvents::RemoveNewsTag); the scene keeps the news timer and steps
// the log through ArrangeLog.

#include <array>
#include <memory>
#include <vector>

#include "game/world/KVTagBase.h"

class KVWorldEvents;
class RV3GUIBindingRegistration;

class KVNewsTag : public KVTagBase {
public:
    // The key bindings a news entry answers while the pointer is over it.
    static constexpr const wchar_t* kPrimaryBinding = L"NewsPrimary";
    static constexpr const wchar_t* kSecondaryBinding = L"NewsSecondary";
    static constexpr const wchar_t* kHideBinding = L"NewsHide";
    // The scene lets one waiting entry into the log per this many seconds.
    static constexpr float kEntryInterval = 1.0f;
    static constexpr float kTimerCap = 30.0f;
    // The interface sound of an entry coming in.
    static constexpr int32_t kEntrySound = 4;

    KVNewsTag(bool closeOnPrimary, bool closeOnHide, RV3EntityGUIWindow* parentWindow);
    ~KVNewsTag() override;

    // The base's pieces, then the three key commands on the background.
    int32_t Create() override;
    // Below the screen while waiting; in the log, toward its row.
    void Update(float frameMs) override;
    KVTagTooltip& GetTooltip() override = 0;
    virtual void OnPrimary() {}
    virtual void OnSecondary() {}
    // Ends the news (through the scene) when it closes on hide.
    virtual void OnHide();
    // The primary key: open message boxes of the parent close first, then
    // the command, then the news ends when it closes on primary.
    void HandlePrimary();

    bool IsInLog() const { return m_inLog != 0; }
    void EnterLog() { m_inLog = 1; }
    uint32_t GetRow() const { return m_row; }
    void SetRow(uint32_t row) { m_row = row; }
    float GetVerticalSpeed() const { return m_verticalSpeed; }
    void SetVerticalSpeed(float speed) { m_verticalSpeed = speed; }
    bool ClosesOnPrimary() const { return m_closeOnPrimary != 0; }
    bool ClosesOnHide() const { return m_closeOnHide != 0; }

    // The scene's step of the log for one frame, its tags front to back and
    // its news timer: rows 0, 1, 2 ... for the news in the log from the
    // front, then the oldest waiting one enters when the timer has reached a
    // second, with the entry sound.
    static void ArrangeLog(const std::vector<KVTagBase*>& frontToBack, float& timer, float seconds,
                           KVWorldEvents* events);

protected:
    // The news's own world events; null without any.
    KVWorldEvents* GetEvents() const;
    // Puts the title, the text and the tooltip's two command lines into the tooltip's frame.
    static void FrameTwoCommandTooltip(KVTagTooltip& tooltip, const RV3MacroString& title, const RV3MacroString& text);

private:
    void Slide(float seconds);

    uint8_t  m_closeOnPrimary;
    uint8_t  m_closeOnHide;
    uint8_t  m_inLog = 0;
    uint32_t m_row = 0;
    float    m_verticalSpeed = 0.0f;
    std::array<std::unique_ptr<RV3GUIBindingRegistration>, 3> m_bindings;
};
