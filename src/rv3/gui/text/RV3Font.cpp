/*
 * Reads a font selection from a definition node and resolves it to a sized font on request. The
 * family is looked up while reading, but style and pixel size are worked out at each GetSizedFont
 * call, so changes to the public fields in between take effect.
 */
#include "rv3/gui/text/RV3Font.h"

#include <cmath>
#include <string>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/gui/text/RV3FontFamily.h"
#include "rv3/gui/text/RV3FontManager.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

// The current child of that name, searched from the node's first child.
RV3ConfigNode* FontChild(RV3ConfigNode& node, const char* name) {
    node.Rewind();
    return node.FindChild(name) ? node.CurrentChild() : nullptr;
}

std::string FontChildText(RV3ConfigNode& node, const char* name) {
    std::string text;
    // A missing child and an empty one both give empty text, so the constructor tests for presence
    // before it asks for the text.
    if (RV3ConfigNode* child = FontChild(node, name)) child->GetValues(&text, RV3ValueString, sizeof(std::string), 1);
    return text;
}

void ReadFontSwitch(RV3ConfigNode& node, const char* name, bool& value) {
    // Without the child, value is left untouched and the field's default survives.
    if (RV3ConfigNode* child = FontChild(node, name)) child->GetValues(&value, RV3ValueBool, 1, 1);
}

}  // namespace

RV3Font::RV3Font(RV3FontFamily* family_, int32_t pixelSize_, const RV3ColourRamp& colour_, float scale_, bool bold_,
                 bool italic_, bool underline_, bool strikethrough_)
    : family(family_), scale(scale_), pixelSize(pixelSize_), colour(colour_), bold(bold_), italic(italic_),
      underline(underline_), strikethrough(strikethrough_) {}

RV3Font::RV3Font(RV3FontManager& fonts, RV3ConfigNode& node) {
    if (FontChild(node, "family")) family = fonts.GetFontFamily(FontChildText(node, "family"));
    if (RV3ConfigNode* child = FontChild(node, "size")) child->GetValues(&scale, RV3ValueFloat, sizeof(float), 1);
    if (RV3ConfigNode* child = FontChild(node, "emheight")) child->GetValues(&pixelSize, RV3ValueInt, sizeof(int32_t), 1);
    if (FontChild(node, "colour"))
        colour.Parse(FontChildText(node, "colour"));
    else if (FontChild(node, "color"))
        colour.Parse(FontChildText(node, "color"));
    ReadFontSwitch(node, "bold", bold);
    ReadFontSwitch(node, "italic", italic);
    ReadFontSwitch(node, "underline", underline);
    ReadFontSwitch(node, "strikethrough", strikethrough);
}

RV3SizedFont* RV3Font::GetSizedFont() const {
    const int wanted = bold && italic ? RV3FontFamily::kBoldItalic
                       : bold         ? RV3FontFamily::kBold
                       : italic       ? RV3FontFamily::kItalic
                                      : RV3FontFamily::kRegular;
    // A missing family and a family without faces both end as a null style, so one throw covers
    // both.
    RV3FontStyle* style = family ? family->StyleWithFace(wanted) : nullptr;
    if (!style)
        RV3_THROW(RV3FontManagerException, "Couldn't find font family: " + (family ? family->name : std::string()),
                  "RV3Font");
    // Through the unsigned cast a negative pixel size becomes huge and meets the upper cap: -1 at
    // scale 1 gives 2048. An ordinary 12 at scale 1.3 gives 15.6, cut to 15.
    const float size = static_cast<float>(static_cast<uint32_t>(pixelSize)) * scale;
    int32_t pixels = kMaxPixelSize;
    // The negated test is also true for NaN, which therefore takes the cap and never reaches the
    // integer cast, where it would be undefined.
    if (!(size < static_cast<float>(kMaxPixelSize))) pixels = kMaxPixelSize;
    else if (size < 1.0f) pixels = 1;
    else pixels = static_cast<int32_t>(size);
    return style->GetSizedFont(pixels);
}
