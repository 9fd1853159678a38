/*
 * Creates the shared console state on first use, thread-safely.
 */
#include "rv3/gui/RV3ConsoleState.h"

RV3ConsoleState& RV3ConsoleState::Get() {
    static RV3ConsoleState state;
    return state;
}
