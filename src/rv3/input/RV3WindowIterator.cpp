/*
 * Finds each next window by following parent links from a starting point that Begin works out
 * once. Begin fixes the anchor and the focus leaf from the cursor position and the focus chain,
 * and Advance then moves according to the phase, so Begin has to run first. The anchor ends the
 * cursor walk and also lies on the way up from the focus leaf, so one window can be offered in
 * both phases.
 */
#include "rv3/input/RV3WindowIterator.h"

#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/input/RV3InputHost.h"
#include "rv3/input/RV3InputManager.h"

namespace {

bool VisibleAndEnabled(const RV3EntityGUIWindow& window) { return window.IsVisible() && !window.IsDisabled(); }

}  // namespace

void RV3WindowIterator::Begin(RV3InputManager* inputManager) {
    phase = PhaseCursor;
    manager = inputManager;
    anchor = nullptr;
    focusLeaf = nullptr;
    RV3InputHost* app = manager ? manager->GetApp() : nullptr;
    RV3EntityGUIWindow* root = app ? app->GetRootWindow() : nullptr;

    current = root ? root->HitTest(CursorPosition()) : nullptr;
    // With nothing under the cursor the anchor stays null and only the root's focus chain is
    // walked. Without a root the leaf is null too, and the walk goes straight to the global phase.
    if (!current) {
        focusLeaf = root ? root->GetFocusLeaf() : nullptr;
        EnterFocusPhase();
        return;
    }

    for (RV3EntityGUIWindow* window = current->FindFocusJoin(); window && !anchor; window = window->GetParent())
        if (AcceptsCursor(*window)) anchor = window;
    // The root serves as anchor even when it does not accept the cursor, so the upward walk has an
    // end.
    if (!anchor) anchor = root;

    // Only windows below the anchor count; a modal anchor still gets its cursor phase.
    bool modalBelow = false;
    focusLeaf = anchor;
    while (RV3EntityGUIWindow* next = focusLeaf->GetFocusedChild()) {
        focusLeaf = next;
        modalBelow = modalBelow || next->IsModal();
    }
    if (modalBelow) {
        EnterFocusPhase();
        return;
    }
    if (current != anchor) SearchUpFromCurrent();
}

void RV3WindowIterator::Advance() {
    switch (phase) {
    case PhaseCursor: AdvanceCursor(); break;
    case PhaseFocus: AdvanceFocus(); break;
    case PhaseGlobal: phase = PhaseEnd; break;
    case PhaseEnd: break;
    }
}

void RV3WindowIterator::EnterFocusPhase() {
    phase = PhaseFocus;
    current = focusLeaf;
    // A hidden or disabled leaf is stepped over by AdvanceFocus, unless it is modal: then the
    // focus phase ends at once.
    if (current && VisibleAndEnabled(*current)) return;
    AdvanceFocus();
}

void RV3WindowIterator::AdvanceCursor() {
    if (current == anchor || !current) {
        EnterFocusPhase();
        return;
    }
    current = current->GetParent();
    if (current != anchor) SearchUpFromCurrent();
}

void RV3WindowIterator::AdvanceFocus() {
    // A modal window is the last one offered. The loop below stops at a modal ancestor even if it
    // is hidden or disabled, and the test after it then ends the phase instead of passing on to
    // windows behind it.
    if (current && !current->IsModal()) {
        current = current->GetParent();
        while (current && !current->IsModal() && !VisibleAndEnabled(*current)) current = current->GetParent();
    } else {
        current = nullptr;
    }
    if (!current || !VisibleAndEnabled(*current)) {
        current = nullptr;
        phase = PhaseGlobal;
    }
}

void RV3WindowIterator::SearchUpFromCurrent() {
    while (current && !AcceptsCursor(*current)) {
        current = current->GetParent();
        if (current == anchor) return;
    }
    // Only a window outside the anchor's subtree runs off the top; the anchor ends the phase then.
    if (!current) current = anchor;
}

bool RV3WindowIterator::AcceptsCursor(const RV3EntityGUIWindow& window) const {
    return VisibleAndEnabled(window) && window.ContainsScreenPoint(CursorPosition());
}

RV3Vector RV3WindowIterator::CursorPosition() const {
    RV3InputHost* app = manager ? manager->GetApp() : nullptr;
    return app ? app->GetCursorManager().GetClipPosition() : RV3Vector(0.0f, 0.0f);
}
