/*
 * Reads camera, light and transform keys from a VSQ text file and plays them on scene objects, or
 * bakes them into the objects' own tracks. load() opens the file and parse() turns its lines into
 * one track per name and type, sorted by frame. apply_frame() loads when needed, then has each
 * track find its scene object, blend the two keys around the frame and set the result, while
 * bake_keys() steps through the keys themselves and records them. Only the path is stored with the
 * animation, and m_needs_loading tells that the tracks have to be read from that file again.
 */
#include "plugins/3dsexchange/VSQAnimation.h"

#include "animation/GMatrix3DAnimation.h"
#include "app/external/ImportReport.h"
#include "base/GException.h"
#include "base/GFile.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/Colors.h"
#include "plugins/3dsexchange/ExchangeModule.h"
#include "plugins/3dsexchange/ExchangeResource.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/projection/ViewTarget.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

G_IMPLEMENT_META(_3DSExportImport::VSQFileAnimation, GAuxiliaryAnimation, &g_h3DSExchangeModule)

namespace _3DSExportImport
{
namespace
{
/// Lines are read up to this many characters; the rest of a line is
/// passed over.
constexpr size_t kLineLength = 4095;
/// Names are cut to this many characters.
constexpr size_t kNameLength = 23;
/// The field of view in degrees is this divided by the lens.
constexpr float kLensDegrees = 2400.0f;
constexpr float kDegree = float(3.14159265358979323846 / 180.0);
/// The views a camera takes from a file: above nothing, below a half turn.
constexpr double kNarrowestView = 1e-6, kWidestView = M_PI - 1e-6;

Vector3D Mix(const Vector3D& a, const Vector3D& b, double t)
{
    return a * (1.0 - t) + b * t;
}

float Mix(float a, float b, double t)
{
    return float((1.0 - t) * a + t * b);
}

/// A name in double quotes: the characters up to the closing quote, at
/// most 23 (the 24th is dropped and the rest stands where a number
/// follows). Empty when the line holds no quote.
GString ReadName(std::istream& in)
{
    // Everything before the opening quote is skipped. Without a quote the search runs to the end
    // and leaves the stream failed, so the caller's own check of the stream rejects the line too.
    std::string name;
    char c = 0;
    while (in.get(c) && c != '"')
    {
    }
    if (!in)
        return GString();
    while (in.get(c) && c != '"')
    {
        if (name.size() == kNameLength)
            break;
        name += c;
    }
    return GString(name.c_str());
}

Vector3D ReadPoint(std::istream& in, double scale)
{
    // Where reading fails the coordinates left are 0 and the stream stays failed. The point still
    // passes through the report, and the caller drops it after testing the stream.
    double x = 0, y = 0, z = 0;
    in >> x >> y >> z;
    return ImportReport::Current().coordinates(Vector3D(x, y, z) * scale);
}

RGB_Color ColorOf(const float c[3])
{
    return RGB_Color(GFColor(c[0], c[1], c[2]));
}
} // namespace

// --- keys ----------------------------------------------------------------------------

void VSQFrameNode::dump(std::ostream& os) const
{
    os << "VSQFrameNode::m_frame = " << m_frame << "\n";
}

void VSQCameraNode::dump(std::ostream& os) const
{
    VSQFrameNode::dump(os);
    os << "  VSQCameraNode::m_Center " << m_Center << "  VSQCameraNode::m_Target " << m_Target
       << "  VSQCameraNode::m_Roll   " << m_Roll << "  VSQCameraNode::m_FOV    " << m_FOV << "\n";
}

void VSQTransformNode::dump(std::ostream& os) const
{
    VSQFrameNode::dump(os);
    os << "VSQTransformNode::m_matrix :\n";
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            os << m_matrix.data()[4 * r + c] << " ";
        os << "\n";
    }
}

void VSQLightNode::dump(std::ostream& os) const
{
    VSQFrameNode::dump(os);
    os << "VSQLightNode::m_center = " << m_center << "VSQLightNode::m_color  = " << m_color[0]
       << " " << m_color[1] << " " << m_color[2] << "\n";
}

void VSQSpotLightNode::dump(std::ostream& os) const
{
    VSQLightNode::dump(os);
    os << "VSQSpotLightNode::m_target = " << m_target
       << "VSQSpotLightNode::m_hotspot= " << m_hotspot
       << "VSQSpotLightNode::m_folloff= " << m_folloff << "\n";
}

// --- objects -------------------------------------------------------------------------

VSQFileObject::~VSQFileObject() = default;

void VSQFileObject::set_name(const GString& name)
{
    m_name = name;
    // A new name may mean another scene object, so the old binding goes and the next
    // scene_object() searches again.
    m_binding.reset();
}

void VSQFileObject::add_node(std::unique_ptr<VSQFrameNode> node)
{
    // Keeps the track sorted with no frame twice, which the binary search and the division in
    // key_interval() need. With keys at 0, 10 and 20, a new key for 10 replaces the old one and a
    // key for 15 goes in before 20.
    const auto at = std::lower_bound(m_track.begin(), m_track.end(), node->m_frame,
                                     [](const std::unique_ptr<VSQFrameNode>& n, int32_t frame)
                                     { return n->m_frame < frame; });
    if (at != m_track.end() && (*at)->m_frame == node->m_frame)
        *at = std::move(node); // the replaced key is freed
    else
        m_track.insert(at, std::move(node));
}

// Finds the keys on both sides of a frame and the share of the way between them. With keys at 0,
// 10 and 20, frame 14 gives indices 1 and 2 and the share 0.4, or 0.45 for field 1, which counts
// half a frame later. The share stays below 1. An empty track gives -1 and leaves previous and
// next unset, so callers have to test the result before using the indices.
double VSQFileObject::key_interval(long frame, int field, long& previous, long& next) const
{
    const long n = long(m_track.size());
    if (n == 0)
        return -1.0;
    const auto at = std::lower_bound(m_track.begin(), m_track.end(), frame,
                                     [](const std::unique_ptr<VSQFrameNode>& k, long f)
                                     { return k->m_frame < f; });
    const long i = long(at - m_track.begin());
    const bool exists = at != m_track.end() && (*at)->m_frame == frame;
    // At or after the last key both indices name that key, so its values hold to the end. A track
    // with a single key ends here on its own frame too.
    if (i > n - 1 || (i == n - 1 && exists))
        previous = next = n - 1;
    else if (i > 0)
    {
        // A frame with a key opens the interval to the next one: with keys at 0, 10 and 20, frame
        // 10 gives indices 1 and 2 with share 0, not 0 and 1 with share 1.
        previous = exists ? i : i - 1;
        next = exists ? i + 1 : i;
    }
    else
    {
        previous = 0;
        // Before the first key both indices are 0 and that key holds. On the first key itself
        // index 1 exists, because a lone key was dealt with above.
        next = exists ? 1 : 0;
    }
    const double f0 = m_track[size_t(previous)]->m_frame, f1 = m_track[size_t(next)]->m_frame;
    // Both indices may name the same key; the comparison then gives 0 instead of dividing by zero.
    return f0 < f1 ? (double(frame) - f0 + (field == 1 ? 0.5 : 0.0)) / (f1 - f0) : 0.0;
}

G3D_Object* VSQFileObject::scene_object()
{
    // A bound object is returned without looking at its name or visibility again. The search runs
    // only while nothing is bound, and a hidden object is not bound, so it can still be found once
    // it is shown.
    if (auto* bound = static_cast<G3D_Object*>(m_binding.get()))
        return bound;
    G3D_Scene* scene = G3D_Object::Scene();
    if (!scene || m_name.isEmpty())
        return nullptr;
    auto* found = g_cast<G3D_Object>(scene->find_sub_object(m_name.c_str()));
    if (found && found->is_shown())
        m_binding = found;
    return found && found->is_shown() ? found : nullptr;
}

void VSQFileObject::dump(std::ostream& os) const
{
    // Indexed by object_type(), so the order has to follow the type numbers.
    static const char* const kinds[] = {"VSQCamera", "VSQTransform", "VSQLight", "VSQSpotLight"};
    os << "class " << kinds[object_type()] << "\n"
       << "VSQFileObject Track Name :" << m_name.c_str() << "\n"
       << "VSQTrack::Count = " << m_track.size() << "\n";
    for (size_t i = 0; i < m_track.size(); ++i)
    {
        os << "Key #" << i << "\n";
        m_track[i]->dump(os);
    }
}

void VSQCamera::add_key(long frame, const Vector3D& position, const Vector3D& target, float roll,
                        float fov)
{
    auto node = std::make_unique<VSQCameraNode>();
    node->m_frame = int32_t(frame);
    node->m_Center = position;
    node->m_Target = target;
    node->m_Roll = roll;
    node->m_FOV = fov;
    add_node(std::move(node));
}

G3D_Object* VSQCamera::scene_object()
{
    if (auto* bound = static_cast<G3D_Object*>(m_binding.get()))
        return bound;
    // The track's name plays no part here: the first shown camera in the list takes the keys.
    GCollection cameras(0, 8, false);
    Camera::GetCameraList(cameras);
    for (long i = 0; i < cameras.getCount(); ++i)
        if (auto* camera = static_cast<Camera*>(cameras.at(i)); camera && camera->is_shown())
        {
            m_binding = camera;
            return camera;
        }
    return nullptr;
}

namespace
{
void ApplyCamera(Camera& camera, const VSQCameraNode& a, const VSQCameraNode& b, double t)
{
    camera.SetFOV(Mix(a.m_FOV, b.m_FOV, t));
    camera.SetTarget(Mix(a.m_Target, b.m_Target, t));
    camera.SetEye(Mix(a.m_Center, b.m_Center, t));
    camera.SetRoll(Mix(a.m_Roll, b.m_Roll, t));
}

void ApplyLight(UniformLightSource3D& light, const VSQLightNode& a, const VSQLightNode& b, double t)
{
    light.set_center(Mix(a.m_center, b.m_center, t));
    // The spot light's add_key() makes only spot nodes, so both keys of an interval are of one
    // kind: testing a is enough and b can be cast unchecked. A light without a target keeps the
    // rest of the key and skips the aim.
    if (auto* spot = dynamic_cast<const VSQSpotLightNode*>(&a))
        if (ViewTarget* target = light.target())
            target->set_target(
                Mix(spot->m_target, static_cast<const VSQSpotLightNode&>(b).m_target, t));
    const float color[3] = {Mix(a.m_color[0], b.m_color[0], t), Mix(a.m_color[1], b.m_color[1], t),
                            Mix(a.m_color[2], b.m_color[2], t)};
    light.setLightColor(ColorOf(color));
}

/// The inverse of a 3DS mesh's key-framer matrix, else the identity.
Matrix3D KeyframerCorrection(G3D_Object& object)
{
    if (auto* mesh = g_cast<Emulated3DSMesh>(&object))
        return mesh->get_keyframer_matrix().inversed();
    return Matrix3D();
}

/// Empties the tracks (null ones left out), then per key sets its values
/// and records each track at its frame (`set` gives the frame).
template <class SetKey>
void Bake(std::initializer_list<GAnimationTrack*> tracks, long keys, SetKey set)
{
    // Old keys go first, so that none at other frames mix with the baked ones.
    for (GAnimationTrack* track : tracks)
        if (track)
            track->free_all();
    for (long i = 0; i < keys; ++i)
    {
        // Runs before the recording loop because the tracks take their values from the object as
        // it stands at that moment.
        const long frame = set(i);
        for (GAnimationTrack* track : tracks)
            if (track)
                track->set_key_from_object(frame);
    }
}
} // namespace

void VSQCamera::go_to_frame(long frame, int field)
{
    auto* camera = g_cast<Camera>(scene_object());
    long p = 0, n = 0;
    const double t = key_interval(frame, field, p, n);
    if (camera && t >= 0.0)
        ApplyCamera(*camera, node<VSQCameraNode>(p), node<VSQCameraNode>(n), t);
}

void VSQCamera::bake_keys()
{
    auto* camera = g_cast<Camera>(scene_object());
    if (!camera)
        return;
    // The target moves on its own, so its position track is baked along with the camera's. A
    // camera without a target passes null here, which Bake leaves out.
    Bake({&camera->raster_angle_track(),
          camera->target() ? &camera->target()->get_position_track() : nullptr,
          &camera->center_track(), &camera->careen_track()},
         key_count(),
         [&](long i)
         {
             const auto& k = node<VSQCameraNode>(i);
             // One key as both ends with a share of 0 sets just that key's values.
             ApplyCamera(*camera, k, k, 0.0);
             return long(k.m_frame);
         });
}

void VSQTransform::add_key(long frame, const Matrix3D& matrix)
{
    auto node = std::make_unique<VSQTransformNode>();
    node->m_frame = int32_t(frame);
    node->m_matrix = matrix;
    add_node(std::move(node));
}

void VSQTransform::go_to_frame(long frame, int field)
{
    G3D_Object* object = scene_object();
    long p = 0, n = 0;
    const double t = key_interval(frame, field, p, n);
    if (!object || t < 0.0)
        return;
    const Matrix3D k = KeyframerCorrection(*object);
    const Matrix3D& P = node<VSQTransformNode>(p).m_matrix;
    const Matrix3D& N = node<VSQTransformNode>(n).m_matrix;
    // On a key, or outside the range of keys, the matrix is set whole and the blend is not needed.
    // bake_keys() sets the same product, so both give one pose at a key.
    if (t == 0.0)
    {
        object->set_loc_matr(P * k);
        return;
    }
    // Rotation and scale are blended apart from the position. The object's centre c is moved to
    // the origin, r is applied there and the result is shifted to q, which runs straight between
    // the centre's two places: from (0, 0, 0) to (10, 0, 0) a share of 0.4 gives (4, 0, 0).
    const Matrix3D r = InterpolateMatrix3DWithOutShift(P * k, N * k, t);
    const Vector3D c = object->get_center();
    const Vector3D q = (P * c) * (1.0 - t) + (N * c) * t;
    object->set_loc_matr(Matrix3D::shift(q) * r * Matrix3D::shift(-c));
}

void VSQTransform::bake_keys()
{
    G3D_Object* object = scene_object();
    if (!object)
        return;
    const Matrix3D k = KeyframerCorrection(*object);
    Bake({&object->get_rot_scale_track(), &object->get_position_track()}, key_count(),
         [&](long i)
         {
             const auto& key = node<VSQTransformNode>(i);
             object->set_loc_matr(key.m_matrix * k);
             return long(key.m_frame);
         });
}

void VSQLight::add_key(long frame, const Vector3D& position, const float color[3])
{
    auto node = std::make_unique<VSQLightNode>();
    node->m_frame = int32_t(frame);
    node->m_center = position;
    std::copy(color, color + 3, node->m_color);
    add_node(std::move(node));
}

void VSQLight::go_to_frame(long frame, int field)
{
    auto* light = g_cast<UniformLightSource3D>(scene_object());
    long p = 0, n = 0;
    const double t = key_interval(frame, field, p, n);
    if (light && t >= 0.0)
        ApplyLight(*light, node<VSQLightNode>(p), node<VSQLightNode>(n), t);
}

void VSQLight::bake_keys()
{
    auto* light = g_cast<UniformLightSource3D>(scene_object());
    if (!light)
        return;
    Bake({&light->get_position_track(), &light->color_track()}, key_count(),
         [&](long i)
         {
             const auto& k = node<VSQLightNode>(i);
             ApplyLight(*light, k, k, 0.0);
             return long(k.m_frame);
         });
}

void VSQSpotLight::add_key(long frame, const Vector3D& position, const float color[3],
                           const Vector3D& target, float hotspot, float falloff)
{
    auto node = std::make_unique<VSQSpotLightNode>();
    node->m_frame = int32_t(frame);
    node->m_center = position;
    std::copy(color, color + 3, node->m_color);
    node->m_target = target;
    node->m_hotspot = hotspot;
    node->m_folloff = falloff;
    add_node(std::move(node));
}

void VSQSpotLight::go_to_frame(long frame, int field)
{
    auto* light = g_cast<UniformLightSource3D>(scene_object());
    long p = 0, n = 0;
    const double t = key_interval(frame, field, p, n);
    if (light && t >= 0.0)
        ApplyLight(*light, node<VSQSpotLightNode>(p), node<VSQSpotLightNode>(n), t);
}

void VSQSpotLight::bake_keys()
{
    auto* light = g_cast<UniformLightSource3D>(scene_object());
    if (!light)
        return;
    // As with cameras, a missing target gives a null track that Bake passes over.
    Bake({&light->center_track(),
          light->target() ? &light->target()->get_position_track() : nullptr,
          &light->color_track()},
         key_count(),
         [&](long i)
         {
             const auto& k = node<VSQSpotLightNode>(i);
             ApplyLight(*light, k, k, 0.0);
             return long(k.m_frame);
         });
}

// --- the animation -------------------------------------------------------------------

VSQFileAnimation::VSQFileAnimation(const GString& path) : m_name(path), m_needs_loading(true) {}

VSQFileAnimation::~VSQFileAnimation() = default;

void VSQFileAnimation::set_name(const GString& name)
{
    m_name = name;
    // Nothing is read here; the tracks of the old file stay until the next apply_frame() or
    // bake_keys() loads the new one.
    m_needs_loading = true;
}

VSQFileObject* VSQFileAnimation::find_object(const GString& name, int type)
{
    // The type counts as well as the name, so a light and a transform of one name are two tracks.
    // Names are compared character by character, case included.
    for (size_t i = m_objects.size(); i-- > 0;)
        if (m_objects[i]->object_type() == type &&
            std::string(m_objects[i]->get_name().c_str()) == name.c_str())
            return m_objects[i].get();
    std::unique_ptr<VSQFileObject> made;
    switch (type)
    {
    case VSQFileObject::CameraType:
        made = std::make_unique<VSQCamera>(name);
        break;
    case VSQFileObject::TransformType:
        made = std::make_unique<VSQTransform>(name);
        break;
    case VSQFileObject::LightType:
        made = std::make_unique<VSQLight>(name);
        break;
    default:
        made = std::make_unique<VSQSpotLight>(name);
        break;
    }
    // The vector holds pointers, so the returned object stays where it is when more are added. It
    // lives until m_objects is cleared.
    m_objects.push_back(std::move(made));
    return m_objects.back().get();
}

void VSQFileAnimation::load()
{
    // The tracks are emptied and the flag is lowered before anything can fail. A missing file is
    // thus reported once and not again at every frame, until set_name() or read() raises the flag.
    m_objects.clear();
    m_needs_loading = false;
    if (m_name.isEmpty())
        return;
    if (!GFile(m_name.c_str()).exists())
    {
        GMessageBox(k3DSExchangeErrorBox, g_h3DSExchangeModule, IDS_VSQ_FILE_MISSING,
                    m_name.c_str());
        return;
    }
    // In binary mode a line may keep a carriage return at its end. The extractions in parse() skip
    // it as white space.
    std::ifstream in(fpbase::RedirectedName(m_name.c_str(), 1).c_str(), std::ios::binary);
    if (!in)
    {
        GMessageBox(k3DSExchangeErrorBox, g_h3DSExchangeModule, IDS_VSQ_READ_ERROR, m_name.c_str());
        return;
    }
    parse(in);
}

namespace
{
bool Placeable(const Matrix3D& m)
{
    // The inverse below is computed only to see whether it throws; its value is dropped.
    if (!m.isPlacement())
        return false;
    try
    {
        (void)m.inversed();
    }
    catch (const GException&)
    {
        return false;
    }
    return true;
}
} // namespace

void VSQFileAnimation::parse(std::istream& in)
{
    // A word's position is its case number in the switch below, so a word put in the middle would
    // shift the cases after it.
    static const char* const kWords[] = {"VERSION",   "frame", "transform", "morph", "light",
                                         "spotlight", "front", "back",      "top",   "bottom",
                                         "left",      "right", "camera",    "user"};
    std::string line;
    if (!std::getline(in, line))
        return;
    {
        // A file whose first word is not VERSION yields no tracks. The same line then goes through
        // the loop as well, where its number has to read.
        std::istringstream first(line);
        std::string word;
        first >> word;
        if (word != "VERSION")
            return;
    }
    const double scale = GSUSInfo::InputScale();
    // Holds for every key that follows until the next "frame" line; keys before the first one go
    // to frame 0.
    long frame = 0;
    bool more = true;
    while (more)
    {
        if (line.size() > kLineLength)
            line.resize(kLineLength);
        std::istringstream words(line);
        // Fixes the full stop as decimal sign. Under a global locale with a decimal comma, 1.5
        // would be read as 1.
        words.imbue(std::locale::classic());
        std::string word;
        words >> word;
        const auto* found = std::find_if(std::begin(kWords), std::end(kWords),
                                         [&](const char* w) { return word == w; });
        // An unknown word or a blank line gives -1.
        const long index = found == std::end(kWords) ? -1 : long(found - std::begin(kWords));
        switch (index)
        {
        case 0:
        {
            int version = 0;
            words >> version;
            break;
        }
        case 1:
            words >> frame;
            break;
        case 2:
        {
            const GString name = ReadName(words);
            double a[12] = {};
            for (double& v : a)
                words >> v;
            // This leaves only the switch; the failed stream then ends the parsing in the test
            // after it. Since find_object() comes later, a broken line makes no empty track.
            if (!words)
                break;
            // The file gives four triples and each becomes a column: the first three are the
            // images of the axes, the last is the shift. A line ending in 10 20 30 therefore moves
            // by (10, 20, 30).
            const Matrix3D m(a[0], a[3], a[6], a[9], a[1], a[4], a[7], a[10], a[2], a[5], a[8],
                             a[11], 0, 0, 0, 1);
            // A matrix no object can stand in (one without an inverse, a
            // flat or vanishing one, or not a number) is no transform either.
            if (!Placeable(m) || !ImportReport::Places(m))
            {
                ImportReport::Current().left_out(1, "\"" + std::string(name.c_str()) + "\"");
                // Makes a refused matrix end the parsing just as unreadable numbers do. Keys from
                // earlier lines stay.
                words.setstate(std::ios::failbit);
                break;
            }
            static_cast<VSQTransform*>(find_object(name, VSQFileObject::TransformType))
                ->add_key(frame, m);
            break;
        }
        case 4:
        {
            const GString name = ReadName(words);
            const Vector3D position = ReadPoint(words, scale);
            float color[3] = {};
            words >> color[0] >> color[1] >> color[2];
            if (!words)
                break;
            static_cast<VSQLight*>(find_object(name, VSQFileObject::LightType))
                ->add_key(frame, position, color);
            break;
        }
        case 5:
        {
            const GString name = ReadName(words);
            const Vector3D position = ReadPoint(words, scale);
            const Vector3D target = ReadPoint(words, scale);
            float color[3] = {}, hotspot = 0, falloff = 0;
            words >> color[0] >> color[1] >> color[2] >> hotspot >> falloff;
            if (!words)
                break;
            static_cast<VSQSpotLight*>(find_object(name, VSQFileObject::SpotLightType))
                ->add_key(frame, position, color, target, hotspot, falloff);
            break;
        }
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        {
            // The four numbers are not used, but they have to be there: if one does not read, the
            // parsing ends.
            double ignored[4] = {};
            for (double& v : ignored)
                words >> v;
            break;
        }
        case 12:
        {
            const Vector3D position = ReadPoint(words, scale);
            const Vector3D target = ReadPoint(words, scale);
            // A lens of 50 gives 2400 / 50 = 48 degrees, about 0.838 radians. A lens of 0 gives no
            // finite angle and so takes the default.
            float roll = 0, lens = 0;
            words >> roll >> lens;
            if (!words)
                break;
            // A lens that gives no angle a camera can keep gives 45 degrees.
            const float fov = float(ImportReport::Current().within(
                double(kDegree * kLensDegrees / lens), kNarrowestView, kWidestView, M_PI / 4,
                "The camera"));
            // All camera lines share one track, so of two lines for the same frame the later one
            // stays. The roll is turned from degrees into radians here, as the field of view was
            // above.
            static_cast<VSQCamera*>(find_object(GString("Camera"), VSQFileObject::CameraType))
                ->add_key(frame, position, target, roll * kDegree, fov);
            break;
        }
        // Unknown words, blank lines, "morph" and "user" end up here. The test below passes over
        // them, so their arguments never stop the parsing.
        default:
            break;
        }
        // A command whose arguments do not read ends the parsing.
        if (index >= 0 && index != 3 && index != 13 && words.fail())
            return;
        more = bool(std::getline(in, line));
    }
}

void VSQFileAnimation::apply_frame(long frame, GAnimationTrack::Field field)
{
    if (!apply())
        return;
    // Covers the first frame after construction, a new name or a read from a stream; the points
    // take the input scale in force at that moment.
    if (m_needs_loading)
        load();
    // A key that geometry refuses leaves its object where it stood.
    for (size_t i = m_objects.size(); i-- > 0;)
    {
        VSQFileObject& object = *m_objects[i];
        MovieController::GuardFrameChange(object.scene_object(), object.get_name().c_str(), frame,
                                          [&] { object.go_to_frame(frame, int(field)); });
    }
}

void VSQFileAnimation::bake_keys()
{
    if (m_needs_loading)
        load();
    // Baking moves each object through its keys: one that geometry refuses
    // leaves the object where it stood, as a frame change does.
    const MovieController* controller = MovieController::Get();
    // Only the guard gets this frame, 0 without a controller; the keys are recorded at their own
    // frames.
    const long frame = controller ? controller->getCurrentFrame() : 0;
    for (size_t i = m_objects.size(); i-- > 0;)
    {
        VSQFileObject& object = *m_objects[i];
        MovieController::GuardFrameChange(object.scene_object(), object.get_name().c_str(), frame,
                                          [&] { object.bake_keys(); });
    }
}

void VSQFileAnimation::dump(std::ostream& os) const
{
    os << "VSQFileAnimation::Count = " << m_objects.size() << "\n";
    for (size_t i = 0; i < m_objects.size(); ++i)
    {
        os << "Track #" << i << "\n";
        m_objects[i]->dump(os);
    }
}

void VSQFileAnimation::read(ipstream& is)
{
    // Takes the byte that write() puts before the name. Its value is ignored, but without this
    // call the name would be read from the wrong place.
    is.readByte();
    is >> m_name;
    // The stream holds no keys, so tracks of an earlier file must not stay beside the new name.
    m_objects.clear();
    m_needs_loading = true;
}

void VSQFileAnimation::write(opstream& os)
{
    os.writeByte(0);
    os << m_name;
}
} // namespace _3DSExportImport
