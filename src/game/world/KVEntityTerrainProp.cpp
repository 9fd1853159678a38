/*
 * Keeps a placed map object up to date: its fade, the light it takes from the terrain, and its
 * world matrix. Placement arrives through SetPlacement, directly or from a map record, and only
 * marks the matrix stale; Think rebuilds it on the next frame and passes it to the graphics. Light
 * works in two stages, a sampled target and a blend towards it over later frames.
 */
#include "game/world/KVEntityTerrainProp.h"

#include <algorithm>
#include <string>

#include "game/world/KVEntityTerrainPropType.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldGround.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/sound/RV3SoundHandle3D.h"

KVEntityTerrainProp::KVEntityTerrainProp(RV3App* app, KVEntityTerrainPropType* type)
    : KVWorldObject(app), RV3EntityBase(type) {
    gfx9::D3DXMatrixIdentity(&m_world);
    // The qualified name shows that this class's Reset runs, since a constructor does not dispatch
    // to a derived override.
    KVEntityTerrainProp::Reset();
}

KVEntityTerrainProp::~KVEntityTerrainProp() = default;

void KVEntityTerrainProp::Reset() { m_lightSampleTime = 0.0f; }

KVEntityTerrainPropType* KVEntityTerrainProp::GetPropType() const {
    return static_cast<KVEntityTerrainPropType*>(GetType());
}

void KVEntityTerrainProp::SetPlacement(const RV3Vector& position, const std::array<float, 3>& scale, float rotation,
                                       float height) {
    m_position = position;
    m_scale = scale;
    m_rotation = rotation;
    m_height = height;
    // Without this mark UpdateTransform returns early and the prop stays drawn at its old place.
    m_transformDirty = true;
}

void KVEntityTerrainProp::ReadMapRecord(const KVMapFile::Prop& record) {
    // A record without an ID leaves the present one in place.
    if (record.hasId) SetID(record.objectId);
    SetPlacement(RV3Vector(record.position.x, record.position.z), record.scale, record.rotation, record.height);
    m_styleBit1 = record.renderFlag1;
    m_styleBit2 = record.renderFlag2;
}

void KVEntityTerrainProp::WriteMapRecord(KVMapFile::Prop& record) const {
    // Without a type the record's two names stay as the caller left them.
    if (const KVEntityTerrainPropType* type = GetPropType()) {
        record.className = type->GetClassName();
        record.typeName = type->GetTypeName();
    }
    record.hasId = true;
    record.objectId = GetID();
    record.position = {m_position.x, m_position.y};
    record.scale = m_scale;
    record.rotation = m_rotation;
    record.height = m_height;
    record.renderFlag1 = m_styleBit1;
    record.renderFlag2 = m_styleBit2;
}

RV3VRect KVEntityTerrainProp::GetBounds() const {
    return RV3VRect{m_position.x - 0.5f, m_position.y - 0.5f, m_position.x + 0.5f, m_position.y + 0.5f};
}

// The plane's second coordinate becomes world x and its first becomes world z, matching the
// translation in UpdateTransform.
RV3Vector3D KVEntityTerrainProp::GetPosition3D(int32_t, int32_t) { return RV3Vector3D(m_position.y, m_height, m_position.x); }

int KVEntityTerrainProp::PositionSound(RV3SoundHandle3D& sound) {
    sound.SetPosition(GetPosition3D(0, 0));
    return 1;
}

void KVEntityTerrainProp::Think() {
    KVWorldContext* world = GetWorld();
    // Particles advance in real milliseconds and only while fully shown, whereas the mesh below
    // runs on game time in seconds. Without a world neither moves, but the fade goes on.
    if (m_fadeState == kShown && world)
        for (const auto& particles : m_particles) particles->Think(world->Clock().GetFrameTime().realMs);
    Fade(GetFrameAge());
    SampleLight();
    if (m_lightBlending) m_lightBlending = BlendTerrainLight(m_light, m_targetLight, false);
    UpdateTransform();
    if (m_mesh && world) m_mesh->Think(world->Clock().GetFrameTime().gameMs / 1000.0f);
}

void KVEntityTerrainProp::Fade(float dt) {
    switch (m_fadeState) {
    case kFadingIn:
        // A step of 0.05 adds 0.25 to the opacity; the clamp lets the next line detect the end.
        m_opacity = std::min(m_opacity + dt / kFadeTime, 1.0f);
        if (m_opacity >= 1.0f) m_fadeState = kShown;
        break;
    case kFadingOutShown:
    // Both states fade alike and differ only in the state they end in.
    case kFadingOutHidden:
        m_opacity = std::max(m_opacity - dt / kFadeTime, 0.0f);
        if (m_opacity <= 0.0f) m_fadeState = m_fadeState == kFadingOutShown ? kShown : kHidden;
        break;
    default: break;
    }
}

void KVEntityTerrainProp::SampleLight() {
    KVWorldContext* world = GetWorld();
    if (!world) return;
    const float day = world->Clock().GetGameDay();
    // The ID shortens the wait: with ID 10000 and a sample on day 10, the next comes once day +
    // 0.5 - 10 exceeds 6, just after day 15.5.
    if (day + static_cast<float>(GetID()) / 20000.0f - m_lightSampleTime <= kLightSampleDays) return;
    uint32_t column = 0, row = 0;
    int32_t  cell = 0;
    world->Ground().GetPatchCell(m_position.x, m_position.y, column, row, cell, 16);
    m_targetLight = SampleTerrainLight(m_position, world->Ground().GetWorldPatch(column, row));
    m_lightBlending = true;
    m_lightSampleTime = day;
}

void KVEntityTerrainProp::UpdateTransform() {
    if (!m_transformDirty) return;
    gfx9::D3DXMATRIX scale(m_scale[0], 0, 0, 0, 0, m_scale[1], 0, 0, 0, 0, m_scale[2], 0, 0, 0, 0, 1);
    gfx9::D3DXMATRIX rotation;
    const gfx9::D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    gfx9::D3DXMatrixRotationAxis(&rotation, &up, m_rotation);
    gfx9::D3DXMatrixMultiply(&m_world, &scale, &rotation);
    // The position is written into the finished product, so neither scale nor rotation affects it.
    m_world(3, 0) = m_position.y;
    m_world(3, 1) = m_height;
    m_world(3, 2) = m_position.x;
    PlaceGraphics();
    m_transformDirty = false;
}
