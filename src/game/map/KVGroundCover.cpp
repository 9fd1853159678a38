#include "game/map/KVGroundCover.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"

KVGroundCover::KVGroundCover(RV3App* app, RV3ConfigNode& definition)
    : m_app(app), m_name(definition.GetAttribute("name")) {
    if (m_name.empty() || m_name.find_first_of("/\\:") != std::string::npos || m_name.find("..") != std::string::npos)
        RV3_THROW(RV3Exception, FormatString("Invalid ground cover name: %s", m_name.c_str()), "KVGroundCover");
}
