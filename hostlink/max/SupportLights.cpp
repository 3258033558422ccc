// The support lights, their light descriptions, the target, the registry
// and the light export.
#include "hostlink/max/SupportLights.h"

#include "hostlink/max/LightPanels.h"

#include "hostlink/mix/FileMapStream.h"
#include "hostsdk/max/include/MaxIO.h"

#include "base/CLog.h"

#include <algorithm>
#include <cmath>

namespace
{
// Save writes these three chunks and Load tells them apart by id alone. A chunk with another id is
// skipped, so changing a value here makes scenes already saved lose that part without a message.
constexpr USHORT kSwitchesChunk = 0xD245, kExclusionChunk = 0xD246, kMapsChunk = 0xD247;
/// 180 / 255 in each component.
constexpr float kDefaultGrey = 0.705882359f;
// Full cone angles in degrees. ConeFactor halves them, so a new spot is at full strength up to
// 22.5 degrees from its axis and dark from 23.5 on.
constexpr float kDefaultHotspot = 45.0f, kDefaultFalloff = 47.0f;
/// Radians to degrees, as the link's record is turned.
constexpr float kToDegrees = 57.295784f;
/// Degrees of a cone angle, as the cone factor takes them.
constexpr double kConeDegrees = 57.29746943134569;
/// Half a full angle in degrees, in radians.
constexpr double kHalfAngleRadians = 0.017453291666666666;
/// A pick within this many world units of a light hits it.
constexpr float kPickDistance = 8.0f;
/// The shortest step of the volume stepping.
constexpr float kShortestStep = 0.0001f;
// The second integer of the link stream must equal this, or ExportSupportLight returns 0 before it
// builds anything.
constexpr int kLightRecordType = 0x20002;
const Class_ID kDirClass(0x44E317CD, 0x42520AE7);
const Class_ID kOmniDescClass(0x7B0C063B, 0x717C4680);
const Class_ID kSpotClass(0x195F21A7, 0x5E761A86);
const Class_ID kTargetDescClass(0x749D5F37, 0x119570A9);

// The order here is the index order of the block. kBaseNames runs parallel to it, and the setters
// address the same positions, so a new parameter needs its entry in both tables and a larger count
// in BuildParamBlocks and NotifyRefChanged.
const ParamBlockDescID kBaseParams[] = {{TYPE_RGBA, nullptr, TRUE, 0},
                                        {TYPE_FLOAT, nullptr, TRUE, 1},
                                        {TYPE_FLOAT, nullptr, TRUE, 2},
                                        {TYPE_INT, nullptr, TRUE, 3},
                                        {TYPE_FLOAT, nullptr, TRUE, 4}};
const char* const kBaseNames[] = {"Color", "Intensity", "Map Bias", "Map Size", "Map Range"};
// Full angles in degrees, kept in a block of their own so that the base block has the same layout
// in all the light types.
const ParamBlockDescID kSpotParams[] = {{TYPE_FLOAT, nullptr, TRUE, 0},
                                        {TYPE_FLOAT, nullptr, TRUE, 1}};
const char* const kSpotNames[] = {"Hotspot", "Falloff"};

// Writes the bytes as they lie in memory. Callers cast to std::int32_t first, which keeps the
// stored size fixed whatever type the member has.
template <class T> void PutItem(ISave* save, const T& value)
{
    ULONG written = 0;
    save->Write(&value, sizeof value, &written);
}

// True only for a complete read. A caller that has a sensible value already, as Load does for the
// switches, can ignore the answer; one that needs the value, as for the map count, must test it.
template <class T> bool GetItem(ILoad* load, T& value)
{
    ULONG read = 0;
    return load->Read(&value, sizeof value, &read) == IO_OK && read == sizeof value;
}

Point3 P3(const Vector3D& v)
{
    return Point3(float(v.x), float(v.y), float(v.z));
}

// Sets nothing but the translation; the axes are those of a default Matrix3.
Matrix3 Translation(const Point3& p)
{
    Matrix3 m;
    m.SetTrans(p);
    return m;
}

/// The answer to a parameter block's request for a name or a dimension.
RefResult ParamAnswer(RefMessage message, PartID& part, const char* const* names, int count,
                      ParamDimension* (*dim)(int))
{
    // The host passes the address of its request structure in the PartID. An index outside the
    // table leaves the name as the host set it, and REF_STOP ends the request either way.
    if (message == REFMSG_GET_PARAM_NAME)
    {
        auto* gpn = reinterpret_cast<GetParamName*>(part);
        if (gpn && gpn->index >= 0 && gpn->index < count)
            gpn->name = names[gpn->index];
        return REF_STOP;
    }
    // Whatever is not a name request is read as a dimension request, so callers must let only
    // these two messages through.
    auto* gpd = reinterpret_cast<GetParamDim*>(part);
    if (gpd)
        gpd->dim = dim(gpd->index);
    return REF_STOP;
}
} // namespace

// ---- the base light ---------------------------------------------------------------------

MRVBaseLight::MRVBaseLight()
{
    // A node on the exclusion list is treated alike for lighting and for shadow casting.
    m_exclusion.SetFlag(NT_AFFECT_ILLUM | NT_AFFECT_SHADOWCAST);
}

MRVBaseLight::~MRVBaseLight()
{
    // The references go first, while the members that GetReference and SetReference work on still
    // exist.
    DeleteAllRefsFromMe();
    m_generalPanel.reset();
    m_shadowPanel.reset();
}

// Creates the five parameters with their defaults and makes the block reference 0. Until this has
// run, the getters answer zero and the setters do nothing, so a new light needs it before any
// value is applied.
void MRVBaseLight::BuildParamBlocks()
{
    IParamBlock* block = CreateParameterBlock(kBaseParams, 5, 0);
    // Stored before the setters run, because they return at once while m_block is null.
    m_block = block;
    SetRGBColor(0, Point3(kDefaultGrey, kDefaultGrey, kDefaultGrey));
    SetIntensity(0, 1.0f);
    SetMapBias(0, 1.0f);
    SetMapSize(0, 512);
    SetMapRange(0, 0.0f);
    MakeRefByID(FOREVER, 0, block);
}

// Opens the panels that are not open yet, so a second call keeps the existing ones. With a null
// interface it only records that no editing is going on.
void MRVBaseLight::BeginEditParams(Interface* ip, ULONG, Animatable*)
{
    m_interface = ip;
    if (!ip)
        return;
    if (!m_generalPanel)
        m_generalPanel = std::make_unique<GeneralParamsPanel>(ip, this);
    if (!m_shadowPanel)
        m_shadowPanel = std::make_unique<ShadowParamsPanel>(ip, this);
}

void MRVBaseLight::EndEditParams(Interface*, ULONG, Animatable*)
{
    // Cleared before the panels go, so a change message arriving meanwhile no longer asks for a
    // refresh.
    m_interface = nullptr;
    m_generalPanel.reset();
    m_shadowPanel.reset();
}

Animatable* MRVBaseLight::SubAnim(int i)
{
    return i == 0 ? m_block : nullptr;
}

std::string MRVBaseLight::SubAnimName(int i)
{
    return i == 0 ? "MRVDirLight Parameters" : "";
}

// Index 0 is the base block here and in SubAnim. MRVSpotLight claims the indices above 0 and
// passes 0 down to this class.
RefTargetHandle MRVBaseLight::GetReference(int i)
{
    return i == 0 ? m_block : nullptr;
}

// Only stores the pointer. The cast is unchecked, so slot 0 must be given a parameter block or
// null.
void MRVBaseLight::SetReference(int i, RefTargetHandle target)
{
    if (i == 0)
        m_block = static_cast<IParamBlock*>(target);
}

RefResult MRVBaseLight::NotifyRefChanged(Interval, RefTargetHandle target, PartID& part,
                                         RefMessage message)
{
    if (message == REFMSG_CHANGE)
    {
        // m_interface is set only between BeginEditParams and EndEditParams or during the export,
        // so changes to a light nobody edits cost no refresh.
        if (m_interface)
            UpdateUI(m_interface->GetTime());
        return REF_SUCCEED;
    }
    // The target is compared because a spot light owns a second block whose indices also start at
    // 0; its requests must not be answered with the names of this one.
    if ((message == REFMSG_GET_PARAM_NAME || message == REFMSG_GET_PARAM_DIM) && target == m_block)
        return ParamAnswer(message, part, kBaseNames, 5,
                           [](int i) { return i == 0 ? stdColor255Dim : defaultDim; });
    return REF_SUCCEED;
}

// The light is its own object state: nothing is computed or copied, and the answer points at this
// object. Evaluation also refreshes the open panels, which keeps them in step as the time changes.
ObjectState MRVBaseLight::Eval(TimeValue t)
{
    UpdateUI(t);
    return ObjectState{this};
}

Interval MRVBaseLight::ObjectValidity(TimeValue t)
{
    // Starts unlimited and is narrowed by each read. With a constant colour and an intensity that
    // holds for ticks 0 to 100, the result is 0 to 100. The map parameters take no part.
    Interval valid = FOREVER;
    GetRGBColor(t, valid);
    GetIntensity(t, valid);
    return valid;
}

// The time is not used: the panels are only told to update. Outside editing both pointers are null
// and nothing happens.
void MRVBaseLight::UpdateUI(TimeValue)
{
    if (m_generalPanel)
        m_generalPanel->Update(1);
    if (m_shadowPanel)
        m_shadowPanel->Update(1);
}

// Dependents are told as well, since the member alone would change without the scene noticing.
void MRVBaseLight::SetUseLight(int onOff)
{
    m_on = onOff;
    NotifyDependents(FOREVER, PART_OBJ, REFMSG_CHANGE);
}

// Black when there is no block or the read fails, so a light without parameters adds nothing.
Point3 MRVBaseLight::GetRGBColor(TimeValue t, Interval& valid)
{
    Point3 c;
    if (!m_block || !m_block->GetValue(kColor, t, c, valid))
        return Point3();
    return c;
}

void MRVBaseLight::SetRGBColor(TimeValue t, const Point3& rgb)
{
    if (!m_block)
        return;
    m_block->SetValue(kColor, t, rgb);
    Changed();
}

// The shared way to read a number from the base block. A missing block or a failed read gives T{},
// that is 0, and never a half-read value.
template <class T> T MRVBaseLight::BlockValue(int index, TimeValue t, Interval& valid) const
{
    T value{};
    return m_block && m_block->GetValue(index, t, value, valid) ? value : T{};
}

// Writes the value and then reports it through Changed(). Without a block the value is dropped,
// not kept for later.
template <class T> void MRVBaseLight::SetBlockValue(int index, TimeValue t, T value)
{
    if (!m_block)
        return;
    m_block->SetValue(index, t, value);
    Changed();
}

float MRVBaseLight::GetIntensity(TimeValue t, Interval& valid)
{
    return BlockValue<float>(kIntensity, t, valid);
}

void MRVBaseLight::SetIntensity(TimeValue t, float value)
{
    SetBlockValue(kIntensity, t, value);
}

float MRVBaseLight::GetMapBias(TimeValue t, Interval& valid)
{
    return BlockValue<float>(kMapBias, t, valid);
}

void MRVBaseLight::SetMapBias(TimeValue t, float bias)
{
    SetBlockValue(kMapBias, t, bias);
}

int MRVBaseLight::GetMapSize(TimeValue t, Interval& valid)
{
    return BlockValue<int>(kMapSize, t, valid);
}

void MRVBaseLight::SetMapSize(TimeValue t, int size)
{
    SetBlockValue(kMapSize, t, size);
}

float MRVBaseLight::GetMapRange(TimeValue t, Interval& valid)
{
    return BlockValue<float>(kMapRange, t, valid);
}

void MRVBaseLight::SetMapRange(TimeValue t, float range)
{
    SetBlockValue(kMapRange, t, range);
}

Control* MRVBaseLight::GetColorControl()
{
    return m_block ? m_block->GetController(kColor) : nullptr;
}

void MRVBaseLight::SetColorControl(Control* control)
{
    if (m_block)
        m_block->SetController(kColor, control);
}

// P is in world coordinates. The answer is 1, full light, when the light has no maps or its
// shadows are switched off, so callers can multiply by it without asking first.
float MRVBaseLight::ShadowFactor(const Point3& p) const
{
    if (!m_maps || !m_shadow)
        return 1.0f;
    const float at[3] = {p.x, p.y, p.z};
    return m_maps->ShadowFactor(at);
}

// Takes over the maps and frees the former ones. Null is allowed and leaves the light unshadowed,
// which RemoveAllLights relies on.
void MRVBaseLight::SetShadowMaps(std::unique_ptr<LightShadowMapList> maps)
{
    m_maps = std::move(maps);
}

void MRVBaseLight::ApplyMapSettings()
{
    if (!m_maps)
        return;
    // The record's m_ObjectId serves as the filter mode, despite its name: 0 selects depth tests,
    // 1 the surface, 2 both. All maps of the light get the same mode and bias. The maps must be
    // attached before this runs, or the settings reach none of them.
    for (int i = 0; i < m_maps->Count(); ++i)
    {
        (*m_maps)[i]->m_filterMode = m_record.m_ObjectId;
        (*m_maps)[i]->m_bias = m_record.m_ShadowBias;
    }
}

// Moves the link record's values into the parameter block at time t and into the maps. It needs
// the record, the block and the maps to be in place already, which is the order ExportSupportLight
// follows.
void MRVBaseLight::ApplyLinkSettings(TimeValue t)
{
    SetRGBColor(t, P3(m_record.m_Color));
    SetIntensity(t, m_record.m_Intensity);
    ApplyMapSettings();
}

IOResult MRVBaseLight::Save(ISave* save)
{
    // Load reads these three integers back in the same order, with nothing in the data to tell
    // them apart.
    save->BeginChunk(kSwitchesChunk);
    PutItem(save, std::int32_t(m_on));
    PutItem(save, std::int32_t(m_shadow));
    PutItem(save, std::int32_t(m_loadFromFile));
    save->EndChunk();
    save->BeginChunk(kExclusionChunk);
    m_exclusion.Save(save);
    save->EndChunk();
    save->BeginChunk(kMapsChunk);
    // The count is written even when it is 0, and each map follows it directly. Load depends on
    // the count to know how many to read.
    const std::int32_t count = m_maps ? m_maps->Count() : 0;
    PutItem(save, count);
    for (std::int32_t i = 0; i < count; ++i)
        (*m_maps)[i]->Save(save);
    save->EndChunk();
    return IO_OK;
}

IOResult MRVBaseLight::Load(ILoad* load)
{
    // Dropped up front, so loading data without a maps chunk leaves the light without maps rather
    // than with its old ones.
    m_maps.reset();
    // Chunks may come in any order and any may be absent. The loop ends when there is no further
    // chunk to open.
    while (load->OpenChunk() == IO_OK)
    {
        switch (load->CurChunkID())
        {
        case kSwitchesChunk:
        {
            // Preset with the present values, so that a switch the chunk does not hold keeps its
            // state.
            std::int32_t on = m_on, shadow = m_shadow, fromFile = m_loadFromFile;
            GetItem(load, on);
            GetItem(load, shadow);
            GetItem(load, fromFile);
            m_on = on, m_shadow = shadow, m_loadFromFile = fromFile;
            break;
        }
        case kExclusionChunk:
            m_exclusion.Load(load);
            break;
        case kMapsChunk:
        {
            std::int32_t count = 0;
            // This break leaves the switch, not the loop, so the chunk is still closed below.
            if (!GetItem(load, count) || count < 1)
                break;
            auto maps = std::make_unique<LightShadowMapList>();
            // Stops at the first map that fails, because the position of the next one is then
            // unknown. With a count of 3 and a damaged second map, the light keeps one map.
            for (std::int32_t i = 0; i < count; ++i)
            {
                auto map = std::make_unique<LightShadowMap>();
                if (!map->Load(load))
                {
                    // Without a core interface the message box simply has no owner window.
                    Interface* core = GetCOREInterface();
                    MessageBoxA(core ? core->GetMAXHWnd() : nullptr, "Error loading MRV shadow map",
                                "MRV MAX communication plugin", MB_OK);
                    break;
                }
                maps->Append(std::move(map));
            }
            // An empty list is not kept, so after loading a non-null m_maps holds at least one
            // map.
            if (maps->Count() > 0)
                m_maps = std::move(maps);
            break;
        }
        default:
            break;
        }
        // Closing moves past whatever was left unread, which keeps the next OpenChunk aligned
        // after a skipped or damaged chunk.
        load->CloseChunk();
    }
    return IO_OK;
}

// One list for all support lights, created on first use. ExportSupportLight appends and
// RemoveAllLights empties it. The node and light pointers in it own nothing: the scene does.
std::vector<SupportLightRecord>& MRVBaseLight::Registry()
{
    static std::vector<SupportLightRecord> records;
    return records;
}

namespace
{
// Searches depth first and only compares addresses. The wanted node is never read, so the question
// may be asked about a node that no longer exists.
bool InScene(INode& node, const INode* wanted)
{
    if (&node == wanted)
        return true;
    for (int i = 0; i < node.NumberOfChildren(); ++i)
        if (InScene(*node.GetChildNode(i), wanted))
            return true;
    return false;
}
} // namespace

// Undoes what ExportSupportLight did: each light still in the scene loses its maps, the host light
// it replaced gets its old state back, and its node and target are deleted.
void MRVBaseLight::RemoveAllLights()
{
    std::vector<SupportLightRecord>& records = Registry();
    if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
        CLog::output("MRVBaseLight::RemoveAllLights() count=%d", int(records.size()));
    Interface* core = GetCOREInterface();
    for (SupportLightRecord& r : records)
    {
        // A node the user deleted already is gone with its light.
        if (!core || !InScene(*core->GetRootNode(), r.node))
            continue;
        // The maps are released here, not left to the moment the host destroys the light.
        r.light->SetShadowMaps(nullptr);
        // -1 means that no host light was switched off. Otherwise the light is looked up again by
        // name, as it may have been deleted since; if it is not found, nothing is restored.
        if (r.previousState != -1)
            if (INode* host = core->GetINodeByName(r.name.c_str()))
                if (auto* light = AsLight(host->EvalWorldState(core->GetTime()).obj))
                    light->SetUseLight(r.previousState);
        // Fetched before the node is deleted, because the controller that knows the target goes
        // with the node.
        INode* target = r.node->GetTMController()->GetTarget();
        core->DeleteNode(r.node, TRUE);
        if (target)
            core->DeleteNode(target, TRUE);
    }
    // Cleared in one go, including the records of nodes that were skipped, so a second call finds
    // nothing to do.
    records.clear();
}

// ---- light descriptions -----------------------------------------------------------------

namespace
{
// The ranges of one traversal, scaled by the caller's factors: aStart and aEnd from the light's
// far attenuation, nStart and nEnd from its near attenuation.
struct AttenRanges
{
    float aStart, aEnd, nStart, nEnd;
};

// The base of the render-time descriptions. TraverseVolume fixes the walk along a ray, and the
// derived classes supply the lit stretch with IntersectRay and the light of one step with
// AttenuateIllum. With the defaults here a light has no volume. The light is borrowed and must
// outlive the description.
class BaseLightDesc : public ObjLightDesc
{
public:
    BaseLightDesc(INode* node, MRVBaseLight* light) : ObjLightDesc(node), m_light(light) {}
    int Update(TimeValue t, const RendContext& rc, RenderGlobalContext* rgc, BOOL shadows,
               BOOL shadowGeomChanged) override
    {
        // Illuminate is not given a time, so it uses the one kept here. Update has to run first,
        // or the light is evaluated at time 0.
        m_time = t;
        ls.tm = inode->GetObjTMAfterWSM(t);
        return ObjLightDesc::Update(t, rc, rgc, shadows, shadowGeomChanged);
    }
    ExclList* GetExclList() override { return &m_light->GetExclList(); }
    void TraverseVolume(ShadeContext& sc, const Ray& ray, int samples, float tStop,
                        float attenStart, float attenEnd, DWORD flags,
                        LightRayTraversal* proc) override;

protected:
    virtual float ShadowAttenuation(const Point3&) { return 1.0f; }
    virtual BOOL IntersectRay(const Ray&, float&, float&) { return FALSE; }
    virtual Color AttenuateIllum(ShadeContext&, const Point3&, const Color&, const Point3&, int,
                                 float, float&, const AttenRanges&)
    {
        return Color();
    }
    /// The shaded point in world coordinates.
    Point3 World(const Point3& p) const { return p * camToLight * lightToWorld; }
    /// The colour reaching P (camera space).
    Color Reaching(ShadeContext& sc, const Point3& p, float share)
    {
        // Colour times intensity times share times shadow. Colour 0.5, intensity 2, a share of 0.5
        // and full light give 0.5. The maps are consulted only when the context asks for shadows,
        // and they need the world point, hence the conversion.
        const Color c = Color(m_light->GetRGBColor(m_time)) * m_light->GetIntensity(m_time);
        return c * (share * (sc.shadow ? m_light->ShadowFactor(World(p)) : 1.0f));
    }
    /// dot_nl by the scale of the transform.
    float DotNL(const Point3& n, const Point3& l, const Point3& p) const
    {
        if (uniformScale)
            return DotProd(n, l);
        // In light space the light sits at the origin, so the vector to P runs from the light to
        // the surface, opposite to l. The minus sign turns it back.
        return -DotProd(Normalize(VectorTransform(camToLight, n)), Normalize(p * camToLight));
    }

    MRVBaseLight* m_light;
    TimeValue m_time = 0;
};

// Splits the ray into an unlit piece before the light's volume, lit steps inside it and an unlit
// piece behind it, and hands each to proc in order. The pieces join without gaps from 0 to tStop.
// The walk ends as soon as proc answers false.
void BaseLightDesc::TraverseVolume(ShadeContext& sc, const Ray& ray, int samples, float tStop,
                                   float attenStart, float attenEnd, DWORD flags,
                                   LightRayTraversal* proc)
{
    if (!proc)
        return;
    // Bit 4 wins over bit 2: flags of 6 give 2, flags of 2 give 1, and neither bit gives 0.
    const int filt = flags & 4 ? 2 : flags & 2 ? 1 : 0;
    const Ray local{ray.p * worldToLight, VectorTransform(worldToLight, ray.dir)};
    const AttenRanges ranges{attenStart * ls.attenStart, attenEnd * ls.attenEnd,
                             attenStart * ls.nearAttenStart, attenEnd * ls.nearAttenEnd};
    float t0 = 0.0f, t1 = 0.0f;
    // The volume is missed, lies behind the start or begins beyond the end. The whole ray is then
    // one unlit step, so proc still sees its full length.
    if (!IntersectRay(local, t0, t1) || t1 < 0.0f || t0 > tStop)
    {
        proc->Step(0.0f, tStop, Color(), 1.0f);
        return;
    }
    // Limits the lit stretch to the ray: an entry at -5 and an exit at 50 with tStop 30 become 0
    // and 30.
    t0 = std::max(t0, 0.0f);
    t1 = std::min(t1, tStop);
    if (t0 != 0.0f && !proc->Step(0.0f, t0, Color(), 1.0f))
        return;
    // At least one sample, which keeps the division below from dividing by zero.
    const int n = std::max(samples, 1);
    // The lower limit keeps the steps from vanishing on a very short stretch. The loop then makes
    // none, and the last piece covers it all.
    const float dt = std::max((t1 - t0) / float(n), kShortestStep);
    Point3 dp = local.dir * dt;
    float ld = dp.Length();
    // The light of one step is in proportion to its length, so the total does not depend on the
    // number of samples.
    Color step = ls.color * ls.intens * ld;
    Point3 x = local.p + local.dir * t0;
    float previous = t0, current = t0 + dt, distAtten = 1.0f;
    // Only steps that end before t1 are made here. From 0 to 10 with 4 samples, dt is 2.5 and the
    // loop covers 0 to 7.5; the remaining 2.5 belong to the last piece. The count also bounds the
    // loop when rounding would allow one more step.
    for (int made = 0; current < t1 && made < n; ++made)
    {
        const Color illum = AttenuateIllum(sc, x, step, dp, filt, ld, distAtten, ranges);
        if (!proc->Step(previous, current, illum, distAtten))
            return;
        previous = current;
        current += dt;
        x += dp;
    }
    // The last piece, up to t1.
    const float start = current - dt, rest = t1 - start;
    dp = local.dir * rest;
    ld = dp.Length();
    step = ls.color * ls.intens * ld;
    x = local.p + local.dir * start + dp;
    const Color illum = AttenuateIllum(sc, x, step, dp, filt, ld, distAtten, ranges);
    if (!proc->Step(start, t1, illum, distAtten))
        return;
    // The rest of the ray behind the volume, passed on unlit.
    if (t1 < tStop)
        proc->Step(t1, tStop, Color(), 1.0f);
}

// A light with parallel rays: the direction is the same for all points, and its volume is the
// whole ray.
class DirLightDesc : public BaseLightDesc
{
public:
    using BaseLightDesc::BaseLightDesc;
    BOOL Illuminate(ShadeContext& sc, Point3& normal, Color& color, Point3& dir, float& dotNL,
                    float& diffuse) override
    {
        // The way the light travels: towards its target, else its own -Z.
        Matrix3 target;
        const Matrix3 tm = inode->GetObjTMAfterWSM(m_time);
        const Point3 travel = inode->GetTargetTM(m_time, target)
                                  ? target.GetTrans() - tm.GetTrans()
                                  : VectorTransform(tm, Point3(0, 0, -1));
        // dir must point from the surface towards the light, so the travel direction is negated.
        // It goes from world space through light space to camera space, where the normal is.
        dir = VectorTransform(lightToCam, VectorTransform(worldToLight, -Normalize(travel)));
        // A surface turned away or edge-on is rejected before the shadow maps are sampled.
        if (DotProd(normal, dir) <= 0.0f)
            return FALSE;
        const Point3 p = sc.P();
        dotNL = DotNL(normal, dir, p);
        color = Reaching(sc, p, 1.0f);
        diffuse = dotNL;
        return TRUE;
    }

protected:
    float ShadowAttenuation(const Point3& p) override { return m_light->ShadowFactor(p); }
    BOOL IntersectRay(const Ray&, float& t0, float& t1) override
    {
        // The whole ray counts as lit; TraverseVolume cuts the far end back to tStop.
        t0 = 0.0f;
        t1 = 1e20f;
        return TRUE;
    }
    // Each step passes on its full light, without shadow or distance falloff.
    Color AttenuateIllum(ShadeContext&, const Point3&, const Color& step, const Point3&, int, float,
                         float&, const AttenRanges&) override
    {
        return step;
    }
};

// Differs from the directional light in that the direction runs from each point to the light's
// position. The volume behaviour is inherited.
class OmniLightDesc : public DirLightDesc
{
public:
    using DirLightDesc::DirLightDesc;
    BOOL Illuminate(ShadeContext& sc, Point3& normal, Color& color, Point3& dir, float& dotNL,
                    float& diffuse) override
    {
        return Lit(sc, normal, color, dir, dotNL, diffuse, 1.0f);
    }

protected:
    // The lighting common to omni and spot lights. share scales the colour: 1 for an omni light,
    // the cone factor for a spot.
    BOOL Lit(ShadeContext& sc, Point3& normal, Color& color, Point3& dir, float& dotNL,
             float& diffuse, float share)
    {
        lightPos = inode->GetObjTMAfterWSM(m_time).GetTrans() * worldToLight * lightToCam;
        const Point3 p = sc.P();
        dir = Normalize(lightPos - p);
        if (DotProd(normal, dir) <= 0.0f)
            return FALSE;
        dotNL = DotNL(normal, dir, p);
        color = Reaching(sc, p, share);
        diffuse = dotNL;
        return TRUE;
    }
};

// An omni light limited by a cone: it works out the angle of the point from the axis and leaves
// the rest to Lit.
class SpotLightDesc : public OmniLightDesc
{
public:
    SpotLightDesc(INode* node, MRVSpotLight* light) : OmniLightDesc(node, light), m_spot(light) {}
    BOOL Illuminate(ShadeContext& sc, Point3& normal, Color& color, Point3& dir, float& dotNL,
                    float& diffuse) override
    {
        const Matrix3 tm = inode->GetObjTMAfterWSM(m_time);
        const Point3 p = sc.P();
        const Point3 to = Normalize(tm.GetTrans() * worldToLight * lightToCam - p);
        // Taken on to world space, because the axis below comes from node transforms in world
        // coordinates.
        const Point3 back = VectorTransform(lightToWorld, VectorTransform(camToLight, to));
        // Towards the target; a spot without one looks along its own -Z.
        Matrix3 target;
        // Only the direction matters, as the length is divided out below. The minimum of 1 keeps
        // the axis from having no length.
        const Point3 axis =
            inode->GetTargetTM(m_time, target)
                ? target.GetTrans() - tm.GetTrans()
                : VectorTransform(tm, Point3(0, 0, -std::max(m_spot->GetTDist(m_time), 1.0f)));
        // back points at the light while the axis points away from it, hence the minus. For a
        // point on the axis the cosine is 1 and the angle 0.
        const double cosine = -double(DotProd(back, axis)) / double(axis.Length());
        // Rounding can push the cosine just past 1, for which acos has no answer; the clamp
        // prevents that. The angle is measured from the axis, so ConeFactor compares it with half
        // angles.
        const double angle = std::acos(std::clamp(cosine, -1.0, 1.0)) * kConeDegrees;
        return Lit(sc, normal, color, dir, dotNL, diffuse, m_spot->ConeFactor(m_time, angle));
    }

protected:
    BOOL IntersectRay(const Ray& ray, float& t0, float& t1) override
    {
        const double c = std::cos(m_spot->GetFallsize(m_time) * kHalfAngleRadians);
        const double px = ray.p.x, py = ray.p.y, pz = ray.p.z;
        const double dx = ray.dir.x, dy = ray.dir.y, dz = ray.dir.z;
        const double a = dz * dz - c * (dx * dx + dy * dy + dz * dz);
        const double b = pz * dz - c * (px * dx + py * dy + pz * dz);
        const double cc = pz * pz - c * (px * px + py * py + pz * pz);
        // b is half the usual linear coefficient, so the factors 4 and 2 of the quadratic formula
        // drop out: the roots are (-b - s) / a and (s - b) / a.
        const double disc = b * b - a * cc;
        // No two distinct crossings, or no quadratic term to divide by.
        if (disc <= 0.0 || a == 0.0)
            return FALSE;
        const double s = std::sqrt(disc);
        t0 = float((-b - s) / a);
        t1 = float((s - b) / a);
        return TRUE;
    }
    // A spot adds no light to the volume: the steps inside the cone reach proc in black.
    Color AttenuateIllum(ShadeContext&, const Point3&, const Color&, const Point3&, int, float,
                         float&, const AttenRanges&) override
    {
        return Color();
    }

private:
    // The same object as m_light, kept under its own type for the cone and the target distance.
    MRVSpotLight* m_spot;
};

/// The light's world position lies closer than the pick distance to the
/// view's ray through the pixel.
int NearPick(TimeValue t, INode* node, IPoint2* p, ViewExp* view)
{
    if (!node || !p || !view)
        return 0;
    Ray ray;
    view->MapScreenToWorldRay(float(p->x), float(p->y), ray);
    const Point3 at = node->GetObjTMAfterWSM(t).GetTrans();
    // The foot of the perpendicular from the light to the ray, which holds for a ray direction of
    // unit length. The limit is in world units, so its reach in pixels varies with the zoom.
    const Point3 onRay = ray.p + ray.dir * DotProd(at - ray.p, ray.dir);
    return (at - onRay).Length() < kPickDistance ? 1 : 0;
}
} // namespace

// ---- view-port drawing ------------------------------------------------------------------

namespace
{
/// A screen-sized object's scale per world unit of view width.
constexpr float kScreenScale = 0.0027777778f;
/// The light's icon and lines in yellow; a light's target when looked at.
const Point3 kYellow(1.0f, 1.0f, 0.0f), kAimed(1.0f, 0.9f, 0.0f), kSelected(1.0f, 1.0f, 1.0f);
// The drawing routines keep only the kKeptLimits bit of the window's render limits, add
// kDrawLimits, and put the saved value back at the end.
constexpr DWORD kKeptLimits = 0x20, kDrawLimits = 0x101;
constexpr int kCirclePoints = 28;
// 28 steps of kCircleStep make one full turn, 28 x 0.2244 = 6.2832, so this value and
// kCirclePoints must change together. kQuarter spaces the four lines of the cone a quarter turn
// apart.
constexpr double kCircleStep = 0.22439947142857142, kQuarter = 1.57075;
// Both turn a full angle in degrees into half of it in radians: 90 becomes about 0.7854. The first
// is for the cone, the second for the icon.
constexpr double kHalfDegree = 0.008726646250000001, kIconHalfDegree = 0.008726646111111111;
constexpr int kPickPixels = 4;
constexpr int kAbortOnHit = 8;
constexpr int kDirMarker = 4, kOmniMarker = 3;

/// The transform without its scale.
Matrix3 Unscaled(const Matrix3& tm)
{
    // The fourth row, the position, is left alone.
    Matrix3 m = tm;
    for (int i = 0; i < 3; ++i)
        m.SetRow(i, Normalize(tm.GetRow(i)));
    return m;
}

/// The node's transform, scaled so that the object keeps its screen size.
Matrix3 ScreenSized(TimeValue t, INode* node, ViewExp* view)
{
    Matrix3 m = Unscaled(node->GetObjTMAfterWSM(t));
    // kScreenScale is 1/360. With a view 720 units wide at the object and a NonScalingObjectSize
    // of 1, s is 2, and a corner 20 units out is drawn 40 world units away. At twice the width it
    // is 80, which looks the same on the screen.
    const float s =
        view->GetVPWorldWidth(m.GetTrans()) * view->NonScalingObjectSize() * kScreenScale;
    if (s != 1.0f)
        for (int i = 0; i < 3; ++i)
            m.SetRow(i, m.GetRow(i) * s);
    return m;
}

void Line(GraphicsWindow* gw, const Point3& a, const Point3& b)
{
    const Point3 points[2] = {a, b};
    gw->polyline(2, points, nullptr, FALSE, nullptr);
}

/// The direction light's or spot light's length to its target, in its
/// own units; the target distance without a target.
float ToTarget(TimeValue t, INode* node, float targetDistance, bool& targeted)
{
    Matrix3 target;
    targeted = node->GetTargetTM(t, target) != FALSE;
    if (!targeted)
        return targetDistance;
    const Matrix3 tm = node->GetObjTMAfterWSM(t);
    const float z = tm.GetRow(2).Length();
    // Divided by the length of the z axis because the result is drawn through the node's own
    // transform, which multiplies it again: 100 world units under a scale of 2 give 50. A
    // collapsed axis gives 0 instead of a division by zero.
    return z == 0.0f ? 0.0f : (target.GetTrans() - tm.GetTrans()).Length() / z;
}

/// The mesh's pick test in screen size; the limits stay set on a hit.
int PickMesh(TimeValue t, INode* node, int crossing, int flags, IPoint2* p, ViewExp* view,
             const Mesh& mesh)
{
    if (!node || !p || !view)
        return 0;
    GraphicsWindow* gw = view->getGW();
    HitRegion hr;
    MakeHitRegion(hr, POINT_RGN, crossing, kPickPixels, p);
    gw->setHitRegion(&hr);
    const DWORD saved = gw->getRndLimits();
    // Draws into the hit test instead of the window, without lighting. The transform is the one
    // used for display, so the clickable shape is the visible one.
    gw->setRndLimits((saved | GW_PICK) & ~GW_ILLUM);
    gw->setTransform(ScreenSized(t, node, view));
    // A hit left over from an earlier object would otherwise count for this one.
    gw->clearHitCode();
    if (const_cast<Mesh&>(mesh).select(gw, gw->getMaterial(), &hr, flags & kAbortOnHit))
        return 1;
    gw->setRndLimits(saved);
    return 0;
}
} // namespace

// ---- creation by clicks -----------------------------------------------------------------

namespace
{
/// A light placed by one click: its point snapped in 3-D.
class DirLightCreateCallBack : public CreateMouseCallBack
{
public:
    // Answers -1 to abort, 0 when the creation is done and 1 to go on. The light follows the mouse
    // until point 1, the end of the click.
    int proc(ViewExp* vpt, int msg, int point, int, IPoint2 m, Matrix3& mat) override
    {
        if (msg == MOUSE_ABORT)
            return -1;
        if (msg != MOUSE_POINT && msg != MOUSE_MOVE)
            return 1;
        IPoint2 snapped;
        if (vpt)
            mat.SetTrans(vpt->SnapPoint(m, snapped));
        return msg == MOUSE_POINT && point == 1 ? 0 : 1;
    }
};

/// A target placed at its first point on the construction plane.
class TargetCreateCallBack : public CreateMouseCallBack
{
public:
    int proc(ViewExp* vpt, int msg, int point, int, IPoint2 m, Matrix3& mat) override
    {
        if (msg == MOUSE_ABORT)
            return -1;
        // Any event at point 0, a move included, places the target and ends the creation.
        if ((msg == MOUSE_POINT || msg == MOUSE_MOVE) && point == 0)
        {
            IPoint2 snapped;
            if (vpt)
                mat.SetTrans(vpt->SnapPoint(m, snapped));
            return 0;
        }
        return 1;
    }
};

// The callbacks hold no state, so one object of each kind serves all lights and targets. The
// getters hand out its address; the caller must not delete it.
DirLightCreateCallBack gDirCreate;
TargetCreateCallBack gTargetCreate;
} // namespace

CreateMouseCallBack* MRVDirLight::GetCreateMouseCallBack()
{
    return &gDirCreate;
}

CreateMouseCallBack* MRVSpotLight::GetCreateMouseCallBack()
{
    return &gDirCreate;
}

CreateMouseCallBack* MRVTarget::GetCreateMouseCallBack()
{
    return &gTargetCreate;
}

// ---- directional and omni lights --------------------------------------------------------

Class_ID MRVDirLight::ClassID() const
{
    return kDirClass;
}

// Makes a new description on each call and hands it over to the caller. It keeps a pointer to this
// light.
ObjLightDesc* MRVDirLight::CreateLightDesc(INode* node)
{
    return new DirLightDesc(node, this);
}

void MRVDirLight::PlaceInScene(INode* node)
{
    node->SetNodeTM(m_interface ? m_interface->GetTime() : 0,
                    Translation(P3(m_record.m_Direction)));
    SetShadow(TRUE);
}

void MRVDirLight::GetWorldBoundBox(TimeValue t, INode* node, ViewExp*, Box3& box)
{
    box.Init();
    if (!node)
        return;
    const Matrix3 tm = node->GetObjTMAfterWSM(t);
    Matrix3 target;
    box += tm.GetTrans();
    // Covers the line Display draws: from the light to its target, or along its own -Z for the
    // target distance.
    box += node->GetTargetTM(t, target) ? target.GetTrans() : Point3(0, 0, -m_targetDistance) * tm;
}

int MRVDirLight::HitTest(TimeValue t, INode* node, int, int, int, IPoint2* p, ViewExp* view)
{
    return NearPick(t, node, p, view);
}

int MRVDirLight::Display(TimeValue t, INode* node, ViewExp* view, int)
{
    if (!node || !view)
        return 0;
    GraphicsWindow* gw = view->getGW();
    gw->setTransform(node->GetObjTMAfterWSM(t));
    const DWORD saved = gw->getRndLimits();
    gw->setRndLimits((saved & kKeptLimits) | kDrawLimits);
    gw->setColor(LINE_COLOR, kYellow);
    bool targeted = false;
    const Point3 origin(0, 0, 0);
    // Shared with the omni light, which has no direction and so gets a marker without a line.
    if (Type() == DIRECT_LGT)
    {
        Line(gw, origin, Point3(0, 0, -ToTarget(t, node, m_targetDistance, targeted)));
        gw->marker(&origin, kDirMarker);
    }
    else
        gw->marker(&origin, kOmniMarker);
    gw->setRndLimits(saved);
    return 0;
}

int MRVOmniLight::Display(TimeValue t, INode* node, ViewExp* view, int flags)
{
    return MRVDirLight::Display(t, node, view, flags);
}

ObjLightDesc* MRVOmniLight::CreateLightDesc(INode* node)
{
    return new OmniLightDesc(node, this);
}

void MRVOmniLight::PlaceInScene(INode* node)
{
    node->SetNodeTM(m_interface ? m_interface->GetTime() : 0, Translation(P3(m_record.m_Position)));
    SetShadow(TRUE);
}

void MRVOmniLight::GetWorldBoundBox(TimeValue t, INode* node, ViewExp*, Box3& box)
{
    box.Init();
    if (!node)
        return;
    const Point3 at = node->GetObjTMAfterWSM(t).GetTrans();
    box += at;
    // The second corner gives the box a size; a single point would leave it flat.
    box += at + Point3(1, 1, 1);
}

void MRVOmniLight::GetLocalBoundBox(TimeValue t, INode* node, ViewExp*, Box3& box)
{
    box.Init();
    if (!node)
        return;
    const Point3 origin = Point3(0, 0, 0) * Inverse(node->GetObjTMAfterWSM(t));
    box += origin;
    box += origin + Point3(1, 1, 1);
}

// ---- the spot light ---------------------------------------------------------------------

MRVSpotLight::MRVSpotLight() = default;

MRVSpotLight::~MRVSpotLight()
{
    // Done here as well as in the base. Once the base destructor runs, virtual calls no longer
    // reach this class, and the spot block in reference 1 would not be found.
    DeleteAllRefsFromMe();
    m_spotPanel.reset();
}

void MRVSpotLight::BeginEditParams(Interface* ip, ULONG flags, Animatable* prev)
{
    // The base stores the interface and opens its two panels first; the spot panel is added after
    // them.
    MRVBaseLight::BeginEditParams(ip, flags, prev);
    if (ip && !m_spotPanel)
        m_spotPanel = std::make_unique<SpotParamsPanel>(ip, this);
}

void MRVSpotLight::EndEditParams(Interface* ip, ULONG flags, Animatable* next)
{
    MRVBaseLight::EndEditParams(ip, flags, next);
    m_spotPanel.reset();
}

void MRVSpotLight::UpdateUI(TimeValue t)
{
    MRVBaseLight::UpdateUI(t);
    if (m_spotPanel)
        m_spotPanel->Update(1);
}

Class_ID MRVSpotLight::ClassID() const
{
    return kSpotClass;
}

// Adds the cone block as reference 1 after the base block. As in the base, the pointer is stored
// before the setters need it.
void MRVSpotLight::BuildParamBlocks()
{
    MRVBaseLight::BuildParamBlocks();
    IParamBlock* block = CreateParameterBlock(kSpotParams, 2, 0);
    m_spotBlock = block;
    SetHotspot(0, kDefaultHotspot);
    SetFallsize(0, kDefaultFalloff);
    MakeRefByID(FOREVER, 1, block);
}

Animatable* MRVSpotLight::SubAnim(int i)
{
    return i > 0 ? m_spotBlock : MRVBaseLight::SubAnim(i);
}

std::string MRVSpotLight::SubAnimName(int i)
{
    return i > 0 ? "MRVSpotLight Parameters" : MRVBaseLight::SubAnimName(i);
}

// Indices above 0 all mean the cone block, as in SubAnim and SetReference. The three must agree,
// or the host would write one slot and read another.
RefTargetHandle MRVSpotLight::GetReference(int i)
{
    return i > 0 ? m_spotBlock : MRVBaseLight::GetReference(i);
}

void MRVSpotLight::SetReference(int i, RefTargetHandle target)
{
    if (i > 0)
        m_spotBlock = static_cast<IParamBlock*>(target);
    else
        MRVBaseLight::SetReference(i, target);
}

RefResult MRVSpotLight::NotifyRefChanged(Interval changeInt, RefTargetHandle target, PartID& part,
                                         RefMessage message)
{
    // Without the test for null, a null target would match a cone block that does not exist yet.
    // Change messages of the cone block fall through to the base, which refreshes the panels.
    if (target == m_spotBlock && target &&
        (message == REFMSG_GET_PARAM_NAME || message == REFMSG_GET_PARAM_DIM))
        return ParamAnswer(message, part, kSpotNames, 2, [](int) { return stdAngleDim; });
    return MRVBaseLight::NotifyRefChanged(changeInt, target, part, message);
}

float MRVSpotLight::GetHotspot(TimeValue t, Interval& valid)
{
    float f = 0.0f;
    return m_spotBlock && m_spotBlock->GetValue(kHotspot, t, f, valid) ? f : 0.0f;
}

void MRVSpotLight::SetHotspot(TimeValue t, float degrees)
{
    if (!m_spotBlock)
        return;
    m_spotBlock->SetValue(kHotspot, t, degrees);
    Changed();
}

float MRVSpotLight::GetFallsize(TimeValue t, Interval& valid)
{
    float f = 0.0f;
    return m_spotBlock && m_spotBlock->GetValue(kFalloff, t, f, valid) ? f : 0.0f;
}

void MRVSpotLight::SetFallsize(TimeValue t, float degrees)
{
    if (!m_spotBlock)
        return;
    m_spotBlock->SetValue(kFalloff, t, degrees);
    Changed();
}

// The share of light at an angle in degrees from the axis: 1 up to half the hotspot, 0 from half
// the falloff, and a smooth curve between. At 23 degrees with the defaults, x is 0.5 and the
// result 0.5.
float MRVSpotLight::ConeFactor(TimeValue t, double angle)
{
    const double h = GetHotspot(t) * 0.5, f = GetFallsize(t) * 0.5;
    double m = 1.0;
    if (angle <= h)
        m = 0.0;
    else if (angle < f)
    {
        // Reached only for h < angle < f, so the divisor is positive. If the hotspot is at least
        // as wide as the falloff, this branch is never taken and the cone has a hard edge.
        const double x = (angle - h) / (f - h);
        m = x * x * (3 - 2 * x);
    }
    return float(1.0 - m);
}

ObjLightDesc* MRVSpotLight::CreateLightDesc(INode* node)
{
    return new SpotLightDesc(node, this);
}

int MRVSpotLight::HitTest(TimeValue t, INode* node, int, int crossing, int flags, IPoint2* p,
                          ViewExp* view)
{
    // A light that is switched off is not drawn by Display and cannot be picked either.
    return m_on ? PickMesh(t, node, crossing, flags, p, view, Icon(GetFallsize(t))) : 0;
}

const Mesh& MRVSpotLight::Icon(float falloff)
{
    // Built once, on the first call, and shared by all spot lights from then on. The falloff
    // passed in that call shapes it.
    static const Mesh icon = [falloff]
    {
        const double a = falloff * kIconHalfDegree;
        // The cone's sides are 20 units long. For a falloff of 47 degrees the rim lies at z of
        // about -18.3 with a radius of about 8. k is the coordinate of the rim points at 45
        // degrees.
        const float z = float(-20 * std::cos(a)), s = float(20 * std::sin(a)),
                    k = float(s * 0.70711);
        Mesh m;
        m.verts = {Point3(0, 0, 0),  Point3(-s, 0, z), Point3(-k, -k, z),
                   Point3(0, -s, z), Point3(k, -k, z), Point3(s, 0, z),
                   Point3(k, k, z),  Point3(0, s, z),  Point3(-k, k, z)};
        for (DWORD i = 0; i < 8; ++i)
        {
            Face f;
            // A fan around the tip, vertex 0. The last triangle closes the ring by going back to
            // vertex 1 instead of on to 9.
            f.v[0] = 0, f.v[1] = i + 1, f.v[2] = i == 7 ? 1 : i + 2;
            f.flags = EDGE_A | EDGE_B | EDGE_C;
            m.faces.push_back(f);
        }
        return m;
    }();
    return icon;
}

float MRVSpotLight::ConeLength(TimeValue t, INode* node, bool& targeted)
{
    return ToTarget(t, node, m_targetDistance, targeted);
}

namespace
{
/// The falloff circle's points at distance d along -Z.
void FalloffCircle(float d, float angle, Point3 (&circle)[kCirclePoints])
{
    // The angle is the full cone: at distance 100 an angle of 90 degrees gives a radius of about
    // 100. The circle starts on the +Y axis.
    const float r = float(d * std::tan(angle * kHalfDegree));
    for (int k = 0; k < kCirclePoints; ++k)
        circle[k] =
            Point3(float(r * std::sin(k * kCircleStep)), float(r * std::cos(k * kCircleStep)), -d);
}
} // namespace

void MRVSpotLight::GetWorldBoundBox(TimeValue t, INode* node, ViewExp*, Box3& box)
{
    box.Init();
    if (!node)
        return;
    const Matrix3 tm = node->GetObjTMAfterWSM(t);
    box += tm.GetTrans();
    for (const Point3& v : Icon(GetFallsize(t)).verts)
        box += v * tm;
    bool targeted = false;
    const float d = ConeLength(t, node, targeted);
    box += Point3(0, 0, -d) * tm;
    Point3 circle[kCirclePoints];
    // The hotspot circle is not added: it lies inside the falloff circle as long as the hotspot is
    // the smaller angle.
    FalloffCircle(d, GetFallsize(t), circle);
    for (const Point3& p : circle)
        box += p * tm;
}

int MRVSpotLight::Display(TimeValue t, INode* node, ViewExp* view, int flags)
{
    if (!m_on || !node || !view)
        return 0;
    GraphicsWindow* gw = view->getGW();
    const Mesh& icon = Icon(GetFallsize(t));
    const DWORD saved = gw->getRndLimits();
    gw->setRndLimits((saved & kKeptLimits) | kDrawLimits);
    // The icon keeps its screen size while the cone below has its true size in the scene, so the
    // two need different transforms.
    gw->setTransform(ScreenSized(t, node, view));
    gw->setColor(LINE_COLOR, node->Selected() ? kSelected : kAimed);
    RECT damaged = view->GetDammageRect();
    const_cast<Mesh&>(icon).render(gw, gw->getMaterial(),
                                   flags & USE_DAMAGE_RECT ? &damaged : nullptr, 0);
    // The cone, in the light's own transform.
    gw->setTransform(node->GetObjTMAfterWSM(t));
    gw->setColor(LINE_COLOR, kYellow);
    bool targeted = false;
    const float d = ConeLength(t, node, targeted);
    // The axis is drawn only towards a real target; without one, just the cone shows the
    // direction.
    if (targeted)
        Line(gw, Point3(0, 0, 0), Point3(0, 0, -d));
    // Each angle is drawn as a closed circle at the cone's end with four lines back to the light.
    for (const float angle : {GetFallsize(t), GetHotspot(t)})
    {
        const float r = float(d * std::tan(angle * kHalfDegree));
        Point3 circle[kCirclePoints];
        FalloffCircle(d, angle, circle);
        gw->polyline(kCirclePoints, circle, nullptr, TRUE, nullptr);
        for (int l = 0; l < 4; ++l)
            Line(gw, Point3(0, 0, 0),
                 Point3(float(r * std::sin(l * kQuarter)), float(r * std::cos(l * kQuarter)), -d));
    }
    gw->setRndLimits(saved);
    return 0;
}

void MRVSpotLight::ApplyLinkSettings(TimeValue t)
{
    SetRGBColor(t, P3(m_record.m_Color));
    SetIntensity(t, m_record.m_Intensity);
    // The record holds radians and the block degrees: 0.5 becomes about 28.65.
    SetHotspot(t, m_record.m_HotSpot * kToDegrees);
    SetFallsize(t, m_record.m_FallOff * kToDegrees);
    ApplyMapSettings();
}

void MRVSpotLight::PlaceInScene(INode* node)
{
    // The light may not be under edit, in which case the core interface stands in.
    Interface* core = m_interface ? m_interface : GetCOREInterface();
    const TimeValue t = core->GetTime();
    INode* target = core->CreateObjectNode(new MRVTarget);
    if (target)
    {
        target->SetName((std::string(node->GetName()) + ".target").c_str());
        // Bound before either node is moved, so the light aims at the target wherever the two are
        // then put.
        core->BindToTarget(node, target);
        // The record has no target point, only a direction from the light. Position (0, 0, 10)
        // with direction (0, 0, -1) puts the target at (0, 0, 9).
        target->SetNodeTM(t, Translation(P3(m_record.m_Position + m_record.m_Direction)));
    }
    node->SetNodeTM(t, Translation(P3(m_record.m_Position)));
    SetShadow(TRUE);
}

// ---- the target -------------------------------------------------------------------------

namespace
{
// Counts the runs of the initialiser in TargetCube. As the cube is static, it goes from 0 to 1 and
// stays there.
int gCubesBuilt = 0;

const Mesh& TargetCube()
{
    static const Mesh cube = []
    {
        ++gCubesBuilt;
        Mesh m;
        // The bits of the index choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Vertex 5
        // is (4, -4, 4). The face table below relies on this numbering.
        for (int i = 0; i < 8; ++i)
            m.verts.push_back(
                Point3(i & 1 ? 4.0f : -4.0f, i & 2 ? 4.0f : -4.0f, i & 4 ? 4.0f : -4.0f));
        const DWORD quads[6][4] = {{0, 2, 3, 1}, {2, 0, 4, 6}, {3, 2, 6, 7},
                                   {1, 3, 7, 5}, {0, 1, 5, 4}, {4, 5, 7, 6}};
        for (const auto& q : quads)
        {
            Face a, b;
            // Each square becomes two triangles that share the diagonal q[0] to q[2]. That is edge
            // C in both, and its flag is left out so the wireframe shows only the cube's edges.
            a.v[0] = q[0], a.v[1] = q[1], a.v[2] = q[2], a.flags = EDGE_A | EDGE_B;
            b.v[0] = q[2], b.v[1] = q[3], b.v[2] = q[0], b.flags = EDGE_A | EDGE_B;
            m.faces.push_back(a);
            m.faces.push_back(b);
        }
        return m;
    }();
    return cube;
}
} // namespace

MRVTarget::MRVTarget()
{
    // Each target gets its own copy of the shared cube.
    mesh = TargetCube();
}

int MRVTarget::Display(TimeValue t, INode* node, ViewExp* view, int)
{
    if (!node || !view)
        return 0;
    GraphicsWindow* gw = view->getGW();
    gw->setTransform(ScreenSized(t, node, view));
    gw->setRndLimits(kDrawLimits);
    Point3 colour(gw->getMaterial()->Kd.r, gw->getMaterial()->Kd.g, gw->getMaterial()->Kd.b);
    if (node->Selected())
        colour = kSelected;
    else if (INode* aiming = node->GetLookatNode())
    {
        // Only a light aiming here changes the colour. A target that another kind of object looks
        // at keeps the colour of the window's material.
        Object* object = aiming->EvalWorldState(t).obj;
        if (object && object->SuperClassID() == LIGHT_CLASS_ID)
            colour = kAimed;
    }
    gw->setColor(LINE_COLOR, colour);
    mesh.render(gw, gw->getMaterial(), nullptr, 0);
    return 0;
}

int MRVTarget::HitTest(TimeValue t, INode* node, int, int crossing, int flags, IPoint2* p,
                       ViewExp* view)
{
    return PickMesh(t, node, crossing, flags, p, view, mesh);
}

void MRVTarget::GetWorldBoundBox(TimeValue t, INode* node, ViewExp* view, Box3& box)
{
    box.Init();
    if (!node || !view)
        return;
    // The box follows the drawn size and so depends on the view: the same target has a larger
    // world box in a view that shows more of the scene.
    Matrix3 tm = ScreenSized(t, node, view);
    box = mesh.getBoundingBox(&tm);
}

void MRVTarget::GetLocalBoundBox(TimeValue t, INode* node, ViewExp* view, Box3& box)
{
    box.Init();
    if (!node || !view)
        return;
    const float s = view->GetVPWorldWidth(node->GetObjTMAfterWSM(t).GetTrans()) * kScreenScale;
    const Box3 own = mesh.getBoundingBox();
    // The cube reaches from -4 to 4, so a scale of 2 gives corners at -8 and 8.
    box += own.pmin * s;
    box += own.pmax * s;
}

void MRVTarget::GetDeformBBox(TimeValue, Box3& box, Matrix3* tm, BOOL)
{
    // The mesh at its own size, without the screen scaling, as no view is involved.
    box = mesh.getBoundingBox(tm);
}

void MRVTarget::Snap(TimeValue t, INode* node, SnapInfo* snap, IPoint2* p, ViewExp* view)
{
    constexpr float kOnPlane = 0.0001f;
    // Lower numbers are the stronger priority. Nothing is done when vertex snapping is off, with a
    // priority of 0 or less, or when a stronger kind of snap has already been found.
    if (!node || !snap || !p || !view || snap->vertPriority <= 0 ||
        snap->priority < snap->vertPriority)
        return;
    const Point3 origin = node->GetObjTMAfterWSM(t).GetTrans();
    // When snapping in a plane, the target's origin counts only if it lies on that plane, within
    // kOnPlane.
    if ((snap->snapType == SNAP_IN_PLANE || (snap->flags & SNAP_IN_PLANE_FLAG)) &&
        std::fabs((origin * snap->plane).z) > kOnPlane)
        return;
    const IPoint2 at = view->getGW()->ToScreen(origin);
    const int d = int(std::hypot(double(at.x - p->x), double(at.y - p->y)));
    // At equal priority only a closer point replaces the best one: with a best distance of 5,
    // another 5 loses and 4 wins. A stronger priority wins at any distance within the snap
    // strength.
    if (d > snap->strength || (snap->vertPriority >= snap->priority && d >= snap->bestDist))
        return;
    // All four values go together, as later candidates are compared with the priority and the
    // distance set here.
    snap->priority = snap->vertPriority;
    snap->bestWorld = origin;
    snap->bestScreen = at;
    snap->bestDist = d;
}

int MRVTarget::CubesBuilt()
{
    return gCubesBuilt;
}

// ---- class descriptors ------------------------------------------------------------------

namespace
{
// The descriptor for one light class. With build set, Create hands out a light with its parameter
// blocks ready; without it the creator has to call BuildParamBlocks.
template <class Light> class LightClassDesc : public ClassDesc
{
public:
    LightClassDesc(const char* name, Class_ID id, bool build)
        : m_name(name), m_id(id), m_build(build)
    {
    }
    int IsPublic() override { return 0; }
    void* Create(BOOL) override
    {
        auto* light = new Light;
        if (m_build)
            light->BuildParamBlocks();
        return light;
    }
    const char* ClassName() override { return m_name; }
    SClass_ID SuperClassID() override { return LIGHT_CLASS_ID; }
    Class_ID ClassID() override { return m_id; }
    const char* Category() override { return "MRV Support light"; }

private:
    const char* m_name;
    Class_ID m_id;
    bool m_build;
};

class TargetClassDesc : public ClassDesc
{
public:
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return new MRVTarget; }
    const char* ClassName() override { return "MRV Target object"; }
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    Class_ID ClassID() override { return kTargetDescClass; }
    const char* Category() override { return "MRV Support object"; }
};
} // namespace

ClassDesc* GetMRVDirLightDesc()
{
    // Static, so the host can keep the pointer. The caller does not own it.
    static LightClassDesc<MRVDirLight> desc("Directional", kDirClass, true);
    return &desc;
}

ClassDesc* GetMRVOmniLightDesc()
{
    static LightClassDesc<MRVOmniLight> desc("Omni light", kOmniDescClass, true);
    return &desc;
}

namespace
{
/// Creates a spot light and its target by a drag in a view port: the press
/// places both, the drag moves the target, the release ends the creation
/// (a release within 2 pixels of the press aborts it and leaves nothing).
class SpotCreateMode : public CommandMode, public MouseCallBack
{
public:
    // proc ends a creation by its answer. The number of points is set so high that the count does
    // not end one first.
    static constexpr int kClass = 9, kId = 0x10314, kPoints = 1000000;
    static constexpr int kShortestDrag = 2;

    int Class() override { return kClass; }
    int ID() override { return kId; }
    MouseCallBack* MouseProc(int* numPoints) override
    {
        *numPoints = kPoints;
        return this;
    }
    // Begin must have set m_ip before this, because Fresh opens the panels with it. The first
    // light exists from here on, before any click, so its values can be edited in advance.
    void EnterMode() override
    {
        RegisterNotification(Noticed, this, NOTIFY_SCENE_PRE_DELETED_NODE);
        RegisterNotification(Noticed, this, NOTIFY_SELECTIONSET_CHANGED);
        Fresh();
    }
    void ExitMode() override
    {
        // The same three arguments as in EnterMode; a registration left behind would keep calling
        // the mode after it has ended.
        UnRegisterNotification(Noticed, this, NOTIFY_SCENE_PRE_DELETED_NODE);
        UnRegisterNotification(Noticed, this, NOTIFY_SELECTIONSET_CHANGED);
        if (m_light)
            m_light->EndEditParams(m_ip, 0, nullptr);
        // With a node the light belongs to the scene and stays. Without one the mode still owns it
        // and has to free it. The panels are closed first because they refer to it.
        if (m_light && !m_lightNode)
            delete m_light;
        m_light = nullptr;
        m_lightNode = m_targetNode = nullptr;
    }
    void Begin(Interface* ip) { m_ip = ip; }

    int proc(HWND, int msg, int point, int, IPoint2 m) override
    {
        ViewExp* view = m_ip->GetActiveViewport();
        IPoint2 snapped;
        const Point3 at = view->SnapPoint(m, snapped);
        // Each viewport obtained has to be given back; the snapped point is all that is needed
        // from it.
        m_ip->ReleaseViewport(view);
        const TimeValue t = m_ip->GetTime();
        switch (msg)
        {
        case MOUSE_POINT:
            if (point == 0)
            {
                // After a finished creation the mode still holds that light, so its panels stay
                // usable. The next press gives it up to the scene and continues with a fresh one.
                if (m_lightNode)
                    LetGo();
                m_press = m;
                // From here the node owns the light that Fresh prepared, and m_lightNode marks
                // that.
                m_lightNode = m_ip->CreateObjectNode(m_light);
                Selecting(m_lightNode, 1);
                m_targetNode = m_ip->CreateObjectNode(new MRVTarget);
                m_targetNode->SetName((std::string(m_lightNode->GetName()) + ".target").c_str());
                // As in PlaceInScene, the binding comes before the moves. Both nodes start at the
                // pressed point, and the drag pulls the target away.
                m_ip->BindToTarget(m_lightNode, m_targetNode);
                m_lightNode->SetNodeTM(t, Translation(at));
                m_targetNode->SetNodeTM(t, Translation(at));
                m_light->Enable(1);
                // Added to the selection without clearing it: the light must stay selected, or
                // Noticed would take it for deselected.
                Selecting(m_targetNode, 0);
                return 1;
            }
            // A light the user took away during the drag leaves nothing to finish.
            if (!m_lightNode)
                return 0;
            // The larger of the two offsets counts. A release 1 pixel away in both directions
            // aborts; 2 pixels in one direction is enough to keep the light.
            if (std::max(std::abs(m.x - m_press.x), std::abs(m.y - m_press.y)) < kShortestDrag)
                return Abort();
            // The target can have been deleted during the drag, and Noticed then sets it to null.
            if (m_targetNode)
                m_targetNode->SetNodeTM(t, Translation(at));
            Selecting(m_lightNode, 1);
            return 0;
        case MOUSE_MOVE:
            // Before the first press there is no target yet, and a move only redraws.
            if (m_targetNode)
                m_targetNode->SetNodeTM(t, Translation(at));
            m_ip->RedrawViews(t);
            return 1;
        case MOUSE_ABORT:
            return Abort();
        default:
            return 1;
        }
    }

private:
    Interface* m_ip = nullptr;
    // Owned by the mode as long as m_lightNode is null, by the scene afterwards. ExitMode, LetGo
    // and Abort all depend on this rule.
    MRVSpotLight* m_light = nullptr;
    INode* m_lightNode = nullptr;
    INode* m_targetNode = nullptr;
    IPoint2 m_press;
    bool m_selecting = false;

    /// Selects a node of the mode's own, not heard as the user's selection.
    void Selecting(INode* node, int clear)
    {
        // Selecting a node sends the selection notification while the call runs. The flag tells
        // Noticed to ignore it.
        m_selecting = true;
        m_ip->SelectNode(node, clear);
        m_selecting = false;
    }
    /// The user deleted or deselected the new light: it stays as it is and
    /// a fresh light is prepared; a deleted target is forgotten.
    static void Noticed(void* param, NotifyInfo* info)
    {
        // The parameter is the mode that EnterMode registered.
        auto* mode = static_cast<SpotCreateMode*>(param);
        // With no node placed, neither a deletion nor a selection concerns the mode.
        if (!info || !mode->m_lightNode)
            return;
        if (info->intcode == NOTIFY_SCENE_PRE_DELETED_NODE && info->callParam == mode->m_targetNode)
            mode->m_targetNode = nullptr;
        const bool gone =
            info->intcode == NOTIFY_SCENE_PRE_DELETED_NODE && info->callParam == mode->m_lightNode;
        // The light's own state is asked for, so adding other nodes to the selection does not
        // count as deselecting it.
        const bool deselected = info->intcode == NOTIFY_SELECTIONSET_CHANGED &&
                                !mode->m_selecting && !mode->m_lightNode->Selected();
        if (gone || deselected)
            mode->LetGo();
    }
    // Closes the panels and forgets the light without deleting it, since its node owns it. Both
    // callers make sure that a node exists.
    void LetGo()
    {
        if (m_light)
            m_light->EndEditParams(m_ip, 0, nullptr);
        m_light = nullptr;
        m_lightNode = m_targetNode = nullptr;
        Fresh();
    }
    void Fresh()
    {
        // Create returns a void pointer made from an MRVSpotLight, so it must be cast back to
        // exactly that type. The old m_light is overwritten, so the caller must have given it up
        // before.
        m_light = static_cast<MRVSpotLight*>(GetMRVSpotLightDesc()->Create());
        // The spot descriptor leaves the blocks out, and the panels opened next need values to
        // show.
        m_light->BuildParamBlocks();
        m_light->BeginEditParams(m_ip, 0, nullptr);
    }
    /// The new light's panels close and both nodes go (the light with its
    /// node), so that nothing refers to the light any more.
    int Abort()
    {
        // Let go first: the mode hears of its own deletions.
        MRVSpotLight* light = m_light;
        INode* lightNode = m_lightNode;
        INode* targetNode = m_targetNode;
        m_light = nullptr;
        m_lightNode = m_targetNode = nullptr;
        // Closed while the light still exists, as deleting its node below destroys it.
        if (light)
            light->EndEditParams(m_ip, 0, nullptr);
        if (targetNode)
            m_ip->DeleteNode(targetNode, FALSE);
        if (lightNode)
            m_ip->DeleteNode(lightNode, FALSE);
        else
            delete light;
        // Redrawn after the deletions, so that the aborted light disappears from the views at
        // once.
        m_ip->RedrawViews(m_ip->GetTime());
        Fresh();
        return 0;
    }
};

class SpotClassDesc : public LightClassDesc<MRVSpotLight>
{
public:
    // The creation mode builds a spot light's blocks itself.
    SpotClassDesc() : LightClassDesc<MRVSpotLight>("Spot Light", kSpotClass, false) {}
    int BeginCreate(Interface* ip) override
    {
        // Set before the push, because entering the mode already uses the interface.
        m_mode.Begin(ip);
        ip->PushCommandMode(&m_mode);
        return TRUE;
    }
    int EndCreate(Interface* ip) override
    {
        // Pops only its own mode; if another one has been pushed on top, that one is left alone.
        if (ip->GetCommandMode() == &m_mode)
            ip->PopCommandMode();
        return TRUE;
    }

private:
    // The command stack holds a pointer to the mode. It lives in the static descriptor, so it
    // outlasts every creation.
    SpotCreateMode m_mode;
};
} // namespace

ClassDesc* GetMRVSpotLightDesc()
{
    static SpotClassDesc desc;
    return &desc;
}

ClassDesc* GetMRVTargetDesc()
{
    static TargetClassDesc desc;
    return &desc;
}

// ---- the light export -------------------------------------------------------------------

int ExportSupportLight(mix::FileMapStream& data)
{
    // The stream starts with the size of the shared block that holds the maps, then the record
    // type. The light's record, the block's name and the host light's name follow.
    std::int32_t blockSize = 0, type = 0;
    data.Seek(0, 0);
    if (!data.ReadInt32(blockSize) || !data.ReadInt32(type) || type != kLightRecordType)
        return 0;
    // Back to just after the size, so the record is read from its type field on.
    data.Seek(4, 0);
    // The kind of light is known only once the record has been read, so it is read into a spot
    // light first. That object is then either used as it is or serves only to pass on its record.
    auto spot = std::make_unique<MRVSpotLight>();
    spot->ReadLinkRecord(data);
    if (data.Failed())
        return 0;
    std::unique_ptr<MRVBaseLight> light;
    switch (spot->Record().m_LightType)
    {
    case 0:
        light = std::make_unique<MRVOmniLight>();
        break;
    case 1:
        light = std::make_unique<MRVDirLight>();
        break;
    default:
        light = std::move(spot);
        break;
    }
    // Still set only when another kind of light was made; the default case has moved it away,
    // record included.
    if (spot)
        light->SetRecord(spot->Record());
    Interface* core = GetCOREInterface();
    // Without the blocks ApplyLinkSettings further down would have no effect.
    light->BuildParamBlocks();
    light->m_interface = core;
    mix::CString blockName, nodeName;
    // The two names have to be read in this order. The block's name is required, while a missing
    // node name only means that no host light is looked up.
    data.ReadString(blockName);
    data.ReadString(nodeName);
    if (!core || !blockName || blockSize <= 0)
        return 0;
    mix::FileMapStream block(nullptr, mix::FileMapStream::OpenShared, std::uint32_t(blockSize),
                             blockName.get());
    if (block.Create() != mix::FileMapStream::NoError)
        return 0;
    block.Seek(0, 0);
    // Null when the block holds no usable map; the light is then still placed, but casts no
    // shadows.
    light->SetShadowMaps(ReadShadowMaps(block, light->IsSpot() != FALSE));
    int previous = -1;
    if (light->ReplacesHostLight() && nodeName)
        if (INode* host = core->GetINodeByName(nodeName.get()))
        {
            // Frames to ticks: at 30 frames a second a frame is 160 ticks, so frame 10 is
            // evaluated at 1600.
            const TimeValue t = light->Record().m_FirstFrame * GetTicksPerFrame();
            if (auto* hostLight = AsLight(host->EvalWorldState(t).obj))
            {
                // Read before the light is switched off, so that RemoveAllLights can restore it.
                // previous stays -1 when there is nothing to restore.
                previous = hostLight->GetUseLight();
                hostLight->SetUseLight(0);
            }
        }
    MRVBaseLight* placed = light.get();
    INode* node = core->CreateObjectNode(placed);
    if (!node)
        return 0;
    // Given up only now that the node holds the light. On the return above, the pointer still
    // frees it.
    light.release();
    // Placing uses m_interface, so it has to come before EndEditParams, which clears it.
    placed->PlaceInScene(node);
    placed->ApplyLinkSettings(core->GetTime());
    core->SelectNode(node);
    // Closes any panels that selecting the node has opened, and ends the use of the interface set
    // by hand above.
    placed->EndEditParams(core, 0, nullptr);
    // What RemoveAllLights needs later: the node, the light, the host light's old state and its
    // name, empty if there was none.
    MRVBaseLight::Registry().push_back(
        SupportLightRecord{node, placed, previous, nodeName ? nodeName.get() : ""});
    return 1;
}
