// The import of a Poser series: the numbered OBJ files Poser writes for an
// animation, read as one animated mesh. The lowest-numbered file goes
// through the OBJ import with its dialog and becomes the mesh; every other
// file gives only its vertices and normals, stored as a key at the frame
// its name carries. Poserinput puts it into File > Import.
#pragma once

#include "app/external/MenuBasedClasses.h"
#include "plugins/Objexchange/OBJImport.h"

#include <map>
#include <string>
#include <vector>

namespace Poser
{
class PoserMesh;

/// The files of one series by frame number. Every name of the folder
/// that is the chosen name's prefix, digits only (none at all counts as
/// frame 0; a number past the frames of a key leaves the name out) and its
/// extension; of two names with one number the one sorting last stays.
std::map<long, std::string> FindSeries(const char* path);

class PoserOBJFile : public OBJExportImport::GOBJFile
{
public:
    /// The whole series into one mesh with a key per file; false when it
    /// was not found, the first file not imported or a key refused and the
    /// import cancelled.
    bool parse(const char* path) override;
    /// A new Poser::PoserMesh.
    Emulated3DSMesh* create_mesh() override;

private:
    /// Only the "v" and "vn" statements of a following file; false when
    /// it cannot be opened.
    bool read_frame(const char* path);
    /// Stores the mesh's present shape as the key at the frame; false
    /// when the key was refused and the user cancelled.
    bool store_key(PoserMesh& mesh, long frame);

    std::vector<Vector3D> m_frameVertices;
    std::vector<Vector3D> m_frameNormals;
};

class Poserinput : public G3D_Importer
{
public:
    /// "Poser OBJ Sequence...|Poser OBJ Sequence (*.obj)|*.obj".
    void file_filter(GString& filter) const override;
    /// Asks for the unit ratio and reads the series the file belongs to;
    /// the input scale is given back as it was found.
    void import_objects(const char* file, G3D_Object_List& objects) override;

    G_DECLARE_META()
};
} // namespace Poser
