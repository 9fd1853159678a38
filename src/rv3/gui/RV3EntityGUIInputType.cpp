/*
 * Builds the type behind each text input from a configuration node. The constructor makes the page
 * layout type first and then lets ReadDefinition fill it and the caret settings; a key that is
 * absent leaves its default, such as the all-zero caret colour.
 */
#include "rv3/gui/RV3EntityGUIInputType.h"

#include <utility>

#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/gui/text/RV3EntityGUIPageLayoutType.h"

namespace {

// Rewinding first lets the keys stand in any order in the file. A hit leaves the found child
// current, which is what the Scan and GetChild calls after it read.
bool FindInputKey(RV3ConfigNode& definition, const char* key) {
    definition.Rewind();
    return definition.FindChild(key) != 0;
}

}  // namespace

RV3EntityGUIInputType::RV3EntityGUIInputType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityGUIElementType(app, definition),
      m_layoutType(std::make_unique<RV3EntityGUIPageLayoutType>(app, nullptr)) {
    m_layoutType->SetWrap(false);
    m_layoutType->SetFirstLineCorrect(true);
    if (!definition) return;
    ReadDefinition(*definition);
    definition->Rewind();
}

// Defined here because the header only forward-declares the layout type, and unique_ptr needs the
// complete type to delete it.
RV3EntityGUIInputType::~RV3EntityGUIInputType() = default;

void RV3EntityGUIInputType::ReadDefinition(RV3ConfigNode& definition) {
    if (FindInputKey(definition, "text")) definition.Scan("%8", &m_defaultText);
    if (FindInputKey(definition, "font")) {
        // Without a host or its font manager the key is skipped and the layout type keeps the font
        // it was made with.
        RV3GUIHost* host = GUIHostOf(m_app);
        RV3FontManager* fonts = host ? host->GetFonts() : nullptr;
        if (fonts && definition.CurrentChild()) m_layoutType->GetFont() = RV3Font(*fonts, *definition.CurrentChild());
    }
    if (FindInputKey(definition, "padding")) {
        // The file gives left, top, right, bottom; the page keeps left, top, bottom, right.
        std::unique_ptr<RV3ExpressionNode> padding[4];
        definition.GetChildExpressions(padding, 4);
        m_layoutType->SetPadding(RV3EntityGUIPageLayoutType::kPadLeft, std::move(padding[0]));
        m_layoutType->SetPadding(RV3EntityGUIPageLayoutType::kPadTop, std::move(padding[1]));
        m_layoutType->SetPadding(RV3EntityGUIPageLayoutType::kPadRight, std::move(padding[2]));
        m_layoutType->SetPadding(RV3EntityGUIPageLayoutType::kPadBottom, std::move(padding[3]));
    }
    if (FindInputKey(definition, "caretshader")) definition.Scan("%s", &m_caretShaderName);
    if (FindInputKey(definition, "caretcolour")) definition.GetChildColor(m_caretColour);
}

std::unique_ptr<RV3EntityBase> RV3EntityGUIInputType::CreateInstance() {
    return std::make_unique<RV3EntityGUIInput>(this);
}
