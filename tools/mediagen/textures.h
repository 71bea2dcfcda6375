// textures.h -- painted textures: the eleven balls, the two smoke puffs and the backdrop
#pragma once

#include "tools/mediagen/canvas.h"

namespace mediagen {

/// Ball texture of a colour-table type 0..10 (9 wild, 10 bomb), painted through the ball model's mapping.
Canvas PaintBallTexture(int type);
/// A soft smoke puff on black for an additive blend; the bomb's is darker and redder.
Canvas PaintSmoke(bool bomb);
/// The backdrop: calm, dark, tiling in u and v.
Canvas PaintBackdrop();

}  // namespace mediagen
