// models.h -- the game's 3D models: ball, frame, glass window, backdrop drum piece and the aiming mark
#pragma once

#include "tools/mediagen/mesh.h"

#include <vector>

namespace mediagen {

/// One axis-aligned box of the play field in world units (centre, full edge lengths).
struct FrameBox {
  Vec3 centre;
  Vec3 size;
};

/// The boxes the frame model draws, in the field's collision order without the two glass panes and the tube's
/// front plate (those are glass): side walls, floor, tube back plate, tube sides, the two stops, the launcher.
const std::vector<FrameBox>& SolidFrameBoxes();
/// The glass: front pane, back pane and the tube's front plate, as the collision places them.
const std::vector<FrameBox>& GlassFrameBoxes();

/// The point of the unit ball model at texture coordinates (u, v): u = 0.5 faces the camera in the model's
/// own orientation, v = 0 is the top pole. The ball textures are painted through the same mapping.
Vec3 BallSurfacePoint(double u, double v);

/// The left wall is drawn flush with its collision box only from x = kWallLipX to the field; further out its
/// front face stands back at z = kWallSetBackZ, so the side board's last column in front of it stays visible.
inline constexpr double kWallLipX = -4.6;
inline constexpr double kWallSetBackZ = -0.3;

/// Radius of the backdrop drum around its axis, world units.
inline constexpr double kDrumRadius = 75.0;
/// Half the drum's length along x, world units.
inline constexpr double kDrumHalfLength = 130.0;

Mesh MakeBallModel();       ///< UV sphere of radius 1 (texture u around y, v from top to bottom)
Mesh MakeFrameModel();      ///< the solid boxes of the field and tube
Mesh MakeWindowModel();     ///< faint glass faces of the panes and the tube front, facing the camera
Mesh MakeTubePieceModel();  ///< a quarter of the backdrop drum, textured on its inside
Mesh MakeCursorRing();      ///< outer part of the aiming mark: a broken ring with ticks
Mesh MakeCursorBlades();    ///< inner part of the aiming mark: three blades pointing at the centre

}  // namespace mediagen
