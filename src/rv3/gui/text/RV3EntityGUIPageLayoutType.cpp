/*
 * Turns a page definition into the settings that pages read, and makes the pages. The constructor
 * compiles a default em size, then, when a definition is given, looks up each key separately and
 * overwrites just the members whose key is present, so defaults stand for the rest. The two bar
 * types are handed out by address, and a new page receives a pointer to this type.
 */
#include "rv3/gui/text/RV3EntityGUIPageLayoutType.h"

#include <string>

#include "platform/DebugOutput.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/types/RV3ExpressionManager.h"

namespace {


// Rewinding before the search makes the order of keys in the definition irrelevant. A found child
// stays current, and the read that follows each call depends on that.
bool FindPageKey(RV3ConfigNode& definition, const char* key) {
    definition.Rewind();
    return definition.FindChild(key) != 0;
}

// The index found is the mode stored, so kModes must keep the order of kBarNormal, kBarAlwaysOn
// and kBarAlwaysOff: "alwaysoff" gives 2. Other text raises, including a different letter case.
int32_t PageBarMode(const std::string& text) {
    static const char* const kModes[] = {"normal", "alwayson", "alwaysoff"};
    for (int32_t mode = 0; mode < 3; ++mode)
        if (text == kModes[mode]) return mode;
    RV3_THROW(RV3Exception, "Unknown scrollbar mode: " + text, "GUI\\RV3EntityGUIPageLayout");
}

}  // namespace

RV3EntityGUIPageLayoutType::RV3EntityGUIPageLayoutType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityGUIElementType(app, definition) {
    RV3ExpressionManager* expressions = app ? app->GetExpressionManager() : nullptr;
    // Compiled before the definition is read, so that an "emsize" key can replace it. With no
    // expression manager it stays null.
    if (expressions) m_emSize = expressions->CompileExpression("1");
    // The note is for the authors of page types: a type made in code (an input's own
    // page, which sets its first-line correction next) has no definition to mend.
    if (definition) {
        ReadDefinition(*definition);
        definition->Rewind();
        if (!m_firstLineCorrect) plat::DebugOutput(std::string("TODO: Deprecate page layouts with firstlinecorrect\n"));
    }
}

RV3EntityGUIPageLayoutType::~RV3EntityGUIPageLayoutType() { FlushResources(); }

void RV3EntityGUIPageLayoutType::ReadDefinition(RV3ConfigNode& definition) {
    if (FindPageKey(definition, "text"))
        RV3_THROW(RV3Exception,
                  std::string("'text' property of RV3EntityGUPageLayout is deprecated.  Use 'string' instead."),
                  "GUI\\RV3EntityGUIPageLayout");
    if (FindPageKey(definition, "string")) definition.Scan("%s", &m_string);
    if (FindPageKey(definition, "font")) {
        RV3GUIHost* host = GUIHostOf(m_app);
        RV3FontManager* fonts = host ? host->GetFonts() : nullptr;
        if (fonts && definition.CurrentChild()) m_font = RV3Font(*fonts, *definition.CurrentChild());
    }
    if (FindPageKey(definition, "emsize")) definition.GetChildExpressions(&m_emSize, 1);
    // Fills the array in the order of the Padding enum, where bottom comes before right: for 1, 2,
    // 3, 4 the bottom is 3 and the right is 4.
    if (FindPageKey(definition, "padding")) definition.GetChildExpressions(m_padding.data(), 4);
    if (FindPageKey(definition, "wrap")) definition.Scan("%b", &m_wrap);
    if (FindPageKey(definition, "vertbarleft")) definition.Scan("%b", &m_vertBarLeft);
    if (FindPageKey(definition, "scroll")) definition.Scan("%b", &m_scroll);
    if (FindPageKey(definition, "firstlinecorrect")) definition.Scan("%b", &m_firstLineCorrect);
    if (FindPageKey(definition, "scale")) definition.Scan("%f", &m_scale);
    if (FindPageKey(definition, "vertbar")) definition.GetChildEntityType(m_vertBar);
    if (FindPageKey(definition, "horzbar")) definition.GetChildEntityType(m_horzBar);
    std::string mode;
    // A key that is present but fails to scan skips PageBarMode, so the mode keeps its default
    // instead of raising.
    if (FindPageKey(definition, "vertbarmode") && definition.Scan("%s", &mode)) m_vertBarMode = PageBarMode(mode);
    if (FindPageKey(definition, "horzbarmode") && definition.Scan("%s", &mode)) m_horzBarMode = PageBarMode(mode);
}

void RV3EntityGUIPageLayoutType::ListContainedTypes(std::vector<RV3ContainedType>& parts) const {
    parts.push_back({&m_vertBar, kRV3ClassGSCR});
    parts.push_back({&m_horzBar, kRV3ClassGSCR});
}

std::unique_ptr<RV3EntityBase> RV3EntityGUIPageLayoutType::CreateInstance() {
    return std::make_unique<RV3EntityGUIPageLayout>(this);
}
