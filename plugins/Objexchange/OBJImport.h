// The OBJ scene import: the options dialog "OBJ Import", the material
// libraries converted into 3DS material entries, and the file object that
// reads an OBJ file, asks for the options and turns the faces of the
// chosen groups into triangulated 3DS-style meshes, one per file or one
// per group. OBJImporter puts it into File > Import.
#pragma once

#include "app/external/MenuBasedClasses.h"
#include "base/GCollection.h"
#include "base/TGVector.h"
#include "gui/dialogs/GDialog.h"
#include "plugins/Objexchange/MTLFile.h"
#include "plugins/Objexchange/OBJFile.h"

#include <string>
#include <vector>

class Emulated3DSMesh;
class MatEntry;

namespace OBJExportImport
{
class GOBJImportDlg : public GDialog
{
    DECLARE_MESSAGE_MAP()

public:
    /// The bits of the disabled-controls mask.
    enum ControlBit : unsigned long
    {
        GroupList = 0x1,
        FlipFaces = 0x2,
        FlipNormals = 0x4,
        Materials = 0x8,
        RotateModel = 0x10,
        MultipleObjects = 0x20,
        SmoothingGroups = 0x40,
        Normals = 0x80,
        TextureCoordinates = 0x100,
        UnifyNormals = 0x200,
        EntireObject = 0x400,
        SingleObject = 0x800,
        FanOut = 0x1000,
    };

    GOBJImportDlg(HINSTANCE module, CWnd* parent);

    /// Adds (true) or removes the bits of the mask; the new mask.
    unsigned long DisableControls(unsigned long bits, bool disable);

    int m_entireObject = 1, m_flipFaces = 0, m_rotateModel = 1, m_smoothingGroups = 1;
    int m_textureCoordinates = 0, m_normals = 0, m_unifyNormals = 0, m_flipNormals = 0;
    int m_fanOut = 0, m_materials = 1;
    /// 0: as a single object, 1: as multiple objects.
    int m_multiple = 0;
    std::vector<GString> m_groupNames;
    /// After OK: the selected list entries, the last first.
    std::vector<long> m_selectedGroups;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void UpdateControls();
    void OnNormals();
    void OnEntireObject();
    void OnGroupListAll();
    void OnGroupListNone();
    void OnGroupListInvert();

private:
    /// Every list entry selected by `select` of its state, the last first.
    void SelectGroups(bool (*select)(bool selected));

    CListBox m_list;
    unsigned long m_disabled = 0;
};

/// The material libraries, converted into 3DS material entries.
class GMTLFile : public MTLFile
{
public:
    /// The material of the name into the entry; false when there is none.
    bool convert(const GString& name, MatEntry& entry) const;
    /// Always true.
    static bool mtl2mat(const OBJMaterial& material, MatEntry& entry);
    /// No conversion from 3DS materials exists: false.
    static bool mat2mtl(const MatEntry& entry, OBJMaterial& material);
    /// Stores nothing, as mat2mtl never converts: -1.
    int insert_mat(const MatEntry& entry);
};

class GOBJFile : public OBJFile
{
public:
    GOBJFile();
    ~GOBJFile() override;

    /// The whole import; true when at least one mesh was made. A file
    /// without faces is not offered in the dialog; the import's message
    /// says why nothing came, and counts the lines and points left out and
    /// the polygons cut as fans.
    bool parse(const char* path) override;
    using OBJFile::save;
    bool save(const char* path, Emulated3DSMesh& mesh);
    /// Notes whether the face carries normals and texture indices; it
    /// joins the faces as read.
    bool insert_face(OBJFace* face) override;
    /// Corner-index triples of the polygon: a fan when fans are asked for,
    /// else ear cutting, what it cannot cut a fan (counted in `m_fanned`).
    /// Always true.
    virtual bool triangulate_polygon(const TGVector<Vector3D>& corners, TGVector<long>& triangles);
    /// Fills the dialog from the file and runs it; true on OK.
    virtual bool init_import_dialog();
    virtual Emulated3DSMesh* create_mesh();
    /// Fills the mesh from the tables and the faces. Always true.
    virtual bool init_mesh(Emulated3DSMesh& mesh, const GString& label,
                           const TGCollection<OBJFace>& faces);

    /// A vertex of the file where the options place it.
    Vector3D placed_vertex(const Vector3D& v) const;
    /// A normal of the file as the options turn it: flipped, unified,
    /// rotated, in that order.
    Vector3D placed_normal(Vector3D n) const;

    /// The import as the menu entries run it: the unit ratio asked
    /// (nothing when it is cancelled), the file parsed in it under the wait
    /// cursor and its meshes moved into the list; the input scale is given
    /// back as it was found.
    void import_into(const char* path, G3D_Object_List& objects);

    int getMeshCount() const { return int(m_meshes.getCount()); }
    /// The mesh at the index, or null; with `take` the caller owns it.
    Emulated3DSMesh* getMesh(int index, bool take);

    GOBJImportDlg m_dialog;
    GMTLFile m_library;

protected:
    /// Reads the libraries the file names, the last named first; the
    /// pictures they name are looked for as the libraries are.
    void read_mtllib(GMTLFile& library, const GString& folder);

    bool m_hasNormals = false;
    bool m_hasTexture = false;
    /// Polygons of the last parse that ear cutting left to a fan.
    long m_fanned = 0;

private:
    /// The faces read, polygons cut into triangles as the options say.
    void triangulate_faces();
    /// The triangle of the polygon's corners (three indices into its own)
    /// into `triangle`, which may be the polygon itself.
    static void cut_triangle(const OBJFace& polygon, const long* corners, OBJFace& triangle);
    /// Adds the triangles of the group; with `taken` (a mark per triangle)
    /// only those not taken yet, which it marks.
    long get_group_faces(int group, TGCollection<OBJFace>& faces, std::vector<char>* taken);

    TGCollection<OBJFace> m_triangles;
    TGCollection<Emulated3DSMesh> m_meshes;
};

class OBJImporter : public G3D_Importer
{
public:
    /// "WaveFront Object...|WaveFront Object (*.obj)|*.obj".
    void file_filter(GString& filter) const override;
    /// Asks for the unit ratio and reads the file's meshes into the list;
    /// the input scale is given back as it was found.
    void import_objects(const char* file, G3D_Object_List& objects) override;

    G_DECLARE_META()
};
} // namespace OBJExportImport
