#pragma once
// The layout walk of a page, shared by its policies: the markup flattened
// into events (so that a line can be walked again from its start), the style,
// alignment and list stacks with the states saved at the line's start and at
// the last break opportunity, the measuring walk and the line pass.
//
// Styles form a persistent stack (each entry points to the one below), so
// that saving and restoring the style state is copying one pointer.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rv3/gui/text/RV3PageLayoutTexture.h"
#include "rv3/xml/RV3StringRef.h"

class RV3EntityBaseType;

struct RV3PageLayoutEvent {
    enum Kind : uint8_t { kEnter, kLeave, kText };
    Kind                kind;
    uint8_t             tag;      // RV3PageTag of an element
    RV3XMLTree*         element;  // the element entered or left
    std::wstring_view   text;     // the text of a data node
    std::size_t         match;    // entering: the index of the leaving event
};

// A stack whose copies share their entries, so that saving and restoring it
// is copying one pointer however deep it is. Entries no copy holds any more
// are let go one after another, not by a chain of destructors.
template <class T>
class RV3PageSharedStack {
public:
    RV3PageSharedStack() = default;
    RV3PageSharedStack(const RV3PageSharedStack&) = default;
    RV3PageSharedStack& operator=(const RV3PageSharedStack& other) {
        NodePtr old = std::exchange(m_top, other.m_top);
        Release(std::move(old));
        return *this;
    }
    ~RV3PageSharedStack() { Release(std::move(m_top)); }

    void Push(T value) { m_top = std::make_shared<const Node>(Node{std::move(value), m_top, Size() + 1}); }
    // Nothing on an empty stack.
    void Pop() {
        if (!m_top) return;
        NodePtr old = std::exchange(m_top, m_top->below);
        Release(std::move(old));
    }
    void Clear() { Release(std::exchange(m_top, nullptr)); }
    // The top entry; the stack must not be empty.
    const T& Top() const { return m_top->value; }
    bool Empty() const { return !m_top; }
    std::size_t Size() const { return m_top ? m_top->size : 0; }

private:
    struct Node;
    using NodePtr = std::shared_ptr<const Node>;
    struct Node {
        T               value;
        mutable NodePtr below;
        std::size_t     size;
    };
    static void Release(NodePtr node) {
        while (node && node.use_count() == 1) node = std::move(node->below);
    }

    NodePtr m_top;
};

class RV3PageLayoutTexture::LayoutPolicy::Walk {
public:
    using Position = LayoutPolicy::Position;

    Walk(LayoutPolicy& policy, RV3PageLayoutTexture& page);

    bool Run(bool cullToView);
    bool LinePass();
    const RV3Font& Top() const { return style->font; }

private:
    struct StyleNode {
        RV3Font                          font;
        std::shared_ptr<const StyleNode> below;
    };
    using StylePtr = std::shared_ptr<const StyleNode>;
    // What a line start or a break opportunity restores.
    struct State {
        Position              position;
        StylePtr              style;
        RV3PageSharedStack<int>     align;
        RV3PageSharedStack<wchar_t> lists;
        int32_t               lineStartX = 0;
        int32_t               hoverDepth = 0;
    };
    enum class Outcome { kContinue, kStop, kDone };

    void Flatten();
    Position After(const Position& p) const;
    Position AfterElement(const Position& p) const;

    // Style stack.
    template <class Change>
    void PushStyle(Change change);
    void PopStyle();
    void PushStyleFor(const RV3PageLayoutEvent& event, bool& hovered);
    void PopStyleFor(const RV3PageLayoutEvent& event);
    void UseFace();
    void EnsureFace();
    void PushAlign(const RV3XMLTree& element, int fallback);
    void PopAlign();

    // Measuring walk.
    Outcome OnEnter(const RV3PageLayoutEvent& event);
    Outcome OnLeave(const RV3PageLayoutEvent& event);
    Outcome OnChar(bool cullToView);
    Outcome PlaceImage(const RV3PageLayoutEvent& event);
    Outcome FullLine(const Position& here, const Position& after);
    Outcome EndLine(const Position& lineEnd, const Position& resume, bool restore);
    void CommitWord();
    void CountInWord(int32_t advance);
    void SaveState(State& state, const Position& at) const;
    void Move(const RV3XMLTree& element);
    void SetMargin(const RV3XMLTree& element);
    int32_t ListIndent(bool withMarker);

    // Inline images: the sprite type, and its width and height at the current face.
    RV3EntityBaseType* FindImage(const RV3XMLTree& element, int32_t& imageWidth, int32_t& imageHeight);
    void ExtendAnchor(int32_t advance);
    int32_t Kerning(uint32_t glyphIndex);

    LayoutPolicy&         policy;
    RV3PageLayoutTexture& page;
    bool                  cull = false;

    std::vector<RV3PageLayoutEvent> events;
    std::deque<RV3StringRef>        texts;  // keeps the texts that typed value nodes made

    Position             position;
    StylePtr             style;
    RV3PageSharedStack<int>     align;
    RV3PageSharedStack<wchar_t> lists;
    int32_t              hoverDepth = 0;
    State                lineStart;
    State                lastBreak;
    Position             lineEnd;

    int32_t  wordAdvance = 0;
    int32_t  wordCount = 0;
    int32_t  wordAscent = 0;
    int32_t  wordDescent = 0;
    int32_t  wordLineHeight = 0;
    int32_t  lastAdvance = 0;
    int32_t  faceAscent = 0;
    int32_t  faceDescent = 0;
    int32_t  faceLineHeight = 0;
    uint32_t previousGlyph = 0;
    bool     hasPreviousGlyph = false;
    bool     firstLine = true;
    bool     atLineStart = true;
    bool     afterWhitespace = false;
    bool     hasContent = false;
    bool     faceStale = true;
    int32_t  pendingMargin = 0;
};
