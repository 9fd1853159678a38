#pragma once
// The faces of the slider's track and the drop-down's closed box, made of
// three pieces: the left cap at 0, the middle piece repeated while a whole
// one fits before the right cap and then one more stretched to fill the
// rest, and the right cap at the end (over the left one when the face is
// narrower than the two caps).

#include "KVLImage.h"

// Draws the pieces into `face`, which is made width * height first.
void RenderStrip(KVLImage& face, int32_t width, int32_t height, const KVLImage& left, const KVLImage& middle,
                 const KVLImage& right);
