#include "rv3/gui/text/RV3PageLayoutWalk.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUISpriteType.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/gui/text/RV3FontFace.h"
#include "rv3/gui/text/RV3FontManager.h"
#include "rv3/gui/text/RV3SizedFont.h"
#include "rv3/xml/RV3XMLDataAny.h"

namespace {

enum RV3PageTag : uint8_t {
    kTagOther, kTagB, kTagI, kTagU, kTagS, kTagBr, kTagP, kTagH1, kTagH2, kTagH3, kTagH4, kTagH5, kTagImg,
    kTagFont, kTagColour, kTagA, kTagUl, kTagDl, kTagLi, kTagDd, kTagMove
};

RV3PageTag PageTagOf(const std::wstring& name) {
    static const std::map<std::wstring, RV3PageTag> kTags = {
        {L"b", kTagB},     {L"i", kTagI},       {L"u", kTagU},         {L"s", kTagS},        {L"br", kTagBr},
        {L"p", kTagP},     {L"h1", kTagH1},     {L"h2", kTagH2},       {L"h3", kTagH3},      {L"h4", kTagH4},
        {L"h5", kTagH5},   {L"img", kTagImg},   {L"font", kTagFont},   {L"size", kTagFont},  {L"colour", kTagColour},
        {L"color", kTagColour}, {L"a", kTagA},  {L"ul", kTagUl},       {L"dl", kTagDl},      {L"li", kTagLi},
        {L"dd", kTagDd},   {L"move", kTagMove},
    };
    const auto found = kTags.find(name);
    return found == kTags.end() ? kTagOther : found->second;
}

bool IsHeading(uint8_t tag) { return tag >= kTagH1 && tag <= kTagH5; }
bool IsPageWhitespace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n'; }

std::optional<std::wstring_view> PageAttributeText(const RV3XMLTree& element, const wchar_t* name, RV3StringRef& holder) {
    const RV3XMLDataAny* value = element.FindAttribute(name);
    if (!value) return std::nullopt;
    holder = value->GetString();
    return holder.Get();
}

// Elements whose "visible" is false take no part in either walk.
bool IsHidden(const RV3XMLTree& element) {
    const RV3XMLDataAny* visible = element.FindAttribute(L"visible");
    return visible && !visible->GetBool();
}

int AlignmentOf(std::wstring_view text, int fallback) {
    static const std::map<std::wstring, int, std::less<>> kAlignments = {
        {L"left", 0}, {L"right", 1}, {L"centre", 2}, {L"center", 2}, {L"justify", 3}, {L"justifyall", 4}};
    const auto found = kAlignments.find(text);
    return found == kAlignments.end() ? fallback : found->second;
}

// The factor after "margin-bottom:" in a style text; 0.5 without one.
float MarginFactor(const std::optional<std::wstring_view>& styleText) {
    if (!styleText) return 0.5f;
    const std::wstring key = L"margin-bottom:";
    std::size_t at = styleText->find(key);
    if (at == std::wstring::npos) return 0.5f;
    at += key.size();
    while (at < styleText->size() && ((*styleText)[at] == L' ' || (*styleText)[at] == L'\t')) ++at;
    std::string digits;
    while (at < styleText->size() && std::wstring(L"0123456789.").find((*styleText)[at]) != std::wstring::npos)
        digits.push_back(static_cast<char>((*styleText)[at++]));
    if (digits.empty()) return 0.5f;
    char* end = nullptr;
    const float factor = std::strtof(digits.c_str(), &end);
    return end == digits.c_str() ? 0.5f : factor;
}

// Truncates toward zero; values no pixel count can hold saturate.
int32_t TruncatePixels(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int32_t>(std::clamp(value, -1.0e9, 1.0e9));
}

}  // namespace

RV3PageLayoutTexture::LayoutPolicy::Walk::Walk(LayoutPolicy& policy_, RV3PageLayoutTexture& page_)
    : policy(policy_), page(page_) {}

void RV3PageLayoutTexture::LayoutPolicy::Walk::Flatten() {
    events.clear();
    texts.clear();
    RV3XMLElement::TreeWalker walker(page.markup);
    std::vector<std::size_t> open;
    while (!walker.IsDone()) {
        RV3XMLElement* current = walker.Current();
        if (RV3XMLTree* tree = current->AsTree()) {
            if (walker.IsEntering()) {
                if (IsHidden(*tree)) {
                    walker.SkipChildren();  // the next step passes the whole element
                    walker.Next();
                    continue;
                }
                open.push_back(events.size());
                events.push_back({RV3PageLayoutEvent::kEnter, PageTagOf(tree->GetName()), tree, {}, 0});
            } else {
                events[open.back()].match = events.size();
                open.pop_back();
                events.push_back({RV3PageLayoutEvent::kLeave, PageTagOf(tree->GetName()), tree, {}, 0});
            }
        } else if (const RV3XMLDataAny* data = current->AsDataAny()) {
            RV3StringRef text = data->GetString();
            if (!text->empty()) {
                std::wstring_view kept = text.Get();
                if (text.IsOwned()) {
                    texts.push_back(std::move(text));
                    kept = texts.back().Get();
                }
                events.push_back({RV3PageLayoutEvent::kText, kTagOther, nullptr, kept, 0});
            }
        }
        walker.Next();
    }
}

RV3PageLayoutTexture::LayoutPolicy::Position RV3PageLayoutTexture::LayoutPolicy::Walk::After(const Position& p) const {
    const RV3PageLayoutEvent& event = events[p.event];
    if (event.kind == RV3PageLayoutEvent::kText && p.character + 1 < event.text.size())
        return {p.event, p.character + 1};
    return {p.event + 1, 0};
}

RV3PageLayoutTexture::LayoutPolicy::Position
RV3PageLayoutTexture::LayoutPolicy::Walk::AfterElement(const Position& p) const {
    const RV3PageLayoutEvent& event = events[p.event];
    return {event.kind == RV3PageLayoutEvent::kEnter ? event.match + 1 : p.event + 1, 0};
}

template <class Change>
void RV3PageLayoutTexture::LayoutPolicy::Walk::PushStyle(Change change) {
    auto node = std::make_shared<StyleNode>(StyleNode{style->font, style});
    change(node->font);
    style = std::move(node);
    UseFace();
}

void RV3PageLayoutTexture::LayoutPolicy::Walk::PopStyle() {
    if (style->below) style = style->below;
    UseFace();
}

void RV3PageLayoutTexture::LayoutPolicy::Walk::UseFace() { faceStale = true; }

// Faces are looked up only when something is measured or drawn, so markup
// without text needs no family.
void RV3PageLayoutTexture::LayoutPolicy::Walk::EnsureFace() {
    if (!faceStale) return;
    faceStale = false;
    RV3SizedFont* face = style->font.GetSizedFont();
    if (face == policy.face) return;
    policy.face = face;
    faceLineHeight = face->SetPixelSizes();
    faceAscent = face->ascender;
    faceDescent = face->descender;
}

// The style changes of the elements both walks share.
void RV3PageLayoutTexture::LayoutPolicy::Walk::PushStyleFor(const RV3PageLayoutEvent& event, bool& hovered) {
    const RV3XMLTree& element = *event.element;
    RV3StringRef holder;
    switch (event.tag) {
        case kTagB: PushStyle([](RV3Font& f) { f.bold = true; }); break;
        case kTagI: PushStyle([](RV3Font& f) { f.italic = true; }); break;
        case kTagU: PushStyle([](RV3Font& f) { f.underline = true; }); break;
        case kTagS: PushStyle([](RV3Font& f) { f.strikethrough = true; }); break;
        case kTagH1: case kTagH2: case kTagH3: case kTagH4: case kTagH5: {
            const int n = event.tag - kTagH1 + 1;
            PushStyle([n](RV3Font& f) {
                f.bold = true;
                f.scale = static_cast<float>(6 - n) / 5.0f + 1.0f;
            });
            break;
        }
        case kTagFont: {
            const RV3XMLDataAny* em = element.FindAttribute(L"em");
            const auto face = PageAttributeText(element, L"face", holder);
            RV3FontFamily* family = face ? page.fonts->GetFontFamily(ToUTF8(*face)) : nullptr;
            const float scale = em ? em->GetFloat() : 0.0f;
            PushStyle([&](RV3Font& f) {
                if (em) f.scale = scale;
                if (family) f.family = family;
            });
            break;
        }
        case kTagColour: {
            const auto value = PageAttributeText(element, L"value", holder);
            PushStyle([&](RV3Font& f) {
                if (value) f.colour.Parse(std::wstring(*value));
            });
            break;
        }
        case kTagA: {
            hovered = event.element == page.hoveredAnchor;
            RV3ColourRamp colour(255, 170, 0, 255);
            if (hovered) colour.Set(255, 255, 0, 255);
            if (const auto text = PageAttributeText(element, hovered ? L"over" : L"up", holder))
                colour.Parse(std::wstring(*text));
            const RV3XMLDataAny* underline = element.FindAttribute(L"underline");
            // Hovered links are underlined unless their "underline" says false.
            const bool underlined = hovered && (!underline || underline->GetBool());
            PushStyle([&](RV3Font& f) {
                f.colour = colour;
                if (underlined) f.underline = true;
            });
            break;
        }
        default: break;
    }
}

void RV3PageLayoutTexture::LayoutPolicy::Walk::PopStyleFor(const RV3PageLayoutEvent& event) {
    switch (event.tag) {
        case kTagB: case kTagI: case kTagU: case kTagS: case kTagFont: case kTagColour: case kTagA:
        case kTagH1: case kTagH2: case kTagH3: case kTagH4: case kTagH5:
            PopStyle();
            break;
        default: break;
    }
}

void RV3PageLayoutTexture::LayoutPolicy::Walk::PushAlign(const RV3XMLTree& element, int fallback) {
    RV3StringRef holder;
    const auto text = PageAttributeText(element, L"align", holder);
    align.Push(text ? AlignmentOf(*text, align.Top()) : fallback);
}

void RV3PageLayoutTexture::LayoutPolicy::Walk::PopAlign() {
    if (align.Size() > 1) align.Pop();
}

bool RV3PageLayoutTexture::LayoutPolicy::Walk::Run(bool cullToView) {
    cull = cullToView;
    Flatten();
    policy.x = policy.lineStartX = page.paddingLeft;
    policy.y = page.paddingTop;
    align.Clear();
    align.Push(0);
    lists.Clear();
    hoverDepth = 0;
    style = std::make_shared<StyleNode>(StyleNode{page.defaultStyle, nullptr});
    policy.face = nullptr;
    UseFace();
    position = Position{};
    SaveState(lineStart, position);
    lineEnd = position;

    while (position.event < events.size()) {
        const RV3PageLayoutEvent& event = events[position.event];
        Outcome outcome = Outcome::kContinue;
        switch (event.kind) {
            case RV3PageLayoutEvent::kEnter: outcome = OnEnter(event); break;
            case RV3PageLayoutEvent::kLeave: outcome = OnLeave(event); break;
            case RV3PageLayoutEvent::kText: outcome = OnChar(cullToView); break;
        }
        if (outcome == Outcome::kStop) return false;
        if (outcome == Outcome::kDone) return true;
    }
    if (!hasContent) return true;
    CommitWord();
    EnsureFace();
    if (policy.charCount == 0) {
        policy.maxAscent = faceAscent;
        policy.minDescent = faceDescent;
        policy.maxLineHeight = faceLineHeight;
    }
    lineEnd = position;
    policy.x = policy.lineStartX;
    policy.y += firstLine && page.firstLineCorrect ? policy.maxAscent : policy.maxLineHeight;
    policy.alignment = align.Top();
    return policy.ProcessElements();
}

RV3PageLayoutTexture::LayoutPolicy::Walk::Outcome
RV3PageLayoutTexture::LayoutPolicy::Walk::OnEnter(const RV3PageLayoutEvent& event) {
    const RV3XMLTree& element = *event.element;
    bool hovered = false;
    switch (event.tag) {
        case kTagBr:
            CommitWord();
            hasContent = true;
            return EndLine(position, AfterElement(position), false);
        case kTagP: PushAlign(element, 3); break;
        case kTagH1: case kTagH2: case kTagH3: case kTagH4: case kTagH5:
            PushStyleFor(event, hovered);
            PushAlign(element, 0);
            break;
        case kTagImg: return PlaceImage(event);
        case kTagA:
            PushStyleFor(event, hovered);
            if (hovered) ++hoverDepth;
            break;
        case kTagUl: case kTagDl: {
            if (hasContent) {
                CommitWord();
                return EndLine(position, position, false);
            }
            wchar_t marker = 0x00B7;
            RV3StringRef holder;
            if (event.tag == kTagUl)
                if (const auto text = PageAttributeText(element, L"marker", holder); text && !text->empty())
                    marker = (*text)[0];
            lists.Push(marker);
            policy.lineStartX += ListIndent(event.tag == kTagUl);
            policy.x = policy.lineStartX;
            align.Push(0);
            break;
        }
        case kTagLi: case kTagDd: PushAlign(element, 0); break;
        case kTagMove: Move(element); break;
        default: PushStyleFor(event, hovered); break;
    }
    position = After(position);
    return Outcome::kContinue;
}

RV3PageLayoutTexture::LayoutPolicy::Walk::Outcome
RV3PageLayoutTexture::LayoutPolicy::Walk::OnLeave(const RV3PageLayoutEvent& event) {
    const RV3XMLTree& element = *event.element;
    Outcome outcome = Outcome::kContinue;
    switch (event.tag) {
        case kTagP: case kTagH1: case kTagH2: case kTagH3: case kTagH4: case kTagH5:
        case kTagLi: case kTagDd: {
            if (IsHeading(event.tag)) PopStyle();
            if (event.tag != kTagLi && event.tag != kTagDd) SetMargin(element);
            CommitWord();
            outcome = EndLine(position, AfterElement(position), false);
            PopAlign();
            return outcome;
        }
        case kTagA:
            if (event.element == page.hoveredAnchor && hoverDepth > 0) --hoverDepth;
            PopStyle();
            break;
        case kTagUl: case kTagDl: {
            policy.lineStartX -= ListIndent(event.tag == kTagUl);
            lists.Pop();
            policy.x = policy.lineStartX;
            PopAlign();
            break;
        }
        default: PopStyleFor(event); break;
    }
    position = After(position);
    return outcome;
}

int32_t RV3PageLayoutTexture::LayoutPolicy::Walk::ListIndent(bool withMarker) {
    EnsureFace();
    RV3SizedFont* face = policy.face;
    int32_t indent = face->pixelSize;
    if (withMarker && !lists.Empty()) indent += face->GetGlyph(face->GetCharIndex(lists.Top()))->GetAdvance();
    return indent;
}

void RV3PageLayoutTexture::LayoutPolicy::Walk::Move(const RV3XMLTree& element) {
    const RV3XMLDataAny* fromLeft = element.FindAttribute(L"fromleft");
    if (!fromLeft) return;
    policy.lineWidth += wordAdvance;
    wordAdvance = 0;
    const int32_t target = TruncatePixels(static_cast<double>(fromLeft->GetFloat()) / 100.0 *
                                          (page.width - page.paddingRight - page.paddingLeft));
    policy.lineWidth = std::max(policy.lineWidth, target);
    policy.x = page.paddingLeft + target;
}

void RV3PageLayoutTexture::LayoutPolicy::Walk::SetMargin(const RV3XMLTree& element) {
    EnsureFace();
    RV3StringRef holder;
    const float factor = MarginFactor(PageAttributeText(element, L"style", holder));
    const int32_t margin = TruncatePixels(static_cast<double>(factor) * faceLineHeight);
    if (margin > 0) pendingMargin = margin;
}

int32_t RV3PageLayoutTexture::LayoutPolicy::Walk::Kerning(uint32_t glyphIndex) {
    int32_t kerning = 0;
    if (hasPreviousGlyph) {
        policy.face->Face().SetPixelSize(policy.face->pixelSize);
        kerning = policy.face->GetKerning(previousGlyph, glyphIndex);
    }
    previousGlyph = glyphIndex;
    hasPreviousGlyph = true;
    return kerning;
}

void RV3PageLayoutTexture::LayoutPolicy::Walk::SaveState(State& state, const Position& at) const {
    state.position = at;
    state.style = style;
    state.align = align;
    state.lists = lists;
    state.lineStartX = policy.lineStartX;
    state.hoverDepth = hoverDepth;
}

void RV3PageLayoutTexture::LayoutPolicy::Walk::CommitWord() {
    policy.lineWidth += wordAdvance;
    policy.charCount += wordCount;
    if (wordCount > 0) {
        policy.maxAscent = std::max(policy.maxAscent, wordAscent);
        policy.minDescent = std::min(policy.minDescent, wordDescent);
        policy.maxLineHeight = std::max(policy.maxLineHeight, wordLineHeight);
    }
    wordAdvance = wordCount = 0;
    wordAscent = wordDescent = wordLineHeight = 0;
}

void RV3PageLayoutTexture::LayoutPolicy::Walk::CountInWord(int32_t advance) {
    ++wordCount;
    policy.x += advance;
    wordAdvance += advance;
    lastAdvance = advance;
    wordAscent = std::max(wordAscent, faceAscent);
    wordDescent = std::min(wordDescent, faceDescent);
    wordLineHeight = std::max(wordLineHeight, faceLineHeight);
    hasContent = true;
    atLineStart = false;
}

RV3PageLayoutTexture::LayoutPolicy::Walk::Outcome RV3PageLayoutTexture::LayoutPolicy::Walk::OnChar(bool cullToView) {
    const RV3PageLayoutEvent& event = events[position.event];
    const wchar_t c = event.text[position.character];
    if (c == L'\r') {
        position = After(position);
        return Outcome::kContinue;
    }
    const bool whitespace = IsPageWhitespace(c);
    if (whitespace && page.collapseWhitespace && (atLineStart || afterWhitespace)) {
        position = After(position);
        return Outcome::kContinue;
    }
    if (whitespace) {
        CommitWord();
        ++policy.breakCount;
        SaveState(lastBreak, position);
    }
    afterWhitespace = whitespace;
    EnsureFace();
    const uint32_t glyphIndex = policy.face->GetCharIndex(whitespace ? L' ' : c);
    const RV3Glyph* glyph = policy.face->GetGlyph(glyphIndex);
    CountInWord(glyph->GetAdvance() + Kerning(glyphIndex));

    if (page.wrap && policy.x >= page.width - page.paddingRight - 1) return FullLine(position, After(position));

    if (cullToView && !page.wrap && policy.y - std::min(policy.minDescent, wordDescent) < page.scrollY)
        position = {position.event + 1, 0};  // the line ends above the view: the rest of the text is not measured
    else
        position = After(position);
    return Outcome::kContinue;
}

RV3EntityBaseType* RV3PageLayoutTexture::LayoutPolicy::Walk::FindImage(const RV3XMLTree& element,
                                                                      int32_t& imageWidth, int32_t& imageHeight) {
    RV3StringRef holder;
    std::optional<std::wstring_view> source;
    if (hoverDepth > 0) source = PageAttributeText(element, L"oversrc", holder);
    if (!source) source = PageAttributeText(element, L"src", holder);
    if (!source) return nullptr;
    auto* entities = page.application ? dynamic_cast<RV3EntityManager*>(page.application->GetEntityManager()) : nullptr;
    RV3EntityBaseType* type = nullptr;
    if (entities) {
        type = entities->FindEntityType("guisprite", ToUTF8(*source), kRV3ClassGSPR);
        if (!type) type = entities->FindEntityType("guisprite", "brokenimage", kRV3ClassGSPR);
    }
    if (!type) return nullptr;
    EnsureFace();
    const auto* sprite = dynamic_cast<const RV3EntityGUISpriteType*>(type);
    const float aspect = sprite ? sprite->GetAspect() : 0.0f;
    imageHeight = faceAscent - faceDescent;
    imageWidth = TruncatePixels(static_cast<double>(aspect) * imageHeight);
    return type;
}

RV3PageLayoutTexture::LayoutPolicy::Walk::Outcome
RV3PageLayoutTexture::LayoutPolicy::Walk::PlaceImage(const RV3PageLayoutEvent& event) {
    const RV3XMLTree& element = *event.element;
    const Position after = AfterElement(position);
    if (!element.FindAttribute(L"src") && !(hoverDepth > 0 && element.FindAttribute(L"oversrc"))) {
        position = after;
        return Outcome::kContinue;
    }
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    if (!FindImage(element, imageWidth, imageHeight)) {
        hasContent = true;
        atLineStart = false;
        position = after;
        return Outcome::kContinue;
    }
    afterWhitespace = false;
    CountInWord(imageWidth);
    if (page.wrap && policy.x > page.width - page.paddingRight) return FullLine(position, after);
    position = after;
    return Outcome::kContinue;
}

RV3PageLayoutTexture::LayoutPolicy::Walk::Outcome
RV3PageLayoutTexture::LayoutPolicy::Walk::FullLine(const Position& here, const Position& after) {
    policy.wrapped = true;
    if (policy.breakCount > 0) {
        // The line ends at the last break; the word begun there goes to the next line.
        wordAdvance = wordCount = 0;
        return EndLine(lastBreak.position, After(lastBreak.position), true);
    }
    if (policy.charCount + wordCount <= 1) {
        CommitWord();
        return EndLine(after, after, false);
    }
    wordAdvance -= lastAdvance;
    --wordCount;
    CommitWord();
    return EndLine(here, here, false);
}

RV3PageLayoutTexture::LayoutPolicy::Walk::Outcome
RV3PageLayoutTexture::LayoutPolicy::Walk::EndLine(const Position& end, const Position& resume, bool restore) {
    Outcome outcome = Outcome::kContinue;
    lineEnd = end;
    if (hasContent) {
        EnsureFace();
        if (policy.charCount == 0) {
            policy.maxAscent = faceAscent;
            policy.minDescent = faceDescent;
            policy.maxLineHeight = faceLineHeight;
        }
        policy.x = policy.lineStartX;
        policy.y += firstLine && page.firstLineCorrect ? policy.maxAscent : policy.maxLineHeight;
        policy.alignment = align.Top();
        const bool belowViewTop = policy.y - policy.minDescent > page.scrollY;
        if (!(cull && !page.wrap && !belowViewTop) && !policy.ProcessElements()) return Outcome::kStop;
        if (cull && policy.y - policy.maxAscent > page.scrollY + page.height) outcome = Outcome::kDone;
    }
    policy.y += pendingMargin;
    pendingMargin = 0;

    position = resume;
    if (restore) {
        style = lastBreak.style;
        align = lastBreak.align;
        lists = lastBreak.lists;
        policy.lineStartX = lastBreak.lineStartX;
        hoverDepth = lastBreak.hoverDepth;
    }
    UseFace();
    SaveState(lineStart, position);
    policy.x = policy.lineStartX;
    policy.charCount = policy.breakCount = policy.lineWidth = 0;
    policy.maxAscent = policy.minDescent = policy.maxLineHeight = 0;
    policy.wrapped = false;
    wordAdvance = wordCount = 0;
    wordAscent = wordDescent = wordLineHeight = 0;
    hasPreviousGlyph = false;
    firstLine = false;
    atLineStart = true;
    afterWhitespace = false;
    hasContent = false;
    return outcome;
}

void RV3PageLayoutTexture::LayoutPolicy::Walk::ExtendAnchor(int32_t advance) {
    AnchorRecord* anchor = policy.currentAnchor;
    if (!anchor || anchor->rects.empty()) return;
    Rect& r = anchor->rects.back();
    r.left = std::min(r.left, policy.x);
    r.right = std::max(r.right, policy.x + advance);
    r.top = std::min(r.top, policy.y - policy.maxAscent);
    r.bottom = std::max(r.bottom, policy.y - policy.minDescent);
}

bool RV3PageLayoutTexture::LayoutPolicy::Walk::LinePass() {
    const int32_t room = std::max(0, page.width - policy.lineWidth - page.paddingRight - policy.x);
    if (policy.alignment == 1) policy.x += room;
    if (policy.alignment == 2) policy.x += room / 2;
    const bool justify = (policy.alignment == 3 && policy.wrapped) || policy.alignment == 4;
    int32_t budget = justify ? room : 0;
    int32_t spacesLeft = policy.breakCount - (policy.wrapped ? 1 : 0);
    int32_t charsLeft = policy.charCount - (policy.wrapped ? 1 : 0);

    // The measuring walk's state is kept aside while the line is walked again from its start.
    const StylePtr measuringStyle = style;
    const RV3PageSharedStack<wchar_t> measuringLists = lists;
    const int32_t measuringHover = hoverDepth;
    const bool measuringHasPrevious = hasPreviousGlyph;
    const uint32_t measuringPrevious = previousGlyph;
    struct Restore {
        Walk& w;
        const StylePtr& s;
        const RV3PageSharedStack<wchar_t>& l;
        int32_t h;
        bool hp;
        uint32_t p;
        ~Restore() {
            w.style = s;
            w.lists = l;
            w.hoverDepth = h;
            w.UseFace();
            w.hasPreviousGlyph = hp;
            w.previousGlyph = p;
        }
    } restore{*this, measuringStyle, measuringLists, measuringHover, measuringHasPrevious, measuringPrevious};

    style = lineStart.style;
    lists = lineStart.lists;
    hoverDepth = lineStart.hoverDepth;
    UseFace();
    hasPreviousGlyph = false;
    if (policy.currentAnchor && !policy.currentAnchor->closed)
        policy.currentAnchor->rects.push_back(
            {policy.x, policy.y - policy.maxAscent, policy.x, policy.y - policy.minDescent});

    bool lineStarted = true;
    bool whitespaceBefore = false;
    for (Position p = lineStart.position; p.event < events.size() && !(p == lineEnd);) {
        const RV3PageLayoutEvent& event = events[p.event];
        if (event.kind == RV3PageLayoutEvent::kEnter) {
            bool hovered = false;
            switch (event.tag) {
                case kTagImg: {
                    int32_t imageWidth = 0;
                    int32_t imageHeight = 0;
                    RV3EntityBaseType* type = FindImage(*event.element, imageWidth, imageHeight);
                    if (type) {
                        if (!policy.AddImage(*type, imageWidth, imageHeight)) return false;
                        if (Top().underline) policy.DrawUnderline(imageWidth);
                        if (Top().strikethrough) policy.DrawStrikethrough(imageWidth);
                        ExtendAnchor(imageWidth);
                        policy.x += imageWidth;
                        lineStarted = whitespaceBefore = false;
                    }
                    p = AfterElement(p);
                    continue;
                }
                case kTagLi:
                    if (!lists.Empty()) {
                        EnsureFace();
                        const uint32_t index = policy.face->GetCharIndex(lists.Top());
                        const RV3Glyph* marker = policy.face->GetGlyph(index);
                        const int32_t penX = policy.x;
                        policy.x -= marker->GetAdvance();
                        const bool goOn = policy.DrawGlyph({marker, {}, 0, marker->GetAdvance()});
                        policy.x = penX;
                        if (!goOn) return false;
                    }
                    break;
                case kTagUl: case kTagDl: {
                    wchar_t marker = 0x00B7;
                    RV3StringRef holder;
                    if (event.tag == kTagUl)
                        if (const auto text = PageAttributeText(*event.element, L"marker", holder);
                            text && !text->empty())
                            marker = (*text)[0];
                    lists.Push(marker);
                    break;
                }
                case kTagMove:
                    if (const RV3XMLDataAny* fromLeft = event.element->FindAttribute(L"fromleft"))
                        policy.x = page.paddingLeft +
                                   TruncatePixels(static_cast<double>(fromLeft->GetFloat()) / 100.0 *
                                                  (page.width - page.paddingRight - page.paddingLeft));
                    break;
                case kTagA:
                    PushStyleFor(event, hovered);
                    if (hovered) ++hoverDepth;
                    page.anchors.push_back(AnchorRecord{
                        event.element,
                        {{policy.x, policy.y - policy.maxAscent, policy.x, policy.y - policy.minDescent}},
                        false});
                    policy.currentAnchor = &page.anchors.back();
                    break;
                default: PushStyleFor(event, hovered); break;
            }
            p = After(p);
            continue;
        }
        if (event.kind == RV3PageLayoutEvent::kLeave) {
            if (event.tag == kTagA) {
                if (event.element == page.hoveredAnchor && hoverDepth > 0) --hoverDepth;
                if (policy.currentAnchor) policy.currentAnchor->closed = true;
                policy.currentAnchor = nullptr;
            }
            if (event.tag == kTagUl || event.tag == kTagDl) lists.Pop();
            PopStyleFor(event);
            p = After(p);
            continue;
        }
        const wchar_t c = event.text[p.character];
        const Position here = p;
        p = After(p);
        if (c == L'\r') continue;
        const bool whitespace = IsPageWhitespace(c);
        if (whitespace && page.collapseWhitespace && (lineStarted || whitespaceBefore)) continue;
        lineStarted = false;
        whitespaceBefore = whitespace;
        EnsureFace();
        const uint32_t glyphIndex = policy.face->GetCharIndex(whitespace ? L' ' : c);
        const RV3Glyph* glyph = policy.face->GetGlyph(glyphIndex);
        policy.x += Kerning(glyphIndex);
        if (!policy.DrawGlyph({glyph, event.text, here.character, glyph->GetAdvance()})) return false;
        int32_t extra = 0;
        if (justify && budget > 0) {
            if (spacesLeft > 0) {
                if (whitespace) {
                    extra = budget / spacesLeft;
                    --spacesLeft;
                }
            } else {
                extra = charsLeft > 0 ? budget / charsLeft : budget;
                --charsLeft;
            }
            budget -= extra;
        }
        const int32_t advance = extra + glyph->GetAdvance();
        if (Top().underline) policy.DrawUnderline(advance);
        if (Top().strikethrough) policy.DrawStrikethrough(advance);
        ExtendAnchor(advance);
        policy.x += advance;
    }
    return true;
}
