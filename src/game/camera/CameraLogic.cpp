#include "game/camera/CameraLogic.h"

#include <cmath>

#include "game/session/KVGame.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3PropertySerializer.h"

template class RV3BoundSerializerBase<CameraLogic>;

namespace {

// Holds a coordinate between the first and the last patch index of its axis
// scaled to map units: the lower bound first, then the upper. A coordinate
// that is no number (a damaged saved game's) takes the lower bound.
float HoldOnAxis(float value, uint32_t firstPatch, uint32_t lastPatch, uint32_t samples, float spacing) {
    const float unit = static_cast<float>(samples) * spacing;
    const float low = static_cast<float>(firstPatch) * unit, high = static_cast<float>(lastPatch) * unit;
    value = value >= low ? value : low;
    return value <= high ? value : high;
}

}  // namespace

void CameraLogic::SetMapPosition(const RV3Vector& point) {
    m_mapPosition = point;
    const RV3TerrainEngine* terrain = m_game ? m_game->GetTerrain() : nullptr;
    // Without patches the terrain has no extent to keep the point in.
    if (terrain && !terrain->patches.empty()) {
        m_mapPosition.x = HoldOnAxis(point.x, terrain->minColumn, terrain->maxColumn, terrain->samplesX, terrain->spacing);
        m_mapPosition.y = HoldOnAxis(point.y, terrain->minRow, terrain->maxRow, terrain->samplesY, terrain->spacing);
    }
    m_dirty = 1;
}

RV3Camera* CameraLogic::GetGameCamera() const { return m_game ? m_game->GetCamera() : nullptr; }

void CameraLogic::SetAngle(float angle) {
    m_angle = angle;
    m_direction = RV3Vector(std::cos(angle), std::sin(angle));
    m_dirty = 1;
}

void CameraLogic::SetNormalizedZoom(float normalizedZoom) {
    m_normalizedZoom = normalizedZoom;
    m_zoom = std::pow(m_zoomBase, normalizedZoom);
    m_dirty = 1;
}

namespace {

auto FocusPoint(CameraLogic& camera) {
    return RV3Serializer<RV3Vector>().BindProperty(
        MakePropertySerializer<RV3Vector>(&camera, &CameraLogic::GetMapPosition, &CameraLogic::SetMapPosition));
}

auto Angle(CameraLogic& camera) {
    return RV3Serializer<float>().BindProperty(
        MakePropertySerializer<float>(&camera, &CameraLogic::GetAngle, &CameraLogic::SetAngle));
}

auto ZoomPosition(CameraLogic& camera) {
    return RV3Serializer<float>().BindProperty(
        MakePropertySerializer<float>(&camera, &CameraLogic::GetNormalizedZoom, &CameraLogic::SetNormalizedZoom));
}

}  // namespace

void CameraLogic::WriteRow(const wchar_t* name, RV3XMLTree& scenario) {
    MakeBoundSerializer(this).WriteElementNotify(name, scenario);
}

void CameraLogic::ReadRow(const wchar_t* name, const RV3XMLTree& scenario) {
    MakeBoundSerializer(this).ReadElementNotify(name, scenario);
}

void RV3BoundSerializer<CameraLogic>::WriteXML(RV3XMLTree& tree) {
    FocusPoint(*m_value).WriteElementNotify(L"focuspt", tree);
    Angle(*m_value).WriteElementNotify(L"angle", tree);
    ZoomPosition(*m_value).WriteElementNotify(L"zoomposlinear", tree);
}

void RV3BoundSerializer<CameraLogic>::ReadXML(const RV3XMLTree& tree) {
    FocusPoint(*m_value).ReadElementNotify(L"focuspt", tree);
    Angle(*m_value).ReadElementNotify(L"angle", tree);
    ZoomPosition(*m_value).ReadElementNotify(L"zoomposlinear", tree);
}
