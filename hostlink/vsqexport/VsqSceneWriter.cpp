// The VSQ export's writer: collection, links and the records.
#include "hostlink/vsqexport/VsqSceneWriter.h"

#include <cmath>

namespace
{
// Turns scene nodes into VSQ text records, one line each. The tree walk calls back for each node
// and sorts it into targets, lights, cameras or objects; linking then joins cameras and lights to
// their targets. Each frame sets the shared time, at which the record methods sample transforms,
// colours and angles afresh. Every record goes through Line, which refuses to write once the file
// has an error, so a failure carries up to the caller as false.
constexpr const char* kVersionLine = "VERSION 201";
/// Names are written with at most this many bytes.
constexpr size_t kNameBytes = 10;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kLensFactor = 2400.0f;
constexpr float kPi = 3.1415927f;
constexpr int kRealLength = 64;

/// The name as written: its first bytes, a double quote as a single one,
/// since readers end a name at the quote, and a control character (a line
/// break among them) as a blank, since a record is one line.
std::string RecordName(const char* name)
{
    // A null name becomes an empty one. The cut counts bytes: "Cylinder01" stays whole, while
    // "Cylinder001" becomes "Cylinder00".
    std::string cut(name ? name : "");
    if (cut.size() > kNameBytes)
        cut.resize(kNameBytes);
    for (char& c : cut)
        if (c == '"')
            c = '\'';
        else if (static_cast<unsigned char>(c) < ' ')
            c = ' ';
    return cut;
}

/// " " and the value, rounded to single precision, as "%f".
void Real(std::string& line, float value)
{
    // Large enough for any float: the greatest has 39 digits before the point, and blank, sign,
    // point, six decimals and the end mark bring it to 49 bytes.
    char text[kRealLength];
    std::snprintf(text, sizeof text, " %f", double(value));
    line += text;
}

void Reals(std::string& line, const Point3& p)
{
    Real(line, p.x);
    Real(line, p.y);
    Real(line, p.z);
}

void Quoted(std::string& line, const std::string& name)
{
    line += " \"" + name + "\"";
}
} // namespace

float VsqRoll(const Point3& position, const Point3& target, const Point3& up)
{
    const Point3 n = Normalize(target - position);
    // Takes out the part of the camera's up that lies along the view, leaving a unit vector square
    // to it.
    const Point3 u = Normalize(up - n * DotProd(up, n));
    // This is the world's up (0, 0, 1) less its part along n, that is (0, 0, 1) - n * n.z.
    const Point3 level(-n.x * n.z, -n.y * n.z, 1.0f - n.z * n.z);
    // Looking straight up or down, the world's up has no direction left.
    if (level.Length() == 0.0f)
        return 0.0f;
    const Point3 v = Normalize(level);
    const float c = DotProd(v, u);
    // Rounding can bring the product of two unit vectors slightly past 1 or -1, where acos has no
    // value; the ends are therefore set directly to 0 and pi.
    float a = std::fabs(c) < 1.0f ? std::acos(c) : c > 0.0f ? 0.0f : kPi;
    // acos gives no direction of turn, so the cross product supplies the sign. For a view along +x
    // and a camera up of +y, v is (0, 0, 1), the cross product is (-1, 0, 0) and the roll is -90.
    if (DotProd(CrossProd(v, u), n) < 0.0f)
        a = -a;
    return a * kDegreesPerRadian;
}

float VsqLens(float fov)
{
    // The angle is turned into degrees first: 45 degrees (0.7854 radians) gives 2400 / 45 = 53.33.
    return kLensFactor / (fov * kDegreesPerRadian);
}

VsqSceneWriter::VsqSceneWriter(bool selectedOnly) : m_selectedOnly(selectedOnly) {}

// Closes a file left open by an early return. The result of that Close is dropped, so a caller who
// needs it closes the file first.
VsqSceneWriter::~VsqSceneWriter()
{
    Close();
    Clear();
}

void VsqSceneWriter::Clear()
{
    // Cameras and lights hold plain pointers to target entries, so all the lists are emptied
    // together.
    m_cameras.clear();
    m_targets.clear();
    m_lights.clear();
    m_objects.clear();
}

void VsqSceneWriter::SetFrame(int frame)
{
    m_frame = frame;
    m_time = frame * GetTicksPerFrame();
}

int VsqSceneWriter::callback(INode* node)
{
    Object* object = node->EvalWorldState(m_time, TRUE).obj;
    // Targets are taken before the selection test, so a selected camera or light keeps its target
    // even when the target itself isn't selected.
    if (node->IsTarget())
    {
        INode* lookat = node->GetLookatNode();
        Object* aiming = lookat ? lookat->EvalWorldState(m_time, TRUE).obj : nullptr;
        if (aiming &&
            (aiming->SuperClassID() == CAMERA_CLASS_ID || aiming->SuperClassID() == LIGHT_CLASS_ID))
            m_targets.push_back(std::make_unique<TargetEntry>(TargetEntry{node, lookat}));
        return TREE_CONTINUE;
    }
    if ((m_selectedOnly && !node->Selected()) || !object)
        return TREE_CONTINUE;
    // Tested first, so whatever converts to a triangle mesh is written as an object. The name is
    // cut and cleaned once here, not for each frame.
    if (object->CanConvertToType(triObjectClassID))
        m_objects.push_back(
            std::make_unique<ObjectEntry>(ObjectEntry{node, object, RecordName(node->GetName())}));
    else if (object->SuperClassID() == LIGHT_CLASS_ID)
    {
        auto* light = dynamic_cast<LightObject*>(object);
        LightState state;
        Interval valid;
        // The light's type is fixed at the time of the walk; WriteFrame later picks the record by
        // it.
        if (light && light->EvalLightState(m_time, valid, &state) == REF_SUCCEED)
            m_lights.push_back(std::make_unique<LightEntry>(
                LightEntry{node, dynamic_cast<GenLight*>(light), int(state.type),
                           RecordName(node->GetName()), nullptr}));
    }
    else if (object->SuperClassID() == CAMERA_CLASS_ID &&
             object->ClassID() == Class_ID(TARGET_CAMERA_CLASS_ID, 0))
    {
        // Only target cameras reach this point; a camera of another class is passed over.
        if (auto* camera = dynamic_cast<GenCamera*>(object))
            m_cameras.push_back(std::make_unique<CameraEntry>(CameraEntry{node, camera, nullptr}));
    }
    return TREE_CONTINUE;
}

const VsqSceneWriter::TargetEntry* VsqSceneWriter::TargetOf(const INode* node) const
{
    // Compares node pointers and gives null when no target looks back at the node.
    for (const auto& target : m_targets)
        if (target->lookat == node)
            return target.get();
    return nullptr;
}

void VsqSceneWriter::Link()
{
    for (auto& camera : m_cameras)
        camera->target = TargetOf(camera->node);
    for (auto& light : m_lights)
        light->target = TargetOf(light->node);
}

bool VsqSceneWriter::Open(const char* path)
{
    Close();
    // Binary: the line ends are written as they are meant, CR LF.
    m_file = std::fopen(path, "wb");
    return m_file && Line(kVersionLine);
}

bool VsqSceneWriter::Close()
{
    if (!m_file)
        return true;
    // The error flag has to be read before fclose, after which the stream can't be used.
    const bool good = !std::ferror(m_file);
    // fclose writes out what is still buffered, so a full disk may show only here.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return good && closed;
}

bool VsqSceneWriter::Good() const
{
    return m_file && !std::ferror(m_file);
}

bool VsqSceneWriter::Line(const std::string& text)
{
    if (!Good())
        return false;
    std::fputs(text.c_str(), m_file);
    std::fputs("\r\n", m_file);
    return Good();
}

bool VsqSceneWriter::WriteFrame(int frame)
{
    SetFrame(frame);
    // An empty line goes before each block, setting it off from the version line or the block
    // before.
    bool good = Line("") && Line("frame " + std::to_string(frame));
    good = good && WriteCamera();
    // Two passes over the same list put all omni lights ahead of the spotlights, whatever order
    // the walk met them in. Lights of other types get no record.
    for (const auto& light : m_lights)
        if (good && light->node && light->light && light->type == OMNI_LGT)
            good = WriteLight(*light);
    // The target is checked here because WriteSpotLight uses it without a test.
    for (const auto& light : m_lights)
        if (good && light->node && light->light && light->target && light->type == SPOT_LGT)
            good = WriteSpotLight(*light);
    for (const auto& object : m_objects)
        if (good)
            good = WriteTransform(*object);
    return good && Good();
}

bool VsqSceneWriter::WriteCamera()
{
    if (!Good())
        return false;
    for (const auto& camera : m_cameras)
    {
        // The first camera with a target is the one written, and the return below ends the search.
        // With none, the frame has no camera record and still counts as good.
        if (!camera->target)
            continue;
        const Matrix3 tm = camera->node->GetNodeTM(m_time);
        const Point3 position = tm.GetTrans();
        const Point3 target = camera->target->node->GetNodeTM(m_time).GetTrans();
        std::string line = "camera";
        Reals(line, position);
        Reals(line, target);
        // The camera's up is its local y axis turned into world space; VectorTransform leaves out
        // the translation, as a direction needs.
        Real(line, VsqRoll(position, target, VectorTransform(tm, Point3(0, 1, 0))));
        Real(line, VsqLens(camera->camera->GetFOV(m_time)));
        return Line(line);
    }
    return true;
}

bool VsqSceneWriter::WriteLight(const LightEntry& light)
{
    Interval valid;
    std::string line = "light";
    Quoted(line, light.name);
    Reals(line, light.node->GetNodeTM(m_time).GetTrans());
    Reals(line, light.light->GetRGBColor(m_time, valid));
    return Line(line);
}

bool VsqSceneWriter::WriteSpotLight(const LightEntry& light)
{
    // The light calls need an interval to fill in; it isn't read, since each frame samples again.
    Interval valid;
    std::string line = "spotlight";
    Quoted(line, light.name);
    Reals(line, light.node->GetNodeTM(m_time).GetTrans());
    Reals(line, light.target->node->GetNodeTM(m_time).GetTrans());
    Reals(line, light.light->GetRGBColor(m_time, valid));
    Real(line, light.light->GetHotspot(m_time, valid));
    Real(line, light.light->GetFallsize(m_time, valid));
    return Line(line);
}

bool VsqSceneWriter::WriteTransform(const ObjectEntry& object)
{
    std::string line = "transform";
    Quoted(line, object.name);
    const Matrix3 tm = object.node->GetNodeTM(m_time);
    // Three axis rows and then the translation row, twelve numbers in all.
    for (int row = 0; row < 4; ++row)
        Reals(line, tm.GetRow(row));
    return Line(line);
}
