#pragma once
// A resizable bordered panel: its type's texture cut into three columns and
// three rows. Corners keep their size; edges and centre are stretched or
// tiled to the frame's current size. The quads are rebuilt whenever the size
// or position changes and drawn by the sprite group in one batch.

#include "rv3/gui/RV3EntityGUISpriteGroup.h"

class RV3EntityGUIFrameType;

class RV3EntityGUIFrame : public RV3EntityGUISpriteGroup {
public:
    // Keeps the type, which must outlive the entity.
    explicit RV3EntityGUIFrame(RV3EntityBaseType* type);

    // The element's, only when both the variable and the value are given.
    bool ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) override;
    // Rebuilds when marked for upload or moved or resized, then thinks as a sprite group.
    void Think(float frameMs) override;
    // The sprite group's drawing; answers 1.
    int Draw() override;
    // Builds the quads, then initialises as an element.
    bool Init() override;

    // Replaces the quads from the type and the current size; true.
    bool Build();
    // Corners and edges outside the rectangle (the centre fills it) or inside; rebuilt at the next Think.
    void SetBordersOutside(bool outside);
    bool GetBordersOutside() const { return m_bordersOutside; }

    RV3EntityGUIFrameType* GetFrameType() const;

private:
    bool m_bordersOutside = false;
};
