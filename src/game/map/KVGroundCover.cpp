#include "game/map/KVGroundCover.h"

#include "rv3/entities/RV3ConfigNode.h"

KVGroundCover::KVGroundCover(RV3App* app, RV3ConfigNode& definition)
    : m_app(app), m_name(definition.GetAttribute("name")) {}
