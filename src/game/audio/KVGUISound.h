#pragma once
// One interface sound: the sound group of one of the 16 interface events
// (clicks, links, news, alerts, command feedback) and a volume added when it
// plays. "gui sounds.xnt" defines each type once; the sound designer keeps
// the definitions by type and plays them.

#include <cstdint>
#include <string>

class KVSoundDesigner;
class KVSoundGroup;
class RV3ConfigNode;

class KVGUISound {
public:
    static constexpr int32_t kTypeCount = 16;
    // The answer for an unknown key, and what callers pass for no sound (not 16).
    static constexpr int32_t kNone = 17;

    explicit KVGUISound(KVSoundDesigner& designer) : designer(designer) {}

    // Reads a "guisound" element: 1, or 0 for none. Raises "Error
    // initializing gui sound. Soundtype not recognized." for an unknown type
    // and "Sound Group not found: %s" for a group the cache did not define.
    int Load(RV3ConfigNode* node);

    int32_t GetType() const { return type; }
    KVSoundGroup* GetGroup() const { return group; }
    float GetVolume() const { return volume; }

    // The type of a key ("buttondefault" to "commanderror") in any letter case, or kNone.
    static int32_t FindType(const std::string& key);

private:
    KVSoundDesigner& designer;
    int32_t          type = kNone;
    KVSoundGroup*    group = nullptr;  // the designer's
    float            volume = 0.0f;
};
