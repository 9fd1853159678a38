/*
 * Moves a news tag from its waiting place at the bottom of the screen into a row of the message
 * log, and ties three key bindings to it. ArrangeLog works on the whole list of tags: it numbers
 * the rows and lets a waiting news in, setting the flag and row that the news's own Update reads.
 * Update has Slide move the anchor, then lets the base place the icon from it, and lays the text
 * and background beside the icon. Both closing paths go through the world's events where there are
 * any, and through Dismiss otherwise.
 */
#include "game/present/KVNewsTag.h"

#include <algorithm>
#include <cmath>

#include "game/present/KVNewsTexts.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldEvents.h"
#include "platform/CrtRand.h"
#include "rv3/app/RV3App.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIMessageBox.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/RV3GUIBinding.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

// Screen heights per second: the fastest rise and fall, the pull down and
// the speed below which a landed entry rests.
constexpr float kMaxSpeed = 0.6f;
constexpr float kPull = 1.5f;
constexpr float kRestSpeed = 0.02f;
constexpr float kMargin = 0.0125f;
constexpr float kRowTop = 0.01875f;
constexpr float kTextPad = 0.00625f;
constexpr float kTextWidthPad = 0.01875f;

RV3EntityGUIWindow* FindLogBackground(const RV3EntityGUIWindow* parent) {
    return parent ? parent->FindChild("MessageLogBackground", kRV3ClassUNKN, true) : nullptr;
}

}  // namespace

// The sizes are set here because the base's Create sizes the pieces from them. The text width is a
// first value, replaced once Update has measured the text.
KVNewsTag::KVNewsTag(bool closeOnPrimary, bool closeOnHide, RV3EntityGUIWindow* parentWindow)
    : KVTagBase(1, parentWindow), m_closeOnPrimary(closeOnPrimary ? 1 : 0), m_closeOnHide(closeOnHide ? 1 : 0) {
    m_iconSize = 0.05f;
    m_textHeight = 0.03125f;
    m_textWidth = 0.375f;
    SetHoverMode(0);
}

// Defined here because destroying the unique_ptr members needs the complete binding type. The
// members go before the base's destructor removes the background piece that owns the bindings.
KVNewsTag::~KVNewsTag() = default;

KVWorldEvents* KVNewsTag::GetEvents() const {
    const KVWorldContext* game = GetWorld();
    return game ? game->Messages().GetWorldEvents() : nullptr;
}

// The tooltip's commandLines must be filled before the call: they go into the inner string first,
// and that string then becomes one argument of the frame.
void KVNewsTag::FrameTwoCommandTooltip(KVTagTooltip& tooltip, const RV3MacroString& title, const RV3MacroString& text) {
    using namespace kvnews;
    RV3MacroString commands(L"", kTipTwoCommands, Module());
    commands.SetMacroArgument(L"%COMMAND1%", tooltip.commandLines[0]);
    commands.SetMacroArgument(L"%COMMAND2%", tooltip.commandLines[1]);
    tooltip.text.SetStringRef(kTipFrame, Module());
    tooltip.text.SetMacroArgument(L"%TITLE%", title);
    tooltip.text.SetMacroArgument(L"%TOOLTIP%", text);
    tooltip.text.SetMacroArgument(L"%TIPCOMMAND%", commands);
}

int32_t KVNewsTag::Create() {
    if (KVTagBase::Create() != 1) return 0;
    RV3EntityGUIWindow* background = GetPiece(Piece::Background);
    RV3GUIHost* host = GUIHostOf(GetApp());
    // Without a background or a GUI host the news still counts as created, but has no key
    // commands.
    if (!background || !host) return 1;
    // Names and actions are matched by index, which is also the handler's id, so both arrays must
    // keep the same order. OnSecondary and OnHide are virtual, so a derived news's own version
    // runs.
    const std::array<const wchar_t*, 3> names = {kPrimaryBinding, kSecondaryBinding, kHideBinding};
    const std::array<std::function<void()>, 3> actions = {[this] { HandlePrimary(); }, [this] { OnSecondary(); },
                                                          [this] { OnHide(); }};
    for (std::size_t k = 0; k < names.size(); ++k) {
        RV3GUIBindingHandlers handlers;
        handlers.owner = background;
        handlers.cursorDriven = true;
        handlers.id = static_cast<int32_t>(k);
        handlers.press = [action = actions[k]] {
            action();
            return true;
        };
        host->RegisterBinding(m_bindings[k], names[k], handlers);
    }
    return 1;
}

void KVNewsTag::OnHide() {
    if (!m_closeOnHide) return;
    if (KVWorldEvents* events = GetEvents())
        events->RemoveNewsTag(*this);
    else
        Dismiss();
}

void KVNewsTag::HandlePrimary() {
    if (RV3EntityGUIWindow* parent = GetParentWindow()) {
        // The boxes are collected before any is closed, so a Close that changes the parent's
        // children cannot disturb the walk over them.
        std::vector<RV3EntityGUIWindow*> boxes;
        for (const auto& child : parent->GetChildren())
            if (dynamic_cast<RV3EntityGUIMessageBox*>(child.get())) boxes.push_back(child.get());
        for (RV3EntityGUIWindow* box : boxes) box->Close();
    }
    OnPrimary();
    if (!m_closeOnPrimary) return;
    // The removal stays last: nothing here touches the tag after it.
    if (KVWorldEvents* events = GetEvents())
        events->RemoveNewsTag(*this);
    else
        Dismiss();
}

void KVNewsTag::Update(float frameMs) {
    const float h = m_iconSize;
    const float x = h / 2.0f + kMargin;
    const RV3EntityGUIWindow* background = FindLogBackground(GetParentWindow());
    if (!m_inLog || !background) {
        const float height = GetParentWindow() ? GetParentWindow()->GetHeight() : 1.0f;
        SetAnchor(x, height + h / 2.0f - kMargin);
    } else {
        SetAnchor(x, GetAnchorY());
        Slide(frameMs / 1000.0f);
    }
    // The anchor must be set before this call, which places the icon from it; alpha and text
    // offset are read afterwards because the call computes them.
    KVTagBase::Update(frameMs);
    const float alpha = GetAlpha();
    const float y = GetAnchorY();
    const float offset = GetTextOffset();
    if (RV3EntityGUIWindow* text = GetPiece(Piece::Text)) {
        // The text is measured only when it has changed; if the measuring fails, the former width
        // stays.
        if (RefreshTextPiece()) {
            float width = 0.0f;
            if (auto* page = dynamic_cast<RV3EntityGUIPageLayout*>(text);
                page && page->ResolveExpression("Self.TextWidth", &width, RV3ValueFloat, false))
                m_textWidth = width + kTextWidthPad;
        }
        // With no offset k is half the icon, 0.025, so the text starts past the icon's right edge.
        // With the text on the left the offset is -(h / 2 + m_textWidth), the bracket becomes 0
        // and so does k.
        const float k = (h / 2.0f) * (1.0f + offset / (h / 2.0f + m_textWidth));
        Place(text, false, x + k + offset + kTextPad, y - m_textHeight / 2.0f - kTextPad, m_textWidth,
              m_textHeight + kTextPad, alpha);
    }
    Place(GetPiece(Piece::Background), true, x + offset - h / 2.0f - kMargin, y - m_textHeight / 2.0f,
          m_textWidth + h + kMargin, m_textHeight, alpha);
}

// Toward the row under the log's background: a rise at full speed while the
// row lies above, a pull down that lands on the row with a bounce at half
// the speed, and rest once slow enough.
void KVNewsTag::Slide(float t) {
    // Needs the log's background, which Update has found before calling. Y grows downwards, so a
    // negative speed is a rise.
    const float h = m_iconSize;
    const float b = FindLogBackground(GetParentWindow())->GetPos().y;
    // Row 0 rests 0.025 + 0.01875 = 0.04375 above the background's top, and each further row
    // 0.0625 higher.
    const float target = b - static_cast<float>(m_row) * (h + kMargin) - h / 2.0f - kRowTop;
    const float start = b + h / 2.0f - kMargin;
    float y = std::min(GetAnchorY(), start);
    float& v = m_verticalSpeed;
    if (target < y) {
        const float d = target - y;
        // Under the pull, y + v * t + 0.75 * t * t meets the row where this discriminant is not
        // negative. At full speed 0.6 * 0.6 = 0.36 covers a distance of 0.12, so the rise is held
        // at full speed until about there and then coasts. Two negative roots mean the entry is
        // moving away from the row.
        const float D = v * v + 3.0f * d;
        if (D < 0.0f) {
            v = -kMaxSpeed;
        } else {
            const float r1 = (std::sqrt(D) - v) / 1.5f;
            const float r2 = (-v - std::sqrt(D)) / 1.5f;
            if (r1 < 0.0f && r2 < 0.0f) v = -kMaxSpeed;
        }
    }
    if (y < target || std::fabs(v) > kRestSpeed) {
        // The jitter varies the pull by up to a fifth, between 1.2 and 1.8, so entries do not move
        // in step.
        const float j = static_cast<float>((plat::crt::showRand() % 2000) - 1000) / 1000.0f;
        v = std::clamp(v + kPull * (1.0f + 0.2f * j) * t, -kMaxSpeed, kMaxSpeed);
        // The step is tested for crossing the row, so a fast fall cannot skip it. A landing at 0.3
        // rebounds at 0.15; one at 0.04 or less stops.
        if (v > 0.0f && y <= target && target <= y + v * t) {
            y = target;
            v = -std::fabs(v) / 2.0f;
            if (std::fabs(v) <= kRestSpeed) v = 0.0f;
        } else {
            y += v * t;
        }
    }
    SetAnchor(GetAnchorX(), y);
}

void KVNewsTag::ArrangeLog(const std::vector<KVTagBase*>& frontToBack, float& timer, float seconds,
                           KVWorldEvents* events) {
    timer = std::min(timer + seconds, kTimerCap);
    // Rows are dealt before the entry below, so a news let in now gets its proper row at the next
    // call. With N waiting in front of A and B, A and B hold rows 0 and 1, then N takes 0 and they
    // move to 1 and 2.
    uint32_t row = 0;
    for (KVTagBase* tag : frontToBack)
        if (auto* news = dynamic_cast<KVNewsTag*>(tag); news && news->IsInLog()) news->SetRow(row++);
    for (auto it = frontToBack.rbegin(); it != frontToBack.rend(); ++it) {
        auto* news = dynamic_cast<KVNewsTag*>(*it);
        if (!news || news->IsInLog()) continue;
        // Without the log's background there is no log to enter: the news waits.
        if (timer >= kEntryInterval && FindLogBackground(news->GetParentWindow())) {
            news->EnterLog();
            if (events) events->PlayInterfaceSound(kEntrySound);
            // Starting again from 0 means a long quiet time still lets in just one news per
            // interval.
            timer = 0.0f;
        }
        break;
    }
}
