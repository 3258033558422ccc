/*
 * Models a round arena in its local xy plane with an arc of camera views aimed above its centre.
 * The views are computed on demand from a few lengths and angles and carried into the world by
 * make_global, so they follow the arena when it moves. Commands build a skeleton line in the scene
 * or set the arena on the ground. Writing and reading must keep the same field order, and a
 * record's own values are taken over only after all of them have been read and checked.
 */
#include "scene3d/cameras/TessinArena.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/responders/GEvent.h"
#include "math/Matrix3D.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/water/SurfaceDetector.h"
#include "scene3d/module/Scene3DMeta.h"

#include <cmath>
#include <numbers>
#include <ostream>

G3D_IMPLEMENT_ANIMATABLE_META(TessinArena, G3D_Object, &::GDefaultBuilder<TessinArena>)

long TessinArena::instances = 0;

namespace
{
constexpr const char* kArenaImageFile = "ar__0000.jpg";
constexpr const char* kSkeletonPrefix = "Skeleton_";
// The arena's drawing: light green unless it has a palette of its own, the
// circle drawn as so many chords.
constexpr RGB_Color kArenaColour(150, 255, 150);
constexpr int kArenaChords = 8;
constexpr long kArenaPaletteIndex = 0;
// The bounding box is a quarter of the diameter high.
constexpr double kArenaBoxHeightShare = 0.25;
} // namespace

// Line breaks become spaces so that the text stays on one line of the database. Each character is
// replaced singly, so a carriage return with a line feed gives two spaces; null gives an empty
// text.
GString TessinDatabaseText(const char* text)
{
    GString out(text ? text : "");
    std::string s = out.c_str();
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return GString(s.c_str());
}

TessinArena::TessinArena()
{
    ++instances;
    default_init();
}

// The skeleton is left out on purpose of ownership: the destructor condemns it, so two arenas
// sharing one line would both dispose of it.
TessinArena::TessinArena(const TessinArena& other)
    : G3D_Object(other), m_diameter(other.m_diameter), m_view_count(other.m_view_count),
      m_option_1(other.m_option_1), m_option_2(other.m_option_2), m_image_file(other.m_image_file),
      m_option_3(other.m_option_3), m_option_4(other.m_option_4), m_option_5(other.m_option_5),
      m_option_6(other.m_option_6), m_option_7(other.m_option_7),
      m_camera_angle(other.m_camera_angle), m_camera_distance(other.m_camera_distance),
      m_option_8(other.m_option_8), m_option_9(other.m_option_9), m_option_10(other.m_option_10),
      m_target_height(other.m_target_height), m_focus_height(other.m_focus_height),
      m_focus_radius(other.m_focus_radius), m_view_angle(other.m_view_angle)
{
    ++instances;
}

TessinArena::~TessinArena()
{
    if (BrokenLine3D* skeleton = m_skeleton.get())
        skeleton->condemn();
    --instances;
}

void TessinArena::default_init()
{
    m_diameter = 7.0;
    m_view_count = 10;
    m_option_1 = 0;
    m_option_2 = 5;
    m_image_file = GFile(kArenaImageFile);
    m_option_3 = 1;
    m_option_4 = 5;
    m_option_5 = 1;
    m_option_6 = 2;
    m_option_7 = 1;
    // Angles are in radians: this is 15 degrees, and the view angle below is 90.
    m_camera_angle = std::numbers::pi / 12;
    m_camera_distance = 10.0;
    m_option_8 = 520;
    m_option_9 = 300;
    m_option_10 = 1;
    m_target_height = 0.7;
    m_focus_height = 5.0;
    m_focus_radius = 15.0;
    m_view_angle = std::numbers::pi / 2;
}

// --- the ring of views ------------------------------------------------------------------------

double TessinArena::get_angle_at(long i) const
{
    // The arc is centred on the local x axis and its far end is left out. With the default 90
    // degrees and 10 views the step is 9 degrees: view 0 lies at -45 and view 9 at 36. On a full
    // circle this keeps the first view from being repeated. The view count must not be zero.
    return m_view_angle / m_view_count * double(i) - m_view_angle / 2;
}

Vector3D TessinArena::get_focus(long i) const
{
    const double a = get_angle_at(i);
    return make_global() *
           Vector3D(m_focus_radius * std::cos(a), m_focus_radius * std::sin(a), m_focus_height);
}

Vector3D TessinArena::get_camera_dir(long i) const
{
    // Points from the focus towards the spot at target height above the arena's centre. The two
    // points must differ, or there is no direction to normalize.
    return (make_global() * Vector3D(0, 0, m_target_height) - get_focus(i)).normalized();
}

Vector3D TessinArena::get_center(long i) const
{
    // Moves from the focus along the line of sight, so the centre lies between focus and target as
    // long as the distance is shorter than the gap between them, about 15.6 against 10 with the
    // defaults.
    return get_focus(i) + get_camera_dir(i) * m_camera_distance;
}

Vector3D TessinArena::get_camera_up(long i) const
{
    const double a = get_angle_at(i);
    const double rise = m_focus_height - m_target_height;
    // This vector is perpendicular to the line of sight: the horizontal products give minus radius
    // times rise, the vertical one gives the same amount with a plus. It points downwards for a
    // positive radius, hence the minus sign in the result.
    const Vector3D up(rise * std::cos(a), rise * std::sin(a), -m_focus_radius);
    // Only the rotation is applied, because a direction must not be shifted by the arena's
    // position.
    return -(make_global().get_rotate() * up).normalized();
}

double TessinArena::get_camera_height() const
{
    // The height seen at the camera distance under the full opening angle. With 15 degrees and a
    // distance of 10 it is about 2.63.
    return 2 * std::tan(m_camera_angle / 2) * m_camera_distance;
}

// --- operations -------------------------------------------------------------------------------

void TessinArena::make_skeleton_lines()
{
    // The former line is condemned first, so repeating the command leaves one skeleton and not a
    // pile of them.
    if (BrokenLine3D* old = m_skeleton.get())
        old->condemn();
    auto* line = new ProjectableBrokenLine3D(0);
    m_skeleton = line;
    const Matrix3D m = make_global();
    const Vector3D o = m * Vector3D(0, 0, 0);
    const double step = 2 * std::numbers::pi / kSkeletonWedges;
    const double r = m_diameter / 2;
    // All wedges form one unbroken line that returns to the centre after each: centre, rim, rim,
    // centre. That makes three points per wedge and one to begin with, already in world
    // coordinates.
    line->insert_last(o);
    for (int i = 0; i < kSkeletonWedges; ++i)
    {
        line->insert_last(m * Vector3D(r * std::cos(i * step), r * std::sin(i * step), 0));
        line->insert_last(m *
                          Vector3D(r * std::cos((i + 1) * step), r * std::sin((i + 1) * step), 0));
        line->insert_last(o);
    }
    const GString label = GString(kSkeletonPrefix) + (get_label() ? get_label() : "");
    line->set_label(label.c_str());
    if (G3D_Scene* scene = Scene())
        scene->insert(line);
}

void TessinArena::put_on_ground()
{
    ProjectorOnMultipleMeshes projector(true);
    // The arena's origin in the world is projected on the surface, and the result becomes its new
    // location.
    const Vector3D ground = projector.put_on_surface(make_global() * Vector3D(0, 0, 0));
    hide();
    locate(ground, Vector3D(0, 0, 0));
    show();
}

void TessinArena::write_tessin_db(std::ostream& os) const
{
    os << "  /Arena=" << TessinDatabaseText(m_image_file.get_name().c_str()).c_str() << "\r\n";
}

// --- the scene object -------------------------------------------------------------------------

void TessinArena::handle_event(GEvent& e)
{
    G3D_Object::handle_event(e);
    if (e.what != GEvent::evCommand)
        return;
    switch (e.command)
    {
    case MakeSkeletonCommand:
        make_skeleton_lines();
        break;
    case PutOnGroundCommand:
        put_on_ground();
        break;
    case EditParametersCommand:
        edit_parameters();
        break;
    // These do nothing but still count as handled, so the event is cleared below.
    case ReservedCommand1:
    case ReservedCommand2:
    case ReservedCommand3:
        break;
    default:
        // A foreign command leaves without being cleared, so that other responders can still act
        // on it.
        return;
    }
    clear_event(e);
}

void TessinArena::draw(GRenderer& renderer, RendererType type)
{
    G3D_Object::draw(renderer, type);
    // Relies on the order of the renderer types: those after OpenGL get no lines.
    if (type > RendererType::OpenGL)
        return;
    const RGB_Color colour = get_palette() ? get_palette_entry(kArenaPaletteIndex) : kArenaColour;
    const RGBA_Color c(colour);
    const double r = m_diameter / 2;
    // One radius along the negative x axis makes the arena's rotation visible. Points are given in
    // local coordinates here, unlike those of the skeleton.
    renderer.putLine(Vector3D(0, 0, 0), Vector3D(-r, 0, 0), c);
    const double step = 2 * std::numbers::pi / kArenaChords;
    for (int i = 0; i < kArenaChords; ++i)
        renderer.putLine(Vector3D(r * std::cos(i * step), r * std::sin(i * step), 0),
                         Vector3D(r * std::cos((i + 1) * step), r * std::sin((i + 1) * step), 0),
                         c);
}

GBox TessinArena::bounding_box()
{
    const double d = m_diameter;
    // Given as a corner and three edges. A diameter of 7 makes a box from (-3.5, -3.5, 0) to (3.5,
    // 3.5, 1.75).
    return GBox(Vector3D(-d / 2, -d / 2, 0), Vector3D(d, 0, 0), Vector3D(0, d, 0),
                Vector3D(0, 0, d * kArenaBoxHeightShare));
}

void TessinArena::write(opstream& os)
{
    os.writeByte(kVersion);
    G3D_Object::write(os);
    os << m_diameter;
    os.writeStreamablePointer(m_skeleton.get(), false);
    os.writeDWord(uint32_t(m_view_count));
    os.writeDWord(uint32_t(m_option_1));
    os.writeDWord(uint32_t(m_option_2));
    os << m_image_file;
    // Option 7 follows option 3 in the record, out of numerical order; read has to do the same.
    os.writeByte(m_option_3);
    os.writeByte(m_option_7);
    // One byte is stored, so values from 0 to 255 come back unchanged.
    os.writeByte(uint8_t(m_option_4 & 0xFF));
    os.writeByte(m_option_5);
    os.writeWord(m_option_6);
    os << m_camera_angle << m_camera_distance << m_view_angle;
    os.writeWord(m_option_8);
    os.writeWord(m_option_9);
    os << m_target_height << m_focus_height << m_focus_radius;
    os.writeByte(m_option_10);
}

void TessinArena::read(ipstream& is)
{
    // A record with a higher version than this code writes is refused before any of its fields is
    // interpreted.
    if (is.readByte() > kVersion)
        throw InvalidPStream_Exception();
    G3D_Object::read(is);
    double diameter = 0;
    is >> diameter;
    BrokenLine3D* skeleton = is.readPointer<BrokenLine3D>();
    const int32_t views = int32_t(is.readDWord());
    const int32_t option1 = int32_t(is.readDWord());
    const int32_t option2 = int32_t(is.readDWord());
    GFile image;
    is >> image;
    const uint8_t option3 = is.readByte();
    const uint8_t option7 = is.readByte();
    const uint8_t option4 = is.readByte();
    const uint8_t option5 = is.readByte();
    const uint16_t option6 = is.readWord();
    double cameraAngle = 0, cameraDistance = 0, viewAngle = 0;
    is >> cameraAngle >> cameraDistance >> viewAngle;
    const uint16_t option8 = is.readWord();
    const uint16_t option9 = is.readWord();
    double target = 0, focusHeight = 0, focusRadius = 0;
    is >> target >> focusHeight >> focusRadius;
    const uint8_t option10 = is.readByte();
    // Must come before the range test below: a NaN diameter would pass it, because comparisons
    // with NaN are false.
    is.checkFinite(
        {diameter, cameraAngle, cameraDistance, viewAngle, target, focusHeight, focusRadius});
    is.check();
    // A disc of negative size or a ring of no views has no geometry: the
    // record is refused rather than dividing by nothing later.
    if (diameter < 0 || views < 1)
        throw InvalidPStream_Exception();
    // From here on nothing can be refused. A record rejected earlier leaves these members as they
    // were, though the base class has already read its share.
    m_diameter = diameter;
    m_skeleton = skeleton;
    m_view_count = views;
    m_option_1 = option1;
    m_option_2 = option2;
    m_image_file = image;
    m_option_3 = option3;
    m_option_7 = option7;
    m_option_4 = option4;
    m_option_5 = option5;
    m_option_6 = option6;
    m_camera_angle = cameraAngle;
    m_camera_distance = cameraDistance;
    m_view_angle = viewAngle;
    m_option_8 = option8;
    m_option_9 = option9;
    m_target_height = target;
    m_focus_height = focusHeight;
    m_focus_radius = focusRadius;
    m_option_10 = option10;
}
