/*
 * Turns the faces OBJFile reads into Emulated3DSMesh objects with materials, steered by an options
 * dialog. import_into sets the input scale and calls parse, which reads the file, shows the
 * dialog, loads the material libraries if wanted, cuts polygons into triangles and builds one mesh
 * or a mesh per selected group. The order matters: the dialog needs the group names and what the
 * faces carry, cutting needs the fan option, and init_mesh still reads the vertex and name tables,
 * so those are freed after it. Finished meshes wait in m_meshes until getMesh hands them out.
 */
#include "plugins/Objexchange/OBJImport.h"

#include "app/external/ImportReport.h"
#include "app/preferences/UnitsPreference.h"
#include "base/FileSystem.h"
#include "base/GFile.h"
#include "base/GObjectPlace.h"
#include "base/GSUSInfo.h"
#include "gui/GLongTask.h"
#include "math/Math.h"
#include "plugins/Objexchange/ObjexchangeModule.h"
#include "plugins/Objexchange/ObjexchangeResource.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

G_IMPLEMENT_META(OBJExportImport::OBJImporter, G3D_Importer, &g_hObjexchangeModule)

namespace OBJExportImport
{
namespace
{
/// Meshes are collected in steps of 4; the triangles' room grows by half
/// when full (a step of 0).
constexpr long kMeshStep = 4;
constexpr long kTriangleStep = 0;
/// How much of a file's head tells UTF-16 text from plain text.
constexpr size_t kHeadBytes = 512;
/// The check boxes and the bit of the mask that disables each.
struct MaskedControl
{
    int id;
    unsigned long bit;
};
// Controls that depend on more than their own bit, such as the group list or the two normal
// options, are not in this table; UpdateControls handles them one by one.
constexpr MaskedControl kChecks[] = {
    {IDC_OBJ_ENTIRE, GOBJImportDlg::EntireObject},
    {IDC_OBJ_FLIP_FACES, GOBJImportDlg::FlipFaces},
    {IDC_OBJ_ROTATE, GOBJImportDlg::RotateModel},
    {IDC_OBJ_SMOOTHING, GOBJImportDlg::SmoothingGroups},
    {IDC_OBJ_TEXTURE, GOBJImportDlg::TextureCoordinates},
    {IDC_OBJ_NORMALS, GOBJImportDlg::Normals},
    {IDC_OBJ_FAN, GOBJImportDlg::FanOut},
    {IDC_OBJ_MATERIALS, GOBJImportDlg::Materials},
};

/// A picture a material library names, looked for as the library itself
/// is: as written, beside the OBJ file and beside the library (by its path
/// from there, then by its name), then through the redirection; as written
/// when it is nowhere. A "\" separates folders as "/" does.
GString PictureFile(const GString& written, const GString& objects, const GString& library)
{
    if (written.isEmpty())
        return written;
    const GFile file(written);
    if (FileSystem::IsRegularFile(file.c_str()))
        return file;
    for (const GString& folder : {objects, library})
    {
        if (folder.isEmpty())
            continue;
        // The path as written is tried before the bare name: "maps/wood.png" is looked for in the
        // folder's maps, then in the folder itself. An absolute path cannot be appended to a
        // folder, so it gives an empty part, which the test below skips, and its name alone is
        // tried.
        for (const GString& part :
             {file.is_absolute() ? GString() : GString(file), file.get_name()})
        {
            GFile beside(folder.c_str(), part.c_str());
            if (!part.isEmpty() && FileSystem::IsRegularFile(beside.c_str()))
                return beside.expand();
        }
    }
    // The search through the redirection works on a copy because redirect changes the object it is
    // called on.
    GFile redirected(file);
    if (redirected.redirect() && FileSystem::IsRegularFile(redirected.c_str()))
        return redirected;
    return written;
}

/// A quarter turn about x: the file's y axis becomes the scene's z axis.
Vector3D Rotated(const Vector3D& v)
{
    // (1, 2, 3) becomes (1, -3, 2). The minus sign makes this a true rotation; without it the
    // model would be mirrored.
    return Vector3D(v.x, -v.z, v.y);
}

// A share as whole percent, cut toward zero: 0.257 gives 25. Nothing is clamped here, so the
// product must fit 16 bits, and callers that need a ceiling apply it themselves.
int16_t Percent(double share)
{
    return int16_t(std::trunc(share * 100));
}

std::string Text(unsigned id)
{
    return GString(g_hObjexchangeModule, id).c_str();
}

/// Whether the bytes begin as UTF-16 text does: a byte-order mark, or a
/// zero byte beside every character.
bool LooksLikeUtf16(const std::string& head)
{
    // The casts matter where char is signed: a 0xFF byte would otherwise compare as -1 and the
    // mark would be missed.
    if (head.size() >= 2 && ((uint8_t(head[0]) == 0xFF && uint8_t(head[1]) == 0xFE) ||
                             (uint8_t(head[0]) == 0xFE && uint8_t(head[1]) == 0xFF)))
        return true;
    size_t zeros = 0;
    for (size_t i = 0; i < head.size(); ++i)
        zeros += head[i] == 0 ? 1 : 0;
    // Latin text in UTF-16 has a zero in every second byte, so 512 bytes hold 256 zeros and 512 >=
    // 511 passes. The -1 lets an odd length pass too: 3 bytes with one zero give 2 >= 2. The size
    // test keeps a one-byte head, for which 0 >= 0 would hold, from being taken for UTF-16.
    return head.size() >= 2 && zeros * 2 >= head.size() - 1;
}

/// Why a file read whole gave no face.
unsigned NoFacesReason(const char* path, long lines_and_points)
{
    // Binary mode keeps the bytes as they are on disk, which the zero count relies on.
    std::ifstream in(path, std::ios::binary);
    std::string head(kHeadBytes, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    // A file shorter than the buffer makes the read fail, yet gcount still tells how many bytes
    // arrived. Without the cut, the buffer's own zero filling would be counted as zeros of the
    // file.
    head.resize(size_t(in.gcount()));
    if (head.empty())
        return IDS_OBJ_EMPTY_FILE;
    if (LooksLikeUtf16(head))
        return IDS_OBJ_UTF16;
    return lines_and_points > 0 ? IDS_OBJ_ONLY_LINES : IDS_OBJ_NO_FACES;
}
} // namespace

// --- the options dialog --------------------------------------------------------------

BEGIN_MESSAGE_MAP(GOBJImportDlg, GDialog)
ON_BN_CLICKED(IDC_OBJ_NORMALS, OnNormals)
ON_BN_CLICKED(IDC_OBJ_ENTIRE, OnEntireObject)
ON_BN_CLICKED(IDC_OBJ_ALL, OnGroupListAll)
ON_BN_CLICKED(IDC_OBJ_NONE, OnGroupListNone)
ON_BN_CLICKED(IDC_OBJ_INVERT, OnGroupListInvert)
END_MESSAGE_MAP()

GOBJImportDlg::GOBJImportDlg(HINSTANCE module, CWnd* parent)
    : GDialog(module, IDD_OBJ_IMPORT, parent)
{
}

// Sets or clears the given bits and leaves the others alone: with a mask of 5, enabling bit 4
// leaves 1. The mask takes effect on screen at the next UpdateControls.
unsigned long GOBJImportDlg::DisableControls(unsigned long bits, bool disable)
{
    m_disabled = disable ? (m_disabled | bits) : (m_disabled & ~bits);
    return m_disabled;
}

void GOBJImportDlg::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_OBJ_ENTIRE, m_entireObject);
    DDX_Check(dx, IDC_OBJ_FLIP_FACES, m_flipFaces);
    DDX_Check(dx, IDC_OBJ_ROTATE, m_rotateModel);
    DDX_Check(dx, IDC_OBJ_SMOOTHING, m_smoothingGroups);
    DDX_Check(dx, IDC_OBJ_TEXTURE, m_textureCoordinates);
    DDX_Check(dx, IDC_OBJ_NORMALS, m_normals);
    DDX_Check(dx, IDC_OBJ_UNIFY, m_unifyNormals);
    DDX_Check(dx, IDC_OBJ_FLIP_NORMALS, m_flipNormals);
    DDX_Check(dx, IDC_OBJ_FAN, m_fanOut);
    DDX_Check(dx, IDC_OBJ_MATERIALS, m_materials);
    DDX_Radio(dx, IDC_OBJ_SINGLE, m_multiple);
    DDX_Control(dx, IDC_OBJ_GROUPS, m_list);
    // When values go to the controls there is no selection to collect; the group list is filled
    // later, in OnInitDialog.
    if (!dx->m_bSaveAndValidate)
        return;
    // Entire object excludes several objects. The radio buttons are merely greyed and keep their
    // mark, so the choice is overruled here.
    if (m_entireObject)
        m_multiple = 0;
    // A row's position is stored as the group's index, so the list must keep the order in which
    // the names were added. Rows are walked from the last up, so the indices come out descending,
    // and parse builds the meshes in that order.
    m_selectedGroups.clear();
    for (int i = m_list.GetCount(); i-- > 0;)
        if (m_list.GetSel(i) > 0)
            m_selectedGroups.push_back(i);
}

BOOL GOBJImportDlg::OnInitDialog()
{
    // The base call comes first because it runs the first data exchange, which attaches m_list to
    // its window and sets the check boxes that UpdateControls reads.
    GDialog::OnInitDialog();
    for (const GString& name : m_groupNames)
        m_list.AddString(name.c_str());
    UpdateControls();
    return TRUE;
}

void GOBJImportDlg::UpdateControls()
{
    // The state is taken from the buttons, not from the members, because a click does not change
    // the members until the next exchange.
    const bool entire = IsDlgButtonChecked(IDC_OBJ_ENTIRE) == BST_CHECKED;
    const bool normals = IsDlgButtonChecked(IDC_OBJ_NORMALS) == BST_CHECKED;
    const auto enable = [this](int id, bool on)
    {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on ? TRUE : FALSE);
    };
    const auto clear = [this](unsigned long bit) { return (m_disabled & bit) == 0; };
    for (const MaskedControl& c : kChecks)
        enable(c.id, clear(c.bit));
    // Two conditions meet here: the mask must allow the control, and the entire object must not be
    // chosen, since groups play no part then.
    for (int id : {IDC_OBJ_GROUPS, IDC_OBJ_ALL, IDC_OBJ_NONE, IDC_OBJ_INVERT})
        enable(id, clear(GroupList) && !entire);
    enable(IDC_OBJ_SINGLE, clear(SingleObject) && !entire);
    enable(IDC_OBJ_MULTIPLE, clear(MultipleObjects) && !entire);
    // Flipping and unifying act on imported normals, so both need the normals box ticked.
    enable(IDC_OBJ_FLIP_NORMALS, clear(FlipNormals) && normals);
    enable(IDC_OBJ_UNIFY, clear(UnifyNormals) && normals);
}

void GOBJImportDlg::OnNormals()
{
    UpdateControls();
}

void GOBJImportDlg::OnEntireObject()
{
    UpdateControls();
}

// Each row's new state follows from its old one alone, so the order of the walk does not matter.
// SetSel works on list boxes with multiple selection.
void GOBJImportDlg::SelectGroups(bool (*select)(bool selected))
{
    for (int i = m_list.GetCount(); i-- > 0;)
        m_list.SetSel(i, select(m_list.GetSel(i) > 0) ? TRUE : FALSE);
}

void GOBJImportDlg::OnGroupListAll()
{
    SelectGroups([](bool) { return true; });
}

void GOBJImportDlg::OnGroupListNone()
{
    SelectGroups([](bool) { return false; });
}

void GOBJImportDlg::OnGroupListInvert()
{
    SelectGroups([](bool selected) { return !selected; });
}

// --- the material libraries ----------------------------------------------------------

bool GMTLFile::convert(const GString& name, MatEntry& entry) const
{
    // False when the libraries hold no material of that name; the entry is then untouched and
    // init_mesh falls back to a default material.
    const OBJMaterial* material = get_mtl(name);
    return material && mtl2mat(*material, entry);
}

bool GMTLFile::mtl2mat(const OBJMaterial& m, MatEntry& entry)
{
    entry.set_label(m.name.c_str());
    entry.set_name(m.name.c_str());
    entry.m_ambient = m.Ka;
    entry.m_diffuse = m.Kd;
    entry.m_specular = m.Ks;
    // The exponent is scaled down by ten: an Ns of 250 gives a shininess of 25, and 1000 gives
    // 100.
    entry.set_shininess(long(int16_t(std::trunc(m.Ns * 0.1))));
    entry.set_shin2pct(100);
    // d is opacity, so it is turned round: a d of 0.75 gives 25 percent transparency.
    entry.set_transparency(Percent(1.0 - m.d));
    const OBJTexture& bump = m.maps[OBJMaterial::Bump];
    // The strength is capped at 100: a multiplier of 1.5 gives 150 and is cut to 100, while 0.5
    // stays 50.
    entry.m_bump_map.set_strength(std::min<long>(Percent(bump.bump_multiplier), 100));
    entry.m_bump_map.set_picture_filename(bump.file.c_str());
    entry.m_texture1_map.set_picture_filename(m.maps[OBJMaterial::MapKd].file.c_str());
    entry.m_specular_map.set_picture_filename(m.maps[OBJMaterial::MapKs].file.c_str());
    entry.m_shininess_map.set_picture_filename(m.maps[OBJMaterial::MapNs].file.c_str());
    return true;
}

bool GMTLFile::mat2mtl(const MatEntry&, OBJMaterial&)
{
    return false;
}

// The new material's index, or -1 when the entry cannot be converted. As mat2mtl answers false,
// the result is -1 and nothing is added.
int GMTLFile::insert_mat(const MatEntry& entry)
{
    OBJMaterial material(entry.get_name());
    return mat2mtl(entry, material) ? add_mtl(material.name) : -1;
}

// --- the file ------------------------------------------------------------------------

GOBJFile::GOBJFile()
    : m_dialog(g_hObjexchangeModule, nullptr), m_triangles(0, kTriangleStep, true),
      m_meshes(0, kMeshStep, true)
{
}

GOBJFile::~GOBJFile() = default;

bool GOBJFile::save(const char*, Emulated3DSMesh&)
{
    return false;
}

// With take set, the mesh leaves the collection and belongs to the caller; otherwise it stays
// owned here. Taking index 0 again and again empties the collection, and the null for an index out
// of range ends such a loop.
Emulated3DSMesh* GOBJFile::getMesh(int index, bool take)
{
    if (index < 0 || index >= getMeshCount())
        return nullptr;
    Emulated3DSMesh* mesh = m_meshes.at(index);
    if (take)
        m_meshes.remove(mesh);
    return mesh;
}

Emulated3DSMesh* GOBJFile::create_mesh()
{
    return new Emulated3DSMesh;
}

// Appends three entries per triangle. They are positions within the polygon, not vertex indices of
// the file, so that cut_triangle can use them for texture and normal indices as well.
bool GOBJFile::triangulate_polygon(const TGVector<Vector3D>& corners, TGVector<long>& triangles)
{
    if (!m_dialog.m_fanOut)
    {
        // A false answer means the polygon was fanned for want of a proper cut; it is counted for
        // the report. Fans the user asked for are not counted.
        if (!Math::TriangulatePolygonOrFan(corners, triangles))
            ++m_fanned;
        return true;
    }
    // The triangles share corner 0: five corners give 0 1 2, 0 2 3 and 0 3 4. This suits convex
    // polygons; on a concave one, triangles can reach outside the outline.
    for (long i = 2; i < corners.getCount(); ++i)
        for (long corner : {0L, i - 1, i})
            triangles.append(corner);
    return true;
}

// Called for each face while OBJFile reads. The flags are noted before the face is handed over,
// since the base class owns it from then on; one face with normals or texture indices is enough to
// set its flag.
bool GOBJFile::insert_face(OBJFace* face)
{
    m_hasNormals |= face->vnCount() > 0;
    m_hasTexture |= face->vtCount() > 0;
    return OBJFile::insert_face(face);
}

// The polygons are cut once the options are known, so that the user's
// choice of fans counts.
// The faces read become the triangles: a triangle as it is, a polygon as
// its last triangle after new ones for the others.
void GOBJFile::triangulate_faces()
{
    m_triangles.free_all();
    TGCollection<OBJFace>& read = faces_read();
    long count = 0;
    // A polygon of n corners gives n - 2 triangles, so a triangle and a pentagon reserve 1 + 3
    // places.
    for (long f = 0; f < read.getCount(); ++f)
        count += std::max(read.at(f)->getCount() - 2, 0L);
    m_triangles.setLimit(count);
    TGVector<Vector3D> corners;
    TGVector<long> triangles;
    for (long f = 0; f < read.getCount(); ++f)
    {
        OBJFace* polygon = read.at(f);
        if (polygon->getCount() > 3)
        {
            corners.clear();
            for (long v : polygon->vertices)
                corners.append(vertices()[size_t(v)]);
            triangles.clear();
            triangulate_polygon(corners, triangles);
            // A polygon that yields no triangle is dropped. It must be deleted here, because the
            // list it came from lets go of its faces at the end without deleting them.
            if (triangles.getCount() < 3)
            {
                delete polygon;
                continue;
            }
            // Position of the last triangle's first entry: nine entries give (3 - 1) * 3 = 6, so
            // the triangles start at 0, 3 and 6.
            const long last = (triangles.getCount() / 3 - 1) * 3;
            for (long t = 0; t <= last; t += 3)
            {
                // The polygon object itself is reused for the last triangle only, because the
                // earlier copies and cuts still need its full corner lists. Copies carry over its
                // material, smoothing and groups.
                OBJFace* triangle = t == last ? polygon : new OBJFace(*polygon);
                cut_triangle(*polygon, &triangles.at(t), *triangle);
                if (triangle != polygon)
                    m_triangles.insert(triangle);
            }
        }
        m_triangles.insert(polygon);
    }
    // The faces now belong to m_triangles; freeing them here instead would leave dangling pointers
    // there.
    read.remove_all();
}

void GOBJFile::cut_triangle(const OBJFace& polygon, const long* corners, OBJFace& triangle)
{
    // The three corners are gathered in local arrays before anything is written, because triangle
    // may be the polygon itself, whose lists the assignments below overwrite.
    long v[3], t[3] = {}, n[3] = {};
    for (size_t k = 0; k < 3; ++k)
    {
        const size_t corner = size_t(corners[k]);
        v[k] = polygon.vertices[corner];
        if (polygon.vtCount())
            t[k] = polygon.textures[corner];
        if (polygon.vnCount())
            n[k] = polygon.normals[corner];
    }
    triangle.vertices.assign(v, v + 3);
    if (polygon.vtCount())
        triangle.textures.assign(t, t + 3);
    if (polygon.vnCount())
        triangle.normals.assign(n, n + 3);
}

bool GOBJFile::init_import_dialog()
{
    m_dialog.m_groupNames = group_names();
    // The boxes start ticked when some face carries the data, and are greyed when none does, so
    // the user cannot ask for what the file lacks.
    m_dialog.m_normals = m_hasNormals ? 1 : 0;
    m_dialog.m_textureCoordinates = m_hasTexture ? 1 : 0;
    m_dialog.DisableControls(GOBJImportDlg::Normals, !m_hasNormals);
    m_dialog.DisableControls(GOBJImportDlg::TextureCoordinates, !m_hasTexture);
    return m_dialog.DoModal() == IDOK;
}

void GOBJFile::read_mtllib(GMTLFile& library, const GString& folder)
{
    const std::vector<GString>& names = material_libraries();
    // Libraries are read from the last named to the first. One that cannot be found is passed
    // over, and its materials later get default values.
    for (size_t i = names.size(); i-- > 0;)
    {
        GFile file(names[i].c_str());
        if (!file.exists() && !folder.isEmpty())
        {
            GFile beside((std::string(folder.c_str()) + FileSystem::GetDirectorySeparator() +
                          file.get_name().c_str())
                             .c_str());
            if (beside.exists())
                file = beside;
        }
        // The tests run from cheap to intrusive, and the user is asked last, if a question
        // function is set. The redirection and the question are expected to leave the path they
        // found in file, which is parsed below.
        if (!file.exists() && !file.redirect() &&
            !(GObjectFilePlacement::s_AskFunction && GObjectFilePlacement::s_AskFunction(file)))
            continue;
        // Materials from this index on come from the library being read, so their pictures are
        // looked for beside that library; those of earlier libraries are already resolved.
        const long before = library.getCount();
        library.parse(file.c_str());
        for (long m = before; m < library.getCount(); ++m)
            for (OBJTexture& map : library.at(m)->maps)
                map.file = PictureFile(map.file, folder, file.get_directory());
    }
}

// Appends the group's triangles to faces and returns how many were added. The pointers are
// borrowed from m_triangles. With taken, which holds one mark per triangle, a face already used by
// another group is skipped; without it, the face goes to each of its groups.
long GOBJFile::get_group_faces(int group, TGCollection<OBJFace>& faces, std::vector<char>* taken)
{
    long added = 0;
    for (long f = 0; f < m_triangles.getCount(); ++f)
    {
        OBJFace* face = m_triangles.at(f);
        if (!face->groups.count(group) || (taken && (*taken)[size_t(f)]))
            continue;
        if (taken)
            (*taken)[size_t(f)] = 1;
        faces.insert(face);
        ++added;
    }
    return added;
}

bool GOBJFile::parse(const char* path)
{
    m_hasNormals = m_hasTexture = false;
    m_fanned = 0;
    if (!OBJFile::parse(path))
        return false;
    ImportReport& report = ImportReport::Current();
    // A file without faces gives nothing to choose from.
    if (faces_read().getCount() == 0)
    {
        // The reason depends on the count of line and point statements, so it is worked out before
        // the tables are freed.
        report.nothing_imported(Text(NoFacesReason(path, lines_and_points())));
        free();
        return false;
    }
    if (!init_import_dialog())
    {
        free();
        return false;
    }
    report.counted(lines_and_points(), Text(IDS_OBJ_LINE_LEFT_OUT), Text(IDS_OBJ_LINES_LEFT_OUT));
    GOBJImportDlg& o = m_dialog;
    // The dialog's values are tied once more to what the file holds, so init_mesh can rely on
    // them.
    o.m_normals = o.m_normals && m_hasNormals;
    o.m_textureCoordinates = o.m_textureCoordinates && m_hasTexture;
    const bool multiple = o.m_multiple == 1 && !o.m_entireObject;
    if (o.m_materials)
        read_mtllib(m_library, GFile(path).get_directory());
    const GString name = GFile(path).get_name();
    triangulate_faces();
    // Holds borrowed pointers and owns none of them; the triangles belong to m_triangles and may
    // appear here for several groups in turn.
    TGCollection<OBJFace> chosen(0, kTriangleStep, false);
    chosen.setLimit(m_triangles.getCount());
    if (o.m_entireObject)
        for (long f = 0; f < m_triangles.getCount(); ++f)
            chosen.insert(m_triangles.at(f));
    else
    {
        // One object takes a face shared by its groups once.
        std::vector<char> taken(multiple ? 0 : size_t(m_triangles.getCount()), 0);
        for (long group : o.m_selectedGroups)
        {
            if (group < 0 || size_t(group) >= group_names().size())
                continue;
            // For several objects, chosen is empty at the start of each group, and a group without
            // faces makes no mesh. For one object, the faces of the groups pile up until the loop
            // is over.
            if (get_group_faces(int(group), chosen, multiple ? nullptr : &taken) > 0 && multiple)
            {
                Emulated3DSMesh* mesh = create_mesh();
                // Group "wheel" in "car.obj" gives the label "car.obj.wheel".
                const std::string label =
                    std::string(name.c_str()) + "." + group_names()[size_t(group)].c_str();
                init_mesh(*mesh, label.c_str(), chosen);
                m_meshes.insert(mesh);
                chosen.remove_all();
            }
        }
    }
    if (!multiple && chosen.getCount() > 0)
    {
        Emulated3DSMesh* mesh = create_mesh();
        init_mesh(*mesh, name, chosen);
        m_meshes.insert(mesh);
    }
    // The borrowed pointers go first, then the triangles, then the tables. None of this may move
    // above the init_mesh calls, which read all three.
    chosen.remove_all();
    m_triangles.free_all();
    free();
    report.counted(m_fanned, Text(IDS_OBJ_FANNED), Text(IDS_OBJ_FANNED_MANY));
    if (getMeshCount() == 0)
        report.nothing_imported(Text(IDS_OBJ_NO_GROUP));
    return getMeshCount() > 0;
}

Vector3D GOBJFile::placed_vertex(const Vector3D& v) const
{
    return m_dialog.m_rotateModel ? Rotated(v) : v;
}

// Flips, scales to length one and turns, as the options ask. The length test keeps a zero normal
// from being divided by zero; it stays zero. The turn is the one placed_vertex uses, so normals
// keep their angle to the surface: (0, 3, 0) unified and turned becomes (0, 0, 1).
Vector3D GOBJFile::placed_normal(Vector3D n) const
{
    const GOBJImportDlg& o = m_dialog;
    if (o.m_flipNormals)
        n = -n;
    if (o.m_unifyNormals && n.length() > 0)
        n = n / n.length();
    return o.m_rotateModel ? Rotated(n) : n;
}

bool GOBJFile::init_mesh(Emulated3DSMesh& mesh, const GString& label,
                         const TGCollection<OBJFace>& faces)
{
    const GOBJImportDlg& o = m_dialog;
    mesh.set_label(label.c_str());
    const long n = long(vertices().size());
    // Each mesh gets the file's whole vertex table, even vertices its faces do not use, so the
    // face indices hold without renumbering. Texture vertices and normals are treated alike.
    mesh.set_vertex_count(n);
    for (long v = 0; v < n; ++v)
        mesh.ivector(v) = placed_vertex(vertices()[size_t(v)]);
    const long count = faces.getCount();
    mesh.set_face_count(count);
    if (o.m_textureCoordinates)
    {
        mesh.set_texvert_count(long(texture_vertices().size()));
        for (size_t t = 0; t < texture_vertices().size(); ++t)
            mesh.texvert(long(t)) = texture_vertices()[t];
    }
    if (o.m_normals)
    {
        // Normals are stored from slot 1, hence one slot more: file index 0 goes to slot 1.
        // Corners must add the same 1, as the face loop does, and slot 0 is not filled from the
        // file.
        mesh.set_normals_count(long(normals().size()) + 1);
        for (size_t j = 0; j < normals().size(); ++j)
            mesh.set_vnormal(long(j) + 1, placed_normal(normals()[j]));
    }
    std::vector<long> used;
    // One smoothing value per face, held by a smart pointer so that it is freed if the mesh does
    // not take it.
    auto groups = std::make_unique<uint32_t[]>(size_t(std::max(count, 1L)));
    bool smoothed = false;
    for (long f = 0; f < count; ++f)
    {
        const OBJFace& face = *faces.at(f);
        for (short k = 0; k < 3; ++k)
        {
            // Flipping reads the corners as 2, 1, 0, which reverses the winding. Texture and
            // normal indices use the same corner, so they stay with their vertex.
            const size_t corner = size_t(o.m_flipFaces ? 2 - k : k);
            mesh.ivertex(f, k, face.vertices[corner]);
            if (o.m_textureCoordinates && face.vtCount())
                mesh.itexvert(f, k) = int32_t(face.textures[corner]);
            if (o.m_normals && face.vnCount())
                mesh.set_inormal(f, k, face.normals[corner] + 1);
        }
        // Materials are numbered by first use within this mesh: faces with 5, 2, 5 make used {5,
        // 2} and get the indices 0, 1, 0. Faces without a material carry -1, which takes a place
        // of its own.
        auto at = std::find(used.begin(), used.end(), face.material);
        if (at == used.end())
            at = used.insert(used.end(), face.material);
        mesh.set_material_index(f, short(at - used.begin()));
        groups[size_t(f)] = uint32_t(face.smoothing);
        smoothed |= face.smoothing != 0;
    }
    // release gives the array up to the mesh. When the option is off or no face has a smoothing
    // group, the array is dropped instead.
    if (o.m_smoothingGroups && smoothed)
        mesh.set_smooth_group(groups.release(), false);
    auto* material = new EmulatedMaterial3DS();
    mesh.attach_shader(material);
    AreaEditBehaviour::convert_into_areaeditable(&mesh);
    // Entries are added in the order of used, because the material indices given to the faces are
    // positions in that order.
    for (long index : used)
    {
        auto* entry = new MatEntry();
        const GString name = index >= 0 && size_t(index) < material_names().size()
                                 ? material_names()[size_t(index)]
                                 : GString();
        // A material that was not found still gets an entry, with its name and default values;
        // leaving it out would shift the indices of those after it.
        if (!m_library.convert(name, *entry))
            GMTLFile::mtl2mat(OBJMaterial(name), *entry);
        material->add_mat_entry(entry);
    }
    return true;
}

// --- the importer --------------------------------------------------------------------

void OBJImporter::file_filter(GString& filter) const
{
    load_string(filter, IDS_OBJ_FILTER);
}

void GOBJFile::import_into(const char* path, G3D_Object_List& objects)
{
    double ratio = 1.0;
    if (!GSUSImportExportDialog::GetImportExportRatio(ratio))
        return;
    // The scale the file is read in is given back afterwards, so that no
    // later reading is scaled by it.
    GInputScaleScope scale(ratio);
    GWaitCursor wait;
    // Each mesh leaves this object as it is inserted, so destroying the GOBJFile afterwards does
    // not touch it. The loop ends at the null getMesh gives once none is left.
    if (parse(path))
        while (Emulated3DSMesh* mesh = getMesh(0, true))
            objects.insert(mesh);
}

void OBJImporter::import_objects(const char* path, G3D_Object_List& objects)
{
    // A fresh reader per import means that no tables, options or libraries carry over from an
    // earlier file.
    GOBJFile().import_into(path, objects);
}
} // namespace OBJExportImport
