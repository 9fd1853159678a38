#pragma once
// One element of a scene type: the entity the scene creates as its child,
// the expressions that place and size it (evaluated with the child as
// context, so they may read its own and its parent's variables), its name
// and its depth among the scene's children.
//
// Read from a "guielement" child of the scene's definition:
//   ent          the element's type: two words (class and type); required
//   pos          four expressions x, y, w, h
//   x, y, w, h   one expression each, read only where "pos" gave none
//   name, depth  the child's name and depth (0; also for a depth that is no number)
// A missing x or y counts as 0, a missing w or h as 1.

#include <memory>
#include <string>

#include "rv3/entities/RV3EntityTypeKey.h"
#include "rv3/types/RV3ExpressionNode.h"

class RV3ConfigNode;
class RV3EntityGUIWindow;
class RV3ExpressionManager;

struct RV3GUIElementLayout {
    // The entry of a "guielement" node; null when the node names no entity.
    static std::unique_ptr<RV3GUIElementLayout> Read(RV3ConfigNode& node, RV3ExpressionManager* expressions);

    // Sets the window's position (y, then x evaluated) and then its size (h, then w).
    void Place(RV3EntityGUIWindow& window) const;

    RV3EntityTypeKey                   entity;
    std::unique_ptr<RV3ExpressionNode> x;
    std::unique_ptr<RV3ExpressionNode> y;
    std::unique_ptr<RV3ExpressionNode> w;
    std::unique_ptr<RV3ExpressionNode> h;
    std::string                        name;
    float                              depth = 0.0f;
};
