#pragma once
// The camera controller of the game: the map point it looks at, its view
// angle and its zoom, which moves and saved games set through the setters
// below so that the camera's transform is rebuilt after any change. It is
// the session's camera (KVGameCamera): the move that jumps or glides it to a
// point is declared there, and it writes its own scenario row. Its actions,
// input, zoom path and transform come with the camera.
//
// The zoom is a distance along the camera's zoom path; the normalized zoom is
// its logarithm to the zoom base (zoom = zoom base ^ normalized zoom), the
// linear position saved games keep.

#include <cstdint>
#include <numbers>

#include "game/session/KVGameCamera.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/types/RV3BoundSerializerBase.h"

class KVGame;
class RV3Camera;
class RV3EntityGUIScene;

class CameraLogic : public KVGameCamera {
public:
    // A camera of the game whose terrain bounds its focus point (none: the
    // point is not bounded).
    explicit CameraLogic(KVGame* game = nullptr) : m_game(game) {}
    CameraLogic(const CameraLogic&) = delete;
    CameraLogic& operator=(const CameraLogic&) = delete;
    ~CameraLogic() override = default;

    void WriteRow(const wchar_t* name, RV3XMLTree& scenario) override;
    void ReadRow(const wchar_t* name, const RV3XMLTree& scenario) override;

    // The map point looked at.
    const RV3Vector& GetMapPosition() const { return m_mapPosition; }
    // Looks at the point, held inside the terrain's extent; the zoom stays.
    void SetMapPosition(const RV3Vector& point);
    // The view angle in radians, and its direction (cos, sin) on the map.
    float GetAngle() const override { return m_angle; }
    const RV3Vector& GetDirection() const { return m_direction; }
    void SetAngle(float angle);
    // The linear zoom position, and the zoom distance it gives.
    float GetNormalizedZoom() const { return m_normalizedZoom; }
    float GetZoom() const override { return m_zoom; }
    float GetZoomBase() const { return m_zoomBase; }
    void SetNormalizedZoom(float normalizedZoom);
    // 0 while the transform is current, 1 after a change, 2 when the latest
    // update rebuilt it.
    int32_t GetDirty() const { return m_dirty; }

    // The scene the camera works for (its own input goes through it); null until bound.
    virtual void Init(RV3EntityGUIScene* scene) { m_scene = scene; }
    RV3EntityGUIScene* GetScene() const { return m_scene; }
    // Reads the camera's tuning ("camera.xnt").
    virtual void LoadSettings() = 0;
    // The per-frame camera step; dt in milliseconds.
    virtual void Update(float dt) = 0;
    // Rebuilds the game camera's position and orientation from the focus
    // point, angle and zoom, and its frustum corners.
    virtual void UpdateTransform(int32_t mode, RV3EntityGUIScene* scene) = 0;
    // The cursor of the first running action (in slot order) that asks for
    // one; kNoCursor when none does.
    static constexpr int32_t kNoCursor = 35;
    virtual int32_t GetActionCursor() const = 0;
    // Whether the lock action holds its slot (slot 6): the view does not follow the player.
    virtual bool IsLocked() const = 0;
    // The camera UpdateTransform rebuilds: the game's; null without a game.
    virtual RV3Camera* GetGameCamera() const;

protected:
    KVGame*   m_game;  // not owned
    RV3EntityGUIScene* m_scene = nullptr;  // not owned
    int32_t   m_dirty = 0;
    float     m_normalizedZoom = 0.0f;
    float     m_zoom = 0.0f;
    float     m_zoomBase = 5.0f;
    RV3Vector m_mapPosition{700.0f, 680.0f};
    RV3Vector m_direction{0.0f, -1.0f};
    float     m_angle = -std::numbers::pi_v<float> / 2.0f;
};

// Saved games keep the camera as three child elements, in this order, each
// read through its setter (an absent one leaves its value) and written from
// its getter:
//   <camera>
//     <focuspt>700 680</focuspt>        the map point looked at
//     <angle>-1.5708</angle>            radians
//     <zoomposlinear>2</zoomposlinear>  the normalized zoom
//   </camera>
template <>
class RV3BoundSerializer<CameraLogic> : public RV3BoundSerializerBase<CameraLogic> {
public:
    using RV3BoundSerializerBase<CameraLogic>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

// Compiled once, in CameraLogic.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<CameraLogic>;
