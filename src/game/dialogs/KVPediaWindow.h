#pragma once
// The encyclopedia: articles of the game's text table with a back and
// forward history. Declared here is what the dialog manager calls; the
// articles' rendering and the history come with the window itself.

#include <cstdint>

#include "game/dialogs/KVDialogBase.h"

class KVPediaWindow : public KVDialogBase {
public:
    explicit KVPediaWindow(RV3EntityBaseType* type) : KVDialogBase(type) {}

    // Shows the article of that game text (0: the home article) and records it in the history.
    virtual void OpenArticle(int32_t index) = 0;
};
