// The conversions of scene objects into VRML 1.0 nodes under the
// exporter's skeleton: terrains and grid meshes, 3DS meshes and billboards.
// Pictures are written beside the VRML file, named from labels made safe
// for a file name, so that every picture lies in the VRML file's folder.
#pragma once

#include <string>
#include <vector>

class Emulated3DSMesh;
class FlipBoard;
class G3D_Object;
class Matrix3D;
class ProjectableMesh;
class QvGroup;
class QvNode;
class QvSeparator;
class QvSFMatrix;

namespace vrmlexport
{
/// One export: the root of its tree, the VRML file, the pictures made and
/// the files that could not be written.
struct Export
{
    QvNode* root = nullptr;
    std::string path;
    /// Terrain pictures rendered so far.
    int terrain_pictures = 0;
    std::vector<std::string> failed;
};

/// The root "Root" with its eleven groups; null when one cannot be made.
QvNode* BuildSkeleton();

bool ExportLand(Export& out, ProjectableMesh* terrain);
bool ExportParametricMesh(Export& out, G3D_Object* mesh);
bool Export3DSMesh(Export& out, Emulated3DSMesh* mesh);
bool ExportDecal(Export& out, FlipBoard* board);

/// The scene's column-vector matrix in VRML 1.0's order: transposed, the
/// translation in the fourth row.
void SetMatrix(QvSFMatrix& field, const Matrix3D& matrix);
/// The label as a file name part: separators, ':' and control characters
/// become '_', leading dots are dropped.
std::string SafeFileName(const std::string& label);
/// The picture of the object's mapping texture, or empty.
std::string FindTextureFile(G3D_Object& object);
/// Renders the top view of the mesh into the picture; false when it could
/// not be rendered or saved.
bool RenderLandMap(ProjectableMesh& mesh, int width, int height, const std::string& picture);
} // namespace vrmlexport
