#include "game/audio/KVSoundDesigner.h"

KVSoundDesigner::~KVSoundDesigner() = default;
