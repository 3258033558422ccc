// Which scene camera made a rendering: the first camera, in the scene
// iterator's order, whose view of its first tile has the rendering's eye,
// look direction, raster angle and focus distance, compared exactly.
#pragma once

class Camera;
class Projector;

/// Null when no camera of the scene matches.
Camera* FindRenderingCamera(const Projector& rendering);
