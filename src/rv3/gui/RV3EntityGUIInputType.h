#pragma once
// The type of text inputs (class "guiinput"). It answers 'GINP', then what an
// element type answers.
//
// Definition keys, after the element type's:
//   text         the first text
//   font         the text's font, as a page reads it
//   padding      four expressions in ems: left, top, right, bottom
//   caretshader  the file name of the caret's shader
//   caretcolour  the caret's tint (0 0 0 0)
// The text page's type is made here: no wrapping, first-line correction on.

#include <cstdint>
#include <memory>
#include <string>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIElementType.h"
#include "rv3/gui/RV3EntityGUIInput.h"

class RV3EntityHost;
class RV3ConfigNode;
class RV3EntityGUIPageLayoutType;

class RV3EntityGUIInputType : public RV3EntityGUIElementType {
public:
    // Reads the input keys when a definition is given.
    RV3EntityGUIInputType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~RV3EntityGUIInputType() override;

    // A new text input of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassGINP || RV3EntityGUIElementType::IsA(classId);
    }

    RV3EntityGUIPageLayoutType& GetLayoutType() const { return *m_layoutType; }
    const std::wstring& GetDefaultText() const { return m_defaultText; }
    const std::string& GetCaretShaderName() const { return m_caretShaderName; }
    const float* GetCaretColour() const { return m_caretColour; }

private:
    void ReadDefinition(RV3ConfigNode& definition);

    std::unique_ptr<RV3EntityGUIPageLayoutType> m_layoutType;
    std::wstring                                m_defaultText;
    std::string                                 m_caretShaderName;
    float                                       m_caretColour[4] = {};
};

// Registered under "guiinput".
using RV3EntityGUIInputPrototype = RV3EntityTypePrototypeOf<RV3EntityGUIInputType>;
