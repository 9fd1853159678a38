#pragma once
// The argument types of the sound commands: the sound channel a command acts
// on, written by its name, and the switch that says whether the names after
// it are sound names or sound classes.

#include <cstdint>
#include <string>

#include "rv3/types/RV3BoundSerializerBase.h"

namespace SoundScripts {

// The sound channel: every sound, or one of the sound manager's groups.
enum SoundEngine : int32_t { kAll = 0, kMusic = 1, kObjects = 2, kAtmos = 3, kGui = 4, kCutscene = 5 };

// "all" (also "master"), "music", "objects", "atmos", "gui", "cutscene", matched
// exactly; any other text raises RV3ScriptException "Unnown Sound Engine".
SoundEngine SoundEngineFromString(const std::wstring& text);
// The channel's name ("all" for 0); a value outside 0-5 raises as above.
std::wstring SoundEngineToString(SoundEngine value);

}  // namespace SoundScripts

// Whether the names that follow are sound names (0, "name") or sound classes (1, "class").
enum KVNameClass : int32_t { kNameClassName = 0, kNameClassClass = 1 };

template <>
class RV3BoundSerializer<SoundScripts::SoundEngine> : public RV3BoundSerializerBase<SoundScripts::SoundEngine> {
public:
    using RV3BoundSerializerBase<SoundScripts::SoundEngine>::RV3BoundSerializerBase;

    void ToString(std::wstring& out) override;
    void FromString(const RV3StringRef& text) override;
};

// The switch has a text form only on a command line: "name" or "class", read
// as an optional word when a default is installed (another word stays for
// the next argument) and always written, also at the default.
template <>
class RV3BoundSerializer<KVNameClass> : public RV3BoundSerializerBase<KVNameClass> {
public:
    using RV3BoundSerializerBase<KVNameClass>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    // A word other than "name" or "class" raises "Neither name nor class
    // specified." (the end of the line its own error) unless a default is
    // installed: then the word is given back and the default taken.
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVSoundScripts.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<SoundScripts::SoundEngine>;
extern template class RV3BoundSerializerBase<KVNameClass>;
