// The application's cameras and lights into the 3ds Max scene: for every
// entry selected in an import rollup the application's animation over the
// 3ds Max animation range, made into a camera or a support light (with a
// target when the application's object has one) keyed at every frame from
// frame 0.
#include "hostlink/max/LiaisonPanels.h"

#include "hostlink/max/MRV_MAX_Interface.h"
#include "hostlink/max/SupportLights.h"
#include "hostlink/mix/MixObjects.h"

#include "platform/controls.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace mix;

namespace
{
constexpr float kRadiansToDegrees = 57.295784f;
/// The legacy import's cone: twice the radian-to-degree factor.
constexpr float kLegacyConeFactor = 114.59157f;
constexpr int kNearSelector = 1, kFarSelector = 2;
constexpr float kNearClip = 1.0f, kFarClip = 10000.0f;
constexpr int kNameLength = 256;

Point3 P(const Vector3D& v)
{
    return Point3(float(v.x), float(v.y), float(v.z));
}

/// The list's selected indices, ascending.
std::vector<int> SelectedEntries(HWND list)
{
    const LRESULT count = SendMessageA(list, LB_GETSELCOUNT, 0, 0);
    if (count <= 0)
        return {};
    std::vector<int> at(static_cast<size_t>(count));
    const LRESULT got = SendMessageA(list, LB_GETSELITEMS, WPARAM(count), LPARAM(at.data()));
    at.resize(size_t(std::max<LRESULT>(got, 0)));
    std::sort(at.begin(), at.end());
    return at;
}

/// Frames in the 3ds Max animation range.
int FramesInRange()
{
    const Interval range = GetCOREInterface()->GetAnimRange();
    return (range.End() - range.Start()) / GetTicksPerFrame() + 1;
}

/// The application's animation of list entry `index` over the 3ds Max
/// range, with the entry's name; false when it did not answer.
bool AskAnimation(HWND list, int index, bool camera, MIX_ObjectList& answer, std::string& name)
{
    const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, WPARAM(index), 0);
    if (length < 0 || length >= kNameLength)
        return false;
    char text[kNameLength] = {};
    SendMessageA(list, LB_GETTEXT, WPARAM(index), LPARAM(text));
    name = text;
    std::unique_ptr<MIX_Object> record;
    if (camera)
        record = std::make_unique<MIX_Camera>();
    else
        record = std::make_unique<MIX_UniLight>();
    const Interval range = GetCOREInterface()->GetAnimRange();
    record->m_ObjectId = std::int32_t(SendMessageA(list, LB_GETITEMDATA, WPARAM(index), 0));
    record->m_FirstFrame = range.Start() / GetTicksPerFrame();
    record->m_LastFrame = range.End() / GetTicksPerFrame();
    const MIX_ObjectEntry request(std::move(record), text);
    MRV_MAX_Interface& link = TheMaxInterface();
    if (!link.GetObjectAnim(request) || !link.AnimStream())
        return false;
    if (link.DataStream())
        link.DataStream()->Seek(0, 0);
    link.AnimStream()->Seek(0, 0);
    answer.ExtractFrom(*link.AnimStream());
    link.KeepAnimStream(nullptr);
    return true;
}

/// The records of the answer's first n entries of one type, in order.
template <class Record>
std::vector<const Record*> Records(const MIX_ObjectList& answer, std::int32_t type)
{
    std::vector<const Record*> records;
    const size_t n = size_t(std::max(FramesInRange(), 0));
    for (const auto& entry : answer.m_ObjPtrArr)
    {
        if (records.size() == n || !entry->m_Object || entry->m_Object->m_TypeId != type)
            break;
        records.push_back(static_cast<const Record*>(entry->m_Object.get()));
    }
    return records;
}

/// The target node "<node>.target" that the node looks at.
INode* MakeTarget(Interface* core, INode* node)
{
    INode* target = core->CreateObjectNode(new MRVTarget);
    if (!target)
        return nullptr;
    target->SetName((std::string(node->GetName()) + ".target").c_str());
    core->BindToTarget(node, target);
    return target;
}

Matrix3 TranslationTo(const Point3& p)
{
    Matrix3 m;
    m.SetTrans(p);
    return m;
}

void SetRoll(INode* node, TimeValue t, float roll)
{
    if (Control* controller = node->GetTMController()->GetRollController())
    {
        float value = -roll;
        controller->SetValue(t, &value, 1, CTRL_ABSOLUTE);
    }
}

/// A camera from the answer: a target camera when the first record has a
/// target (always in the legacy import), else a free one.
void CreateCamera(const MIX_ObjectList& answer, bool legacy)
{
    const auto records = Records<MIX_Camera>(answer, kTypeCamera);
    if (records.empty())
        return;
    Interface* core = GetCOREInterface();
    const bool targeted = legacy || records.front()->m_Targeted != 0;
    auto* camera = static_cast<GenCamera*>(core->CreateInstance(
        CAMERA_CLASS_ID, Class_ID(targeted ? TARGET_CAMERA_CLASS_ID : FREE_CAMERA_CLASS_ID, 0)));
    INode* node = camera ? core->CreateObjectNode(camera) : nullptr;
    if (!node)
        return;
    node->SetName(ImportedName(answer.m_ObjPtrArr.front()->m_Name.get()).c_str());
    INode* target = targeted ? MakeTarget(core, node) : nullptr;
    AnimateOn();
    for (size_t i = 0; i < records.size(); ++i)
    {
        const MIX_Camera& r = *records[i];
        const TimeValue t = TimeValue(i) * GetTicksPerFrame();
        camera->SetFOV(t, r.m_FOV);
        camera->SetClipDist(t, kNearSelector, kNearClip);
        camera->SetClipDist(t, kFarSelector, kFarClip);
        Matrix3 m;
        if (target)
            target->SetNodeTM(t, TranslationTo(P(r.m_Eye) + P(r.m_Direction)));
        else if (const float length = P(r.m_Direction).Length(); length > 0.0f)
        {
            // A camera without a direction keeps the identity.
            const Point3 z = -P(r.m_Direction) / length;
            const Point3 x = CrossProd(P(r.m_Up), z);
            m.SetRow(0, x);
            m.SetRow(1, CrossProd(z, x));
            m.SetRow(2, z);
        }
        m.SetTrans(P(r.m_Eye));
        node->SetNodeTM(t, m);
        if (!legacy)
            SetRoll(node, t, r.m_Roll);
    }
    AnimateOff();
    core->RedrawViews(core->GetTime());
}

/// A support light from the answer, named after the entry.
void CreateLight(std::unique_ptr<MRVBaseLight> made, const MIX_ObjectList& answer,
                 const std::string& name, bool legacy)
{
    const auto records = Records<MIX_UniLight>(answer, kTypeUniLight);
    if (records.empty())
        return;
    Interface* core = GetCOREInterface();
    MRVBaseLight* light = made.get();
    INode* node = core->CreateObjectNode(light);
    if (!node)
        return;
    made.release();
    node->SetName(ImportedName(name.c_str()).c_str());
    INode* target = legacy || records.front()->m_Targeted ? MakeTarget(core, node) : nullptr;
    AnimateOn();
    for (size_t i = 0; i < records.size(); ++i)
    {
        const MIX_UniLight& r = *records[i];
        const TimeValue t = TimeValue(i) * GetTicksPerFrame();
        light->SetRGBColor(t, P(r.m_Color));
        const float cone = legacy ? kLegacyConeFactor : kRadiansToDegrees;
        light->SetHotspot(t, r.m_HotSpot * cone);
        light->SetFallsize(t, r.m_FallOff * cone);
        Matrix3 m;
        if (legacy)
        {
            if (target)
                target->SetNodeTM(t, TranslationTo(P(r.m_Position) + P(r.m_Direction)));
        }
        else
        {
            light->SetIntensity(t, r.m_Intensity);
            if (r.m_Targeted && target)
                target->SetNodeTM(t, TranslationTo(P(r.m_Position) + P(r.m_Direction)));
            else
            {
                const Point3 d = P(r.m_Direction);
                const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                // A light without a direction keeps the identity.
                if (length > 0.0f)
                {
                    const Point3 z = -d / length;
                    const Point3 x = Normalize(CrossProd(P(r.m_Third), z));
                    m.SetRow(0, x);
                    m.SetRow(1, Normalize(CrossProd(z, x)));
                    m.SetRow(2, Normalize(z));
                }
                light->SetTDist(t, length);
            }
        }
        m.SetTrans(P(r.m_Position));
        node->SetNodeTM(t, m);
        if (!legacy)
            SetRoll(node, t, r.m_Roll);
    }
    AnimateOff();
}

/// The support light the first record's kind asks for, or none.
std::unique_ptr<MRVBaseLight> LightOfKind(const MIX_ObjectList& answer, bool legacy)
{
    const auto records = Records<MIX_UniLight>(answer, kTypeUniLight);
    if (records.empty())
        return nullptr;
    std::unique_ptr<MRVBaseLight> light;
    if (legacy)
        light = std::make_unique<MRVSpotLight>();
    else if (records.front()->m_LightType == 0)
        light = std::make_unique<MRVOmniLight>();
    else if (records.front()->m_LightType == 1)
        light = std::make_unique<MRVDirLight>();
    else if (records.front()->m_LightType == 2)
        light = std::make_unique<MRVSpotLight>();
    if (!light)
        return nullptr;
    light->m_interface = GetCOREInterface();
    light->BuildParamBlocks();
    return light;
}

void Import(HWND list, bool cameras, bool legacy)
{
    const std::vector<int> selected = SelectedEntries(list);
    if (selected.empty())
        return;
    for (int index : selected)
    {
        MIX_ObjectList answer;
        std::string name;
        // An entry the application does not answer is passed over.
        if (!AskAnimation(list, index, cameras, answer, name) || answer.m_ObjPtrArr.empty())
            continue;
        if (cameras)
            CreateCamera(answer, legacy);
        else if (auto light = LightOfKind(answer, legacy))
            CreateLight(std::move(light), answer, name, legacy);
    }
    for (auto at = selected.rbegin(); at != selected.rend(); ++at)
        SendMessageA(list, LB_DELETESTRING, WPARAM(*at), 0);
    Interface* core = GetCOREInterface();
    core->RedrawViews(core->GetTime());
}
} // namespace

void ImportSelection(HWND list, int kind)
{
    Import(list, kind == MRVComm25DlgProcImport::kCameras, false);
}

void LegacyImportSelection(HWND list, int kind)
{
    Import(list, kind == LegacyImportPanel::kCameras, true);
}
