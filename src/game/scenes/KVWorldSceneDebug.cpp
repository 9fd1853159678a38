// The debug layers the "draw" command's flags turn on over the 3-D view:
// coloured line lists, and white text labels at projected world points.
// Every layer builds its segments and labels in stores of fixed size made
// for the call; what does not fit is left out.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVCollisionSystem.h"
#include "game/nav/KVPressurePlate.h"
#include "game/nav/KVPressurePlateManager.h"
#include "game/routes/KVRaidNode.h"
#include "game/routes/KVTradeRoute.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVWorldPatch.h"
#include "game/camera/CameraLogic.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionSound.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/units/KVUnitAction.h"
#include "platform/gfx9/D3DXMath.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/text/RV3DebugFont.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/xml/RV3Color.h"

// Draws the diagnostic layers over the 3-D view. DrawOverlays is the entry: it leaves at once
// while the strategy view blends in, puts the camera's matrices into the shader parameters, then
// runs each layer whose flag is set. A layer gathers segments in a LineStore and texts in a
// LabelStore, converting map points to world points on the way in. DrawLayerLines then copies the
// segments into the shared vertex buffer regionViewVB and draws them at once, as the next layer
// overwrites that buffer. Labels are projected to screen positions first and then written with the
// debug font.
RV3PtrListIterTypes::tracked_iterator<KVBrigade> KVEntityWorldScene::debugFormationBrigade;

namespace {

// Colours are packed as alpha, red, green and blue from the top byte down: 0xFF8080FF is opaque,
// with red and green at 0x80 and blue at 0xFF.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kYellow = 0xFFFFFF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kCyan = 0xFF00FFFF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kMagenta = 0xFFFF00FF;
constexpr uint32_t kPaleBlue = 0xFF8080FF;
constexpr uint32_t kLabelColour = 0xFFFFFFFF;
// Parameter indices in the shader manager. The two camera matrices differ in layout: index 3 takes
// the view-projection as the camera holds it, index 4 takes it transposed.
constexpr int32_t kWorldMatParam = 0;
constexpr int32_t kViewProjMatParam = 3;
constexpr int32_t kWorldViewProjMatParam = 4;
constexpr int32_t kLineColourParam = 40;  // the second parameter the application registers

// A layer's segments: at most `capacity`, each two vertices. Map points
// (u, v) at height h are the world points (v, h, u).
class LineStore {
public:
    // All vertices are allocated here and the vector never grows, so the pointers from Cursor and
    // Data stay good while segments are added. A capacity of 10 makes 20 vertices.
    explicit LineStore(uint32_t capacity) : m_vertices(2u * capacity) {}
    uint32_t Capacity() const { return static_cast<uint32_t>(m_vertices.size() / 2); }
    uint32_t Count() const { return m_count; }
    bool Full() const { return m_count >= Capacity(); }
    // A segment between two map points; false when the store is full.
    bool Add(float u0, float v0, float h0, float u1, float v1, float h1, uint32_t colour) {
        // Reorders each map point for the world: u = 1, v = 2 at height 3 goes on as x = 2, y = 3,
        // z = 1.
        return AddWorld(v0, h0, u0, v1, h1, u1, colour);
    }
    // Takes points that are already in world order, such as the camera's frustum corners. When the
    // store is full the segment is dropped and the count stays as it was, so callers that want
    // whole figures must check the room beforehand.
    bool AddWorld(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t colour) {
        if (Full()) return false;
        // Segment k owns the vertices 2k and 2k + 1; the line list drawn later pairs them in just
        // this way.
        m_vertices[2u * m_count] = {x0, y0, z0, colour};
        m_vertices[2u * m_count + 1] = {x1, y1, z1, colour};
        ++m_count;
        return true;
    }
    // Where operations of other objects append, and how many they appended.
    KVDebugLineVertex* Cursor() { return m_vertices.data() + 2u * m_count; }
    // Takes the total, not the number added. A count above the capacity is held to it, so a writer
    // that reports too much cannot make the draw read past the vector. It does not undo writes:
    // whoever writes through Cursor must be told the room left.
    void SetCount(uint32_t count) { m_count = count < Capacity() ? count : Capacity(); }
    const KVDebugLineVertex* Data() const { return m_vertices.data(); }

private:
    std::vector<KVDebugLineVertex> m_vertices;
    uint32_t                       m_count = 0;
};

// The labels' counterpart of LineStore. Data is not const here because projecting writes each
// label's screen position back into the store before the text is drawn.
class LabelStore {
public:
    explicit LabelStore(uint32_t capacity) : m_labels(capacity) {}
    uint32_t Capacity() const { return static_cast<uint32_t>(m_labels.size()); }
    uint32_t Count() const { return m_count; }
    bool Full() const { return m_count >= Capacity(); }
    // A label at a map point; false when the store is full.
    bool Add(float u, float v, float h, std::string text) {
        if (Full()) return false;
        KVDebugLabel& label = m_labels[m_count++];
        // The same reordering as for line points, so a label added at a line's map point and
        // height lands on that line.
        label.position = {v, h, u};
        label.text = std::move(text);
        return true;
    }
    // The first unused label. It points past the end once the store is full, so it may be written
    // only as far as Capacity() - Count() allows.
    KVDebugLabel* Cursor() { return m_labels.data() + m_count; }
    void SetCount(uint32_t count) { m_count = count < Capacity() ? count : Capacity(); }
    KVDebugLabel* Data() { return m_labels.data(); }

private:
    std::vector<KVDebugLabel> m_labels;
    uint32_t                  m_count = 0;
};

// Shown in the 3-D view this frame.
bool ShownIn3D(const KVWorldObject& object) {
    return object.GetDetailLevel() == 1 && (object.GetDrawState() == 1 || object.GetDrawState() == 2);
}

// The object's draw mark: drawn this frame or the last, at any level.
bool Shown(const KVWorldObject& object) { return object.GetDrawState() == 1 || object.GetDrawState() == 2; }

// A whole number as plain text.
std::string Whole(double value) { return std::to_string(static_cast<long long>(value)); }

// The closed outline of 8 segments around a centre.
void AddOctagon(LineStore& lines, float u, float v, float r, float h, uint32_t colour) {
    // For r = 10 the corners lie at 3.5 and 10 from the centre along the axes. The four straight
    // sides touch the circle of radius r, the corners stand about 6% outside it and the slanted
    // sides cut slightly inside, so the outline only approximates the radius.
    const float a = 0.35f * r;
    const float points[8][2] = {{u - a, v - r}, {u + a, v - r}, {u + r, v - a}, {u + r, v + a},
                                {u + a, v + r}, {u - a, v + r}, {u - r, v + a}, {u - r, v - a}};
    // The index wraps at 8 so that the last segment ends on the first corner. Results of Add are
    // ignored: a caller that wants a closed outline keeps 8 segments free. The outline is flat at
    // h and does not follow the ground.
    for (int i = 0; i < 8; ++i) {
        const float* p = points[i];
        const float* q = points[(i + 1) % 8];
        lines.Add(p[0], p[1], h, q[0], q[1], h, colour);
    }
}

}  // namespace

// ---- Drawing what the stores hold -----------------------------------------------------------------

void KVEntityWorldScene::DrawLayerLines(const KVDebugLineVertex* vertices, uint32_t segments, LineSetup setup) {
    // Draws straight away and keeps nothing, so the caller's vertices need to live only for the
    // call. Without a device, shader manager, buffer or segments it does nothing.
    gfx9::Device* device = m_app ? m_app->GetDevice() : nullptr;
    RV3ShaderManager* shaderManager = m_app ? m_app->GetShaderManager() : nullptr;
    if (segments == 0 || !device || !shaderManager || !regionViewVB) return;
    // The buffer is shared and has its own size, independent of the store's. Two vertices make a
    // segment, so half its vertex count is the most that can be copied; the rest of the layer is
    // cut off.
    if (segments > kRegionViewVertices / 2) segments = kRegionViewVertices / 2;
    // A buffer that does not lock still holds an earlier layer's lines:
    // drawing it would show those again under this layer's name.
    void* data = nullptr;
    if (!regionViewVB->Lock(data) || !data) return;
    std::memcpy(data, vertices, segments * 2u * sizeof(KVDebugLineVertex));
    regionViewVB->Unlock();

    // No such file: the layer's lines are not shown.
    RV3Shader* shader = shaderManager->FindShader("NodeLines.shd");
    // The check for an empty pass list belongs here because the first pass is taken without a
    // further test below.
    if (!shader || shader->SelectMethod() != 1 || shader->Passes().empty()) return;
    // The two setups differ in which parameters they write. kLayer sets the world matrix and the
    // line colour and relies on the camera matrices DrawOverlays stored; kAudio leaves those two
    // alone and derives the transposed product from the view-projection the manager holds at this
    // moment.
    if (setup == LineSetup::kLayer) {
        gfx9::D3DXMATRIX identity;
        gfx9::D3DXMatrixIdentity(&identity);
        // The vertices are world points already, so the world matrix has to be the identity; one
        // left from an earlier object would move the lines.
        shaderManager->SetMatrixParam(kWorldMatParam, identity.m[0]);
        const float lineColour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        shaderManager->SetVectorParam(kLineColourParam, lineColour);
    } else {
        float* viewProjection = nullptr;
        if (shaderManager->EditMatrixParam(kViewProjMatParam, viewProjection) && viewProjection) {
            // The pointer leads to the manager's view-projection. It is transposed into a local
            // matrix so that the source stays as it is for the layers that follow.
            gfx9::D3DXMATRIX transposed;
            gfx9::D3DXMatrixTranspose(&transposed, reinterpret_cast<const gfx9::D3DXMATRIX*>(viewProjection));
            shaderManager->SetMatrixParam(kWorldViewProjMatParam, transposed.m[0]);
        }
    }
    // Set on the device directly. From here on there must be no early return: the
    // ForgetDirectStreamState call at the end has to run even when the stream or the pass is
    // refused, since the format has changed by then.
    device->SetFVF(kDebugLineFormat);
    if (regionViewVB->SetStreamSource(0, sizeof(KVDebugLineVertex))) {
        RV3ShaderPass& pass = *shader->Passes().front();
        if (pass.Apply() == 1) {
            // For a line list the count is in segments, not vertices. End is called only for a
            // pass whose Apply succeeded.
            device->DrawPrimitive(gfx9::D3DPT_LINELIST, 0, segments);
            pass.End();
        }
    }
    // The format was set past the shader manager's record.
    ForgetDirectStreamState();
}

// Works in two steps on the caller's array: ProjectLayerLabels fills each label's screen position,
// then DrawLayerLabelTexts reads it. Drawing the texts without the first step would use whatever
// the screen fields held before.
void KVEntityWorldScene::DrawLayerLabels(KVDebugLabel* labels, uint32_t count) {
    gfx9::Device* device = m_app ? m_app->GetDevice() : nullptr;
    RV3ShaderManager* shaderManager = m_app ? m_app->GetShaderManager() : nullptr;
    const RV3Camera* camera = ViewCamera();
    if (count == 0 || !device || !shaderManager || !camera) return;
    shaderManager->SetPixelShader(nullptr);
    if (ProjectLayerLabels(labels, count)) DrawLayerLabelTexts(labels, count);
}

// Writes the screen position of the first count labels and returns false, with the labels
// untouched, when there is nothing to project or no device or camera. It is const for the scene
// but changes the labels.
bool KVEntityWorldScene::ProjectLayerLabels(KVDebugLabel* labels, uint32_t count) const {
    gfx9::Device* device = m_app ? m_app->GetDevice() : nullptr;
    const RV3Camera* camera = ViewCamera();
    if (count == 0 || !device || !camera) return false;
    gfx9::D3DVIEWPORT9 viewport{};
    // The viewport now set on the device decides the pixel positions, so the projection must run
    // while the view the labels belong to is still in place.
    device->GetViewport(&viewport);
    gfx9::D3DXMATRIX identity;
    gfx9::D3DXMatrixIdentity(&identity);
    // The call below reads and writes the labels' arrays as D3DX vectors; this check fails the
    // build should position stop being exactly three floats in size.
    static_assert(sizeof(KVDebugLabel::position) == sizeof(gfx9::D3DXVECTOR3));
    // Both strides are the size of a whole label, so one call steps through the array, reading
    // position and writing screen inside each element. The world matrix is the identity because
    // the positions are world points.
    gfx9::D3DXVec3ProjectArray(reinterpret_cast<gfx9::D3DXVECTOR3*>(labels[0].screen.data()), sizeof(KVDebugLabel),
                               reinterpret_cast<const gfx9::D3DXVECTOR3*>(labels[0].position.data()),
                               sizeof(KVDebugLabel), &viewport, &camera->GetProjectionMatrix(),
                               &camera->GetViewMatrix(), &identity, count);
    return true;
}

void KVEntityWorldScene::DrawLayerLabelTexts(const KVDebugLabel* labels, uint32_t count) {
    // The font is optional; without it the labels are projected but no text appears.
    if (!debugFont) return;
    for (uint32_t i = 0; i < count; ++i) {
        const KVDebugLabel& label = labels[i];
        gfx9::RECT rect{};
        // Fractions of a pixel are cut off, so a label projected to 100.9 starts at 100. Right and
        // bottom stay zero until Measure has had the rectangle, which is why it comes before Draw.
        rect.left = static_cast<int32_t>(label.screen[0]);
        rect.top = static_cast<int32_t>(label.screen[1]);
        debugFont->Measure(label.text, rect);
        debugFont->Draw(label.text, rect, kLabelColour);
    }
}

// ---- The layers -----------------------------------------------------------------------------------

void KVEntityWorldScene::DrawOverlays() {
    // Any blend above zero hides all layers, not only a completed change to the strategy view.
    if (strategyBlend > 0.0f) return;
    const RV3Camera* camera = ViewCamera();
    RV3ShaderManager* shaderManager = m_app ? m_app->GetShaderManager() : nullptr;
    if (camera && shaderManager) {
        const gfx9::D3DXMATRIX& m = camera->GetViewProjectionMatrix();
        gfx9::D3DXMATRIX transposed;
        gfx9::D3DXMatrixTranspose(&transposed, &m);
        // Stored once for all layers, in both layouts. This must come before the first layer,
        // because DrawLayerLines never fetches the camera's matrices itself.
        shaderManager->SetMatrixParam(kViewProjMatParam, m.m[0]);
        shaderManager->SetMatrixParam(kWorldViewProjMatParam, transposed.m[0]);
    }
    if (drawFlags & kDrawGrid) DrawGridLayer(false);
    if (drawFlags & kDrawSupplyGrid) DrawGridLayer(true);
    // Three flags share one layer, which tests each of them again inside. Joining them here keeps
    // it from being drawn twice when several are set.
    if (drawFlags & (kDrawAudioEnv | kDrawAudioUnits | kDrawAudioBuildings)) DrawAudioLayer();
    if (drawFlags & kDrawUnitForces) DrawUnitForcesLayer();
    if (drawFlags & kDrawFlanking) DrawFlankingLayer();
    if (drawFlags & kDrawAIActions) DrawAIActionsLayer();
    if (drawFlags & kDrawFrustum) DrawFrustumLayer();
    if (drawFlags & kDrawPressurePlates) DrawPressurePlatesLayer();
    if (drawFlags & kDrawSiegeLines) DrawSiegeLinesLayer();
    if (drawFlags & kDrawSupplies) DrawSuppliesLayer();
    if (drawFlags & kDrawRaidRoutes) DrawRaidRoutesLayer();
    if (drawFlags & kDrawShadowMap) DrawShadowMapLayer();
    if (drawFlags & kDrawBoundary) DrawBoundaryLayer();
}

float KVEntityWorldScene::DebugGroundHeight(float u, float v) const {
    // The ground height in world units at a map point, or 0 without a game. Layers add a small
    // lift to it so that lines do not lie exactly in the ground's surface.
    return m_game ? m_game->GetRegionIndex().GetTerrainHeight(u, v, true) : 0.0f;
}

// The layers use m_game without a further test after this check, so it has to come first in each
// of them that does.
bool KVEntityWorldScene::CanDrawDebug() const { return m_game && m_app && m_app->GetDevice(); }

void KVEntityWorldScene::DrawGridLayer(bool supplyGrid) {
    if (!CanDrawDebug()) return;
    const RV3TerrainEngine* terrain = m_game->GetTerrain();
    // The plain grid has a line at each map unit. The supply grid's step is four terrain spacings:
    // a spacing of 2 gives a line every 8 units, and without a terrain the step is 4.
    const float s = supplyGrid ? 4.0f * (terrain ? terrain->spacing : 1.0f) : 1.0f;
    std::array<float, 4> box{};
    if (!ViewGroundBox(0.8f, box)) return;
    const float minU = box[0], minV = box[1], maxU = box[2], maxV = box[3];
    float centre[2];
    // Labels sit where a line crosses the view's centre: a line of constant u is labelled at the
    // centre's v and the other way round, which keeps the texts in sight as the camera moves.
    GetViewCentreMapPos(centre);
    constexpr float kHeight = 0.3f;
    LineStore lines(kDebugSegments);
    LabelStore labels(kDebugLabels);

    // The colour and text of a line at w along an axis whose label ends in suffix.
    struct Mark {
        uint32_t    colour;
        std::string text;
    };
    auto mark = [&](float w, bool alongU) -> Mark {
        const char* suffix = alongU ? "x" : "y";
        if (!supplyGrid) return {kRed, Whole(w) + suffix};
        // Lines are one step apart, so q grows by an eighth per line and has no fraction on each
        // eighth line. With s = 4, the line at 32 gives q = 1 and is yellow with "1x"; the line at
        // 36 gives q = 1.125, whose fraction is not below 0.125, so it is red and named by its
        // step number, "9x".
        const double q = w / (8.0 * s);
        const double f = std::fabs(q - std::trunc(q));
        const bool marked = f < (alongU ? 0.125 : 0.1);
        const bool namedByQ = f < (alongU ? 0.125 : 0.01);
        return {marked ? kYellow : kRed, (namedByQ ? Whole(std::trunc(q)) : Whole(std::floor(w / s))) + suffix};
    };
    // Lines start on the multiple of s at or below the view's edge and stop before the one at or
    // above the far edge. With s = 4 and a view from 5.5 to 14, they lie at 4, 8 and 12.
    const float endU = std::ceil(maxU / s) * s;
    for (float u = std::floor(minU / s) * s; u < endU && !lines.Full(); u += s) {
        const Mark m = mark(u, true);
        lines.Add(u, minV, kHeight, u, maxV, kHeight, m.colour);
        labels.Add(u, centre[1], kHeight, m.text);
    }
    const float endV = std::ceil(maxV / s) * s;
    // Runs second on the same store, so when the view is too wide it is these lines that go
    // missing first.
    for (float v = std::floor(minV / s) * s; v < endV && !lines.Full(); v += s) {
        const Mark m = mark(v, false);
        lines.Add(minU, v, kHeight, maxU, v, kHeight, m.colour);
        labels.Add(centre[0], v, kHeight, m.text);
    }
    DrawLayerLines(lines.Data(), lines.Count(), LineSetup::kLayer);
    DrawLayerLabels(labels.Data(), labels.Count());
}

void KVEntityWorldScene::DrawAudioLayer() {
    if (!CanDrawDebug()) return;
    // One store for the whole program: the layer may fill all of regionViewVB.
    static LineStore lines(kAudioSegments);
    // The store outlives the call and still counts the last frame's segments. Without this reset
    // they would pile up until nothing new fitted.
    lines.SetCount(0);
    LabelStore labels(kAudioLabels);
    const KVSessionSound* sound = m_game->GetSoundDesigner();

    if ((drawFlags & kDrawAudioEnv) && sound) {
        std::array<float, 4> box{};
        if (ViewGroundBox(1.0f, box)) {
            constexpr float kGrow = 5.0f;
            // The box is widened by 5 on each side before emitters are looked up, so that emitters
            // just outside the view are found too: 10 to 30 becomes 5 to 35.
            box = {box[0] - kGrow, box[1] - kGrow, box[2] + kGrow, box[3] + kGrow};
        }
        constexpr float kCorner = 0.25f;
        for (const KVSessionSound::DebugEnvironmentLayer& layer : sound->GetDebugEnvironmentLayers()) {
            const uint32_t c = ColourToARGB(layer.colour[0], layer.colour[1], layer.colour[2], layer.colour[3]);
            // The corner marks are left out when 8 or fewer segments remain. Their height is
            // sampled at the first corner and used for all of them.
            if (lines.Count() + 8 < kAudioSegments) {
                const float h = DebugGroundHeight(layer.corners[0][0], layer.corners[0][1]);
                for (const auto& p : layer.corners) {
                    // Each corner becomes a square half a unit wide: a corner at (10, 20) is
                    // framed from 9.75 to 10.25 and from 19.75 to 20.25.
                    const float u0 = p[0] - kCorner, v0 = p[1] - kCorner, u1 = p[0] + kCorner, v1 = p[1] + kCorner;
                    lines.Add(u0, v0, h, u1, v0, h, c);
                    lines.Add(u1, v0, h, u1, v1, h, c);
                    lines.Add(u1, v1, h, u0, v1, h, c);
                    lines.Add(u0, v1, h, u0, v0, h, c);
                }
            }
            // A layer without an emitter index still shows its corners; only the circles are
            // skipped.
            if (!layer.emitters) continue;
            for (auto walk = layer.emitters->Region(box[0], box[1], box[2], box[3]);
                 !walk.AtEnd() && lines.Count() < kAudioSegments - 8; ++walk) {
                const KVSessionSound::DebugEmitter& emitter = **walk;
                // The loop's condition leaves room for more than 8 segments, so each outline is
                // added whole, in its layer's colour.
                AddOctagon(lines, emitter.u, emitter.v, emitter.radius, DebugGroundHeight(emitter.u, emitter.v), c);
            }
        }
    }
    if ((drawFlags & kDrawAudioUnits) && sound) {
        for (const KVBrigade& brigade : Session().GetBrigades()) {
            if (labels.Full()) break;
            // Brigades come from the session's full list and therefore need the test for being
            // shown. The cities and buildings below are taken from their index's kViewCurrent
            // arrays instead.
            if (!ShownIn3D(brigade)) continue;
            const RV3Vector c = brigade.GetPosition();
            labels.Add(c.x, c.y, DebugGroundHeight(c.x, c.y), sound->GetObjectDebugText(brigade));
        }
    }
    if ((drawFlags & kDrawAudioBuildings) && sound) {
        auto label = [&](const KVWorldObject& object) {
            const RV3Vector p = object.GetPosition();
            labels.Add(p.x, p.y, DebugGroundHeight(p.x, p.y), sound->GetObjectDebugText(object));
        };
        const auto& cities = Session().GetCities().GetStateArray(KVObjectIndex<KVCity>::kViewCurrent);
        for (uint32_t i = 0; i < cities.count && !labels.Full(); ++i) label(*cities.items[i]);
        const auto& buildings = Session().GetBuildings().GetStateArray(KVObjectIndex<KVEntityBuilding>::kViewCurrent);
        for (uint32_t i = 0; i < buildings.count && !labels.Full(); ++i) label(*buildings.items[i]);
    }
    DrawLayerLines(lines.Data(), lines.Count(), LineSetup::kAudio);
    DrawLayerLabels(labels.Data(), labels.Count());
}

// Computes the bounding box of the visible ground, stored as lowest u, lowest v, highest u,
// highest v. The points (2, 7) and (5, 1) give {2, 1, 5, 7}. When no ground is in view it returns
// false and leaves box alone, so callers set it beforehand or stop.
bool KVEntityWorldScene::ViewGroundBox(float topClipY, std::array<float, 4>& box) const {
    const std::unique_ptr<RV3StaticPoly> view = GetViewGroundPolygon(topClipY, 0.0f);
    if (!view || view->GetCount() == 0) return false;
    const RV3Vector* points = view->GetPoints();
    box = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (uint32_t i = 1; i < view->GetCount(); ++i) {
        box[0] = std::min(box[0], points[i].x), box[2] = std::max(box[2], points[i].x);
        box[1] = std::min(box[1], points[i].y), box[3] = std::max(box[3], points[i].y);
    }
    return true;
}

namespace {

// The collision system of the brigade the debug command chose, as far as it fits.
void AddCollisionLines(LineStore& lines) {
    // The choice is a tracked iterator, read anew on each draw. With no brigade chosen, or one
    // without a collision system, nothing is added.
    const KVBrigade* chosen = KVEntityWorldScene::debugFormationBrigade.Get();
    const KVCollisionSystem* system = chosen ? chosen->GetCollisionSystem() : nullptr;
    if (!system) return;
    // The system writes the map's own debug vertices, of the same layout.
    const uint32_t room = lines.Capacity() - lines.Count();
    // The system writes into a buffer of its own vertex type, sized for the room left, and the
    // result is copied field by field. With room for 100 segments it holds 200 vertices.
    std::vector<KVDebugVertex> written(2u * room);
    uint32_t count = 0;
    system->DrawDebug(written.data(), count, room);
    KVDebugLineVertex* out = lines.Cursor();
    // count is in segments and may come back larger than the room. With a room of 100 and a count
    // of 130, 200 vertices are copied and SetCount then holds the store at its capacity.
    for (uint32_t i = 0; i < 2u * std::min(count, room); ++i)
        out[i] = {written[i].x, written[i].y, written[i].z, written[i].colour};
    lines.SetCount(lines.Count() + count);
}

// What pushes and pulls a unit, each a direction and a weight: toward its
// move target and its formation spot by their distances, away from
// enemies and from regions it may not enter by their strengths.
struct SteeringVector {
    // The direction is scaled by the weight when drawn, so the line's length shows the strength.
    // The differing lifts keep lines that run the same way from covering each other.
    RV3Vector direction;
    float     weight;
    uint32_t  colour;
    float     lift;  // above the unit
};

// Red leads to the move target, green to the formation spot, cyan is the separation from other
// units and white the avoidance of regions. The values are copies, taken as they stand in the unit
// at the time of the call.
std::array<SteeringVector, 4> SteeringOf(const KVEntityUnit& unit) {
    return {{{unit.targets.moveTargetDirection, unit.targets.moveTargetDistance, kRed, 0.02f},
             {unit.targets.formationSpotDirection, unit.targets.formationSpotDistance, kGreen, 0.02f},
             {unit.pushes.separation, unit.pushes.separationStrength, kCyan, 0.01f},
             {unit.pushes.regionAvoidance, unit.pushes.regionAvoidanceStrength, kWhite, 0.05f}}};
}

// False for a null action, so a unit with no current or next action still counts as alive.
bool IsDyingAction(const KVUnitAction* action) {
    return action && (action->type == KVUnitAction::Dying || action->type == KVUnitAction::Dead);
}

// The point at distance a from p along d, given that d has unit length; a negative a goes
// backwards.
RV3Vector Along(const RV3Vector& p, float a, const RV3Vector& d) { return RV3Vector(p.x + a * d.x, p.y + a * d.y); }

// A zero vector is returned as zero instead of being divided by its length, which would give
// values that are not numbers.
RV3Vector Normalised(float u, float v) {
    const float length = std::hypot(u, v);
    return length > 0.0f ? RV3Vector(u / length, v / length) : RV3Vector(0.0f, 0.0f);
}

// Adds one unit's path, targets, steering, body shapes and melee arc, in that order. Units whose
// brigade is inside a container are left out, as are units not shown in 3-D and those dying or
// about to. A unit without a brigade is still drawn.
void AddUnitForces(const KVEntityUnit& unit, LineStore& lines) {
    const KVBrigade* brigade = unit.brigade.Get();
    if ((brigade && brigade->GetContainer().IsValid()) || !ShownIn3D(unit)) return;
    if (IsDyingAction(unit.currentAction) || IsDyingAction(unit.nextAction)) return;
    KVDebugLineVertex* cursor = lines.Cursor();
    // The path's length varies, so it is appended first, limited by the room left; the fixed part
    // is then checked against what remains.
    const int path = unit.AppendPathDebugLines(cursor, lines.Capacity() - lines.Count());
    lines.SetCount(lines.Count() + static_cast<uint32_t>(path));
    // The rest adds at most 28 segments, and only whole.
    constexpr uint32_t kUnitSegments = 27;
    // Two target lines, up to four steering lines, two outlines of ten and two arc edges make 28.
    // The test needs 28 free segments: with a capacity of 100, a count of 72 passes and fills the
    // store exactly, while 73 returns.
    if (lines.Count() + kUnitSegments >= lines.Capacity()) return;

    const RV3Vector p = unit.position;
    const float h = unit.height;
    const RV3Vector d = unit.direction;
    // The facing turned by a quarter: d = (1, 0) gives n = (0, 1). The outline below uses it for
    // the body's two sides.
    const RV3Vector n(-d.y, d.x);
    auto segment = [&](const RV3Vector& a, float ha, const RV3Vector& b, float hb, uint32_t colour) {
        lines.Add(a.x, a.y, ha, b.x, b.y, hb, colour);
    };
    // Both ends use the unit's own height, so the lines stay level and may run above or below the
    // ground at the target.
    segment(p, h + 0.01f, unit.targets.moveTarget, h + 0.01f, kBlue);
    segment(p, h + 0.01f, unit.targets.formationSpot, h + 0.01f, kPaleBlue);
    for (const SteeringVector& steer : SteeringOf(unit))
        if (steer.weight != 0.0f)
            segment(p, h + steer.lift, Along(p, 0.3f * steer.weight, steer.direction), h + steer.lift, steer.colour);

    const KVUnitMode* mode = unit.GetCurrentMode();
    // Shapes and melee reach belong to the mode; without one the unit keeps only its path, target
    // and steering lines.
    if (!mode) return;
    // A capsule along the facing with two half-octagon ends, for each stance.
    const RV3Vector e1 = Normalised(d.x + d.y, d.y - d.x), e2 = Normalised(d.x - d.y, d.x + d.y);
    const RV3Vector minusE1(-e1.x, -e1.y), minusE2(-e2.x, -e2.y), minusD(-d.x, -d.y), minusN(-n.x, -n.y);
    for (int32_t k = 0; k < 2; ++k) {
        const KVUnitBlockShape& shape = mode->blockShapes[static_cast<size_t>(k)];
        // The shape's length runs between the centres of its two ends and the radius comes on top:
        // a length of 2 and a radius of 0.5 put the front centre 1 ahead of c and the foremost
        // point 1.5 ahead.
        const float r = shape.radius, l = 0.5f * shape.length;
        RV3Vector c;
        unit.GetShapeCentre(c, k, p, d);
        const RV3Vector front = Along(c, l, d), back = Along(c, -l, d);
        // The points must stay in this order, round the front from one side to the other and back
        // round the rear, because neighbours are joined. The long sides come from joining front to
        // back and from the wrap from the last point to the first.
        const std::array<RV3Vector, 10> outline = {Along(front, r, minusN), Along(front, r, e1), Along(front, r, d),
                                                   Along(front, r, e2),     Along(front, r, n),  Along(back, r, n),
                                                   Along(back, r, minusE1), Along(back, r, minusD),
                                                   Along(back, r, minusE2), Along(back, r, minusN)};
        for (size_t i = 0; i < outline.size(); ++i)
            segment(outline[i], h, outline[(i + 1) % outline.size()], h, k == 0 ? kRed : kYellow);
    }
    // The melee arc's two edges meet at the reach straight ahead. A stored
    // angle outside -1 .. 1 is held there: its arc cosine would not be a number.
    const KVUnitBlockShape& combat = mode->blockShapes[1];
    // Measured from the unit's position, not from the shape's centre: length 2, radius 0.5 and a
    // melee range of 1 give a reach of 2.5.
    const float reach = 0.5f * combat.length + combat.radius + mode->meleeRange;
    // meleeAngle is the cosine of half the arc: 0.5 means 60 degrees to either side of the facing,
    // and 0 means 90.
    const float a = std::acos(std::clamp(mode->meleeAngle, -1.0f, 1.0f));
    const RV3Vector f(reach * d.x, reach * d.y);
    auto turned = [&](float alpha) {
        // Turns the reach vector about the unit by alpha, so both ends of the arc lie at the full
        // reach; plus and minus a give the two sides.
        return RV3Vector(p.x + f.x * std::cos(alpha) - f.y * std::sin(alpha),
                         p.y + f.y * std::cos(alpha) + f.x * std::sin(alpha));
    };
    const RV3Vector tip(p.x + f.x, p.y + f.y);
    segment(turned(a), h, tip, h, kMagenta);
    segment(tip, h, turned(-a), h, kMagenta);
}

}  // namespace

void KVEntityWorldScene::DrawUnitForcesLayer() {
    if (!CanDrawDebug()) return;
    LineStore lines(kDebugSegments);
    constexpr int kCircleSegments = 16;
    for (const KVBrigade& brigade : Session().GetBrigades()) {
        // A circle is added only if all 16 segments fit. Circles go in before the collision lines
        // and the units, so in a crowded view it is the units that lose their lines.
        if (!ShownIn3D(brigade) || lines.Count() + kCircleSegments > lines.Capacity()) continue;
        const RV3Vector c = brigade.GetPosition();
        const float r = brigade.GetFootprintRadius();
        auto point = [&](int i) {
            // Steps of 22.5 degrees: i = 4 is 90 degrees. Each point takes its own ground height,
            // so the ring follows the terrain, and the wrapped index makes the last segment end
            // exactly where the first began.
            const double a = i * std::numbers::pi / 8.0;
            return RV3Vector(c.x + r * static_cast<float>(std::cos(a)), c.y + r * static_cast<float>(std::sin(a)));
        };
        for (int i = 0; i < kCircleSegments; ++i) {
            const RV3Vector p = point(i), q = point((i + 1) % kCircleSegments);
            lines.Add(p.x, p.y, DebugGroundHeight(p.x, p.y) + 0.01f, q.x, q.y, DebugGroundHeight(q.x, q.y) + 0.01f,
                      kBlue);
        }
    }
    AddCollisionLines(lines);
    // The cast is unchecked: layer 0 of the render list must hold nothing but units as owners.
    // Entries without an owner are passed over.
    for (const KVRenderList::Entry& entry : m_renderList.GetLayer(0))
        if (entry.owner) AddUnitForces(*static_cast<const KVEntityUnit*>(entry.owner), lines);
    DrawLayerLines(lines.Data(), lines.Count(), LineSetup::kLayer);
}

void KVEntityWorldScene::DrawFlankingLayer() {
    if (!CanDrawDebug()) return;
    LineStore lines(kDebugSegments);
    for (const KVBrigade& brigade : Session().GetBrigades()) {
        if (!ShownIn3D(brigade)) continue;
        const RV3Vector c = brigade.GetPosition();
        const float h0 = DebugGroundHeight(c.x, c.y) + 0.01f;
        // The spokes are drawn as a full ring or not at all, since a missing spoke would read as a
        // missing sector.
        if (lines.Count() + KVBrigade::kFlankSectorCount < lines.Capacity()) {
            for (int i = 0; i < KVBrigade::kFlankSectorCount; ++i) {
                // Sector 0 points along negative u and each further one turns by 22.5 degrees, so
                // i = 8 points along positive u. The angles are map directions and do not turn
                // with the brigade.
                const double a = i * std::numbers::pi / 8.0 - std::numbers::pi;
                const auto weight = static_cast<uint32_t>(brigade.GetFlankRing()[static_cast<size_t>(i)]);
                // The half unit keeps a sector of weight 0 visible; a weight of 17 gives a length
                // of 1.5.
                const float length = static_cast<float>(weight) / 17.0f + 0.5f;
                const RV3Vector e(c.x + length * static_cast<float>(std::cos(a)),
                                  c.y + length * static_cast<float>(std::sin(a)));
                lines.Add(c.x, c.y, h0, e.x, e.y, DebugGroundHeight(e.x, e.y) + 0.01f,
                          brigade.GetFlankSectors()[static_cast<size_t>(i)] ? kBlue : kCyan);
            }
        }
        // Attackers come after the ring, as red lines from the brigade's centre to each stored
        // point. The break ends this brigade's attackers, not the walk over brigades.
        for (const RV3Vector& p : brigade.GetFlankAttackers()) {
            if (lines.Count() >= lines.Capacity() - 1) break;
            lines.Add(c.x, c.y, h0, p.x, p.y, DebugGroundHeight(p.x, p.y) + 0.01f, kRed);
        }
    }
    DrawLayerLines(lines.Data(), lines.Count(), LineSetup::kLayer);
}

void KVEntityWorldScene::DrawAIActionsLayer() {
    if (!CanDrawDebug()) return;
    // A copy: it goes invalid with its goal, should an operation end it.
    const KVAIGoal::GoalRef debugGoal = Session().GetAISession().DebugGoal();
    if (!debugGoal.IsValid()) return;
    LineStore lines(kDebugSegments);
    LabelStore labels(kDebugLabels);
    // Each operation is told the room left in both stores and its counts are
    // held to the stores afterwards, so an operation cannot carry the layer
    // past them.
    auto room = [&] { return KVDebugRoom{labels.Capacity() - labels.Count(), lines.Capacity() - lines.Count()}; };
    using GoalOperation = void (KVAIGoal::*)(KVDebugLabel*&, uint32_t&, KVDebugLineVertex*&, uint32_t&, KVDebugRoom);
    // The four operations share one signature and append to the same stores, so each starts where
    // the one before it stopped.
    for (GoalOperation operation : {&KVAIGoal::DrawDebug, &KVAIGoal::GetDebugLabels, &KVAIGoal::GetDebugRegionLabels,
                                    &KVAIGoal::DrawPlansDebug}) {
        // The operations get these local cursors by reference and may move them. What counts
        // afterwards is the returned totals, from which the stores find their next free place.
        KVDebugLabel* labelCursor = labels.Cursor();
        KVDebugLineVertex* lineCursor = lines.Cursor();
        uint32_t labelCount = labels.Count(), segmentCount = lines.Count();
        (debugGoal.Get()->*operation)(labelCursor, labelCount, lineCursor, segmentCount, room());
        labels.SetCount(labelCount);
        lines.SetCount(segmentCount);
        // An operation can end the goal. What was gathered is then dropped without being drawn,
        // and the goal is not touched again.
        if (!debugGoal.IsValid()) return;
    }
    constexpr uint32_t kPlanLabelLimit = 2995;
    // A plan may end other plans' lives while it draws; walk a copy. The
    // goal's plans are all in the manager that the goal hands them to.
    const KVAIPlanManager* manager = debugGoal->GetPlanManager();
    const std::vector<KVAIPlan*> plans = manager ? manager->Plans() : std::vector<KVAIPlan*>{};
    for (KVAIPlan* plan : plans) {
        // Only the debug goal's own plans are drawn; the manager's list is matched against it plan
        // by plan.
        if (plan->GetGoal().Get() != debugGoal.Get() || !plan->GetGoal().IsValid()) continue;
        KVDebugLabel* labelCursor = labels.Cursor();
        uint32_t labelCount = labels.Count();
        plan->GetDebugLabels(labelCursor, labelCount, room().labels);
        labels.SetCount(labelCount);
        KVDebugLineVertex* lineCursor = lines.Cursor();
        uint32_t segmentCount = lines.Count();
        // room() is worked out anew for each call, so it reflects what this plan and the ones
        // before it have already used.
        plan->DrawDebug(lineCursor, segmentCount, room().segments);
        lines.SetCount(segmentCount);
        // Tested after the plan is added, so the plan that takes the labels from 2995 or fewer to
        // 2996 or more is still shown with its lines, and the walk ends there.
        if (labels.Count() > kPlanLabelLimit) break;
    }
    DrawLayerLines(lines.Data(), lines.Count(), LineSetup::kLayer);
    DrawLayerLabels(labels.Data(), labels.Count());
}

void KVEntityWorldScene::DrawFrustumLayer() {
    const RV3Camera* camera = ViewCamera();
    if (!CanDrawDebug() || !camera) return;
    const RV3Camera::FrustumCorners& frustum = camera->frustumCorners;
    const gfx9::D3DXVECTOR3* c = frustum.corners;
    const gfx9::D3DXVECTOR3& e = frustum.eye;
    const uint32_t cyan = ColourToARGB(0, 1, 1, 1), red = ColourToARGB(1, 0, 0, 1), green = ColourToARGB(0, 1, 0, 1),
                   magenta = ColourToARGB(1, 0, 1, 1);
    // The rows hold references into the camera's frustum, so kFrustumSegments must equal the
    // number of rows: a row left without its points would not compile. The first six join each
    // pair of the four corners, the last four run from the eye to each corner.
    const struct {
        const gfx9::D3DXVECTOR3& a;
        const gfx9::D3DXVECTOR3& b;
        uint32_t                 colour;
    } edges[kFrustumSegments] = {{c[2], c[1], cyan},  {c[0], c[3], cyan},  {c[0], c[1], red},    {c[1], c[3], green},
                                 {c[3], c[2], green}, {c[2], c[0], green}, {e, c[2], magenta},   {e, c[3], magenta},
                                 {e, c[0], magenta},  {e, c[1], magenta}};
    LineStore lines(kFrustumSegments);
    // The corners are world points, hence AddWorld; going through Add would swap their axes.
    for (const auto& edge : edges) lines.AddWorld(edge.a.x, edge.a.y, edge.a.z, edge.b.x, edge.b.y, edge.b.z, edge.colour);
    DrawLayerLines(lines.Data(), lines.Count(), LineSetup::kLayer);
}

void KVEntityWorldScene::DrawPressurePlatesLayer() {
    if (!CanDrawDebug()) return;
    LineStore lines(kDebugSegments);
    const uint32_t red = ColourToARGB(1, 0, 0, 1);
    for (const KVPressurePlate& plate : Session().GetPressurePlateManager().Plates()) {
        // Stops once 8 or fewer segments are left, so each plate shown has its complete outline of
        // 8.
        if (lines.Count() >= lines.Capacity() - 8) break;
        const RV3Vector& origin = plate.GetOrigin();
        AddOctagon(lines, origin.x, origin.y, plate.GetRadius(), DebugGroundHeight(origin.x, origin.y), red);
    }
    DrawLayerLines(lines.Data(), lines.Count(), LineSetup::kLayer);
}

void KVEntityWorldScene::DrawSiegeLinesLayer() {
    if (!CanDrawDebug()) return;
    LineStore lines(kDebugSegments);
    auto lineOf = [&](const KVBrigade& brigade) {
        // A brigade without a path has no line to show.
        const RV3PathSegment* chain = brigade.GetPathSegment();
        if (!chain) return;
        const float length = chain->LengthToEnd();
        RV3Vector p0, n0, d0;
        chain->GetPointAtDistance(0.0f, p0);
        chain->NormalAtDistance(0.0f, n0);
        chain->DirectionAtDistance(0.0f, d0);
        const float h0 = DebugGroundHeight(p0.x, p0.y);
        // A short mark at the start shows which way the chain runs and on which side its normal
        // lies: with direction (1, 0) and normal (0, 1) it ends half a unit along each. It is
        // drawn even for a chain of zero length.
        lines.Add(p0.x, p0.y, h0, p0.x + 0.5f * (n0.x + d0.x), p0.y + 0.5f * (n0.y + d0.y), h0, kBlue);
        if (length <= 0.0f) return;
        RV3Vector previous = p0;
        float previousHeight = h0;
        // Steps counted rather than summed, so that a length of exactly
        // 1.0 takes no sample at 1.0 by rounding.
        for (int step = 1; 0.25f * static_cast<float>(step) < length; ++step) {
            RV3Vector q;
            chain->GetPointAtDistance(0.25f * static_cast<float>(step), q);
            const float h = DebugGroundHeight(q.x, q.y);
            lines.Add(previous.x, previous.y, previousHeight, q.x, q.y, h, kBlue);
            previous = q;
            previousHeight = h;
        }
        RV3Vector end;
        chain->GetPointAtDistance(length, end);
        lines.Add(previous.x, previous.y, previousHeight, end.x, end.y, DebugGroundHeight(end.x, end.y), kBlue);
    };
    // Looks for brigades among a place's contents; empty references and other kinds of object are
    // passed over.
    auto placeOf = [&](const KVCmdObject& place) {
        for (const auto& entry : place.GetContents()) {
            KVWorldObject* object = entry.Get();
            if (!object || !object->IsKindOf(KVWorldObject::kTypeBrigade)) continue;
            if (const auto* brigade = dynamic_cast<const KVBrigade*>(object)) lineOf(*brigade);
        }
    };
    const auto& cities = Session().GetCities().GetStateArray(KVObjectIndex<KVCity>::kViewCurrent);
    // The walk is not cut short when the store fills up; Add then refuses the remaining segments.
    for (uint32_t i = 0; i < cities.count; ++i) placeOf(*cities.items[i]);
    const auto& buildings = Session().GetBuildings().GetStateArray(KVObjectIndex<KVEntityBuilding>::kViewCurrent);
    for (uint32_t i = 0; i < buildings.count; ++i) placeOf(*buildings.items[i]);
    DrawLayerLines(lines.Data(), lines.Count(), LineSetup::kLayer);
}

void KVEntityWorldScene::DrawSuppliesLayer() {
    if (!CanDrawDebug()) return;
    LabelStore labels(kDebugLabels);
    // Two labels a route: the walk stops with room left for both.
    constexpr uint32_t kLastRouteAt = 2990;
    auto end = [&](const KVTradeRoute::NodeRef& node, const KVCmdObject::Ref& object, char which, float rate) {
        // An end is labelled only if its node and object both exist and the object is shown at any
        // detail level. One end of a route can therefore carry a label while the other does not.
        if (!node.IsValid() || !object.IsValid() || !Shown(*object)) return;
        const RV3Vector p = node->GetPosition();
        // A rate of 1.5 reads "S 1.50" at the start and "E 1.50" at the end, two units above the
        // ground.
        labels.Add(p.x, p.y, DebugGroundHeight(p.x, p.y) + 2.0f, FormatString("%c %.2f", which, static_cast<double>(rate)));
    };
    for (const KVTradeRoute& route : Session().GetTradeRoutes()) {
        // The test runs before a route is added, so a store holding 2990 labels still takes one
        // more route.
        if (labels.Count() > kLastRouteAt) break;
        const float rate = route.GetTradeRate();
        end(route.GetStartNode(), route.GetStartObject(), 'S', rate);
        end(route.GetEndNode(), route.GetEndObject(), 'E', rate);
    }
    DrawLayerLabels(labels.Data(), labels.Count());
}

void KVEntityWorldScene::DrawRaidRoutesLayer() {
    if (!CanDrawDebug()) return;
    LineStore lines(kDebugSegments);
    LabelStore labels(kDebugLabels);
    for (const KVRaidNode& node : Session().GetRaidNodes()) {
        // A node is shown whole or not at all: its cross, its landing line
        // and its target lines, and its label.
        uint32_t segments = 2 + (node.HasLandingPoint() ? 1 : 0);
        // Counts only valid targets, by the same test as the loop that draws them; the two must
        // agree for the room check to hold. A node with a landing point and three valid targets
        // needs 6 segments.
        for (const KVCmdObject::Ref& target : node.GetTargets()) segments += target.IsValid() ? 1 : 0;
        // The walk ends at the first node that does not fit, even if a later one with fewer
        // targets would.
        if (lines.Count() + segments > lines.Capacity() || labels.Full()) break;

        const RV3Vector p = node.GetPosition();
        const float ground = DebugGroundHeight(p.x, p.y);
        const float h = ground + 0.1f;
        lines.Add(p.x - 0.5f, p.y - 0.5f, h, p.x + 0.5f, p.y + 0.5f, h, kWhite);
        lines.Add(p.x - 0.5f, p.y + 0.5f, h, p.x + 0.5f, p.y - 0.5f, h, kWhite);
        if (node.HasLandingPoint()) {
            // The landing line stays level at the node's height, while target lines end at the
            // ground height of their target.
            const RV3Vector& landing = node.GetLandingPoint();
            lines.Add(p.x, p.y, h, landing.x, landing.y, h, kRed);
        }
        for (const KVCmdObject::Ref& target : node.GetTargets()) {
            if (!target.IsValid()) continue;
            const RV3Vector t = target->GetPosition();
            lines.Add(p.x, p.y, h, t.x, t.y, DebugGroundHeight(t.x, t.y) + 0.1f, kBlue);
        }
        std::string text =
            FormatString("%d %.2f\n", static_cast<int>(node.GetID()), static_cast<double>(node.GetLastRaid()));
        // Below the node's number and last raid, the label lists the type name of each faction
        // whose defence manager goal has a point of interest for this node. Null factions and
        // those without such a goal add no line.
        for (KVEntityFaction* faction : m_game->GetFactions()) {
            KVAIGoal* defense = faction ? faction->FindGoalByType(KVAIGoal::kGoalDefenseManager) : nullptr;
            if (defense && defense->FindPOI(node.GetID()).IsValid()) text += faction->GetTypeName() + "\n";
        }
        labels.Add(p.x, p.y, ground + 2.0f, std::move(text));
    }
    DrawLayerLines(lines.Data(), lines.Count(), LineSetup::kLayer);
    DrawLayerLabels(labels.Data(), labels.Count());
}

void KVEntityWorldScene::DrawShadowMapLayer() {
    RV3TerrainEngine* terrain = m_game ? m_game->GetTerrain() : nullptr;
    const CameraLogic* cameraLogic = GetCameraLogic();
    if (!CanDrawDebug() || !terrain || !cameraLogic) return;
    // The mask's bit of the current eighth of the year.
    const float year = m_game->GetTuning().daysInYear;
    // Day 100 of a 365-day year gives 100 / 365 * 8 = 2.19, so eighth 2 and bit 4. Whole years
    // drop out through the remainder.
    const double eighth = std::floor(std::fmod(m_game->GetGameDay(), year) / year * 8.0);
    // Written as a negated range so that a value that is not a number, as a year of zero days
    // gives, is refused too; it must not reach the cast and the shift below.
    if (!(eighth >= 0.0 && eighth < 8.0)) return;
    const uint32_t bit = 1u << static_cast<uint32_t>(eighth);
    const RV3Vector focus = cameraLogic->GetMapPosition();
    const float s = terrain->spacing;
    // A cell spans two samples each way, which is why heights are read at 2 * j and 2 * i further
    // down.
    const uint32_t cellsPerRow = terrain->samplesX / 2, rows = terrain->samplesY / 2;
    // Compared with the squared distance, which spares the root: patches whose centre is more than
    // about 25.5 units from the camera's map position are skipped.
    constexpr float kNearSquared = 650.0f;
    // Each cell adds four segments. As a cell starts only below this limit, its square always fits
    // whole.
    constexpr uint32_t kLimit = kShadowMapSegments - 5;
    LineStore lines(kShadowMapSegments);
    for (uint32_t p = 0; p < terrain->visibleCount && lines.Count() < kLimit; ++p) {
        const auto* patch = dynamic_cast<const KVWorldPatch*>(terrain->visiblePatches[p]);
        const RV3EntityTerrainPatchType* type = patch ? patch->GetPatchType() : nullptr;
        if (!type || patch->seasonShadeMask.empty()) continue;
        const RV3Vector centre = patch->GetCenter();
        const float du = centre.x - focus.x, dv = centre.y - focus.y;
        if (du * du + dv * dv > kNearSquared) continue;
        for (uint32_t i = 0; i < rows && lines.Count() < kLimit; ++i) {
            for (uint32_t j = 0; j < cellsPerRow && lines.Count() < kLimit; ++j) {
                // Cells are numbered row by row: with 16 cells a row, row 2 and column 3 give cell
                // 35.
                const uint32_t cell = i * cellsPerRow + j;
                // A mask shorter than the patch's cells shades none of those it lacks.
                if (cell >= patch->seasonShadeMask.size() || !(patch->seasonShadeMask[cell] & bit)) continue;
                // One height sample serves the whole square, lifted by a quarter unit, so the
                // square is flat even on a slope.
                const float h = terrain->heightScale * static_cast<float>(type->GetHeightSample(2 * j, 2 * i)) + 0.25f;
                const RV3Vector corner = patch->GetCellOrigin(cell, cellsPerRow);
                // The cell is 2 * s wide and the square is drawn from 0.25 * s to 1.75 * s, so
                // neighbouring shaded cells stay apart instead of sharing edges.
                const float u0 = corner.x + s / 4.0f, v0 = corner.y + s / 4.0f;
                const float u1 = corner.x + 1.75f * s, v1 = corner.y + 1.75f * s;
                lines.Add(u0, v0, h, u1, v0, h, kBlue);
                lines.Add(u1, v0, h, u1, v1, h, kBlue);
                lines.Add(u1, v1, h, u0, v1, h, kBlue);
                lines.Add(u0, v1, h, u0, v0, h, kBlue);
            }
        }
    }
    DrawLayerLines(lines.Data(), lines.Count(), LineSetup::kLayer);
}

void KVEntityWorldScene::DrawBoundaryLayer() {
    const RV3StaticPoly* boundary = m_game ? m_game->GetBoundary() : nullptr;
    if (!CanDrawDebug() || !boundary) return;
    const uint32_t n = boundary->GetCount();
    const RV3Vector* points = boundary->GetPoints();
    LineStore lines(kBoundarySegments);
    const uint32_t red = ColourToARGB(1, 0, 0, 1);
    // An empty polygon skips the loop, so the remainder by n is never taken with n = 0. With more
    // points than kBoundarySegments the outline stops early and stays open.
    for (uint32_t i = 0; i < n && !lines.Full(); ++i) {
        const RV3Vector& a = points[i];
        // The index wraps so that the last point joins the first. Ground height is sampled at the
        // corners alone; between them an edge runs straight and can pass through a hill.
        const RV3Vector& b = points[(i + 1) % n];
        lines.Add(a.x, a.y, DebugGroundHeight(a.x, a.y), b.x, b.y, DebugGroundHeight(b.x, b.y), red);
    }
    DrawLayerLines(lines.Data(), lines.Count(), LineSetup::kLayer);
}
