/*
 * Builds the quads of a bordered panel by cutting the type's texture at four x and four y values
 * and laying the patches out over the window's current size. Build does the whole job: it
 * evaluates the type's expressions, sizes the patches, hands them to the sprite group, sets the
 * texture and updates the vertex buffer. Init runs it once, and Think runs it again when the group
 * is dirty or the transform has changed. Without a RV3EntityGUIFrameType the group stays empty.
 */
#include "rv3/gui/RV3EntityGUIFrame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/gui/RV3EntityGUIFrameType.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3TextureResource.h"
#include "rv3/types/RV3ExpressionNode.h"

namespace {

// One row or column of patches along an axis: where each starts and how long it is.
struct FrameAxis {
    // Offsets from the window's left or top edge, negative for borders placed outside.
    float start[3];
    float length[3];
};

// The most tiles one patch is cut into; a patch that needs more is stretched. Definitions
// give the tile size: a scale a millionth of the frame's would ask for a million quads a row.
constexpr double kMaxFrameTiles = 4096.0;

// Partial tiles count as whole ones: a 168 by 68 patch with 32 by 32 tiles takes 6 columns and 3
// rows, 18 quads. The counts stay in double because a tiny tile size could give a number too large
// for an integer.
bool FrameTilesFit(float width, float height, float tileWidth, float tileHeight) {
    // The negated tests also catch NaN, along with zero and negative sizes.
    if (!(tileWidth > 0.0f) || !(tileHeight > 0.0f)) return true;  // the sprite group adds nothing
    const double columns = std::ceil(static_cast<double>(width) / tileWidth);
    const double rows = std::ceil(static_cast<double>(height) / tileHeight);
    return columns * rows <= kMaxFrameTiles;
}

}  // namespace

RV3EntityGUIFrame::RV3EntityGUIFrame(RV3EntityBaseType* type) : RV3EntityGUISpriteGroup(type) {}

bool RV3EntityGUIFrame::ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) {
    if (!var || !value) return false;
    return RV3EntityGUIElement::ResolveVariable(var, value, kind, write);
}

void RV3EntityGUIFrame::Think(float frameMs) {
    // Only these two flags trigger a rebuild here; an expression whose value changes shows at the
    // next build.
    if (IsDirty() || IsTransformDirty()) {
        Build();
        UpdateTransform(false);
    }
    RV3EntityGUISpriteGroup::Think(frameMs);
}

int RV3EntityGUIFrame::Draw() {
    RV3EntityGUISpriteGroup::Draw();
    return 1;
}

bool RV3EntityGUIFrame::Init() {
    Build();
    return RV3EntityGUIElement::Init();
}

void RV3EntityGUIFrame::SetBordersOutside(bool outside) {
    m_bordersOutside = outside;
    ClearSprites();
}

RV3EntityGUIFrameType* RV3EntityGUIFrame::GetFrameType() const {
    return dynamic_cast<RV3EntityGUIFrameType*>(GetType());
}

bool RV3EntityGUIFrame::Build() {
    ClearSprites();
    RV3EntityGUIFrameType* type = GetFrameType();
    if (!type) return true;
    // A missing expression counts as 0. With no cuts given, the borders have no size and the
    // centre takes the whole rectangle.
    auto value = [this](const RV3ExpressionNode* expression) {
        return expression ? expression->Evaluate(this, nullptr) : 0.0f;
    };
    const float scale = value(type->GetScale());
    float xs[4];
    float ys[4];
    for (int i = 0; i < 4; ++i) {
        xs[i] = value(type->GetXValue(i));
        ys[i] = value(type->GetYValue(i));
    }
    const float textureWidth[3] = {xs[1] - xs[0], xs[2] - xs[1], xs[3] - xs[2]};
    const float textureHeight[3] = {ys[1] - ys[0], ys[2] - ys[1], ys[3] - ys[2]};
    // Cuts at 0, 0.25, 0.75 and 1 with a scale of 64 give borders of 16 and a centre tile of 32.
    const float left = textureWidth[0] * scale;
    const float centreWidth = textureWidth[1] * scale;
    const float right = textureWidth[2] * scale;
    const float top = textureHeight[0] * scale;
    const float centreHeight = textureHeight[1] * scale;
    const float bottom = textureHeight[2] * scale;

    float width = GetWidth();
    float height = GetHeight();
    FrameAxis across;
    FrameAxis down;
    // With borders of 16 and a width of 200, the columns start at -16, 0 and 200 and are 16, 200
    // and 16 long.
    if (m_bordersOutside) {
        across = {{-left, 0.0f, width}, {left, width, right}};
        down = {{-top, 0.0f, height}, {top, height, bottom}};
    } else {
        // The window keeps its size; only the patches are placed as if it held its corners.
        width = std::max(width, left + right);
        // Keeps the centre from getting a negative length: with borders of 16, a width of 20 is
        // laid out as 32 and the centre gets 0.
        height = std::max(height, top + bottom);
        // With borders of 16 and a width of 200, the columns start at 0, 16 and 184 and are 16,
        // 168 and 16 long.
        across = {{0.0f, left, width - right}, {left, width - left - right, right}};
        down = {{0.0f, top, height - bottom}, {top, height - top - bottom, bottom}};
    }

    // Draw method of each patch, row by row; corners always stretch.
    const int32_t methods[3][3] = {
        {RV3EntityGUIFrameType::kStretch, type->GetDrawMethod(RV3EntityGUIFrameType::kTop), RV3EntityGUIFrameType::kStretch},
        {type->GetDrawMethod(RV3EntityGUIFrameType::kLeft), type->GetDrawMethod(RV3EntityGUIFrameType::kCentre),
         type->GetDrawMethod(RV3EntityGUIFrameType::kRight)},
        {RV3EntityGUIFrameType::kStretch, type->GetDrawMethod(RV3EntityGUIFrameType::kBottom),
         RV3EntityGUIFrameType::kStretch}};
    const float tileWidth[3] = {left, centreWidth, right};
    const float tileHeight[3] = {top, centreHeight, bottom};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const float x = across.start[column];
            const float y = down.start[row];
            const float w = across.length[column];
            const float h = down.length[row];
            const float u = xs[column];
            const float v = ys[row];
            const float tw = textureWidth[column];
            const float th = textureHeight[row];
            const bool centre = row == 1 && column == 1;
            const int32_t method = methods[row][column];
            // Edges tile only with "tile"; the centre also repeats along one axis.
            const bool tiled = method == RV3EntityGUIFrameType::kTile ||
                               (centre && (method == RV3EntityGUIFrameType::kTileX || method == RV3EntityGUIFrameType::kTileY));
            // Along the axis that does not repeat, the tile is as long as the patch, so tilex
            // gives one row and tiley one column.
            const float tiledWidth = method == RV3EntityGUIFrameType::kTileY ? w : tileWidth[column];
            const float tiledHeight = method == RV3EntityGUIFrameType::kTileX ? h : tileHeight[row];
            // A patch over the tile limit falls back to one quad with the same texture cut.
            if (method == RV3EntityGUIFrameType::kStretch || (tiled && !FrameTilesFit(w, h, tiledWidth, tiledHeight)))
                AddSprite(x, y, w, h, u, v, tw, th, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
            else if (tiled)
                AddTiledSprites(x, y, w, h, tiledWidth, tiledHeight, u, v, tw, th);
        }
    }

    RV3ResourceManager* resources = RV3ResourceManager::Instance();
    RV3TextureResource* texture =
        resources && !type->GetTextureName().empty() ? resources->GetTexture(type->GetTextureName(), 0) : nullptr;
    SetShaderTextureParam("TexClr", texture, GetExtraShaderParams());
    // The parameter holds its own reference.
    if (texture) texture->DecRef();
    UpdateVertexBuffer();
    return true;
}
