/*
 * Builds and runs the windows that make up a tag. Create makes each piece from the type names in
 * the world's rules and hands it to the parent's "Items" window, which owns it; the tag keeps
 * plain pointers and its destructor takes the pieces out again. Update works out the alpha and
 * text offset and places the icon, while derived tags lay out the rest with Place after it. A
 * piece may be missing, so each use of one tests for null.
 */
#include "game/world/KVTagBase.h"

#include <cmath>
#include <memory>
#include <utility>

#include "game/world/KVTuning.h"
#include "game/present/KVWindowParams.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldRules.h"
#include "platform/CrtRand.h"
#include "rv3/app/RV3App.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

namespace {

// Depth offsets of the pieces around the tag's depth: the background
// behind, the icon and its arrow in front.
constexpr std::array<float, KVTagBase::kPieceCount> kDepthOffsets = {0.001f, -0.001f, -0.0015f, 0.0f, 0.0f,
                                                                    0.0f,   0.0f,    0.0f,     0.0f};
// Makes the background wider than half the icon plus the text, and the inset makes it slightly
// lower than the icon.
constexpr float kBackgroundMargin = 0.01875f;
constexpr float kBackgroundInset = 0.00625f;

RV3App* AppOf(const RV3EntityGUIWindow* window) {
    const RV3EntityBaseType* type = window ? window->GetType() : nullptr;
    return type ? dynamic_cast<RV3App*>(type->GetApp()) : nullptr;
}

RV3EntityGUIWindow* ItemsOf(const RV3EntityGUIWindow* parent) {
    return parent ? parent->FindChild("Items", kRV3ClassUNKN, false) : nullptr;
}

// The portrait atlas: 8 columns of 1/8, rows of 1/16.
void SetAtlasCell(RV3EntityGUIWindow* piece, const std::string& name, uint32_t cell) {
    // Column and row come from the remainder and the quotient by 8: cell 54 is column 6, row 6, so
    // it starts at 0.75, 0.375.
    SetWindowVector(piece, name, static_cast<float>(cell % 8) * 0.125f, static_cast<float>(cell / 8) * 0.0625f,
                    0.125f, 0.0625f);
}

}  // namespace

// The world link is looked up from m_app, so m_app must stay declared before m_world: members are
// initialised in the order of declaration.
KVTagBase::KVTagBase(int32_t kind, RV3EntityGUIWindow* parentWindow)
    : m_app(AppOf(parentWindow)), m_world(&KVWorldContext::LinkOf(m_app)), m_kind(kind), m_parentWindow(parentWindow) {}

// The parent is searched again here, so a parent window that was given must still exist when the
// tag is destroyed. Without "Items" there is nothing to remove the pieces from.
KVTagBase::~KVTagBase() {
    RV3EntityGUIWindow* items = ItemsOf(m_parentWindow);
    if (!items) return;
    for (RV3EntityGUIWindow* piece : m_pieces)
        if (piece) items->RemoveChild(piece);
}

// Resets the value and flag as well as the text, while GetTooltip clears the text alone. Neither
// touches the command lines, so earlier ones stay until they are overwritten.
KVTagTooltip& KVTagBase::NewsTooltip() {
    KVTagTooltip& tooltip = Tooltip();
    tooltip.text = RV3MacroString();
    tooltip.value = 0;
    tooltip.flag = 1;
    return tooltip;
}

KVTagTooltip& KVTagBase::GetTooltip() {
    KVTagTooltip& tooltip = Tooltip();
    tooltip.text = RV3MacroString();
    return tooltip;
}

// False too when the icon is missing or is not a button.
bool KVTagBase::IsIconPressed() const {
    const auto* button = dynamic_cast<const RV3EntityGUIButton*>(GetPiece(Piece::Icon));
    return button && (button->GetState() & RV3EntityGUIButton::kPressed) != 0;
}

int32_t KVTagBase::Create() {
    RV3EntityGUIWindow* items = ItemsOf(m_parentWindow);
    const KVWorldContext* game = GetWorld();
    RV3EntityManagerServices* entities = m_app ? m_app->GetEntityManager() : nullptr;
    // Tags drawn at one depth would fight over it.
    const float depth = 0.9f + 0.09f * static_cast<float>(plat::crt::showRand() % 1000) / 1000.0f;
    for (std::size_t k = 0; k < kPieceCount; ++k) {
        // Without these the tag stays without pieces, yet Create still returns 1.
        if (!items || !game || !entities) break;
        const auto [className, typeName] = game->Rules().GetTagPartType(static_cast<uint32_t>(k));
        if (className.empty() || typeName.empty()) continue;
        std::unique_ptr<RV3EntityBase> made = entities->CreateEntity(className, typeName, kRV3ClassUNKN);
        auto* window = dynamic_cast<RV3EntityGUIWindow*>(made.get());
        // An entity that is not a window is still held by made and is destroyed with it.
        if (!window) continue;
        (void)made.release();
        // Ownership moves to "Items" with the call. If the child is refused, the piece must not be
        // recorded, as its pointer would outlive the window.
        if (!items->AddChild(std::unique_ptr<RV3EntityGUIWindow>(window), "Tag", depth + kDepthOffsets[k])) continue;
        // Pieces start hidden and disabled until Place shows them.
        window->SetDisabled(true);
        window->SetVisible(false);
        m_pieces[k] = window;
    }
    if (RV3EntityGUIWindow* background = GetPiece(Piece::Background)) {
        background->SetRect(0.0f, 0.0f, m_iconSize / 2.0f + m_textWidth + kBackgroundMargin,
                            m_iconSize - kBackgroundInset);
        // The background alone is enabled again, and the tag's colour is applied here, so it must
        // be set before Create.
        background->SetDisabled(false);
        SetWindowVector(background, "WindowColour", m_colour[0], m_colour[1], m_colour[2], m_colour[3]);
    }
    for (Piece square : {Piece::Icon, Piece::Arrow})
        if (RV3EntityGUIWindow* piece = GetPiece(square)) piece->SetSize(m_iconSize, m_iconSize);
    if (RV3EntityGUIWindow* text = GetPiece(Piece::Text)) text->SetSize(m_textWidth, m_textHeight);
    return 1;
}

void KVTagBase::Update(float) {
    float alpha = 1.0f;
    if (IsFlashing()) {
        const KVWorldContext* game = GetWorld();
        // Counting within the year keeps the number small, which leaves the float more digits for
        // the fraction that drives the blink.
        const float day = game ? std::fmod(game->Clock().GetGameDay(), game->Rules().GetTuning().daysInYear) : 0.0f;
        const float blink = 10.0f * day;
        // A triangle wave, ten per game day: day 3.05 gives 30.5, a fraction of 0.5 and alpha 0;
        // day 3.125 gives 31.25 and alpha 0.5. Without a world the alpha stays 1.
        alpha = std::fabs(2.0f * (blink - std::floor(blink)) - 1.0f);
    }
    m_alpha = alpha;
    if (RV3EntityGUIWindow* icon = GetPiece(Piece::Icon)) {
        SetAtlasCell(icon, "PortraitSlot", m_portraitCell);
        SetAtlasCell(icon, "MaskSlot", m_maskCell);
        Place(icon, false, m_anchor[0] - m_iconSize / 2.0f, m_anchor[1] - m_iconSize / 2.0f, m_iconSize, m_iconSize,
              alpha);
    }
    // Moves text and background to the icon's other side: with an icon of 0.05 and a text width of
    // 0.375 the offset is -0.4.
    m_textOffset = m_textOnLeft ? -(m_iconSize / 2.0f + m_textWidth) : 0.0f;
}

// True means the text has changed since the last call, even when there is no page to show it on.
// Macros are expanded just on a change, and the copy kept here is what the next call compares
// with.
bool KVTagBase::RefreshTextPiece() {
    if (m_shownText.Equals(m_text) && m_shownText.StringIndex() == m_text.StringIndex()) return false;
    if (auto* page = dynamic_cast<RV3EntityGUIPageLayout*>(GetPiece(Piece::Text))) page->SetText(m_text.Expand());
    m_shownText = m_text;
    return true;
}

// Placing a piece also shows it, so a caller that wants it hidden must skip this call and hide it
// itself. The enabled argument replaces the state set in Create.
void KVTagBase::Place(RV3EntityGUIWindow* piece, bool enabled, float x, float y, float width, float height,
                      float alpha) {
    if (!piece) return;
    piece->SetVisible(true);
    piece->SetDisabled(!enabled);
    piece->SetRect(x, y, width, height);
    piece->SetAlpha(alpha);
}
