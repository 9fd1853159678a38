/*
 * Answers sound queries: the level of a class, 0 for one outside m_soundLevels, and the brigade's
 * own position.
 */
#include "game/brigades/KVBrigade.h"

float KVBrigade::GetSoundAmount(int32_t soundClass) {
    return soundClass >= 0 && static_cast<std::size_t>(soundClass) < m_soundLevels.size() ? GetSoundLevel(soundClass)
                                                                                           : 0.0f;
}

RV3Vector3D KVBrigade::GetSoundPosition(int32_t, KVSoundGroup*) { return GetPosition3D(0, 0); }
