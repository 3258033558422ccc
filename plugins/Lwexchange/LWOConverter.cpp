// LightWave objects to meshes and back (see LWOConverter.h).
#include "plugins/Lwexchange/LWOConverter.h"

#include "app/external/ImportReport.h"
#include "base/FileSystem.h"
#include "base/GString.h"
#include "gui/dialogs/MsgBox.h"
#include "math/Math.h"
#include "plugins/Lwexchange/LwexchangeResource.h"
#include "plugins/Lwexchange/lightwave/LWMessages.h"
#include "plugins/mappers/UVModifierShader.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace LightWave
{
namespace
{
/// A chain of clip references ends after this many links.
constexpr int kMostClipLinks = 16;
/// Seeds of the random surface colours: the first, and the step between.
constexpr long kColourSeed = 250201;
constexpr long kColourSeedStep = 150300;
/// How many random colours were drawn in this process.
int32_t g_random_colours = 0;

// Each call reseeds the generator with its own seed, 250201 first and then 400501, so the nth
// colour drawn is the same in another run. The seed also replaces whatever state Math::Rand had
// before.
double RandomRed()
{
    Math::SetRand(kColourSeedStep * g_random_colours + kColourSeed);
    ++g_random_colours;
    return Math::Rand();
}

// The sign is dropped: 45 and -45 both give 0.45.
double Fraction(long percent)
{
    return std::abs(double(percent)) * 0.01;
}

/// A quotient of an extent and a texture size; 1 without a size.
double Ratio(double extent, double size)
{
    return size == 0 ? 1.0 : extent / size;
}

/// The offset of a wrap amount; 0 without one.
double WrapOffset(double amount, double shift)
{
    const float w = float(amount);
    return w == 0 ? 0.0 : 0.5 / w + shift;
}

bool SameName(const std::string& a, const std::string& b)
{
    return a == b;
}

GString Text(unsigned id)
{
    GString text;
    text.loadString(MessageModule(), id);
    return text;
}

// Meshes are freed through GStreamable::destroy and not with a plain delete; the destructor,
// read_file and write_object come here for that.
void Destroy(Emulated3DSMesh* mesh)
{
    GStreamable::destroy(mesh);
}
} // namespace

LWOConverter::LWOConverter() = default;

// Frees the meshes that take_object has not handed out with `remove`.
LWOConverter::~LWOConverter()
{
    for (Emulated3DSMesh* mesh : m_objects)
        Destroy(mesh);
}

// 0.456 becomes 45.6, then 46.1 with the added half, and is cut to 46. A value of 3 ends at 100,
// and so does one that is infinite or not a number, so the cast to 16 bits stays in range.
int16_t LWOConverter::Percent(double fraction)
{
    const double p = std::fabs(std::trunc(fraction * 100 + 0.5));
    return int16_t(std::isfinite(p) ? std::min(p, 100.0) : 100.0);
}

// The exchange is its own inverse: (1, 2, 3) becomes (1, 3, 2) here and (1, 2, 3) again in
// ToLightWave. No scale is applied, so callers multiply where they need it.
Vector3D LWOConverter::ToApplication(const LWVector& v)
{
    return Vector3D(v.x, v.z, v.y);
}

LWVector LWOConverter::ToLightWave(const Vector3D& v)
{
    return LWVector{v.x, v.z, v.y};
}

// The filter holds for this one call. It goes back to AllLayers afterwards, so a later direct
// read_file converts the whole object again.
bool LWOConverter::read_objects(const char* path, int layer)
{
    m_layer_filter = layer;
    const bool read = read_file(path);
    m_layer_filter = AllLayers;
    return read;
}

// Meshes of an earlier read that were not taken are destroyed here, so pointers got from
// take_object without `remove` end with the next read.
bool LWOConverter::read_file(const char* path)
{
    MsgBox::PutInfo(Text(IDS_LW_IMPORTING_OBJECT).c_str(), path);
    for (Emulated3DSMesh* mesh : m_objects)
        Destroy(mesh);
    m_objects.clear();
    m_kept.clear();
    // Without this reset the first geometry of the new file would carry the number, pivot and name
    // of the last layer of the file before.
    m_points_layer = LayerInForce();
    fanned_polygons = 0;
    // picture_file looks beside the object by this folder while surfaces are converted, so it is
    // set before the base read. It is emptied afterwards; with no folder picture_file returns
    // names unchanged.
    m_folder = path ? std::filesystem::path(path).parent_path().string() : std::string();
    const bool read = LWOFile::read_file(path);
    m_folder.clear();
    MsgBox::PutInfo();
    ImportReport& report = ImportReport::Current();
    // The counts go to the report after the base read, because fanned_polygons grows while
    // triangulate cuts the kept layers.
    report.counted(fanned_polygons, Text(IDS_LW_FANNED).c_str(), Text(IDS_LW_FANNED_MANY).c_str());
    report.counted(patch_polygons, Text(IDS_LW_PATCH).c_str(), Text(IDS_LW_PATCHES).c_str());
    return read;
}

// Removing a mesh moves the later ones down by one, so a caller that empties the list asks for
// index 0 until it gets null. Without `remove` the converter still owns the mesh and destroys it
// at the next read or write, or in its destructor.
Emulated3DSMesh* LWOConverter::take_object(int i, bool remove)
{
    if (i < 0 || i >= object_count())
        return nullptr;
    Emulated3DSMesh* mesh = m_objects[size_t(i)];
    if (remove)
        m_objects.erase(m_objects.begin() + i);
    return mesh;
}

// The collect methods read the mesh from m_objects.front(), so the caller's mesh stands there
// alone during the write. Meshes left from a read are destroyed first.
bool LWOConverter::write_object(const char* path, Emulated3DSMesh& mesh)
{
    for (Emulated3DSMesh* m : m_objects)
        Destroy(m);
    m_objects.assign(1, &mesh);
    const bool written = write_lwob(path);
    // The list is cleared without Destroy, since the mesh belongs to the caller; left in the list,
    // it would be freed by the destructor.
    m_objects.clear();
    return written;
}

// ---- reading ----------------------------------------------------------------------------

void LWOConverter::end_layer()
{
    // The geometry here was read under the layer in force at its points,
    // not under a layer read after them.
    const LayerInForce layer = m_points_layer;
    // The last layer read is the one whose points come next, so it is stored for the next call,
    // while the copy taken above names the geometry finished now. If layer 1 was read after the
    // points of layer 0, this call keeps the geometry as 0 and remembers 1.
    if (!layers.empty())
        m_points_layer = {layers.back().number, layers.back().pivot, layers.back().name, true};
    // Fewer than three points or no polygon makes no mesh. Geometry read before any layer has the
    // number 0, so a filter of 0 takes it as well.
    if (points.size() >= 3 && !polygons.empty() &&
        (m_layer_filter < 0 || m_layer_filter == layer.number))
    {
        KeptLayer kept;
        kept.layer = layer;
        // The lists are copied and not moved, so the record is still whole when LWOFile::end_layer
        // gets it below.
        kept.points = points;
        kept.polygons = polygons;
        kept.vertex_maps = vertex_maps;
        kept.surface_names = surface_names;
        kept.smoothing_groups = smoothing_groups;
        m_kept.push_back(std::move(kept));
    }
    LWOFile::end_layer();
}

// A second call undoes the first, which is how clear_all lends a layer to the record and takes it
// back. Surfaces and clips are not exchanged, because the kept layers share those of the whole
// file.
void LWOConverter::swap_geometry(KeptLayer& kept)
{
    std::swap(points, kept.points);
    std::swap(polygons, kept.polygons);
    std::swap(vertex_maps, kept.vertex_maps);
    std::swap(surface_names, kept.surface_names);
    std::swap(smoothing_groups, kept.smoothing_groups);
}

// The kept layers move to a local list first, so m_kept is already empty while meshes are made and
// another call cannot convert a layer twice.
void LWOConverter::clear_all()
{
    std::vector<KeptLayer> kept;
    kept.swap(m_kept);
    for (KeptLayer& layer : kept)
    {
        // make_mesh, triangulate and uv_to_coordinates read the record's own members, so the
        // layer's geometry has to stand there while they run.
        swap_geometry(layer);
        // make_mesh writes and clears status messages for its surfaces, so the present line is
        // saved here and put back after the mesh is made.
        const GString status = MsgBox::GetStatusInfo(MsgBox::InformationLine);
        MsgBox::PutInfo("%s", Text(IDS_LW_IMPORTING_GEOMETRY).c_str());
        make_mesh();
        // make_mesh appends its mesh to m_objects, so the last one belongs to this layer.
        Emulated3DSMesh* mesh = m_objects.back();
        // A pivot becomes the centre only for an LWO2 file in which a layer was read before the
        // points; other geometry keeps the centre the mesh already has.
        if (form_type == LWO2 && layer.layer.any)
            mesh->G3D_Object::set_center(
                ImportReport::Current().finite(ToApplication(layer.layer.pivot)));
        if (!layer.layer.name.empty())
            mesh->set_label(layer.layer.name.c_str());
        // The old text passes as an argument of "%s", so a percent sign in a file name is printed
        // and not read as a format.
        MsgBox::PutInfo("%s", status.c_str());
        swap_geometry(layer);
    }
    LWOFile::clear_all();
}

// The steps depend on each other: triangles come before the face count, the material before its
// entries, and the bounding box before the surfaces, because texture_to_map divides by its size.
// The mesh enters m_objects at once, so the converter owns it from the start.
void LWOConverter::make_mesh()
{
    auto* mesh = new Emulated3DSMesh;
    m_objects.push_back(mesh);
    const long n = long(points.size());
    mesh->set_vertex_count(n);
    // Vertex i of the mesh is point i of the record. uv_to_coordinates relies on this when it
    // looks up map entries by vertex number.
    for (long i = 0; i < n; ++i)
        mesh->ivector(i) = ToApplication(points[size_t(i)]);

    std::vector<Triangle> triangles;
    triangulate(triangles);
    const long faces = long(triangles.size());
    mesh->set_face_count(faces);
    // The array starts zeroed and has at least one element. It passes to the mesh only if some
    // face has a group; otherwise it is freed at the end of this method.
    auto groups = std::make_unique<uint32_t[]>(size_t(std::max(faces, 1L)));
    bool grouped = false;
    for (long f = 0; f < faces; ++f)
    {
        const Triangle& t = triangles[size_t(f)];
        for (short k = 0; k < 3; ++k)
            mesh->ivertex(f, k, long(t.v[k]));
        // Polygons count surfaces from 1 and material entries count from 0, so surface 1 becomes
        // entry 0.
        mesh->set_material_index(f, short(t.surface - 1));
        groups[size_t(f)] = t.smoothing_group;
        grouped |= t.smoothing_group != 0;
    }
    if (grouped)
        mesh->set_smooth_group(groups.release(), false);

    auto* material = new EmulatedMaterial3DS();
    mesh->attach_shader(material);
    AreaEditBehaviour::convert_into_areaeditable(mesh);
    mesh->calculate_bounding_box();
    // Entries are added in the order of the names, because the face indices set above are
    // positions in that list.
    for (int i = 0; i < surface_names.count(); ++i)
    {
        const std::string& name = surface_names[i];
        auto* entry = new MatEntry();
        entry->set_name(name.c_str());
        const int index = material->add_mat_entry(entry);
        // A name that no surface record describes still gets an entry, filled from the default
        // surface, so the entries after it keep their numbers.
        LWSurface defaults;
        defaults.name = name;
        const LWSurface* surface = &defaults;
        // The search runs from the end, so of several surfaces with one name the last one read
        // counts.
        for (size_t s = surfaces.size(); s-- > 0;)
            if (SameName(surfaces[s].name, name))
            {
                surface = &surfaces[s];
                break;
            }
        MsgBox::PutInfo(Text(IDS_LW_IMPORTING_SURFACE).c_str(), index, name.c_str());
        convert_surface(*surface, *entry, *mesh, index);
        MsgBox::PutInfo();
    }
}

// Polygons with fewer than three vertices are dropped, and so are those whose surface number turns
// negative in 16 bits, that is above 32767.
void LWOConverter::triangulate(std::vector<Triangle>& triangles)
{
    const uint32_t count = uint32_t(points.size());
    TGVector<Vector3D> outline;
    TGVector<long> indices;
    triangles.reserve(polygons.size());
    for (const LWPolygon& p : polygons)
    {
        const size_t n = p.vertices.size();
        if (n < 3 || int16_t(p.surface) < 0)
            continue;
        // A polygon naming a point beyond the list is dropped whole.
        if (std::any_of(p.vertices.begin(), p.vertices.end(),
                        [count](uint32_t v) { return v >= count; }))
            continue;
        const int16_t surface = int16_t(p.surface);
        if (n == 3)
        {
            // The vertices are taken backwards, since exchanging Y and Z mirrors the geometry: 4,
            // 5, 6 becomes 6, 5, 4 and the face keeps its outer side.
            triangles.push_back(
                {{p.vertices[2], p.vertices[1], p.vertices[0]}, surface, p.smoothing_group});
            continue;
        }
        outline.clear();
        indices.clear();
        for (uint32_t v : p.vertices)
            outline.append(ToApplication(points[v]));
        // The indices are filled either way, by ear cutting or by the fan, so the loop below
        // serves both cases.
        if (!Math::TriangulatePolygonOrFan(outline, indices))
            ++fanned_polygons;
        // The indices are positions in the outline and not point numbers. For a polygon of points
        // 7, 8, 9, 10 the triple 0, 1, 2 gives the triangle 9, 8, 7. An incomplete triple at the
        // end is left out.
        for (long i = 0; i + 2 < indices.getCount(); i += 3)
        {
            const long a = indices[i], b = indices[i + 1], c = indices[i + 2];
            if (a < 0 || b < 0 || c < 0 || size_t(a) >= n || size_t(b) >= n || size_t(c) >= n)
                continue;
            triangles.push_back(
                {{p.vertices[size_t(c)], p.vertices[size_t(b)], p.vertices[size_t(a)]},
                 surface,
                 p.smoothing_group});
        }
    }
}

// ---- surfaces to material entries ---------------------------------------------------------

void LWOConverter::convert_surface(const LWSurface& s, MatEntry& e, Emulated3DSMesh& mesh,
                                   int index)
{
    // Levels are fractions in the surface and whole percentages in the entry. The entry must
    // already be in the mesh's material, because the projection at the end finds it there by
    // index.
    e.set_label(s.name.c_str());
    e.m_two_sided = s.sidedness == 3 ? 1 : 0;
    const GFColor colour(float(s.red), float(s.green), float(s.blue));
    // Ambient and diffuse take the same colour; entry_to_surface reads it back from the ambient
    // one.
    e.m_ambient = colour;
    e.m_diffuse = colour;
    e.m_specular = GFColor(1, 1, 1);
    // The diffuse level is kept as the strength of the second texture map, the same map that takes
    // the picture of the diffuse channel below.
    e.m_texture2_map.set_strength(Percent(s.diffuse));
    e.set_self_illum_pct(Percent(s.luminosity));
    e.set_shin2pct(Percent(s.specular));
    e.set_transparency(Percent(s.transparency));
    e.set_shininess(Percent(s.glossiness));
    // Bump is cut and not rounded, and keeps its sign: 0.255 gives 25 and -0.5 gives -50. The
    // limits are those of a 16-bit number, and a value that is not finite gives 0.
    const double bump = std::trunc(s.bump * 100);
    e.m_bump_map.set_strength(long(std::isfinite(bump) ? std::clamp(bump, -32768.0, 32767.0) : 0));
    if (s.max_smoothing_angle > 0)
        mesh.auto_smooth(s.max_smoothing_angle, short(index));

    m_mapping_texture = nullptr;
    // The order sets a priority. An entry gets one projection, that of the last channel here with
    // a usable texture, so colour wins over diffuse and bump comes last. With a planar bump and a
    // cylindrical colour texture, both maps get the cylindrical projection.
    const struct
    {
        int channel;
        MAT_MASK& map;
        MAT_MASK& mask;
    } pairs[] = {
        {LWSurface::Bump, e.m_bump_map, e.m_bump_mask},
        {LWSurface::Transparency, e.m_opacity_map, e.m_opacity_mask},
        {LWSurface::Specular, e.m_specular_map, e.m_specular_mask},
        {LWSurface::Luminosity, e.m_self_illum_map, e.m_self_illum_mask},
        {LWSurface::Diffuse, e.m_texture2_map, e.m_texture2_mask},
        {LWSurface::Colour, e.m_texture1_map, e.m_texture1_mask},
    };
    for (const auto& pair : pairs)
        if (const LWTexture* t = pick_texture(s.textures[size_t(pair.channel)]))
        {
            texture_to_map(*t, pair.map, pair.mask, mesh);
            m_mapping_texture = t;
        }
    if (m_mapping_texture)
        projection_to_coordinates(*m_mapping_texture, mesh, index);
    // The pointer leads into the surface's texture list, so it is dropped before that surface can
    // go away.
    m_mapping_texture = nullptr;
}

// An entry has one map for a channel, so of several layers the last usable one is taken. It must
// be enabled, have some opacity, use an image projection other than the front one, and name a
// picture, an alpha picture or a clip.
const LWTexture* LWOConverter::pick_texture(const LWSurface::TextureList& list) const
{
    for (size_t i = list.size(); i-- > 0;)
    {
        const LWTexture& t = *list[i];
        if (t.enabled != 0 && t.opacity > 0 && t.mapping != LWTexture::NotImageMap &&
            t.mapping != LWTexture::FrontProjection &&
            (!t.image.empty() || !t.alpha_image.empty() || t.image_clip != 0))
            return &t;
    }
    return nullptr;
}

// Index 0 stands for no clip, and of clips with equal indices the last wins. The pointer leads
// into the clips vector and is good until that vector grows or is cleared.
const LWClip* LWOConverter::find_clip(uint32_t index) const
{
    if (index == 0)
        return nullptr;
    for (size_t i = clips.size(); i-- > 0;)
        if (clips[i].index == index)
            return &clips[i];
    return nullptr;
}

// If clip 5 refers to 3 and 3 to 1, clip 5 takes the file data of 1 and is returned. A chain that
// names an absent clip gives null, so the texture gets no picture. With 5 to 3 and back to 5, the
// walk ends at 3.
const LWClip* LWOConverter::resolve_clip(uint32_t index)
{
    const LWClip* first = find_clip(index);
    if (!first || first->xref == 0)
        return first;
    // A chain that comes back to a clip already passed, or goes on too
    // long, ends where it stands.
    std::vector<const LWClip*> visited{first};
    const LWClip* end = first;
    for (int link = 0; link < kMostClipLinks && end->xref != 0; ++link)
    {
        const LWClip* next = find_clip(end->xref);
        if (!next)
            return nullptr;
        if (std::find(visited.begin(), visited.end(), next) != visited.end())
            break;
        visited.push_back(next);
        end = next;
    }
    // find_clip returns const pointers, so the position of the first clip is worked out to reach
    // the same element for writing.
    LWClip& taker = clips[size_t(first - clips.data())];
    if (end != first)
    {
        const LWClip source = *end;
        taker.take_file_of(source);
    }
    return &taker;
}

// A name that is found nowhere comes back as stored, so the material still shows which picture was
// meant.
std::string LWOConverter::picture_file(const std::string& stored) const
{
    if (stored.empty() || m_folder.empty() || FileSystem::IsRegularFile(stored.c_str()))
        return stored;
    // Written on another system: "\" parts and a drive letter.
    std::string relative = stored;
    // "C:\Images\wood.iff" becomes "Images/wood.iff", which can then be joined to a folder.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (relative.size() >= 2 && relative[1] == ':')
        relative.erase(0, 2);
    // Joining a folder with a path that begins with "/" would give that path alone and lose the
    // folder, so leading slashes go first.
    while (!relative.empty() && relative.front() == '/')
        relative.erase(0, 1);
    const std::filesystem::path folder(m_folder), part(relative);
    // The object's folder, then its parent (LightWave's content folder).
    for (const std::filesystem::path& from : {folder, folder.parent_path()})
        if (!relative.empty() && FileSystem::IsRegularFile((from / part).string().c_str()))
            return (from / part).string();
    // The last try is the bare file name in the object's folder, in any letter case.
    GString found;
    if (part.has_filename() &&
        FileSystem::FindNoCase((folder / part.filename()).string().c_str(), found) &&
        FileSystem::IsRegularFile(found.c_str()))
        return found.c_str();
    return stored;
}

void LWOConverter::texture_to_map(const LWTexture& t, MAT_MASK& map, MAT_MASK& mask,
                                  Emulated3DSMesh& mesh)
{
    std::string image = t.image, alpha = t.alpha_image;
    // A clip replaces both names held by the texture, even when it has no file. The alpha picture
    // comes from a second clip that the first one names; index 0 there means none.
    if (t.image_clip != 0)
    {
        const LWClip* clip = resolve_clip(t.image_clip);
        const uint32_t alpha_index = clip ? clip->alpha : 0;
        image = clip ? clip->file_name() : std::string();
        const LWClip* alpha_clip = resolve_clip(alpha_index);
        alpha = alpha_clip ? alpha_clip->file_name() : std::string();
    }
    image = picture_file(image);
    alpha = picture_file(alpha);
    const GBasicBox box = mesh.bounding_box().bounds();
    const Vector3D size = box.size();
    // The box is in application axes and the texture size in LightWave axes. So the Y extent is
    // divided by the Z size and the Z extent by the Y size, here and in the cases below.
    const double ex = std::fabs(size.x), ey = std::fabs(size.y), ez = std::fabs(size.z);
    const double sx = t.size.x * scale, sy = t.size.y * scale, sz = t.size.z * scale;
    const double w = float(t.width_wrap_amount), h = float(t.height_wrap_amount);
    double us = 1, vs = 1, uo = 0, vo = 0, angle = 0;
    switch (t.mapping)
    {
    case LWTexture::Planar:
        // The tiling is how often the texture fits the box: an extent of 4 with a size of 2 gives
        // 2. Seen along X, the picture's width runs along the application's Y axis and needs a
        // quarter turn.
        if (t.axis == LWTexture::X)
        {
            us = Ratio(ey, sz);
            vs = Ratio(ez, sy);
            angle = M_PI / 2;
        }
        else
        {
            us = Ratio(ex, sx);
            vs = t.axis == LWTexture::Y ? Ratio(ey, sz) : Ratio(ez, sy);
        }
        break;
    case LWTexture::Cylindrical:
        // Around the axis the wrap amount is the tiling; along the axis it is the extent by the
        // size. The offset keeps the picture centred: one wrap gives 0.5 - 0.5 = 0, two give 0.25
        // - 0.5 = -0.25.
        us = w;
        vs = t.axis == LWTexture::X   ? Ratio(ex, sx)
             : t.axis == LWTexture::Y ? Ratio(ez, sy)
                                      : Ratio(ey, sz);
        uo = WrapOffset(w, -0.5);
        break;
    case LWTexture::Spherical:
        us = w;
        vs = h;
        uo = WrapOffset(w, -0.25);
        vo = WrapOffset(h, -0.5);
        break;
    default:
        break;
    }
    if (!image.empty())
    {
        map.set_picture_filename(image.c_str());
        map.set_map_params(float(us), float(vs), float(uo), float(vo), float(angle));
    }
    // The mask gets the same tiling, offset and angle as the picture, so the two stay in register.
    // It is set even when there is an alpha picture alone.
    if (!alpha.empty())
    {
        mask.set_picture_filename(alpha.c_str());
        mask.set_map_params(float(us), float(vs), float(uo), float(vo), float(angle));
    }
}

// A UV texture writes coordinates into the mesh's faces; the other projections put a modifier into
// the material entry and leave the faces alone.
void LWOConverter::projection_to_coordinates(const LWTexture& t, Emulated3DSMesh& mesh, int index)
{
    if (t.mapping == LWTexture::UV)
    {
        uv_to_coordinates(t, mesh, index);
        return;
    }
    EmulatedMaterial3DS* material = mesh.native_material();
    Shader* entry = material ? material->get_entry(index) : nullptr;
    if (!entry)
        return;
    auto* uv = new UVModifierShader();
    uv->set_use_st_coord(false);
    uv->set_use_curr_viewport(false);
    Vector3D direction(0, 0, 1);
    switch (t.mapping)
    {
    case LWTexture::Planar:
        uv->set_mapping_type(UVModifierShader::Planar);
        break;
    case LWTexture::Cubic:
        uv->set_mapping_type(UVModifierShader::Cubic);
        break;
    case LWTexture::Cylindrical:
        uv->set_mapping_type(UVModifierShader::Cylinder);
        break;
    // Spherical is what remains here, since UV returned above and pick_texture passes over front
    // projection and textures without an image mapping.
    default:
        uv->set_mapping_type(UVModifierShader::Spherical);
        break;
    }
    // The default direction, the application's Z, is LightWave's Y axis, and LightWave's Z becomes
    // Y. A plane across it faces -Y, while a cylinder or sphere points to +Y. A cubic projection
    // has no axis to set.
    if (t.mapping != LWTexture::Cubic)
    {
        if (t.axis == LWTexture::X)
            direction = Vector3D(1, 0, 0);
        else if (t.axis == LWTexture::Z)
            direction = t.mapping == LWTexture::Planar ? Vector3D(0, -1, 0) : Vector3D(0, 1, 0);
    }
    uv->set_z_dir(direction);
    uv->set_center(ToApplication(t.center) * scale);
    entry->insert(uv);
}

// Without a usable map the faces keep the coordinates they have. A map is usable with at least two
// values per entry and a value list long enough for its entries.
void LWOConverter::uv_to_coordinates(const LWTexture& t, Emulated3DSMesh& mesh, int index)
{
    if (t.uv_map.empty())
        return;
    const LWVertexMap* map = nullptr;
    for (size_t i = vertex_maps.size(); i-- > 0 && !map;)
        if (vertex_maps[i].type == MakeID("TXUV") && SameName(vertex_maps[i].name, t.uv_map))
            map = &vertex_maps[i];
    if (!map || map->dimension < 2 ||
        map->values.size() < size_t(map->entry_count()) * map->dimension)
        return;
    const size_t count = points.size();
    std::vector<long> entry_of(count, -1);
    // The walk goes backwards and overwrites, so the first entry of a point wins: if entries 2 and
    // 5 both name point 7, entry 2 stays. Entries for points beyond the list are passed over.
    for (long e = map->entry_count(); e-- > 0;)
        if (map->points[size_t(e)] < count)
            entry_of[map->points[size_t(e)]] = e;
    for (long f = 0; f < mesh.get_faces_count(); ++f)
    {
        if (mesh.get_material_index(f) != index)
            continue;
        for (int corner = 0; corner < 3; ++corner)
        {
            const long v = mesh.ivertex(f, short(corner));
            // A corner whose point has no entry in the map is left as it is.
            const long e = v >= 0 && size_t(v) < count ? entry_of[size_t(v)] : -1;
            if (e < 0)
                continue;
            // Entries lie one after another, `dimension` values each. With a dimension of 3, entry
            // 4 starts at value 12, and values 12 and 13 are used.
            const double* uv = &map->values[size_t(e) * map->dimension];
            mesh.set_parametric_coordinates(f, corner, float(uv[0]), float(uv[1]));
        }
    }
}

// ---- writing ----------------------------------------------------------------------------

void LWOConverter::collect_surface_names()
{
    // Name i belongs to material entry i. collect_polygons writes surface numbers as positions in
    // this list, so an entry without a name gets one made up, such as "Material_2" for entry 2,
    // and is not left out.
    surface_names.clear();
    Emulated3DSMesh& mesh = *m_objects.front();
    EmulatedMaterial3DS* material = mesh.native_material();
    // Every polygon names a surface: one without entries takes "Default".
    if (!material || material->entryCount() <= 0)
    {
        surface_names.append("Default");
        return;
    }
    for (int i = 0; i < material->entryCount(); ++i)
    {
        std::string name;
        if (const MatEntry* entry = material->get_mat_entry(i))
            name = entry->get_name().c_str();
        else if (const Shader* shader = material->get_entry(i))
            name = shader->get_label() ? shader->get_label() : "";
        if (name.empty())
        {
            char made[32];
            std::snprintf(made, sizeof made, "Material_%d", i);
            name = made;
        }
        surface_names.append(name);
    }
}

// The place is applied first, then the scale, then the exchange of axes, so the scale also covers
// the distance from the world's origin.
void LWOConverter::collect_points()
{
    Emulated3DSMesh& mesh = *m_objects.front();
    const long n = mesh.get_vertices_count();
    const Matrix3D place = world_place ? mesh.make_global() : Matrix3D();
    points.resize(size_t(n));
    for (long i = 0; i < n; ++i)
        points[size_t(i)] = ToLightWave((place * mesh.ivector(i)) * scale);
}

// surface_names must be filled before this runs, because its count limits the surface numbers.
void LWOConverter::collect_polygons()
{
    polygons.clear();
    Emulated3DSMesh& mesh = *m_objects.front();
    const long faces = mesh.get_faces_count();
    const int names = surface_names.count();
    polygons.resize(size_t(faces));
    for (long f = 0; f < faces; ++f)
    {
        LWPolygon& p = polygons[size_t(f)];
        // The reversed order undoes the one triangulate makes on reading.
        p.vertices = {uint32_t(mesh.ivertex(f, 2)), uint32_t(mesh.ivertex(f, 1)),
                      uint32_t(mesh.ivertex(f, 0))};
        // Numbers in the file count from 1. With three names, index 0 gives 1 and index 2 gives 3,
        // while -1 or 3 falls outside and takes surface 1.
        const int surface = mesh.get_material_index(f) + 1;
        p.surface = uint16_t(surface < 1 || surface > names ? 1 : surface);
    }
}

void LWOConverter::collect_surfaces()
{
    surfaces.clear();
    Emulated3DSMesh& mesh = *m_objects.front();
    EmulatedMaterial3DS* material = mesh.native_material();
    if (!material)
        return;
    mesh.calculate_bounding_box();
    const GBasicBox box = mesh.bounding_box().bounds();
    // The extent is scaled like the points, so the texture sizes written match the size of the
    // geometry.
    const Vector3D extent = box.size() * scale;
    for (int i = 0; i < material->entryCount(); ++i)
    {
        // Both branches append one surface, so the last one can be renamed below. An entry that is
        // neither kind skips the renaming, which would otherwise hit the surface before it.
        if (const MatEntry* entry = material->get_mat_entry(i))
            entry_to_surface(*entry, extent);
        else if (material->get_entry(i))
        {
            LWSurface s;
            s.red = RandomRed();
            s.green = 0.5;
            s.blue = 1.0;
            s.diffuse = 1.0;
            surfaces.push_back(std::move(s));
        }
        else
            continue;
        // Named as the list of surfaces names it, also an entry without a
        // name of its own.
        if (i < surface_names.count())
            surfaces.back().name = surface_names[i];
    }
}

void LWOConverter::entry_to_surface(const MatEntry& e, const Vector3D& extent)
{
    LWSurface s;
    s.name = e.get_name().c_str();
    // A black ambient colour counts as none: the surface gets a drawn red with fixed green and
    // blue, so that it can be told from others.
    if (e.m_ambient.red == 0 && e.m_ambient.green == 0 && e.m_ambient.blue == 0)
    {
        s.red = RandomRed();
        s.green = 1.0;
        s.blue = 0.5;
    }
    else
    {
        s.red = e.m_ambient.red;
        s.green = e.m_ambient.green;
        s.blue = e.m_ambient.blue;
    }
    // Two-sidedness is written twice, as the sidedness 3 that convert_surface tests for and as a
    // flag.
    s.sidedness = e.m_two_sided ? 3 : 1;
    s.flags = e.m_two_sided ? 0x100 : 0;
    s.luminosity = Fraction(e.get_self_illum_pct());
    s.specular = Fraction(e.get_shin2pct());
    s.transparency = Fraction(e.get_transparency());
    s.glossiness = Fraction(e.get_shininess());
    s.diffuse = 1.0;
    map_to_texture(e.m_bump_map, e.m_bump_mask, s.textures[LWSurface::Bump], extent);
    map_to_texture(e.m_opacity_map, e.m_opacity_mask, s.textures[LWSurface::Transparency], extent);
    map_to_texture(e.m_specular_map, e.m_specular_mask, s.textures[LWSurface::Specular], extent);
    map_to_texture(e.m_self_illum_map, e.m_self_illum_mask, s.textures[LWSurface::Luminosity],
                   extent);
    map_to_texture(e.m_texture2_map, e.m_texture2_mask, s.textures[LWSurface::Diffuse], extent);
    map_to_texture(e.m_texture1_map, e.m_texture1_mask, s.textures[LWSurface::Colour], extent);
    // This has to follow the textures above: a bump strength is written only when the bump map had
    // a picture.
    s.bump = s.textures[LWSurface::Bump].empty() ? 0 : Fraction(e.m_bump_map.get_strength());
    surfaces.push_back(std::move(s));
}

void LWOConverter::map_to_texture(const MAT_MASK& map, const MAT_MASK& mask,
                                  LWSurface::TextureList& list, const Vector3D& extent)
{
    const GString picture = map.get_picture_filename();
    // A map without a picture leaves the list empty, and entry_to_surface reads that as no bump.
    if (picture.isEmpty())
        return;
    auto t = std::make_shared<LWTexture>();
    t->mapping = LWTexture::Planar;
    t->enabled = 1;
    // The map's strength becomes the texture's opacity, so 45 is written as 0.45.
    t->opacity = Fraction(map.get_strength());
    t->flags = 1;
    t->width_wrap = t->height_wrap = 2;
    // The texture is as large as the mesh, so the picture covers it once: an extent of 4 over a
    // size of 4 gives a tiling of 1.
    t->size = ToLightWave(extent);
    t->image = picture.c_str();
    t->alpha_image = mask.get_picture_filename().c_str();
    list.push_back(std::move(t));
}
} // namespace LightWave
