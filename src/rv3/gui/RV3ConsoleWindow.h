#pragma once
// The console: a scene in which lines of script are typed and run. Its own
// state and behaviour are not built yet; it draws, thinks and answers as a
// scene does.

#include "rv3/gui/RV3EntityGUIScene.h"

class RV3ConsoleWindow : public RV3EntityGUIScene {
public:
    // Keeps the type, which must outlive the console.
    explicit RV3ConsoleWindow(RV3EntityBaseType* type) : RV3EntityGUIScene(type) {}
};
