/*
 * Turns an eye point, a direction and an up hint into row-vector view and projection matrices, and
 * turns screen points back into world rays. Movement and turning change just the position or
 * direction, so UpdateMatrices must follow before the matrices or Unproject reflect them. The
 * field of view and aspect ratio setters rebuild at once.
 */
#include "rv3/3d/RV3Camera.h"

using gfx9::D3DXMATRIX;
using gfx9::D3DXVECTOR3;

namespace {

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    D3DXVECTOR3 out;
    return *gfx9::D3DXVec3Cross(&out, &a, &b);
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return gfx9::D3DXVec3Dot(&a, &b); }

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
    D3DXVECTOR3 out;
    gfx9::D3DXVec3Normalize(&out, &v);
    return out;
}

// The camera's horizontal right: the direction turned a quarter about world up.
D3DXVECTOR3 HorizontalRight(const D3DXVECTOR3& d) { return Normalized({d.z, 0.0f, -d.x}); }

// Projection depth is 0.999 * (1 - near / z): just short of 1 so that distant
// terrain is never clipped by a far plane.
constexpr float kDepthScale = 0.999f;

}  // namespace

RV3Camera::RV3Camera(RV3Display* display) : m_display(display) {
    gfx9::D3DXMatrixIdentity(&m_view);
    gfx9::D3DXMatrixIdentity(&m_projection);
    gfx9::D3DXMatrixIdentity(&m_viewProjection);
    gfx9::D3DXMatrixIdentity(&m_extra);
}

void RV3Camera::UpdateMatrices(const D3DXVECTOR3* up) {
    if (up)
        m_up = *up;
    m_direction = Normalized(m_direction);
    const D3DXVECTOR3& d = m_direction;
    // In left-handed space up x direction points right: (0,1,0) x (0,0,1) = (1,0,0). When the two
    // are parallel the cross product is zero and the view matrix becomes singular.
    const D3DXVECTOR3  r = Normalized(Cross(m_up, d));
    const D3DXVECTOR3  u = Normalized(Cross(d, r));
    const D3DXVECTOR3& p = m_position;
    m_view = D3DXMATRIX(r.x, u.x, d.x, 0.0f,
                        r.y, u.y, d.y, 0.0f,
                        r.z, u.z, d.z, 0.0f,
                        -Dot(r, p), -Dot(u, p), -Dot(d, p), 1.0f);

    // The 1 and 2 planes are placeholders: they affect just the two depth terms, which are
    // overwritten below.
    gfx9::D3DXMatrixPerspectiveFovLH(&m_projection, m_fieldOfView, m_aspectRatio, 1.0f, 2.0f);
    m_projection(2, 2) = kDepthScale;
    // With a near sum of 0.5, a point at z = 10 gets depth 0.999 * (1 - 0.05) = 0.949.
    m_projection(3, 2) = -kDepthScale * (m_nearPartA + m_nearPartB);

    gfx9::D3DXMatrixMultiply(&m_viewProjection, &m_view, &m_projection);
}

void RV3Camera::SetFieldOfView(float radians) {
    m_fieldOfView = radians;
    UpdateMatrices(nullptr);
}

void RV3Camera::SetAspectRatio(float ratio) {
    m_aspectRatio = ratio;
    UpdateMatrices(nullptr);
}

void RV3Camera::Rotate(const D3DXVECTOR3& axis, float angle) {
    D3DXMATRIX rotation;
    gfx9::D3DXMatrixRotationAxis(&rotation, &axis, angle);
    D3DXVECTOR3 turned;
    // TransformCoord suits a direction here because a pure rotation has no translation and leaves
    // w at 1.
    gfx9::D3DXVec3TransformCoord(&turned, &m_direction, &rotation);
    m_direction = Normalized(turned);
}

void RV3Camera::Pitch(float angle) { Rotate(HorizontalRight(m_direction), angle); }

void RV3Camera::Yaw(float angle) { Rotate(D3DXVECTOR3(0.0f, 1.0f, 0.0f), angle); }

void RV3Camera::LookAt(const D3DXVECTOR3& target) { m_direction = Normalized(target - m_position); }

void RV3Camera::Unproject(float sx, float sy, D3DXVECTOR3* origin, D3DXVECTOR3* direction) const {
    // Undoes the projection's scale: at a 90 degree field of view and aspect 2, sx = 1 gives vx =
    // 2.
    const float vx = sx / m_projection(0, 0);
    const float vy = sy / m_projection(1, 1);
    // A degenerate view (a fresh camera looks along its up hint) has no
    // inverse; identity then keeps the ray finite instead of reading garbage.
    D3DXMATRIX inverse;
    gfx9::D3DXMatrixIdentity(&inverse);
    gfx9::D3DXMatrixInverse(&inverse, nullptr, &m_view);
    // Row 3 is the eye as of the last UpdateMatrices, which may lag behind m_position.
    const D3DXMATRIX& v = inverse;
    *direction = D3DXVECTOR3(vx * v(0, 0) + vy * v(1, 0) + v(2, 0),
                             vx * v(0, 1) + vy * v(1, 1) + v(2, 1),
                             vx * v(0, 2) + vy * v(1, 2) + v(2, 2));
    *origin = D3DXVECTOR3(v(3, 0), v(3, 1), v(3, 2));
}

// A direction set through SetDirection is used at its given length until something normalises it,
// which scales the step.
void RV3Camera::MoveForward(float distance) { m_position += m_direction * distance; }

void RV3Camera::MoveRight(float distance) {
    m_direction = Normalized(m_direction);
    m_position += HorizontalRight(m_direction) * distance;
}

void RV3Camera::MoveUp(float distance) { m_position.y += distance; }

void RV3Camera::MoveAlongDirection(float a, float b, float c) {
    m_position += D3DXVECTOR3(m_direction.x * a, m_direction.y * b, m_direction.z * c);
}

void RV3Camera::MoveBy(float distance, const D3DXVECTOR3& vector) { m_position += vector * distance; }
