#pragma once
// The engine's view of the world: an eye point, a viewing direction and an up
// hint, from which the camera builds the view, projection and view-projection
// matrices the shaders read, and turns a point of the screen into a world ray.
// World space is left-handed with y up; matrices are row-vector style
// (translation in the fourth row). The projection has no far plane: a point at
// view depth z gets depth 0.999 * (1 - near / z), which never reaches 1.
// Matrices are stale after a move until UpdateMatrices runs again.

#include <cstdint>

#include "platform/gfx9/D3DXMath.h"

class RV3Display;

class RV3Camera {
public:
    // Four world points of the view frustum and the eye they were taken
    // from: the camera controller writes them with the transform, debug
    // layers read them.
    struct FrustumCorners {
        gfx9::D3DXVECTOR3 corners[4]{};
        gfx9::D3DXVECTOR3 eye{0.0f, 0.0f, 0.0f};
    };

    // A camera of the display (not owned) at the origin, looking and up along +y; matrices are identity.
    explicit RV3Camera(RV3Display* display);

    // Rebuilds view, projection and view-projection; a non-null `up` replaces the up hint first.
    void UpdateMatrices(const gfx9::D3DXVECTOR3* up);
    // Stores the vertical field of view in radians and rebuilds the matrices.
    void SetFieldOfView(float radians);
    // Stores width / height and rebuilds the matrices.
    void SetAspectRatio(float ratio);

    // Turns the direction about the camera's horizontal right axis; matrices are not rebuilt.
    void Pitch(float angle);
    // Turns the direction about world up and normalises it.
    void Yaw(float angle);
    // Points the direction from the position at `target`.
    void LookAt(const gfx9::D3DXVECTOR3& target);
    // The world ray through screen point (sx, sy) in clip space (-1..1, y up): it starts at
    // the eye, and its direction is the view-space vector (vx, vy, 1) in world terms.
    void Unproject(float sx, float sy, gfx9::D3DXVECTOR3* origin, gfx9::D3DXVECTOR3* direction) const;

    // position += direction * distance.
    void MoveForward(float distance);
    // Normalises the direction; position += normalise(direction.z, 0, -direction.x) * distance.
    void MoveRight(float distance);
    // position.y += distance.
    void MoveUp(float distance);
    // position += (direction.x * a, direction.y * b, direction.z * c).
    void MoveAlongDirection(float a, float b, float c);
    // position += vector * distance.
    void MoveBy(float distance, const gfx9::D3DXVECTOR3& vector);

    RV3Display*                GetDisplay() const { return m_display; }
    const gfx9::D3DXVECTOR3&   GetPosition() const { return m_position; }
    void                       SetPosition(const gfx9::D3DXVECTOR3& position) { m_position = position; }
    const gfx9::D3DXVECTOR3&   GetDirection() const { return m_direction; }
    void                       SetDirection(const gfx9::D3DXVECTOR3& direction) { m_direction = direction; }
    const gfx9::D3DXVECTOR3&   GetUp() const { return m_up; }
    const gfx9::D3DXMATRIX&    GetViewMatrix() const { return m_view; }
    const gfx9::D3DXMATRIX&    GetProjectionMatrix() const { return m_projection; }
    const gfx9::D3DXMATRIX&    GetViewProjectionMatrix() const { return m_viewProjection; }
    // A matrix the owner keeps with the camera; the camera never writes it.
    gfx9::D3DXMATRIX&          GetExtraMatrix() { return m_extra; }
    const gfx9::D3DXMATRIX&    GetExtraMatrix() const { return m_extra; }
    float                      GetFieldOfView() const { return m_fieldOfView; }
    float                      GetAspectRatio() const { return m_aspectRatio; }
    // The near-plane distance is the sum of two parts written by different owners.
    float                      GetNearPartA() const { return m_nearPartA; }
    void                       SetNearPartA(float value) { m_nearPartA = value; }
    float                      GetNearPartB() const { return m_nearPartB; }
    void                       SetNearPartB(float value) { m_nearPartB = value; }
    // A flag the camera logic reads; the camera itself gives it no meaning.
    uint8_t                    GetOwnerFlag() const { return m_ownerFlag; }
    void                       SetOwnerFlag(uint8_t value) { m_ownerFlag = value; }

    FrustumCorners frustumCorners;

private:
    // Turns the direction by `angle` about `axis` and normalises it.
    void Rotate(const gfx9::D3DXVECTOR3& axis, float angle);

    RV3Display*       m_display;  // not owned
    gfx9::D3DXVECTOR3 m_position{0.0f, 0.0f, 0.0f};
    gfx9::D3DXVECTOR3 m_direction{0.0f, 1.0f, 0.0f};
    gfx9::D3DXVECTOR3 m_up{0.0f, 1.0f, 0.0f};
    gfx9::D3DXMATRIX  m_view;
    gfx9::D3DXMATRIX  m_projection;
    gfx9::D3DXMATRIX  m_viewProjection;
    gfx9::D3DXMATRIX  m_extra;
    float             m_fieldOfView = 0.7853982f;
    float             m_aspectRatio = 1.0f;
    float             m_nearPartA   = 0.0f;
    float             m_nearPartB   = 0.0f;
    uint8_t           m_ownerFlag   = 1;
};
