/*
 * Turns a configuration node into a layout entry and applies that entry to a window. Read rewinds
 * the node before each lookup, so the keys may stand in any order. Place evaluates the stored
 * expressions against the window it is given and keeps no result, so it can be called again when
 * the values they read have changed.
 */
#include "rv3/gui/RV3GUIElementLayout.h"

#include <cmath>

#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/types/RV3ExpressionManager.h"

namespace {

float EvaluateFor(const std::unique_ptr<RV3ExpressionNode>& expression, RV3EntityGUIWindow& window) {
    return expression ? expression->Evaluate(&window, nullptr) : 0.0f;
}

}  // namespace

std::unique_ptr<RV3GUIElementLayout> RV3GUIElementLayout::Read(RV3ConfigNode& node, RV3ExpressionManager* expressions) {
    node.Rewind();
    if (!node.FindChild("ent")) return nullptr;
    auto layout = std::make_unique<RV3GUIElementLayout>();
    node.GetChildEntityType(layout->entity);

    node.Rewind();
    if (node.FindChild("pos")) {
        std::unique_ptr<RV3ExpressionNode> four[4];
        // The expressions go to a local array first and are moved only on success, so a failed
        // read leaves all four members null for the single keys to fill.
        if (node.GetChildExpressions(four, 4)) {
            layout->x = std::move(four[0]);
            layout->y = std::move(four[1]);
            layout->w = std::move(four[2]);
            layout->h = std::move(four[3]);
        }
    }
    const struct {
        const char*                         key;
        std::unique_ptr<RV3ExpressionNode>* member;
    } single[] = {{"x", &layout->x}, {"y", &layout->y}, {"w", &layout->w}, {"h", &layout->h}};
    for (const auto& entry : single) {
        node.Rewind();
        if (!*entry.member && node.FindChild(entry.key)) node.GetChildExpressions(entry.member, 1);
    }
    // Only w and h need a default, since a null x or y already evaluates to 0. With a null manager
    // they stay null too, and Place then gives a size of 0.
    for (std::unique_ptr<RV3ExpressionNode>* side : {&layout->w, &layout->h})
        if (!*side && expressions) *side = expressions->CompileExpression("1");

    node.Rewind();
    if (node.FindChild("name")) node.Scan("%s", &layout->name);
    node.Rewind();
    if (node.FindChild("depth")) node.Scan("%f", &layout->depth);
    // Depths order the elements; a depth that is no number would leave no order.
    if (std::isnan(layout->depth)) layout->depth = 0.0f;
    node.Rewind();
    return layout;
}

void RV3GUIElementLayout::Place(RV3EntityGUIWindow& window) const {
    const float top = EvaluateFor(y, window);
    const float left = EvaluateFor(x, window);
    window.SetPos(left, top);
    // The position is already set here, so size expressions can read it; an x or y expression that
    // reads the window's size saw the size from before this call.
    const float height = EvaluateFor(h, window);
    const float width = EvaluateFor(w, window);
    window.SetSize(width, height);
}
