#pragma once
// The quick-select bar of the game scene: the buttons of the game's ten
// quick-select groups and their keys. Its buttons, bindings and per-frame
// checks come with the HUD (until then it shows nothing).

class KVEntityGameScene;

class KVSelectBar {
public:
    explicit KVSelectBar(KVEntityGameScene* scene = nullptr) : scene(scene) {}
    virtual ~KVSelectBar();
    KVSelectBar(const KVSelectBar&) = delete;
    KVSelectBar& operator=(const KVSelectBar&) = delete;

    // Builds the buttons and bindings; once, from the scene's Init.
    virtual void Init() {}
    // Places the buttons for the scene's size.
    virtual void Layout() {}
    // Once a frame: re-checks one group in turn.
    virtual void Think() {}

    KVEntityGameScene* scene = nullptr;  // not owned
};
