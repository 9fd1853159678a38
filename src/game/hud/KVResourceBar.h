#pragma once
// The resource bar of the game scene: the player's treasury figures and the
// day counter. The scene hands it the faction's values every frame; its text,
// icons and highlights come with the HUD (until then it shows nothing).

#include <cstdint>

class KVEntityGameScene;

class KVResourceBar {
public:
    explicit KVResourceBar(KVEntityGameScene* scene = nullptr) : scene(scene) {}
    virtual ~KVResourceBar();
    KVResourceBar(const KVResourceBar&) = delete;
    KVResourceBar& operator=(const KVResourceBar&) = delete;

    // Builds the bar's text element and icons; once, from the scene's Init.
    virtual void Init() {}
    // Places the bar for the scene's size.
    virtual void Layout() {}
    // The two values of entry index; immediate shows them at once.
    virtual void SetValues(int32_t index, float value1, float value2, bool immediate) {
        (void)index, (void)value1, (void)value2, (void)immediate;
    }
    // Once a frame after SetValues.
    virtual void Update() {}

    KVEntityGameScene* scene = nullptr;  // not owned
};
