/*
 * Creates the one shared console state on the first Get call.
 */
#include "rv3/script/RV3ConsoleState.h"

RV3ConsoleState& RV3ConsoleState::Get() {
    static RV3ConsoleState state;
    return state;
}
