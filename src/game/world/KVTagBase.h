#pragma once
// The base of the tags laid over the world and the screen edge: object
// tags, floating texts and the news of the message log. Declared here is
// what the game's other work asks of a tag: closing it, and finding it
// under the pointer by its pieces; building, placing and drawing the pieces
// come with the tags.

#include <array>
#include <cstdint>

class RV3EntityGUIWindow;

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

    // Kinds: 0 object tag, 1 news tag, 3 floating tag.
    KVTagBase(int32_t kind, RV3EntityGUIWindow* parentWindow) : m_kind(kind), m_parentWindow(parentWindow) {}
    KVTagBase(const KVTagBase&) = delete;
    KVTagBase& operator=(const KVTagBase&) = delete;
    virtual ~KVTagBase() = default;

    int32_t GetKind() const { return m_kind; }
    // The scene window whose "Items" child holds the pieces.
    RV3EntityGUIWindow* GetParentWindow() const { return m_parentWindow; }
    // A piece whose interface type does not exist stays null.
    RV3EntityGUIWindow* GetPiece(Piece piece) const { return m_pieces[static_cast<std::size_t>(piece)]; }

    // Marks the tag closed: the scene deletes it on its next update.
    void Dismiss() { m_dismissed = 1; }
    bool IsDismissed() const { return m_dismissed != 0; }

protected:
    // The pieces are windows of the parent's "Items", which owns them.
    std::array<RV3EntityGUIWindow*, kPieceCount> m_pieces{};

private:
    int32_t             m_kind;
    RV3EntityGUIWindow* m_parentWindow;
    uint8_t             m_dismissed = 0;
};
