#pragma once
// The order in which the windows are offered one input event. The walk has
// three phases: the window under the cursor and its ancestors up to an
// anchor (the window where the cursor's branch meets the focus path), then
// the focus leaf and its ancestors up to the first modal window, then one
// step without a window for the global callbacks. A modal window on the
// focus path below the anchor skips the cursor phase, so windows beside a
// modal dialog never see the event.
//
// The caller keeps the iterator on its stack for one event: Begin, then
// read phase and current, Advance, until phase is PhaseEnd. The walk only
// reads the tree; it assumes the tree does not change while it runs.

#include <cstdint>

#include "rv3/core/RV3Vector.h"

class RV3EntityGUIWindow;
class RV3InputManager;

// The phase in which a window, or no window, is offered an event.
enum RV3WindowIteratorPhase : int32_t {
    PhaseCursor = 0,  // a window under or above the cursor
    PhaseFocus  = 1,  // a window on the focus path
    PhaseGlobal = 2,  // no window: the global callbacks
    PhaseEnd    = 3,  // the walk is over
};

class RV3WindowIterator {
public:
    // Starts a walk for the manager's application and moves to its first step.
    void Begin(RV3InputManager* inputManager);
    // Moves to the next step.
    void Advance();
    // Starts the focus phase at the focus leaf, passing over hidden and disabled windows.
    void EnterFocusPhase();

    RV3WindowIteratorPhase phase     = PhaseEnd;
    RV3EntityGUIWindow*    anchor    = nullptr;  // top of the cursor phase
    RV3EntityGUIWindow*    focusLeaf = nullptr;  // first window of the focus phase
    RV3EntityGUIWindow*    current   = nullptr;  // this step's window; null in the global phase
    RV3InputManager*       manager   = nullptr;

private:
    void AdvanceCursor();
    void AdvanceFocus();
    // From current upward to the first window that accepts the cursor; the anchor is taken untested.
    void SearchUpFromCurrent();
    // Visible, enabled, and the cursor lies in it.
    bool AcceptsCursor(const RV3EntityGUIWindow& window) const;
    RV3Vector CursorPosition() const;
};
