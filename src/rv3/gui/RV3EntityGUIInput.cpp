/*
 * Runs a one-line text field whose text is the first CDATA child of a page layout's markup; that
 * page also measures and draws it. Init places the page and registers the character listener and
 * the key and click bindings, whose handlers edit the text or move m_caret and then call
 * TextChanged. Each Think brings the page's layout up to date, measures the caret on it, scrolls
 * the page to keep the caret in view and places the caret mesh. m_caret is an index in wchar_t
 * units, from 0 to the text's length, and the handlers step over surrogate pairs as single
 * characters.
 */
#include "rv3/gui/RV3EntityGUIInput.h"

#include <cmath>
#include <string>
#include <utility>

#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/gui/RV3EntityGUIInputType.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/gui/text/RV3EntityGUIPageLayoutType.h"
#include "rv3/types/RV3ExpressionNode.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// In UTF-16 a character beyond U+FFFF takes two units, a high half (D800 to DBFF) followed by a
// low half (DC00 to DFFF).
bool InputHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool InputLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// The index after the character at index (a surrogate pair is one character).
std::size_t InputNextChar(const RV3XMLText& text, std::size_t index) {
    // A high half without its partner counts as one character. Callers check that index is below
    // the text's length, or the result would lie past the end.
    if (index < text.size() && InputHighSurrogate(text[index]) && index + 1 < text.size() &&
        InputLowSurrogate(text[index + 1]))
        return index + 2;
    return index + 1;
}

// The start of the character before index.
std::size_t InputPrevChar(const RV3XMLText& text, std::size_t index) {
    // Index must be above 0, or the subtraction wraps around; OnLeft and OnChar check the caret
    // first.
    if (index >= 2 && InputLowSurrogate(text[index - 1]) && InputHighSurrogate(text[index - 2])) return index - 2;
    return index - 1;
}

// The caret never stands between the halves of a pair.
std::size_t InputCharStart(const RV3XMLText& text, std::size_t index) {
    if (index > 0 && index < text.size() && InputLowSurrogate(text[index]) && InputHighSurrogate(text[index - 1]))
        return index - 1;
    return index;
}

}  // namespace

// The first six names go with the handlers in RegisterInputs by position, so both lists must keep
// the same order. The last one is the click.
const wchar_t* const RV3EntityGUIInput::kInputNames[kInputCount] = {
    L"GUIInputLeft", L"GUIInputRight", L"GUIInputInsert", L"GUIInputDelete", L"GUIInputHome", L"GUIInputEnd", L"GUI"};

RV3EntityGUIInput::RV3EntityGUIInput(RV3EntityBaseType* type)
    : RV3EntityGUIElement(type),
      m_caretMesh(std::make_unique<CaretMesh>(type ? type->GetApp() : nullptr)),
      m_pattern(L".*", std::regex::ECMAScript) {
    RV3EntityGUIInputType* inputType = GetInputType();
    // With any other kind of type there is no page, and the methods below treat the text as
    // absent.
    if (!inputType) return;
    RV3EntityGUIPageLayoutType& layoutType = inputType->GetLayoutType();
    layoutType.AddInstance();
    m_textPage = std::make_unique<RV3EntityGUIPageLayout>(&layoutType);
    RV3PageLayoutTexture& page = m_textPage->GetPageTexture();
    // The caret counts each unit of the raw text, so runs of spaces must not shrink on the page.
    page.collapseWhitespace = false;
    page.GetXML().AddChild(new RV3XMLCData(std::wstring_view(inputType->GetDefaultText())));
    TextChanged();
}

RV3EntityGUIInput::~RV3EntityGUIInput() {
    // The callbacks and the character handler call into this object, so they go before the caret
    // mesh and the page.
    for (int i = kInputCount - 2; i >= 0; --i) m_callbacks[i].reset();
    m_callbacks[kInputCount - 1].reset();
    m_charHandler.reset();
    m_caretMesh.reset();
    m_textPage.reset();
}

RV3EntityGUIInputType* RV3EntityGUIInput::GetInputType() const {
    return dynamic_cast<RV3EntityGUIInputType*>(GetType());
}

namespace {

// The text inside the page's markup, not a copy, so callers edit it in place. Null when there is
// no page, no child or a first child that is not CDATA.
RV3XMLText* InputTextOf(RV3EntityGUIPageLayout* page) {
    if (!page) return nullptr;
    RV3XMLTree& markup = page->GetPageTexture().GetXML();
    if (markup.GetChildren().empty()) return nullptr;
    RV3XMLCData* data = (*markup.GetChildren().begin())->AsCData();
    return data ? &data->text : nullptr;
}

}  // namespace

void RV3EntityGUIInput::TextChanged() {
    if (!m_textPage) return;
    // The page is drawn again, but not measured again: a page without bars would lose its scroll offset.
    m_textPage->GetPageTexture().dirty = true;
    m_textPage->GetPageTexture().Invalidate();
}

std::wstring RV3EntityGUIInput::GetText() const {
    const RV3XMLText* text = InputTextOf(m_textPage.get());
    return text ? std::wstring(text->begin(), text->end()) : std::wstring();
}

// Puts the caret at the end. The pattern is not applied here; only OnChar tests it.
void RV3EntityGUIInput::SetText(const std::wstring& value) {
    RV3XMLText* text = InputTextOf(m_textPage.get());
    if (!text) return;
    text->assign(value.begin(), value.end());
    m_caret = static_cast<uint32_t>(text->size());
    TextChanged();
}

bool RV3EntityGUIInput::Init() {
    if (m_textPage) {
        // The input's own layout first, so the page starts at its place and size.
        UpdateLayout();
        // The parent comes before SetSize, which works out the em size only for a page that has
        // one.
        m_textPage->SetParent(GetParent());
        m_textPage->SetPos(GetPos().x, GetPos().y);
        SetSize(GetWidth(), GetHeight());
        m_textPage->Init();
    }
    if (RV3GUIHost* host = GetHost()) host->AddTextListener(m_charHandler, [this](wchar_t code) { return OnChar(code); });
    m_blinkTime = 0.0f;
    // Editing starts before the first character, even when the type gives a default text.
    m_caret = 0;
    m_overwrite = false;
    RV3EntityGUIInputType* type = GetInputType();
    RV3ShaderManager* shaders = GetShaderManager();
    m_caretShader = shaders && type && !type->GetCaretShaderName().empty() ? shaders->GetShader(type->GetCaretShaderName())
                                                                         : nullptr;
    RegisterInputs();
    return RV3EntityGUIElement::Init();
}

void RV3EntityGUIInput::RegisterInputs() {
    RV3GUIHost* host = GetHost();
    if (!host) return;
    // In the order of kInputNames. Each handler gets its own copy of the member pointer, since
    // this array is gone when the key is pressed.
    bool (RV3EntityGUIInput::*const keys[6])() = {&RV3EntityGUIInput::OnLeft,   &RV3EntityGUIInput::OnRight,
                                                  &RV3EntityGUIInput::OnInsert, &RV3EntityGUIInput::OnDelete,
                                                  &RV3EntityGUIInput::OnHome,   &RV3EntityGUIInput::OnEnd};
    for (int i = 0; i < 6; ++i) {
        RV3GUIBindingHandlers handlers;
        handlers.owner = this;
        handlers.id = i + 1;
        handlers.press = [this, key = keys[i]] { return (this->*key)(); };
        host->RegisterBinding(m_callbacks[i], kInputNames[i], handlers);
    }
    RV3GUIBindingHandlers click;
    click.owner = this;
    click.id = kInputCount;
    click.cursorDriven = true;
    // The press is only accepted; the caret moves on release.
    click.press = [] { return true; };
    click.release = [this] { OnClick(); };
    host->RegisterBinding(m_callbacks[kInputCount - 1], kInputNames[kInputCount - 1], click);
}

bool RV3EntityGUIInput::OnLeft() {
    const RV3XMLText* text = InputTextOf(m_textPage.get());
    // At the start of the text nothing moves, but the key still counts as handled.
    if (text && m_caret > 0) {
        m_caret = static_cast<uint32_t>(InputPrevChar(*text, m_caret));
        TextChanged();
    }
    return true;
}

bool RV3EntityGUIInput::OnRight() {
    const RV3XMLText* text = InputTextOf(m_textPage.get());
    if (text && m_caret < text->size()) {
        m_caret = static_cast<uint32_t>(InputNextChar(*text, m_caret));
        TextChanged();
    }
    return true;
}

// OnChar then replaces characters instead of inserting them, and PlaceCaret makes the caret as
// wide as a character.
bool RV3EntityGUIInput::OnInsert() {
    m_overwrite = !m_overwrite;
    return true;
}

bool RV3EntityGUIInput::OnDelete() {
    RV3XMLText* text = InputTextOf(m_textPage.get());
    // Removes the character after the caret, both halves of a pair at once; the caret stays. In
    // "abc" with the caret at 1 this leaves "ac".
    if (text && m_caret < text->size()) {
        text->erase(m_caret, InputNextChar(*text, m_caret) - m_caret);
        TextChanged();
    }
    return true;
}

bool RV3EntityGUIInput::OnHome() {
    m_caret = 0;
    TextChanged();
    return true;
}

bool RV3EntityGUIInput::OnEnd() {
    const RV3XMLText* text = InputTextOf(m_textPage.get());
    m_caret = text ? static_cast<uint32_t>(text->size()) : 0;
    TextChanged();
    return true;
}

void RV3EntityGUIInput::OnClick() {
    SetFocus();
    const RV3XMLText* text = InputTextOf(m_textPage.get());
    if (!text) return;
    const int32_t index = m_textPage->GetPageTexture().FindCharAtPos(m_textPage->GetMousePagePoint(),
                                                                     std::wstring_view(text->data(), text->size()));
    // A negative index becomes 0 and one past the end becomes the text's length; InputCharStart
    // then steps back if the click landed inside a pair.
    const std::size_t clamped = index < 0 ? 0 : std::min(static_cast<std::size_t>(index), text->size());
    m_caret = static_cast<uint32_t>(InputCharStart(*text, clamped));
    TextChanged();
}

// Answers whether the character was used: false without text or focus, for control codes other
// than backspace, and for a character the pattern rejects.
bool RV3EntityGUIInput::OnChar(wchar_t code) {
    RV3XMLText* text = InputTextOf(m_textPage.get());
    if (!text || !IsOnFocusPath()) return false;
    // Backspace removes the character before the caret without testing the pattern on what
    // remains.
    if (code == 8) {
        if (m_caret == 0) return true;
        const std::size_t start = InputPrevChar(*text, m_caret);
        text->erase(start, m_caret - start);
        m_caret = static_cast<uint32_t>(start);
        TextChanged();
        return true;
    }
    if (code <= 31) return false;
    std::wstring candidate(text->begin(), text->end());
    // The second half of a pair completes the character typed before it.
    const bool completesPair = InputLowSurrogate(code) && m_caret > 0 && InputHighSurrogate(candidate[m_caret - 1]);
    // A low half is inserted even in overwrite mode. Typing a pair over "ab" from caret 0 replaces
    // "a" with the high half, then puts the low half before "b".
    if (m_overwrite && m_caret < candidate.size() && !completesPair)
        candidate.replace(m_caret, InputNextChar(*text, m_caret) - m_caret, 1, code);
    else
        candidate.insert(candidate.begin() + m_caret, code);
    // The pattern must match the whole text after each character, so it has to accept every
    // partial entry: one that demands exactly three digits refuses the first digit typed into an
    // empty field.
    if (!std::regex_match(candidate, m_pattern)) return false;
    text->assign(candidate.begin(), candidate.end());
    ++m_caret;
    TextChanged();
    return true;
}

void RV3EntityGUIInput::SetSize(float width, float height) {
    if (m_textPage) {
        m_textPage->SetSize(width, height);
        if (m_textPage->GetParent()) {
            const RV3EntityGUIPageLayoutType* layout = m_textPage->GetPageType();
            auto ems = [this, layout](RV3EntityGUIPageLayoutType::Padding side) {
                const RV3ExpressionNode* expression = layout ? layout->GetPadding(side) : nullptr;
                return expression ? expression->Evaluate(m_textPage.get(), nullptr) : 0.0f;
            };
            // Paddings are in ems, so one line and its paddings fill the height: a height of 30
            // with 0.25 above and below gives an em size of 20.
            m_textPage->SetEmSize(height / (ems(RV3EntityGUIPageLayoutType::kPadTop) + 1.0f +
                                            ems(RV3EntityGUIPageLayoutType::kPadBottom)));
        }
    }
    RV3EntityGUIElement::SetSize(width, height);
}

void RV3EntityGUIInput::SetPos(float x, float y) {
    if (m_textPage) m_textPage->SetPos(x, y);
    RV3EntityGUIElement::SetPos(x, y);
}

// Measures the caret's rectangle in page pixels. Before a character it is a two pixel bar on its
// left edge, or the whole character in overwrite mode; at the end of a text it is a bar on the
// last character's right edge.
void RV3EntityGUIInput::PlaceCaret() {
    RV3XMLText* text = InputTextOf(m_textPage.get());
    if (!text) return;
    RV3PageLayoutTexture& page = m_textPage->GetPageTexture();
    RV3PageLayoutTexture::Rect rect;
    const bool atEnd = m_caret >= text->size();
    // An empty text has no character to measure, so a space goes in for the call and is taken out
    // again.
    if (text->empty()) {
        // Where a space would stand.
        text->assign(1, L' ');
        rect = page.FindRectOfChar(text->data());
        text->clear();
    } else {
        // The page finds the character by its address, so the pointer must lead into the stored
        // text, not into a copy.
        rect = page.FindRectOfChar(text->data() + (atEnd ? text->size() - 1 : m_caret));
    }
    if (!text->empty() && atEnd) {
        rect.left = rect.right - 1;
        rect.right = rect.right + 1;
    } else if (!m_overwrite) {
        rect.right = rect.left + 1;
        rect.left = rect.left - 1;
    }
    // Scrolls just far enough to show the caret. With 200 visible and a right edge at 232, scrollX
    // grows by 32 and the rectangle moves back by 32, so it ends at 200.
    const int32_t visible = page.width;
    int32_t scroll = page.scrollX;
    if (rect.right > visible)
        scroll += rect.right - visible;
    else if (rect.left < 0)
        scroll += rect.left;
    if (scroll != page.scrollX) {
        const int32_t shift = scroll - page.scrollX;
        page.scrollX = scroll;
        rect.left -= shift;
        rect.right -= shift;
        TextChanged();
    }
    m_caretRect[0] = rect.left;
    m_caretRect[1] = rect.top;
    m_caretRect[2] = rect.right;
    m_caretRect[3] = rect.bottom;
}

void RV3EntityGUIInput::Think(float frameMs) {
    // Runs on every Think with flushing off; a result other than 1 raises an exception.
    if (m_caretMesh->GetRuntimeType().CacheResources(false, m_caretShader) != 1)
        RV3_THROW(RV3Exception, std::string("Could not cache input caret."), "GUI\\RV3EntityGUIInput");
    // Keeps only the fraction of a second, so the blink repeats once a second: 0.9 plus a frame of
    // 200 ms gives 0.1.
    const float t = frameMs / 1000.0f + m_blinkTime;
    m_blinkTime = t - std::floor(t);
    if (m_textPage) {
        // The caret is measured on the page as it will be drawn: its size and em size current.
        m_textPage->UpdateLayout();
        PlaceCaret();
        // Turns the pixel rectangle into a transform for the mesh, using the page's current place
        // and size.
        const gfx9::D3DXMATRIX world =
            m_textPage->GetRectTransform(m_caretRect[0], m_caretRect[1], m_caretRect[2], m_caretRect[3]);
        m_caretMesh->SetWorldMatrix(&world._11);
    }
    m_caretMesh->Think(frameMs);
    // Thinks after PlaceCaret, which may have changed the scroll offset and marked the page to be
    // drawn again.
    if (m_textPage) m_textPage->Think(frameMs);
    RV3EntityGUIElement::Think(frameMs);
}

bool RV3EntityGUIInput::IsCaretShown() const { return m_blinkTime >= 0.5f || !IsOnFocusPath(); }

int RV3EntityGUIInput::Draw() {
    if (IsCaretShown()) {
        RV3EntityGUIInputType* type = GetInputType();
        // The tint belongs to the shared shader manager, so it is set right before the caret
        // draws.
        if (RV3ShaderManager* shaders = GetShaderManager(); shaders && type)
            shaders->SetVectorParam(kTintParam, type->GetCaretColour());
        m_caretMesh->DrawWithShader(m_caretShader, -1);
    }
    if (m_textPage) m_textPage->Draw();
    return RV3EntityGUIElement::Draw();
}
