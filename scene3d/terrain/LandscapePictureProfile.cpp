/*
 * Adds the brightness of a picture to a terrain's working matrix, point by point, through a
 * texture shader. The shader holds the picture location, the mapping and the soft borders, so
 * accessors and stream code go through it and it must exist as long as the profile. Setters and
 * the mapping callback do not redraw; they raise m_dirty, and make_surface lowers it after a
 * complete run. make_surface expects the matrix and its rectangle of mesh nodes to be in place
 * before apply is called.
 */
#include "scene3d/terrain/LandscapePictureProfile.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/GString.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"
#include "math/FMatrix.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/MappingParameters.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

G3D_IMPLEMENT_ANIMATABLE_META(LandscapePictureProfile, MeshModifierBehaviour,
                              &::GDefaultBuilder<LandscapePictureProfile>)

namespace
{
constexpr uint8_t kVersion = 5;
constexpr double kDefaultHighest = 100;
// Full brightness: R + G + B of 8-bit white, and the "16-bit" unit.
constexpr double k8BitFull = 765.0;
constexpr double k16BitFull = 32768.0;
// The "16-bit" value is 255·R + G (255, not 256).
constexpr int k16BitHighWeight = 255;
constexpr float kByte = 255.0f;
// Points at the far edge of the chart read the picture's last texel.
constexpr double kLastParameter = 0.999999;
// Inside an area the working matrix keeps a margin of this many points.
constexpr int kAreaMargin = 2;
// Progress is shown (and Esc read) every fifth of the rows.
constexpr int kReportPercent = 20;

// Clamps first, so components outside 0 to 1 cannot leave the byte range. A component of 0.5 gives
// 127.5, which lround takes to 128.
int Byte(float component)
{
    return int(std::lround(std::clamp(component, 0.0f, 1.0f) * kByte));
}

PixelMapLocation LocationOf(const char* file)
{
    return PixelMapLocation(new DiskPMSequence(GObjectPlace(file, true)));
}
} // namespace

// Initialisers shared by the two constructors that build the members themselves; the file-name
// constructor delegates and must not repeat them. A track binds to the object and goes through its
// accessors, so animated values pass the same change tests as direct calls.
#define PICTURE_PROFILE_TRACKS                                                                     \
    m_map_location_track(*this, "LandscapePictureProfile_m_map_location_track",                    \
                         TrackAccessors<&LandscapePictureProfile::get_map_location,                \
                                        &LandscapePictureProfile::set_map_location>()),            \
        m_minHeight_track(*this, "LandscapePictureProfile_minHeight_track",                        \
                          TrackAccessors<&LandscapePictureProfile::get_minHeight,                  \
                                         &LandscapePictureProfile::set_minHeight>()),              \
        m_maxHeight_track(*this, "LandscapePictureProfile_maxHeight_track",                        \
                          TrackAccessors<&LandscapePictureProfile::get_maxHeight,                  \
                                         &LandscapePictureProfile::set_maxHeight>())

LandscapePictureProfile::LandscapePictureProfile()
    : PICTURE_PROFILE_TRACKS, m_shader(new AdvancedTextureShader()), m_minHeight(0),
      m_maxHeight(kDefaultHighest)
{
    // Registered in the body, when m_shader already exists, because MappingChanged dereferences
    // it.
    MappingParameters::RegisterCallback(MappingParameters::Changed, &MappingChanged, this);
}

LandscapePictureProfile::LandscapePictureProfile(const PixelMapLocation& location, double minimum,
                                                 double maximum)
    : PICTURE_PROFILE_TRACKS,
      m_shader(new AdvancedTextureShader(location, new AdvancedMappingParameters())),
      m_minHeight(minimum), m_maxHeight(maximum)
{
    MappingParameters::RegisterCallback(MappingParameters::Changed, &MappingChanged, this);
}

LandscapePictureProfile::LandscapePictureProfile(const char* file, double minimum, double maximum)
    : LandscapePictureProfile(LocationOf(file), minimum, maximum)
{
}

LandscapePictureProfile::~LandscapePictureProfile()
{
    // Unregister before destroying the shader: a mapping callback arriving in between would read a
    // dead m_shader.
    MappingParameters::UnRegisterCallback(MappingParameters::Changed, &MappingChanged, this);
    GStreamable::destroy(m_shader);
}

void LandscapePictureProfile::MappingChanged(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<LandscapePictureProfile*>(data);
    // The callback is not tied to one mapping, so changes of mappings used elsewhere are filtered
    // out by address.
    if (info && info == self->m_shader->get_mapping())
        self->m_dirty = 1;
}

const PixelMapLocation& LandscapePictureProfile::get_map_location() const
{
    return m_shader->get_map_location();
}

void LandscapePictureProfile::set_map_location(const PixelMapLocation& location)
{
    if (location == m_shader->get_map_location())
        return;
    m_shader->set_map_location(location);
    m_dirty = 1;
}

const PixelMap* LandscapePictureProfile::getImage() const
{
    return m_shader->get_map();
}

// Equal values return early, so an animation that repeats a height does not force the surface to
// be rebuilt.
void LandscapePictureProfile::set_height(double& field, double value)
{
    if (field == value)
        return;
    field = value;
    m_dirty = 1;
}

void LandscapePictureProfile::set_minHeight(double h)
{
    set_height(m_minHeight, h);
}

void LandscapePictureProfile::set_maxHeight(double h)
{
    set_height(m_maxHeight, h);
}

void LandscapePictureProfile::set_use_16_bits(bool on)
{
    if (on == m_use16)
        return;
    m_use16 = on;
    m_dirty = 1;
}

AdvancedMappingParameters* LandscapePictureProfile::get_mapping_par() const
{
    return g_cast<AdvancedMappingParameters>(m_shader->get_mapping());
}

void LandscapePictureProfile::set_mapping_par(AdvancedMappingParameters* mapping)
{
    m_shader->set_mapping(mapping);
}

void LandscapePictureProfile::apply()
{
    make_surface();
}

void LandscapePictureProfile::make_surface()
{
    ProjectableMesh* mesh = get_mesh();
    AdvancedMappingParameters* mapping = get_mapping_par();
    if (!m_matrix || !mesh || !getImage() || !mapping)
        return;
    m_shader->set_filtering_method(0);
    FMatrix& layer = *m_matrix;
    const int R = int(layer.getRows()), C = int(layer.getCols());
    if (R < 1 || C < 1 || m_rect.w < 1 || m_rect.h < 1)
        return;
    // Height per unit of brightness. For a range of 0 to 100 the 8-bit scale is 100 / 765, about
    // 0.131, so white adds 100. In 16-bit mode it is 100 / 32768, and the largest value, 255 * 255
    // + 255 = 65280, adds about 199.
    const double scale = (m_maxHeight - m_minHeight) / (m_use16 ? k16BitFull : k8BitFull);
    const auto c0 = static_cast<unsigned short>(m_rect.x);
    const auto r0 = static_cast<unsigned short>(m_rect.y);
    // Matrix rows run along x and columns along y, so the rectangle's w spans the rows and its h
    // the columns. The extents go from the first node to the last, hence the - 1.
    const double x0 = mesh->get_x(c0), y0 = mesh->get_y(r0);
    const double xw = mesh->get_x(static_cast<unsigned short>(m_rect.x + m_rect.w - 1)) - x0;
    const double yh = mesh->get_y(static_cast<unsigned short>(m_rect.y + m_rect.h - 1)) - y0;

    Area* area = get_area();
    Polyangle* region = area ? area->get_region() : nullptr;
    // Built once ahead of the loops and tested in chart coordinates. It stays empty without an
    // area or a region, and then no point is rejected by shape.
    std::optional<PointArray> inside;
    if (region)
        inside.emplace(region);
    const int margin = area ? kAreaMargin : 0;
    // Rows 1 to 20 report without dividing by zero.
    const long span = std::max(R - 3, 1);
    int reported = -1;

    const GString making(g_h3DModule, IDS_MAKING_SURFACE);
    GRenderer renderer;
    SurfaceLocalParameters sample;
    for (int i = margin; i < R - margin; ++i)
    {
        const int percent = int(long(i) * 100 / span);
        // Large matrices give many rows the same percentage: with R = 1003 the span is 1000, and
        // rows 200 to 209 all yield 20. Remembering the last figure reports it once. The interrupt
        // key is polled at these reports and not at other rows.
        if (percent % kReportPercent == 0 && percent != reported)
        {
            reported = percent;
            if (GTools::InterruptedByKey())
            {
                MsgBox::PutInfo();
                // Rows already added stay in the matrix and the boundary smoothing is skipped, so
                // the layer has to remain marked as changed.
                m_dirty = 1;
                return;
            }
            MsgBox::PutInfo(making.c_str(), percent);
        }
        // Spreads the R rows evenly over the extent, so row 0 falls on the first node and row R -
        // 1 on the last, even if the matrix is finer than the mesh. A single row would divide by
        // zero and takes x0 instead.
        const double x = x0 + (R > 1 ? xw * i / (R - 1) : 0.0);
        for (int j = margin; j < C - margin; ++j)
        {
            const double y = y0 + (C > 1 ? yh * j / (C - 1) : 0.0);
            double s, t;
            chart_of(*mesh, x, y, s, t);
            if (inside && !inside->contains(float(s), float(t)))
                continue;
            const Vector3D point(x, y, mesh->make_z(x, y));
            const Vector3D normal = mesh->make_normal(x, y);
            // m_Ignore short-circuits the placing test, so the conditions are not evaluated at all
            // when they are switched off.
            if (!m_conditions.m_Ignore && !m_conditions.valid(point, normal))
                continue;
            sample.u = float(s);
            sample.v = float(t);
            sample.position = point;
            sample.normal = normal;
            float a, b;
            mapping->get_parametric_coordinates(sample, a, b);
            // Overrides the mapping's result at the far edges, where a repeating mapping could
            // wrap round to the opposite side of the picture.
            if (s > kLastParameter)
                a = 1;
            if (t > kLastParameter)
                b = 1;
            float alpha = 0;
            // The second coordinate is flipped, so b = 1 looks up at 0. The alpha that comes back
            // is not used, so transparency does not weaken the height.
            const GFColor c = m_shader->get_texture_color(sample, renderer, a, 1 - b, alpha);
            const double value = m_use16 ? double(k16BitHighWeight * Byte(c.red) + Byte(c.green))
                                         : double(c.red + c.green + c.blue) * kByte;
            // Adds to what is there, so layers accumulate. A black texel still contributes
            // m_minHeight, while points skipped above contribute nothing.
            layer[i][j] += float(m_minHeight + value * scale);
        }
    }
    smooth_along_boundary();
    MsgBox::PutInfo();
    m_dirty = 0;
}

// The field order is the contract with read. A new field belongs at the end with a higher
// kVersion, so that older records stay readable.
void LandscapePictureProfile::write(opstream& os)
{
    os.writeByte(kVersion);
    MeshModifierBehaviour::write(os);
    os << m_minHeight << m_maxHeight;
    os.writeStreamable(const_cast<PixelMapLocation*>(&m_shader->get_map_location()));
    os << m_minHeight_track << m_maxHeight_track << m_map_location_track;
    os.writeStreamablePointer(m_shader->get_mapping(), true);
    os << m_shader->get_x_soft_border() << m_shader->get_y_soft_border();
    os.writeDWord(m_use16 ? 1 : 0);
}

void LandscapePictureProfile::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kVersion || version < 1)
        throw OldVersionOfClass_Exception(version, "LandscapePictureProfile");
    // Version 1 records carry only the plain behaviour part, so reading the modifier's part would
    // consume the heights that follow.
    if (version == 1)
        GBehaviour::read(is);
    else
        MeshModifierBehaviour::read(is);
    double minimum = 0, maximum = 0;
    is >> minimum >> maximum;
    is.check();
    is.checkFinite({minimum, maximum});
    PixelMapLocation location;
    is.readStreamable(&location);
    is >> m_minHeight_track >> m_maxHeight_track >> m_map_location_track;
    // Holds the mapping until the record has been checked in full. If a later check throws, the
    // deleter frees it; on success release hands it to the shader.
    std::unique_ptr<GStreamable, void (*)(GStreamable*)> mapping(nullptr, &GStreamable::destroy);
    if (version > 2)
    {
        mapping.reset(is.readOwnedPointer<MappingParameters>());
        if (!mapping)
            throw InvalidPStream_Exception();
    }
    // Records before version 4 have no borders, so the shader's present ones serve as defaults and
    // are written back unchanged.
    float xBorder = m_shader->get_x_soft_border(), yBorder = m_shader->get_y_soft_border();
    if (version > 3)
    {
        is >> xBorder >> yBorder;
        is.check();
        is.checkFinite({xBorder, yBorder});
    }
    bool use16 = false;
    if (version > 4)
        use16 = is.readDWord() != 0;
    is.check();

    // The values kept in locals are committed from here on, after the last check, so a damaged
    // record does not leave a new minimum beside an old maximum. The base part and the tracks were
    // read straight into the object.
    const double input = GSUSInfo::InputScale();
    m_minHeight = minimum * input;
    m_maxHeight = maximum * input;
    m_shader->set_map_location(location);
    if (mapping)
        m_shader->set_mapping(static_cast<MappingParameters*>(mapping.release()));
    m_shader->set_x_soft_border(xBorder);
    m_shader->set_y_soft_border(yBorder);
    m_use16 = use16;
    if (m_mesh_factor > 1)
        m_dirty = 1;
}
