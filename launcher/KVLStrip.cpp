#include "KVLStrip.h"

void RenderStrip(KVLImage& face, int32_t width, int32_t height, const KVLImage& left, const KVLImage& middle,
                 const KVLImage& right) {
    face.Create(static_cast<uint32_t>(std::max(width, 0)), static_cast<uint32_t>(std::max(height, 0)));
    if (face.IsNull()) return;
    ui::Canvas& pixels = face.Pixels();
    if (!left.IsNull()) left.AlphaBlendTo(pixels, 0, 0);
    if (!left.IsNull() && !middle.IsNull() && !right.IsNull()) {
        int32_t x = left.GetWidth();
        while (x < width - middle.GetWidth() - right.GetWidth()) {
            middle.AlphaBlendTo(pixels, x, 0);
            x += middle.GetWidth();
        }
        middle.AlphaBlendTo(pixels, x, 0, width - right.GetWidth() - x, middle.GetHeight());
    }
    if (!right.IsNull()) right.AlphaBlendTo(pixels, width - right.GetWidth(), 0);
}
