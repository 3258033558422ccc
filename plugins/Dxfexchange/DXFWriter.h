// The DXF writer: scene objects as one ENTITIES section of a text DXF
// file. Meshes become polyface meshes (split into several where they pass
// the 16-bit counts of the format), broken lines 3D polylines, and every
// other object the triangle meshes the mesh-collecting renderer makes of
// it, the objects below the listed ones too, at their world places; each
// entity's layer is its object's label as the version written (AC1009)
// takes layer names, and each face carries the colour number nearest its
// material's colour. DXFExporter puts it into File >
// Export.
#pragma once

#include "app/external/MenuBasedClasses.h"
#include "base/GString.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace DXFExportImportModule
{
class DXFWriter
{
public:
    /// The most vertices or faces one polyface mesh holds.
    static constexpr long kMostPolyfaceItems = 32767;

    /// A face of a polyface mesh: three vertex indices from 0, whether the
    /// edge starting at each corner is visible, and its colour number (0:
    /// the layer's).
    struct Face
    {
        int32_t vertex[3];
        bool visible[3];
        int32_t colour = 0;
    };

    DXFWriter() = default;
    DXFWriter(const DXFWriter&) = delete;
    DXFWriter& operator=(const DXFWriter&) = delete;
    ~DXFWriter();

    /// Creates or truncates the file and writes the section head; false
    /// when it cannot be created (nothing is written then).
    bool open(const char* path);
    /// The section's end and "EOF"; the file is closed.
    void close();
    /// The layer of the entities written next; "Noname" for none.
    void set_layer(const char* name);
    void set_scale(double scale) { m_scale = scale; }

    void entity_head(const char* name);
    void point(int k, const Vector3D& p);
    /// A colour number of 0 writes none (the layer's).
    void polyface_begin(long vertices, long faces, int colour = 0);
    void polyface_vertex(const Vector3D& p);
    void polyface_face(long a, long b, long c, int colour = 0);
    void polyline_begin(bool closed);
    void polyline_vertex(const Vector3D& p);
    void sequence_end();

    /// The points and faces (which name points) as polyface meshes of at
    /// most kMostPolyfaceItems vertices and faces each; each polyface takes
    /// the colour of most of its faces.
    void polyface(const std::vector<Vector3D>& points, const std::vector<Face>& faces);

private:
    void group(int code, const char* text);
    void group(int code, long value);
    void group(int code, double value);
    void flush();
    /// Faces first to last, their vertices numbered by `local`, `used`
    /// the points in that numbering.
    void polyface_share(const std::vector<Vector3D>& points, const std::vector<Face>& faces,
                        size_t first, size_t last, const std::vector<int32_t>& local,
                        const std::vector<int32_t>& used);

    FILE* m_file = nullptr;
    std::string m_buffer;
    GString m_layer = "Noname";
    double m_scale = 1.0;
};

/// The listed objects and every object below them to a DXF file at the
/// given scale: grid meshes, 3DS-style meshes, broken lines, and the meshes
/// drawn of every other object. Each object's layer is its label made a
/// name the version written takes; the labels changed so, with their
/// layers.
std::vector<std::pair<std::string, std::string>> WriteObjects(DXFWriter& writer,
                                                              const G3D_Object_List& objects);

class DXFExporter : public G3D_Exporter
{
public:
    /// "DXF...|DXF file (*.dxf)|*.dxf".
    void file_filter(GString& filter) const override;
    void export_objects_list(const char* file, const G3D_Object_List& objects) override;

    G_DECLARE_META()
};
} // namespace DXFExportImportModule
