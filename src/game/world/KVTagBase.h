#pragma once
// The base of the tags laid over the world and the screen edge: object
// tags, floating texts and the news of the message log. A tag builds its
// pieces from the nine interface types the game's globals name, places its
// portrait icon and keeps its text; the game scene owns every tag, updates
// it each frame and deletes it once it is dismissed.
//
// The base stays in the world, below the presentation's kinds (game/present),
// because objects and factions set the dismissed flag of the tags they hold:
// the sanitizer's checks of those calls need the base's type information,
// which comes with its virtual table, and so with Create and Update.
// A tag's pieces are made in the game scene's "Items" from the interface
// types the globals name (KVWorldRules::GetTagPartType), and it reaches the
// interface only through KVWorldEvents (the interface fade, withdrawing a
// news, opening the diplomacy dialog), each with a default while no scene
// takes it over.

#include <array>
#include <cstdint>
#include <string>

#include "game/world/KVWorldLink.h"
#include "rv3/types/RV3MacroString.h"

class RV3App;
class RV3EntityGUIWindow;
class KVWorldContext;

// The tooltip a tag answers: the tag's own record, rebuilt in place by every
// GetTooltip; the news tags build their command lines in the two strings
// after it.
struct KVTagTooltip {
    RV3MacroString                text;
    int32_t                       value = 0;
    uint8_t                       flag = 0;
    std::array<RV3MacroString, 2> commandLines;
};

class KVTagBase {
public:
    // The pieces of a tag, in the order they are built.
    enum class Piece {
        Background,
        Icon,
        Arrow,
        Text,
        ProgressBar,
        CloseButton,
        SetButton,
        LargeGear,
        SmallGear,
    };
    static constexpr std::size_t kPieceCount = 9;

    // Kinds: 0 object tag, 1 news tag, 3 floating tag. The application is
    // the one the parent window's type belongs to.
    KVTagBase(int32_t kind, RV3EntityGUIWindow* parentWindow);
    KVTagBase(const KVTagBase&) = delete;
    KVTagBase& operator=(const KVTagBase&) = delete;
    // Takes the pieces out of "Items" and deletes them.
    virtual ~KVTagBase();

    // Builds the pieces in the parent's "Items" at a random depth, each of
    // the type the globals name for it (none without one), hidden and
    // disabled; 1 when the tag may be shown.
    virtual int32_t Create();
    // Per-frame layout: the icon at the anchor with the portrait and mask cells.
    virtual void Update(float frameMs);
    // No tag of the game flashes.
    virtual bool IsFlashing() const { return false; }
    // The tag's tooltip record; the base's holds no text.
    virtual KVTagTooltip& GetTooltip();

    // The tag's tooltip record as it stands.
    KVTagTooltip& Tooltip() { return m_tooltip; }
    // The record emptied for a news tag's answer: no text, value 0, flag 1.
    KVTagTooltip& NewsTooltip();

    int32_t GetKind() const { return m_kind; }
    // The scene window whose "Items" child holds the pieces.
    RV3EntityGUIWindow* GetParentWindow() const { return m_parentWindow; }
    // A piece whose interface type does not exist stays null.
    RV3EntityGUIWindow* GetPiece(Piece piece) const { return m_pieces[static_cast<std::size_t>(piece)]; }
    // The icon exists, is a button and is pressed.
    bool IsIconPressed() const;

    // Marks the tag closed: the scene deletes it on its next update.
    void Dismiss() { m_dismissed = 1; }
    bool IsDismissed() const { return m_dismissed != 0; }

    const RV3MacroString& GetText() const { return m_text; }
    void SetText(const RV3MacroString& text) { m_text = text; }
    RV3MacroString& EditText() { return m_text; }
    uint32_t GetPortraitCell() const { return m_portraitCell; }
    void SetPortraitCell(uint32_t cell) { m_portraitCell = cell; }
    uint32_t GetMaskCell() const { return m_maskCell; }
    void SetMaskCell(uint32_t cell) { m_maskCell = cell; }
    float GetProgress() const { return m_progress; }
    void SetProgress(float progress) { m_progress = progress; }
    int32_t GetHoverMode() const { return m_hoverMode; }
    void SetHoverMode(int32_t mode) { m_hoverMode = mode; }
    // The screen position of the icon's centre.
    float GetAnchorX() const { return m_anchor[0]; }
    float GetAnchorY() const { return m_anchor[1]; }
    float GetIconSize() const { return m_iconSize; }
    float GetTextWidth() const { return m_textWidth; }
    float GetTextHeight() const { return m_textHeight; }
    float GetTextOffset() const { return m_textOffset; }
    const std::array<float, 4>& GetColour() const { return m_colour; }
    // The alpha of the last update.
    float GetAlpha() const { return m_alpha; }

protected:
    // The game that lives for the tag's application now; null without one.
    KVWorldContext* GetWorld() const { return m_world->Get(); }
    RV3App* GetApp() const { return m_app; }
    // Rebuilds the text piece's rich text when the text differs from what
    // was laid out last; true when it did.
    bool RefreshTextPiece();
    void SetAnchor(float x, float y) {
        m_anchor[0] = x;
        m_anchor[1] = y;
    }
    void SetAlpha(float alpha) { m_alpha = alpha; }
    // Places a piece: shown, enabled or not, at (x, y) of that size with that alpha.
    static void Place(RV3EntityGUIWindow* piece, bool enabled, float x, float y, float width, float height,
                      float alpha);

    // The pieces are windows of the parent's "Items", which owns them.
    std::array<RV3EntityGUIWindow*, kPieceCount> m_pieces{};
    float                m_iconSize = 0.075f;
    float                m_textHeight = 0.075f;
    float                m_textWidth = 0.15f;
    int32_t              m_textOnLeft = 0;
    std::array<float, 4> m_colour{0.0f, 0.0f, 0.0f, 0.45f};

private:
    RV3MacroString      m_text;
    RV3App*             m_app = nullptr;  // not owned
    const KVWorldLink*  m_world;          // the application's, never null
    int32_t             m_kind;
    RV3EntityGUIWindow* m_parentWindow;
    uint8_t             m_dismissed = 0;
    RV3MacroString      m_shownText;
    uint32_t            m_portraitCell = 0;
    uint32_t            m_maskCell = 0;
    std::array<float, 2> m_anchor{};
    float               m_textOffset = 0.0f;
    float               m_progress = 0.0f;
    int32_t             m_hoverMode = 2;
    float               m_alpha = 1.0f;
    KVTagTooltip        m_tooltip;
};
