#pragma once
// A one-line editable text field: the console's command line and the input
// box's field. The text shows through a page of its own (placed beside the
// input, under the same parent); a caret sprite blinks at the edit point;
// typed characters are inserted or overwrite, and each is taken only when
// the whole resulting text still matches the input's pattern. Text is
// UTF-16: the caret keys, Delete and Backspace step over a surrogate pair
// as one character.

#include <cstdint>
#include <memory>
#include <regex>
#include <string>

#include "rv3/3d/mesh/RV3EntitySpriteMesh.h"
#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"
#include "rv3/gui/RV3EntityGUIElement.h"
#include "rv3/gui/RV3GUIBinding.h"
#include "rv3/gui/RV3RuntimeEntity.h"

class RV3EntityGUIInputType;
class RV3EntityGUIPageLayout;
class RV3Shader;

class RV3EntityGUIInput : public RV3EntityGUIElement {
public:
    // The key callbacks, in registration order ("GUI" last).
    static constexpr int kInputCount = 7;
    static const wchar_t* const kInputNames[kInputCount];

    // Makes the text page from the type (white space kept as typed) holding the type's text.
    explicit RV3EntityGUIInput(RV3EntityBaseType* type);
    // Ends the callbacks and the character listener, then deletes the page.
    ~RV3EntityGUIInput() override;

    // Blinks, keeps the caret in view and places it, then the page and the element.
    void Think(float frameMs) override;
    // The caret (steady while unfocused, the second half of each second while focused), the page, the element.
    int Draw() override;
    // Gives the page the input's parent, registers the character listener and the key callbacks.
    bool Init() override;
    // The page follows; its em size follows the height.
    void SetSize(float width, float height) override;
    void SetPos(float x, float y) override;

    // Caret and edit keys; each answers true.
    bool OnLeft();
    bool OnRight();
    bool OnInsert();
    bool OnDelete();
    bool OnHome();
    bool OnEnd();
    // The "GUI" release: focus, and the caret at the character under the pointer.
    void OnClick();
    // A typed character: whether the input took it (only while focused).
    bool OnChar(wchar_t code);

    // Replaces the text, the caret after its end; the pattern is not consulted.
    void SetText(const std::wstring& value);
    std::wstring GetText() const;
    // Every typed character must leave a text that matches it as a whole (ECMAScript).
    void SetPattern(const std::wregex& pattern) { m_pattern = pattern; }
    uint32_t GetCaret() const { return m_caret; }
    bool IsOverwrite() const { return m_overwrite; }
    float GetBlinkTime() const { return m_blinkTime; }
    // Whether Draw shows the caret now.
    bool IsCaretShown() const;
    // The caret's rectangle in view pixels of the page, from the last Think.
    const int32_t* GetCaretRect() const { return m_caretRect; }
    RV3EntityGUIPageLayout* GetTextPage() const { return m_textPage.get(); }
    RV3EntitySpriteMesh& GetCaretMesh() { return *m_caretMesh; }
    RV3EntityGUIInputType* GetInputType() const;

private:
    using CaretMesh = RV3RuntimeEntity<RV3EntitySpriteMesh, RV3EntitySpriteMeshType>;

    // Redraws the page after an edit.
    void TextChanged();
    void PlaceCaret();
    void RegisterInputs();

    std::unique_ptr<RV3EntityGUIPageLayout>    m_textPage;
    RV3Shader*                                 m_caretShader = nullptr;  // the shader manager's
    std::unique_ptr<CaretMesh>                 m_caretMesh;
    float                                      m_blinkTime = 0.0f;
    uint32_t                                   m_caret = 0;
    bool                                       m_overwrite = false;
    int32_t                                    m_caretRect[4] = {};
    std::unique_ptr<RV3GUIBindingRegistration> m_charHandler;
    std::unique_ptr<RV3GUIBindingRegistration> m_callbacks[kInputCount];
    std::wregex                                m_pattern;
};
