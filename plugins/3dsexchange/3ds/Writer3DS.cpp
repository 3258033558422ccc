#include "plugins/3dsexchange/3ds/Writer3DS.h"

#include "base/GCollection.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/module.h"
#include "plugins/3dsexchange/3ds/Chunks3DS.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/GCreating3DSMeshRenderer.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/meshes/ParametricMesh.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ostream>

namespace _3DSExportImport
{
using namespace chunk3ds;

namespace
{
constexpr uint32_t kFormatVersion = 3;
// Shading modes above this are written as Phong.
constexpr int32_t kMostShading = 4;
constexpr uint16_t kPhongShading = 3;
// The bump map's 0xA252 word: its strength in tenths, rounded.
constexpr double kBumpWordPerStrength = 0.1;
// The bias and filter of a written shadow map.
constexpr float kShadowBias = 1.0f;
constexpr float kShadowFilter = 2.0f;
// The file's open mode: writing, created when missing; its failures throw.
constexpr int kOpenMode = IO_Write | IO_Create;
constexpr int kFailures = 6;
// The characters of an 8.3 name's parts.
constexpr size_t kShortBase = 8;
constexpr size_t kShortExtension = 3;
// Counters of unique names have four digits.
constexpr size_t kCounterDigits = 4;

// Strings of the plug-in's table.
constexpr unsigned kRenamedPicture = 6;
constexpr unsigned kTooManyVertices = 7;
constexpr unsigned kTooManyFaces = 8;
constexpr unsigned kFacesDropped = 9;
constexpr unsigned kShortenedName = 10;

const char MrvModuleAnchor3DS = 0;

/// The module the writer is part of: its string table holds the warnings.
HINSTANCE OwnModule()
{
    return MrvModuleOfAddress(&MrvModuleAnchor3DS);
}

uint16_t Word(long value)
{
    return uint16_t(std::clamp<long>(value, -32768, 65535));
}
} // namespace

Writer3DS::Writer3DS(const char* path, std::ostream* warnings)
    : m_os(new ofpstream(path, kOpenMode)), m_warnings(warnings),
      m_object_names(new GStringCollection), m_material_names(new GStringCollection)
{
    m_os->generate_exception_on(kFailures);
    // A file that did not open says so at once.
    if (!m_os->good())
        m_os->setstate(pstream::failbit);
    m_out.reset(new ChunkWriter(*m_os));
    m_out->open(kMain);
    m_out->open(kVersion);
    m_out->dword(kFormatVersion);
    m_out->close();
    m_out->open(kEditor);
    m_out->open(kMeshVersion);
    m_out->dword(kFormatVersion);
    m_out->close();
}

Writer3DS::~Writer3DS()
{
    try
    {
        close();
    }
    catch (...)
    {
        // The file stays as far as it was written.
    }
}

void Writer3DS::close()
{
    if (!m_os)
        return;
    std::unique_ptr<ofpstream> os(std::move(m_os));
    std::unique_ptr<ChunkWriter> out(std::move(m_out));
    m_object_names.reset();
    m_material_names.reset();
    m_materials_written.clear();
    m_materials_alike.clear();
    m_wrote_materials = false;
    while (out->open_count() > 0)
        out->close();
    out->flush();
}

GString Writer3DS::make_unique_name(GStringCollection& names, const char* name,
                                    const char* default_name, size_t limit)
{
    GString s = GString(name ? name : "").extract(0, limit);
    if (s.isEmpty())
    {
        s = default_name;
        limit = s.length();
    }
    if (names.find(s.c_str()) >= 0)
    {
        const long kept = long(limit > kCounterDigits ? limit - kCounterDigits : 0);
        for (long counter = 0; names.find(s.c_str()) >= 0; ++counter)
            s = s.extract(0, size_t(kept)) + GString::Format("%04ld", counter);
    }
    names.add(s.c_str());
    return s;
}

void Writer3DS::warn(unsigned id, ...)
{
    if (!m_warnings)
        return;
    GString format;
    if (!format.loadString(OwnModule(), id))
        return;
    char line[1024];
    va_list args;
    va_start(args, id);
    std::vsnprintf(line, sizeof line, format.c_str(), args);
    va_end(args);
    *m_warnings << line << "\r\n";
}

// --- the scene --------------------------------------------------------------------------------

void Writer3DS::write(const G3D_Object_List& objects, const std::vector<Camera3DS>& cameras,
                      bool with_materials)
{
    GString announce;
    announce.loadString(g_h3DModule, IDS_WRITING_OBJECT);
    GCreating3DSMeshRenderer meshes(with_materials);
    for (long i = 0; i < objects.getCount(); ++i)
    {
        G3D_Object* object = objects.at(i);
        if (!object)
            continue;
        if (with_materials || (!g_cast<Emulated3DSMesh>(object) && !g_cast<ParametricMesh>(object)))
            meshes.put_object(*object);
    }
    if (with_materials)
        for (int i = 0; i < meshes.meshes_count(); ++i)
            if (EmulatedMaterial3DS* native = meshes.mesh_at(i)->native_material())
                write_materials(*native);
    float_chunk(kMasterScale, 1.0f);
    m_out->open(kAmbientLight);
    for (uint16_t id : {kColorFloat, kColorFloatGamma})
    {
        m_out->open(id);
        m_out->single(LightSource::gAmbient.red);
        m_out->single(LightSource::gAmbient.green);
        m_out->single(LightSource::gAmbient.blue);
        m_out->close();
    }
    m_out->close();
    for (int i = 0; i < meshes.meshes_count(); ++i)
    {
        Emulated3DSMesh& mesh = *meshes.mesh_at(i);
        const char* label = mesh.get_label();
        const GString item = GString::Format("%s (%d)", label ? label : "", i);
        MsgBox::PutInfo(announce.c_str(), item.c_str());
        write_mesh(mesh);
    }
    for (long i = 0; i < objects.getCount(); ++i)
    {
        G3D_Object* object = objects.at(i);
        if (!object)
            continue;
        const char* label = object->get_label();
        if (!with_materials)
        {
            if (auto* mesh = g_cast<Emulated3DSMesh>(object))
            {
                MsgBox::PutInfo(announce.c_str(), label ? label : "");
                write_mesh(*mesh);
            }
            else if (auto* grid = g_cast<ParametricMesh>(object))
            {
                MsgBox::PutInfo(announce.c_str(), label ? label : "");
                write_tiles(*grid);
            }
        }
        if (auto* light = g_cast<UniformLightSource3D>(object))
        {
            MsgBox::PutInfo(announce.c_str(), label ? label : "");
            write_light(*light);
        }
    }
    for (const Camera3DS& camera : cameras)
    {
        MsgBox::PutInfo(announce.c_str(), camera.name.c_str());
        write_camera(camera);
    }
    // What the stream refuses is told here, not when the file closes.
    m_out->flush();
    MsgBox::PutInfo();
}

GString Writer3DS::unique_name(GStringCollection& names, const char* name, const char* default_name,
                               size_t limit)
{
    const GString written = make_unique_name(names, name, default_name, limit);
    if (name && std::strlen(name) > limit)
        warn(kShortenedName, name, written.c_str());
    return written;
}

void Writer3DS::percent(uint16_t id, long value)
{
    m_out->open(id);
    m_out->open(kPercentWord);
    m_out->word(Word(value));
    m_out->close();
    m_out->close();
}

void Writer3DS::float_chunk(uint16_t id, float value)
{
    m_out->open(id);
    m_out->single(value);
    m_out->close();
}

// --- materials --------------------------------------------------------------------------------

void Writer3DS::write_materials(EmulatedMaterial3DS& native)
{
    for (int i = 0; i < native.entryCount(); ++i)
    {
        Shader* shader = native.get_entry(i);
        GString name;
        if (MatEntry* entry = native.get_mat_entry(i))
            name = write_material(*entry);
        else if (shader)
        {
            std::unique_ptr<MatEntry, GStreamableDestroyer> made(new MatEntry);
            made->init_from_standard(shader);
            name = write_material(*made);
        }
        else
            continue;
        if (shader)
            shader->set_label(name.c_str());
        native.set_label(name.c_str());
    }
}

GString Writer3DS::write_material(MatEntry& entry)
{
    const Shader* key = entry.get_source_shader();
    if (key)
        if (auto found = m_materials_written.find(key); found != m_materials_written.end())
        {
            entry.m_name = found->second;
            return found->second;
        }
    // An entry like one written before (the copies of one material in
    // several meshes) takes its name.
    ompstream content;
    entry.write(content);
    const std::string bytes(static_cast<const char*>(content.buffer()), size_t(content.length()));
    if (auto found = m_materials_alike.find(bytes); found != m_materials_alike.end())
    {
        entry.m_name = found->second;
        if (key)
            m_materials_written[key] = found->second;
        return found->second;
    }
    m_wrote_materials = true;
    const GString name =
        unique_name(*m_material_names, entry.m_name.c_str(), "Material0000", MaterialNameLength);
    entry.m_name = name;
    if (key)
        m_materials_written[key] = name;
    m_materials_alike[bytes] = name;
    m_out->open(kMaterial);
    m_out->open(kMaterialName);
    m_out->string(name.c_str());
    m_out->close();
    for (auto [id, color] :
         {std::pair{kAmbientColor, &entry.m_ambient}, std::pair{kDiffuseColor, &entry.m_diffuse},
          std::pair{kSpecularColor, &entry.m_specular}})
    {
        const RGB_Color rgb = *color;
        m_out->open(id);
        for (uint16_t form : {kColor24, kColor24Gamma})
        {
            m_out->open(form);
            m_out->byte(rgb.red);
            m_out->byte(rgb.green);
            m_out->byte(rgb.blue);
            m_out->close();
        }
        m_out->close();
    }
    percent(kShininess, entry.m_shininess);
    percent(kShininessStrength, entry.m_shin2pct);
    percent(kTransparency, entry.m_transparency);
    percent(kTransparencyFalloff, std::abs(long(entry.m_xpfall)));
    percent(kReflectionBlur, entry.m_refblur);
    m_out->open(kShading);
    m_out->word(entry.m_shading > kMostShading ? kPhongShading : Word(entry.m_shading));
    m_out->close();
    percent(kSelfIllumPercent, entry.m_self_illum_pct);
    for (auto [id, on] :
         {std::pair{kFalloffInward, entry.m_xpfall < 0},
          std::pair{kUseFalloff, entry.m_use_xpfall != 0},
          std::pair{kUseReflectionBlur, entry.m_use_refblur != 0},
          std::pair{kTwoSided, entry.m_two_sided != 0}, std::pair{kAdditive, entry.m_additive != 0},
          std::pair{kWire, entry.m_wire != 0}, std::pair{kFaceMap, entry.m_facemap != 0},
          std::pair{kSoftPhong, entry.m_phongsoft != 0},
          std::pair{kWireInUnits, entry.m_wireabs != 0}})
        if (on)
            m_out->flag(id);
    float_chunk(kWireSize, entry.m_wire_size);
    write_map(kTexture1Map, entry.m_texture1_map, &entry.m_texture1_map, &entry.m_texture1_map);
    write_map(kTexture1Mask, entry.m_texture1_mask, &entry.m_texture1_mask, nullptr);
    write_map(kTexture2Map, entry.m_texture2_map, &entry.m_texture2_map, &entry.m_texture2_map);
    write_map(kTexture2Mask, entry.m_texture2_mask, &entry.m_texture2_mask, nullptr);
    write_map(kOpacityMap, entry.m_opacity_map, &entry.m_opacity_map, nullptr);
    write_map(kOpacityMask, entry.m_opacity_mask, &entry.m_opacity_mask, nullptr);
    write_map(kBumpMap, entry.m_bump_map, &entry.m_bump_map, nullptr);
    write_map(kBumpMask, entry.m_bump_mask, &entry.m_bump_mask, nullptr);
    write_map(kSpecularMap, entry.m_specular_map, &entry.m_specular_map, &entry.m_specular_map);
    write_map(kSpecularMask, entry.m_specular_mask, &entry.m_specular_mask, nullptr);
    write_map(kShininessMap, entry.m_shininess_map, &entry.m_shininess_map, nullptr);
    write_map(kShininessMask, entry.m_shininess_mask, &entry.m_shininess_mask, nullptr);
    write_map(kSelfIllumMap, entry.m_self_illum_map, &entry.m_self_illum_map, nullptr);
    write_map(kSelfIllumMask, entry.m_self_illum_mask, &entry.m_self_illum_mask, nullptr);
    write_map(kReflectionMap, entry.m_reflection_map, nullptr, nullptr);
    write_map(kReflectionMask, entry.m_reflection_mask, &entry.m_reflection_mask, nullptr);
    if (entry.m_auto_cubic)
    {
        m_out->open(kAutoCubic);
        m_out->byte(uint8_t(entry.m_acubic.m_shade));
        m_out->byte(uint8_t(entry.m_acubic.m_antialias));
        m_out->word(uint16_t(entry.m_acubic.m_flags));
        m_out->dword(uint32_t(entry.m_acubic.m_size));
        m_out->dword(uint32_t(entry.m_acubic.m_nth_frame));
        m_out->close();
    }
    m_out->close();
    return name;
}

void Writer3DS::write_map(uint16_t id, Simple3DSMap& map, MAT_MASK* placed, MAT_MAP* tinted)
{
    const GString picture = map.get_picture_filename();
    if (picture.isEmpty())
        return;
    m_map_id = id;
    m_out->open(id);
    m_out->open(kPercentWord);
    m_out->word(Word(map.get_strength()));
    m_out->close();
    if (m_map_id == kBumpMap)
    {
        m_out->open(kMapStrength);
        m_out->word(Word(long(map.get_strength() * kBumpWordPerStrength + 0.5)));
        m_out->close();
    }
    write_picture_name(picture);
    if (placed)
    {
        m_out->open(kMapTiling);
        m_out->word(placed->get_tiling());
        m_out->close();
        float_chunk(kMapBlur, float(placed->get_blur()));
        float_chunk(kMapUScale, float(placed->get_uscale()));
        float_chunk(kMapVScale, float(placed->get_vscale()));
        float_chunk(kMapUOffset, float(placed->get_uoffset()));
        float_chunk(kMapVOffset, float(placed->get_voffset()));
        float_chunk(kMapRotation, float(placed->get_rotangle() / RadiansPerDegree));
    }
    if (tinted)
        for (auto [tint, color] : {std::pair{kMapTint1, tinted->get_mix_c1()},
                                   std::pair{kMapTint2, tinted->get_mix_c2()},
                                   std::pair{kMapRedTint, tinted->get_tint_r()},
                                   std::pair{kMapGreenTint, tinted->get_tint_g()},
                                   std::pair{kMapBlueTint, tinted->get_tint_b()}})
        {
            const RGB_Color rgb = color;
            m_out->open(tint);
            m_out->byte(rgb.red);
            m_out->byte(rgb.green);
            m_out->byte(rgb.blue);
            m_out->close();
        }
    m_out->close();
    m_map_id = 0;
}

void Writer3DS::write_picture_name(const GString& picture)
{
    GFile path(picture);
    path.redirect();
    path.expand();
    GString name = path.just_name();
    // No short path names here: the first eight characters of the name, a
    // full stop and the first three of the extension.
    if (name.length() > ShortNameLength)
    {
        GFile bare(name);
        const GString extension = bare.get_extension();
        bare.remove_extension();
        const GString shortened = bare.extract(0, kShortBase) + "." +
                                  extension.extract(extension.isEmpty() ? 0 : 1, kShortExtension);
        warn(kRenamedPicture, name.c_str(), shortened.c_str());
        name = shortened;
    }
    m_out->open(kMapFileName);
    m_out->string(name.c_str());
    m_out->close();
}

// --- objects ----------------------------------------------------------------------------------

void Writer3DS::write_mesh(Emulated3DSMesh& mesh)
{
    const char* label = mesh.get_label();
    const GString name = unique_name(*m_object_names, label, "Object0000", ObjectNameLength);
    m_out->open(kNamedObject);
    m_out->string(name.c_str());
    m_out->open(kTriangleMesh);

    long vertices = mesh.get_vertices_count();
    if (vertices > MostItems)
    {
        warn(kTooManyVertices, int(vertices), label ? label : "");
        vertices = MostItems;
    }
    const Matrix3D global = mesh.make_global();
    m_out->open(kPointArray);
    m_out->word(uint16_t(vertices));
    for (long i = 0; i < vertices; ++i)
        m_out->floats3((global * mesh.ivector(i)) * m_scale);
    m_out->close();
    m_out->open(kTextureVertices);
    m_out->word(uint16_t(vertices));
    for (long i = 0; i < vertices; ++i)
    {
        float u = 0, v = 0;
        mesh.get_parametric_coordinates(i, u, v);
        m_out->single(u);
        m_out->single(v);
    }
    m_out->close();

    long faces = mesh.get_faces_count();
    if (faces > MostItems)
    {
        warn(kTooManyFaces, int(faces), label ? label : "");
        faces = MostItems;
    }
    // Faces naming vertices beyond those written are left out.
    std::vector<long> written;
    written.reserve(size_t(faces));
    for (long f = 0; f < faces; ++f)
        if (mesh.ivertex(f, 0) < vertices && mesh.ivertex(f, 1) < vertices &&
            mesh.ivertex(f, 2) < vertices)
            written.push_back(f);
    if (long(written.size()) < faces)
        warn(kFacesDropped, int(faces - long(written.size())), label ? label : "");
    m_out->open(kFaceArray);
    m_out->word(uint16_t(written.size()));
    for (long f : written)
    {
        for (short k = 0; k < 3; ++k)
            m_out->word(uint16_t(mesh.ivertex(f, k)));
        m_out->word(uint16_t((mesh.edge_visible(f, 0) ? 0x4 : 0) |
                             (mesh.edge_visible(f, 1) ? 0x2 : 0) |
                             (mesh.edge_visible(f, 2) ? 0x1 : 0)));
    }
    EmulatedMaterial3DS* native = mesh.native_material();
    if (m_wrote_materials && native)
        for (int e = 0; e < native->entryCount(); ++e)
        {
            std::vector<uint16_t> members;
            for (size_t i = 0; i < written.size(); ++i)
                if (mesh.get_material_index(written[i]) == e)
                    members.push_back(uint16_t(i));
            if (members.empty())
                continue;
            Shader* shader = native->get_entry(e);
            m_out->open(kMaterialGroup);
            m_out->string(shader ? shader->get_label().c_str() : "");
            m_out->word(uint16_t(members.size()));
            for (uint16_t i : members)
                m_out->word(i);
            m_out->close();
        }
    m_out->close();
    m_out->close();
    m_out->close();
}

void Writer3DS::write_tiles(ParametricMesh& grid)
{
    const long u_faces = grid.get_u_faces(), v_faces = grid.get_v_faces();
    long u_size = u_faces, v_size = v_faces;
    while (u_size * v_size > MostTileFaces)
        if (u_size > v_size)
            u_size = (u_size + 1) / 2;
        else
            v_size = (v_size + 1) / 2;
    const Matrix3D global = grid.make_global();
    for (long u = 0; u < u_faces; u += u_size)
        for (long v = 0; v < v_faces; v += v_size)
        {
            std::unique_ptr<Emulated3DSMesh, GStreamableDestroyer> tile(new Emulated3DSMesh);
            tile->assign_parametric_mesh(grid, (unsigned short)u, (unsigned short)v,
                                         (unsigned short)std::min(u + u_size - 1, u_faces - 1),
                                         (unsigned short)std::min(v + v_size - 1, v_faces - 1));
            tile->set_loc_matr(global);
            tile->set_label(grid.get_label());
            write_mesh(*tile);
        }
}

void Writer3DS::write_light(UniformLightSource3D& light)
{
    const GString name =
        unique_name(*m_object_names, light.get_label(), "Light0000", ObjectNameLength);
    const bool spot = light.getLightType() == UniformLightSource3D::Spot;
    m_out->open(kNamedObject);
    m_out->string(name.c_str());
    m_out->open(kLight);
    m_out->floats3(light.get_center() * m_scale);
    const GFColor color(light.getLightColor());
    m_out->open(kColorFloat);
    m_out->single(color.red);
    m_out->single(color.green);
    m_out->single(color.blue);
    m_out->close();
    if (!light.isOn())
        m_out->flag(kLightOff);
    if (spot)
        float_chunk(kLightRangeOuter, float(light.getRadius()));
    float_chunk(kLightMultiplier, float(light.getIntensity()));
    if (spot)
    {
        m_out->open(kSpotLight);
        const ViewTarget* target = light.target();
        m_out->floats3((target ? target->make_global().get_shift() : light.get_target()) * m_scale);
        m_out->single(float(light.getHotspot() / RadiansPerDegree));
        m_out->single(float(light.getFalloff() / RadiansPerDegree));
        float_chunk(kSpotRoll, float(light.get_careen() / RadiansPerDegree));
        const bool shadows = light.isShadow();
        if (shadows)
        {
            m_out->flag(kSpotShadowed);
            const ShadowMaskCommon* mask =
                light.get_shadows().getCount() > 0 ? light.shadowMap(0) : nullptr;
            m_out->open(kSpotLocalShadow2);
            m_out->single(kShadowBias);
            m_out->single(kShadowFilter);
            m_out->word(Word(mask ? mask->size() : DefaultShadowSize));
            m_out->close();
        }
        if (light.get_show_cone())
            m_out->flag(kSpotSeeCone);
        m_out->close();
    }
    m_out->close();
    m_out->close();
}

void Writer3DS::write_camera(const Camera3DS& camera)
{
    const GString name =
        unique_name(*m_object_names, camera.name.c_str(), "Camera0000", ObjectNameLength);
    m_out->open(kNamedObject);
    m_out->string(name.c_str());
    m_out->open(kCamera);
    m_out->floats3(camera.eye * m_scale);
    m_out->floats3(camera.target * m_scale);
    m_out->single(camera.roll);
    m_out->single(camera.lens);
    if (camera.show_cone)
        m_out->flag(kCameraCone);
    m_out->close();
    m_out->close();
}
} // namespace _3DSExportImport
