#include "game/session/LoadItem.h"

int LoadItem::RunToEnd(float* progress) {
    while (!IsDone())
        if (Step(progress) != 1) return 0;
    return 1;
}
