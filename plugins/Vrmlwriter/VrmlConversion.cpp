/*
 * Turns scene objects into nodes of a VRML tree and writes the pictures they refer to.
 * BuildSkeleton makes the named groups; the Export functions then find those groups by name, so
 * the skeleton has to exist before them. A mesh is stored as a named separator under "MeshObjects"
 * and referred to again from "Scene", which is what puts it in the picture. State shared between
 * exports travels in Export: the tree's root, the VRML path, the count of terrain pictures and the
 * list of files that could not be saved. A failed picture is recorded there and the export goes
 * on.
 */
#include "plugins/Vrmlwriter/VrmlConversion.h"

#include "base/GFile.h"
#include "base/TGVector.h"
#include "image/PixelMap.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapTools.h"
#include "math/Matrix3D.h"
#include "math/ViewportRecords.h"
#include "plugins/Vrmlwriter/vrml/QvLibrary.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/meshes/ParametricMesh.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/shaders/TextureShader.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace vrmlexport
{
namespace
{
/// The size of a terrain's rendered top view.
constexpr int kLandMapSize = 128;
/// The software renderer of the view ports.
constexpr int kSoftwareRenderer = 5;
/// The message that starts a view port's rendering.
constexpr UINT kStartRendering = 1026;

/// The view port of a terrain's top view: the terrain's own colours,
/// without the scene-wide post-process shaders (fog) and picture filters,
/// which a viewer of the VRML file adds itself.
class LandMapViewPort : public WorldViewPort
{
    // Gives the class the runtime information that RenderLandMap hands to CreateFrameWindow
    // through RUNTIME_CLASS.
    DECLARE_DYNCREATE(LandMapViewPort)

public:
    bool need_apply_filters() override { return false; }
};
IMPLEMENT_DYNCREATE(LandMapViewPort, WorldViewPort)

/// The rendered top view with its rows reversed: a VRML texture's first row
/// is its bottom one, where the grid's first row (texture t = 0) lies.
bool SaveAsTexture(const PixelMap& view, const std::string& picture)
{
    // The copy supplies a picture of the same size and format; its rows are then overwritten from
    // the untouched view, so no row is read after it was replaced. With 128 rows, row 0 receives
    // row 127.
    PixelMap texture(view);
    const int h = texture.get_height();
    const size_t bytes = size_t(texture.get_stride());
    for (int row = 0; row < h; ++row)
        if (unsigned char* to = texture.get_pixels_address(row))
            std::memcpy(to, view.row_address(h - 1 - row), bytes);
    return PixelMapTools::SaveToFile(texture, picture.c_str(), false);
}

QvVec3f Vec(const Vector3D& v)
{
    return {float(v.x), float(v.y), float(v.z)};
}

std::string LabelOf(const G3D_Object& object)
{
    // A std::string must not be built from a null pointer, so an object without a label gets an
    // empty one.
    const char* label = object.get_label();
    return label ? label : "";
}

/// A new separator appended to the group of the name.
QvSeparator* AddSeparator(QvNode* root, const char* group)
{
    // The cast relies on findNode being asked for this type by name. With no such group the result
    // is null and nothing has been allocated, so callers must test it.
    auto* holder = static_cast<QvGroup*>(findNode(root, group, "QvGroup"));
    if (!holder)
        return nullptr;
    auto* separator = new QvSeparator;
    holder->getChildren()->append(separator);
    return separator;
}

/// The instance: an unnamed separator in the group, holding the node.
void AddInstance(QvNode* root, const char* group, QvNode* node)
{
    // Without the group the node simply gets no instance here; the caller is not told.
    if (QvSeparator* instance = AddSeparator(root, group))
        instance->getChildren()->append(node);
}

void SetColor(QvMFColor& field, const GFColor& c)
{
    field.setValue(0, {c.red, c.green, c.blue});
}

/// The file in the VRML file's folder named `name` with the extension.
std::string Beside(const std::string& vrml, const std::string& name, const char* extension)
{
    GFile file(vrml.c_str());
    file.replace_name(name.c_str());
    file.remove_extension();
    file.add_extension(extension);
    return file.c_str();
}

/// The picture of a terrain without texture: the VRML file's name with
/// "jpg" for the first, "_1", "_2", ... before the extension for later ones.
std::string TerrainPicture(Export& out)
{
    GFile file(out.path.c_str());
    std::string name = GFile(file.get_name()).remove_extension().c_str();
    if (out.terrain_pictures > 0)
        name += "_" + std::to_string(out.terrain_pictures);
    // The count moves on before the picture is rendered, so a terrain whose rendering fails still
    // uses up its name. For "river.wrl" the names run river.jpg, river_1.jpg, river_2.jpg.
    ++out.terrain_pictures;
    return Beside(out.path, SafeFileName(name), "jpg");
}

// Writes a regular grid of nu by nv vertices as one indexed face set. False means the object is
// not a ParametricMesh; a tree without "MeshObjects" gives true with nothing added. Points,
// normals and texture coordinates all use the index i * nv + j, and the face indices depend on
// that order: with nv = 4, vertex (1, 2) is number 6.
bool ExportGrid(Export& out, G3D_Object* object, bool land)
{
    auto* grid = g_cast<ParametricMesh>(object);
    if (!grid)
        return false;
    // Null for a grid that is not a height field. This, and not the land flag, decides about
    // normals and the rendered top view, so a projectable mesh exported as an ordinary one is
    // treated like terrain in both.
    auto* projectable = g_cast<ProjectableMesh>(object);
    QvSeparator* separator = AddSeparator(out.root, "MeshObjects");
    if (!separator)
        return true;
    separator->setName(land ? "MeshLand" : "Mesh" + LabelOf(*object));
    const unsigned nu = grid->get_nu(), nv = grid->get_nv();
    const int n = int(nu * nv);

    auto* points = new QvCoordinate3;
    points->point.resize(n);
    for (unsigned i = 0; i < nu; ++i)
        for (unsigned j = 0; j < nv; ++j)
            points->point[int(i * nv + j)] = Vec(grid->get_vertex(uint16_t(i), uint16_t(j)));
    // Values stored through the index operator are followed by an explicit setDefault(false),
    // which the fields filled by setValue do without. A new array field needs the same pairing.
    points->point.setDefault(false);
    separator->getChildren()->append(points);

    if (!projectable)
    {
        auto* normals = new QvNormal;
        normals->vector.resize(n);
        for (unsigned i = 0; i < nu; ++i)
            for (unsigned j = 0; j < nv; ++j)
                normals->vector[int(i * nv + j)] = Vec(grid->Normal(uint16_t(i), uint16_t(j)));
        normals->vector.setDefault(false);
        separator->getChildren()->append(normals);
    }

    auto* transform = new QvMatrixTransform;
    // The points above are written as the mesh gives them; this matrix carries its placement in
    // the scene.
    SetMatrix(transform->matrix, object->make_global());
    separator->getChildren()->append(transform);

    // A texture the object already has wins. Just a projectable mesh without one gets a rendered
    // picture, and if that fails the node below still names the file, which is also listed in
    // out.failed.
    std::string picture = FindTextureFile(*object);
    if (picture.empty() && projectable)
    {
        picture = TerrainPicture(out);
        if (!RenderLandMap(*projectable, kLandMapSize, kLandMapSize, picture))
            out.failed.push_back(picture);
    }
    if (!picture.empty())
    {
        auto* texture = new QvTexture2;
        // The folder is dropped, so the VRML file refers to the picture by its bare name.
        texture->filename.setValue(GFile(picture.c_str()).get_name().c_str());
        separator->getChildren()->append(texture);
    }

    auto* coordinates = new QvTextureCoordinate2;
    coordinates->point.resize(n);
    for (unsigned i = 0; i < nu; ++i)
        for (unsigned j = 0; j < nv; ++j)
        {
            double a = 0, b = 0;
            grid->get_parametric_coordinats(long(i), long(j), a, b);
            // The two parameters change places: the second becomes the horizontal texture
            // coordinate and the first the vertical one.
            coordinates->point[int(i * nv + j)] = {float(b), float(a)};
        }
    coordinates->point.setDefault(false);
    separator->getChildren()->append(coordinates);

    auto* faces = new QvIndexedFaceSet;
    const std::string label = LabelOf(*object);
    faces->setName(label.empty() ? "Landscape" : label);
    // A grid with a single row or column has no cells. The test also keeps nu - 1 and nv - 1 from
    // wrapping round when a count is zero, as both are unsigned.
    const int cells = nu > 1 && nv > 1 ? int((nu - 1) * (nv - 1)) : 0;
    faces->coordIndex.resize(8 * cells);
    int at = 0;
    for (unsigned i = 0; i + 1 < nu; ++i)
        for (unsigned j = 0; j + 1 < nv; ++j)
        {
            const int32_t k = int32_t(i * nv + j), step = int32_t(nv);
            // Each cell becomes two triangles sharing the diagonal from k to k + step + 1, each
            // closed by -1, which makes eight entries. With nv = 4 and k = 6 they are 6, 10, 11,
            // -1 and 6, 11, 7, -1.
            for (int32_t v : {k, k + step, k + step + 1, -1, k, k + step + 1, k + 1, -1})
                faces->coordIndex[at++] = v;
        }
    faces->coordIndex.setDefault(false);
    if (!projectable)
    {
        faces->normalIndex.resize(n);
        for (int i = 0; i < n; ++i)
            faces->normalIndex[i] = i;
        faces->normalIndex.setDefault(false);
    }
    // Texture coordinates were stored in vertex order, so the same indices serve, the -1
    // separators included.
    faces->textureCoordIndex.resize(faces->coordIndex.getNum());
    for (int i = 0; i < faces->coordIndex.getNum(); ++i)
        faces->textureCoordIndex[i] = faces->coordIndex[i];
    faces->textureCoordIndex.setDefault(false);
    separator->getChildren()->append(faces);

    // Land is put straight under "Scene", while other grids go into an unnamed separator in
    // "Meshs".
    if (land)
    {
        if (auto* scene = static_cast<QvSeparator*>(findNode(out.root, "Scene", "QvSeparator")))
            scene->getChildren()->append(separator);
    }
    else
        AddInstance(out.root, "Meshs", separator);
    return true;
}
} // namespace

// Builds the fixed tree the exporters fill. "Types" is a switch, which by default shows none of
// its children in VRML, so the objects defined there are drawn just where "Scene" refers to them
// again. The group names are looked up as literal strings by the exporters, so a name changed here
// has to change there as well.
QvNode* BuildSkeleton()
{
    auto* root = new QvGroup;
    root->setName("Root");
    auto* types = new QvSwitch;
    types->setName("Types");
    root->getChildren()->append(types);
    for (const char* name :
         {"Cameras", "Lights", "MeshObjects", "Decals", "Behaviors", "QuilletObjects"})
    {
        auto* group = new QvGroup;
        group->setName(name);
        types->getChildren()->append(group);
    }
    auto* scene = new QvSeparator;
    scene->setName("Scene");
    root->getChildren()->append(scene);
    for (const char* name : {"Meshs", "Quillets", "Sprites"})
    {
        auto* group = new QvGroup;
        group->setName(name);
        scene->getChildren()->append(group);
    }
    return root;
}

// False for a null terrain; otherwise the result is that of ExportGrid, which names the node
// "MeshLand" whatever the object's label.
bool ExportLand(Export& out, ProjectableMesh* terrain)
{
    return terrain && ExportGrid(out, terrain, true);
}

bool ExportParametricMesh(Export& out, G3D_Object* mesh)
{
    return mesh && ExportGrid(out, mesh, false);
}

// Writes a triangle mesh with either a texture or plain colours, taken from the first material
// entry. Null gives false; a tree without "MeshObjects" gives true with nothing added. The texture
// coordinates are written just when a texture node was, which the textured flag carries down to
// the faces.
bool Export3DSMesh(Export& out, Emulated3DSMesh* mesh)
{
    if (!mesh)
        return false;
    QvSeparator* separator = AddSeparator(out.root, "MeshObjects");
    if (!separator)
        return true;
    const std::string label = LabelOf(*mesh);
    separator->setName("Mesh" + label);
    const long vertices = mesh->get_vertices_count();
    auto* points = new QvCoordinate3;
    points->point.resize(int(vertices));
    for (long i = 0; i < vertices; ++i)
        points->point[int(i)] = Vec(mesh->ivector(i));
    points->point.setDefault(false);
    separator->getChildren()->append(points);

    auto* transform = new QvMatrixTransform;
    SetMatrix(transform->matrix, mesh->make_global());
    separator->getChildren()->append(transform);

    bool textured = false;
    if (EmulatedMaterial3DS* material = mesh->native_material())
    {
        // The material's own entry is preferred; failing that, one is converted from its first
        // shader. `made` owns the converted entry and `entry` merely points at it, so `made` has
        // to live until the last use below. If the conversion fails, entry stays null and the mesh
        // gets neither texture nor colours.
        MatEntry* entry = material->get_mat_entry(0);
        std::unique_ptr<MatEntry> made;
        if (!entry)
            if (Shader* standard = material->get_entry(0))
            {
                made = std::make_unique<MatEntry>();
                entry = made->init_from_standard(standard) ? made.get() : nullptr;
            }
        if (entry)
        {
            const GString picture = entry->m_texture1_map.get_picture_filename();
            if (!picture.isEmpty())
            {
                auto* texture = new QvTexture2;
                texture->filename.setValue(GFile(picture.c_str()).just_name().c_str());
                separator->getChildren()->append(texture);
                textured = true;
            }
            else
            {
                auto* colours = new QvMaterial;
                SetColor(colours->ambientColor, entry->m_ambient);
                SetColor(colours->diffuseColor, entry->m_diffuse);
                SetColor(colours->specularColor, entry->m_specular);
                // Scales a percentage to VRML's range of 0 to 1: a shininess of 50 becomes 0.5.
                colours->shininess.setValue(0, float(int16_t(entry->get_shininess())) * 0.01f);
                separator->getChildren()->append(colours);
            }
        }
    }
    if (textured)
    {
        auto* coordinates = new QvTextureCoordinate2;
        coordinates->point.resize(int(vertices));
        for (long i = 0; i < vertices; ++i)
        {
            float u = 0, v = 0;
            mesh->get_parametric_coordinates(i, u, v);
            coordinates->point[int(i)] = {u, v};
        }
        coordinates->point.setDefault(false);
        separator->getChildren()->append(coordinates);
    }

    auto* faces = new QvIndexedFaceSet;
    faces->setName(label.empty() ? "3DS object" : label);
    const long count = mesh->get_faces_count();
    // Four entries per face, three corners and the closing -1: face 2 fills entries 8 to 11.
    faces->coordIndex.resize(int(4 * count));
    for (long f = 0; f < count; ++f)
    {
        for (short k = 0; k < 3; ++k)
            faces->coordIndex[int(4 * f + k)] = int32_t(mesh->ivertex(f, k));
        faces->coordIndex[int(4 * f + 3)] = -1;
    }
    faces->coordIndex.setDefault(false);
    if (textured)
    {
        faces->textureCoordIndex.resize(faces->coordIndex.getNum());
        for (int i = 0; i < faces->coordIndex.getNum(); ++i)
            faces->textureCoordIndex[i] = faces->coordIndex[i];
        faces->textureCoordIndex.setDefault(false);
    }
    separator->getChildren()->append(faces);
    AddInstance(out.root, "Meshs", separator);
    return true;
}

// Writes a flip board as a decal with one bitmap per view, saving the bitmaps on the way. Null
// gives false; a tree without "Decals" gives true with nothing written. The five arrays run in
// parallel, one slot per view.
bool ExportDecal(Export& out, FlipBoard* board)
{
    if (!board)
        return false;
    auto* decals = static_cast<QvGroup*>(findNode(out.root, "Decals", "QvGroup"));
    if (!decals)
        return true;
    auto* decal = new QvDecal;
    decals->getChildren()->append(decal);
    const std::string name = "Dec" + LabelOf(*board);
    decal->setName(name);
    decal->info.setValue("some info");
    PixelMapLocation location(board->get_picture());
    const int n = int(location.get_map_count());
    decal->views_num.value = n;
    decal->views_num.setDefault(false);
    decal->width.resize(n);
    decal->height.resize(n);
    decal->filename.resize(n);
    decal->x_origin.resize(n);
    decal->y_origin.resize(n);
    for (int i = 0; i < n; ++i)
    {
        decal->width[i] = float(board->get_width());
        decal->height[i] = float(board->get_height());
        // Four digits with leading zeros: view 3 of a board labelled "Tree" goes to
        // DecTree0003.bmp.
        char index[16];
        std::snprintf(index, sizeof index, "%04i", i);
        // The VRML file's path with the decal's name, its extension removed,
        // the index appended and "bmp" added.
        GFile named(out.path.c_str());
        named.replace_name(SafeFileName(name).c_str());
        named.remove_extension();
        GFile numbered((std::string(named.c_str()) + index).c_str());
        numbered.add_extension("bmp");
        const std::string file = numbered.c_str();
        location.set_index(i);
        const PixelMap* picture = location.get_map();
        // Set before the picture is tested, so a view without one keeps its slot, with an empty
        // name and a zero origin, and later views keep their numbers.
        decal->filename[i].clear();
        decal->x_origin[i] = 0;
        decal->y_origin[i] = 0;
        if (!picture)
            continue;
        // A picture that cannot be saved is recorded, yet its name and origin are still filled in.
        if (!PixelMapTools::SaveToFile(picture, file.c_str(), false))
            out.failed.push_back(file);
        decal->filename[i] = GFile(file.c_str()).get_name().c_str();
        // The origin is the middle of the bottom row: a picture of 64 by 128 gives 32 and 127.
        decal->x_origin[i] = picture->get_width() / 2;
        decal->y_origin[i] = picture->get_height() - 1;
    }
    for (QvField* field :
         {static_cast<QvField*>(&decal->width), static_cast<QvField*>(&decal->height),
          static_cast<QvField*>(&decal->filename), static_cast<QvField*>(&decal->x_origin),
          static_cast<QvField*>(&decal->y_origin)})
        field->setDefault(false);
    AddInstance(out.root, "Sprites", decal);
    return true;
}

// Transposes while copying: data element 4 * c + r goes to row r, column c. Element 3 thus lands
// in row 3, column 0, where VRML, which multiplies row vectors, keeps the x translation.
void SetMatrix(QvSFMatrix& field, const Matrix3D& matrix)
{
    const double* m = matrix.data();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            field.value[r][c] = float(m[4 * c + r]);
    field.setDefault(false);
}

// Makes a label usable as a file name: leading dots are dropped and separators, colons and control
// characters become underscores, so "../a:b" gives "_a_b". Later dots stay. An empty label, or one
// made of dots alone, gives an empty string.
std::string SafeFileName(const std::string& label)
{
    std::string safe;
    for (char c : label)
    {
        // Where char is signed, bytes above 0x7F are negative and would pass for control
        // characters in the comparison below.
        const auto u = static_cast<unsigned char>(c);
        if (safe.empty() && c == '.')
            continue;
        safe += (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) ? '_' : c;
    }
    return safe;
}

// Returns the first file of the object's last mapping texture, or an empty string. Shaders are
// searched from the end, and the first match settles it: if that one has no files, earlier
// textures are not tried.
std::string FindTextureFile(G3D_Object& object)
{
    auto* renderable = g_cast<RenderableObject>(&object);
    Shader* shaders = renderable ? renderable->get_shaders() : nullptr;
    if (!shaders)
        return std::string();
    for (long i = shaders->getCount(); i-- > 0;)
    {
        auto* texture = g_cast<TextureShader>(shaders->at(i));
        if (!texture || texture->getType() != Shader::MappingShader)
            continue;
        PixelMapLocation location(texture->get_map_location());
        TGVector<GFile> files;
        location.collect_all_files(files);
        return files.getCount() > 0 ? std::string(files.at(0).c_str()) : std::string();
    }
    return std::string();
}

// Renders the mesh alone, seen from above, in a temporary window and saves the picture. True means
// that the file was written; no scene, an empty grid, no window or no picture gives false. For the
// duration it changes the scene root's matrix and the program-wide Phong switch.
bool RenderLandMap(ProjectableMesh& mesh, int width, int height, const std::string& picture)
{
    G3D_Object* root = G3D_Object::Scene();
    if (!root)
        return false;
    const unsigned short nu = mesh.get_nu(), nv = mesh.get_nv();
    if (nu < 1 || nv < 1)
        return false;
    const double dx = mesh.get_x(uint16_t(nu - 1)) - mesh.get_x(0);
    const double dy = mesh.get_y(uint16_t(nv - 1)) - mesh.get_y(0);
    float low = 0, top = 0;
    mesh.getHeightRange(low, top);
    const Vector3D corner = mesh.get_vertex(0, 0);
    const Vector3D eye = corner + Vector3D(dy / 2, dx / 2, 0) + Vector3D(0, 0, 2.0 * top);

    // The scene root and the Phong switch are given back on every path.
    struct Restore
    {
        G3D_Object* root;
        Matrix3D matrix;
        bool phong;
        ~Restore()
        {
            root->assign_loc_matr(matrix);
            PhongPhotometricShader::Enabled(phong);
        }
    } restore{root, root->get_loc_matr(), PhongPhotometricShader::Enabled()};
    root->assign_loc_matr((root->make_local() * mesh.make_global()).inversed());
    // Read after the root's matrix was replaced, so that the camera is placed by the transform the
    // mesh now has.
    const Matrix3D m = mesh.make_global();
    const CameraParameters_Info camera(m * eye, m & Vector3D(0, 0, -1), m & Vector3D(-1, 0, 0),
                                       float((m & Vector3D(0, dx, 0)).length()), 0.0f);

    GProjection* frame = GProjection::CreateFrameWindow(nullptr, SIZE{width, height}, camera, false,
                                                        RUNTIME_CLASS(LandMapViewPort), true);
    if (!frame)
        return false;
    frame->SetWindowText("Creating map...");
    bool saved = false;
    if (WorldViewPort* port = frame->get_viewport())
    {
        port->set_renderer_type(RendererType(kSoftwareRenderer));
        port->draw_axes(false);
        PhongPhotometricShader::Enabled(false);
        // The list holds this mesh alone, which keeps other scene objects out of the map.
        G3D_ObjectListToRender list;
        list.insert(&mesh);
        port->set_rendering_list(list);
        port->SendMessage(kStartRendering, 0, 0);
        // Phong must stay off and the picture must not be read until rendering has ended, so the
        // wait comes before both following steps.
        port->wait_rendering();
        PhongPhotometricShader::Enabled(restore.phong);
        const PixelMap* view = port->get_picture();
        saved = view && SaveAsTexture(*view, picture);
    }
    // The picture was obtained from the window's view port, so it is saved before the window is
    // destroyed.
    frame->DestroyWindow();
    return saved;
}
} // namespace vrmlexport
