// The Liaison atmospheric and its class descriptor.
#include "hostlink/max/MRVComm25.h"

#include "hostlink/max/LiaisonPanels.h"
#include "hostlink/max/MRV_MAX_Interface.h"
#include "hostlink/max/MaxLinkGlobals.h"
#include "hostlink/max/MaxRenderInterface.h"
#include "hostlink/mix/ImageStreams.h"

#include "base/CLog.h"
#include "base/GDynamicLinkLibrary.h"
#include "math/GClippingHalfSpace.h"
#include "math/GClippingVolume.h"
#include "platform/kernel.h"
#include "platform/windows_ui.h"
#include "render/A_Buffer.h"

#include <cstring>
#include <string>

namespace
{
constexpr unsigned kClassNameKey = 0x20002;
constexpr const char* kDefaultName = "Lodestar";
constexpr SClass_ID kAtmosphericSuperClass = 0x1010;
constexpr float kByteTop = 255.0f;
// Averages three transparency channels into one number: (0.2, 0.5, 0.8) counts as 0.5.
constexpr float kThird = 0.33333334f;
constexpr DWORD kBlockVersion = 2;
/// The messages after which the open panels update their names.
constexpr RefMessage kNodeNamed = 0x20, kNameChanged = 0xF7;

Vector3D ToVector(const Point3& p)
{
    return Vector3D(p.x, p.y, p.z);
}

/// The instance once it is in use, and how many users it has.
struct Users
{
    // Guards both fields below. It is not recursive, so code that holds it must not call GetCreate
    // or DeleteThis.
    std::mutex lock;
    MRVComm25* instance = nullptr;
    int count = 0;
} g_users;

void TraceUsers(const char* operation, int users)
{
    MaxLinkTrace((std::string(operation) + ", users " + std::to_string(users)).c_str());
}

class MRVComm25ClassDesc : public ClassDesc
{
public:
    int IsPublic() override { return 1; }
    // Hands out the address of a static object, so whoever receives it must end its use with
    // DeleteThis and never with delete.
    void* Create(BOOL) override { return &MRVComm25::GetCreate(); }
    const char* ClassName() override { return MRVComm25::Name(); }
    SClass_ID SuperClassID() override { return kAtmosphericSuperClass; }
    Class_ID ClassID() override { return Class_ID(0x7B3A1DF0, 0x73C22D1A); }
    const char* Category() override { return ""; }
};
} // namespace

ClassDesc* MRVComm25Desc()
{
    static MRVComm25ClassDesc desc;
    return &desc;
}

const char* MRVComm25::Name()
{
    // The static string keeps its own copy of the text, so the returned pointer stays valid
    // between calls. Liaison entries in the scene are recognised by comparing with this name.
    static const std::string name =
        GVersionInfo::getVersionInfo(kClassNameKey, kDefaultName).c_str();
    return name.c_str();
}

MRVComm25::MRVComm25()
{
    // Setting the reference reaches SetReference, so the attempt to connect happens inside this
    // constructor, before GetCreate has recorded the instance.
    MakeRefByID(FOREVER, 0, CreateParameterBlock(nullptr, 0, kBlockVersion));
}

MRVComm25::~MRVComm25()
{
    // Has to be called here: once this destructor has ended, SetReference no longer resolves to
    // this class and the link would not be told that the block is gone.
    DeleteAllRefsFromMe();
}

RefTargetHandle MRVComm25::GetReference(int i)
{
    return i == 0 ? m_block : nullptr;
}

void MRVComm25::SetReference(int i, RefTargetHandle target)
{
    MaxLinkTrace("MRVComm25::SetReference");
    if (i == 0)
        m_block = static_cast<IParamBlock*>(target);
    // The state is compared with the link's own, so setting the same block twice neither connects
    // nor disconnects a second time.
    MRV_MAX_Interface& link = TheMaxInterface();
    if (m_block && !link.IsConnected())
        link.Connect(false);
    else if (!m_block && link.IsConnected())
        link.Disconnect();
}

RefResult MRVComm25::NotifyRefChanged(Interval, RefTargetHandle, PartID&, RefMessage message)
{
    MaxLinkTrace("MRVComm25::NotifyRefChanged");
    switch (message)
    {
    case kNodeNamed:
    case kNameChanged:
        LiaisonPanelsUpdateNames();
        return REF_SUCCEED;
    case REFMSG_CHANGE:
        if (m_dialog)
            m_dialog->InvalidateMaps();
        return REF_SUCCEED;
    case REFMSG_GET_PARAM_NAME:
    case REFMSG_GET_PARAM_DIM:
        return REF_STOP;
    default:
        return REF_SUCCEED;
    }
}

EffectParamDlg* MRVComm25::CreateParamDialog(IRendParams* ip)
{
    MaxLinkTrace("MRVComm25::CreateParamDialog");
    // Remembered so that NotifyRefChanged can redraw its maps. SetDialog(nullptr) has to follow
    // when the dialog closes, or the next change would use a dead pointer.
    m_dialog = new MRVComm25ParamDlg(this, ip);
    return m_dialog;
}

bool MRVComm25::CheckAtmpspheric()
{
    MaxLinkTrace("MRVComm25::CheckAtmpspheric");
    Interface* core = GetCOREInterface();
    if (!core)
        return true;
    auto liaison = [&](int i)
    {
        Atmospheric* a = core->GetAtmospheric(i);
        return a && std::strcmp(a->GetName(), Name()) == 0;
    };
    // Stays -1 when the list has no Liaison, and the second loop then deletes nothing.
    int last = -1;
    for (int i = 0; i < core->NumAtmospheric(); ++i)
        if (liaison(i))
            last = i;
    // Runs downwards because a deletion moves the later entries up. With Liaisons at 0, 2 and 4,
    // last is 4; entries 2 and then 0 go, and the indices still to be visited keep their meaning.
    for (int i = core->NumAtmospheric() - 1; i >= 0; --i)
        if (i != last && liaison(i))
        {
            MessageBoxA(core->GetMAXHWnd(), "Can't add more then one liaison", kDefaultName,
                        MB_OK | MB_ICONERROR);
            core->DeleteAtmosphere(i);
        }
    return true;
}

MRVComm25& MRVComm25::GetCreate()
{
    // Built on the first call, ended as the library unloads.
    static MRVComm25 made;
    // The first call records the instance with this 1; later calls replace it by the raised count.
    // The object is built before the lock is taken, so a slow connection attempt in the
    // constructor does not hold the lock.
    int users = 1;
    {
        std::lock_guard<std::mutex> held(g_users.lock);
        if (g_users.instance)
            users = ++g_users.count;
        else
            g_users.instance = &made, g_users.count = users;
    }
    TraceUsers("MRVComm25::GetCreate", users);
    return made;
}

MRVComm25& MRVComm25::Get()
{
    {
        std::lock_guard<std::mutex> held(g_users.lock);
        if (g_users.instance)
            return *g_users.instance;
    }
    // Called only after the lock above has been released, since GetCreate takes the same mutex.
    return GetCreate();
}

void MRVComm25::DeleteThis()
{
    int users = 0;
    {
        std::lock_guard<std::mutex> held(g_users.lock);
        users = --g_users.count;
    }
    TraceUsers("MRVComm25::DeleteThis", users);
}

// The link and the streams are borrowed, not owned: they must outlive the rendering that shades
// through them. It has to be called before RenderBegin, which does nothing without a link.
void MRVComm25::SetMode(MaxRenderInterface& link, int mode, mix::ZBF_ImageStream* depth,
                        mix::ABF_ImageStream* coverage)
{
    m_link = &link;
    m_mode = mode;
    m_depth = depth;
    m_coverage = coverage;
}

// Touches the effects RenderBegin collected and no others, so one the user had switched off is
// never switched on here.
void MRVComm25::EnableMarked(bool on)
{
    for (Atmospheric* a : m_marked)
        on ? a->ClearAFlag(kDisabled) : a->SetAFlag(kDisabled);
}

int MRVComm25::RenderBegin(TimeValue t, ULONG flags)
{
    MaxLinkTrace("MRVComm25::RenderBegin");
    // In a rendering that is not for the application the other effects are neither collected nor
    // disabled, and the renderer runs them as usual.
    if (!m_link || !m_link->m_RenderInProgress.load())
        return 1;
    m_marked.clear();
    if (Interface* core = GetCOREInterface())
        for (int i = 0; i < core->NumAtmospheric(); ++i)
            if (Atmospheric* a = core->GetAtmospheric(i); a && a != this &&
                                                          std::strcmp(a->GetName(), Name()) != 0 &&
                                                          !a->TestAFlag(kDisabled))
                m_marked.push_back(a);
    // The effects begin while still enabled and are disabled afterwards, so that from here on they
    // run only through this object.
    for (Atmospheric* a : m_marked)
        a->RenderBegin(t, flags);
    EnableMarked(false);
    return 1;
}

void MRVComm25::Update(TimeValue t, Interval& valid)
{
    MaxLinkTrace("MRVComm25::Update");
    if (!m_link || !m_link->m_RenderInProgress.load())
        return;
    EnableMarked(true);
    for (Atmospheric* a : m_marked)
        a->Update(t, valid);
    EnableMarked(false);
    // Replaces whatever longer validity the effects reported: the result holds for time t alone.
    valid = Interval(t, t);
    m_lastUpdate = t;
    // Forgets the remembered band row, so the next BandRowOf searches the table again.
    m_slot = -1;
}

int MRVComm25::RenderEnd(TimeValue t)
{
    MaxLinkTrace("MRVComm25::RenderEnd");
    if (!m_link || !m_link->m_RenderInProgress.load())
        return 1;
    // The effects stay enabled after this, as the user had them. It has to come before the next
    // RenderBegin, which passes over effects that are still disabled.
    EnableMarked(true);
    for (Atmospheric* a : m_marked)
        a->RenderEnd(t);
    m_marked.clear();
    return 1;
}

void MRVComm25::ShadeMarked(ShadeContext& sc, const Point3& p0, const Point3& p1, Color& color,
                            Color& trans, BOOL isBG)
{
    // Each effect works on the colour and transparency the one before it left, in the order of the
    // scene's list. The caller enables the effects first.
    for (Atmospheric* a : m_marked)
        a->Shade(sc, p0, p1, color, trans, isBG);
}

void MRVComm25::Shade(ShadeContext& sc, const Point3& p0, const Point3& p1, Color& color,
                      Color& trans, BOOL isBG)
{
    // Taken before anything else because shading shares the remembered row, the position in the
    // depth stream and the effects' disabled flags.
    std::lock_guard<std::mutex> serial(m_shading);
    if (!m_link || !m_link->m_RenderInProgress.load())
        return;
    try
    {
        if (sc.ScreenCoord().x == 0 && sc.ScreenCoord().y == 0)
            MaxLinkTrace("Shade start");
        // Another mode leaves colour and transparency as they came.
        if (m_mode == 3)
            ShadeDepth(sc, p0, p1, color, trans, isBG);
        else if (m_mode == mix::MXC_RenderData::kABufferFormat)
            ShadeCoverage(sc, p0, p1, color, trans, isBG);
    }
    catch (...)
    {
        // The exception ends here and is only logged, so it does not travel into the renderer that
        // called.
        if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
            CLog::output("ERROR! MRVComm25::Shade at (%d,%d) throws exception", sc.ScreenCoord().x,
                         sc.ScreenCoord().y);
    }
}

bool MRVComm25::Clipped(const Point3& p0, const Point3& p1, Point3& q0, Point3& q1, Color& color,
                        Color& trans) const
{
    const mix::MXC_RenderData& request = m_link->Request();
    // clip_segment shortens the segment in place, so it works on copies. q0 and q1 are set only
    // when the result is true; without a half-space they equal p0 and p1.
    Vector3D a = ToVector(p0), b = ToVector(p1);
    if (request.m_Clipping.getCount() > 0 && !request.m_Clipping.at(0)->clip_segment(a, b))
    {
        color = Color();
        trans = Color(1.0f, 1.0f, 1.0f);
        return false;
    }
    q0 = ToMaxPoint(a);
    q1 = ToMaxPoint(b);
    return true;
}

/// The scene's effects on the depth stretches the application's samples
/// leave free.
class MRVComm25ExternalAtmosphere : public A_Buffer::A_ExternalAtmosphere
{
public:
    MRVComm25ExternalAtmosphere(ShadeContext& sc, MRVComm25& owner, const Point3& c0,
                                const Point3& c1, double k, double origin, BOOL isBG)
        : m_sc(sc), m_owner(owner), m_c0(c0), m_c1(c1), m_k(k), m_origin(origin), m_isBG(isBG)
    {
    }
    GFColor apply(const GFColor& color, float& coverage, float zNear, float zFar) const override
    {
        const Point3 from = At(zNear), to = At(zFar);
        // The effects work with transparency, the caller with coverage. Coverage 0.25 goes in as
        // 0.75; if the effects halve that to 0.375, coverage returns as 0.625.
        const float t = 1.0f - coverage;
        Color shaded(color.red, color.green, color.blue);
        Color trans(t, t, t);
        m_owner.ShadeMarked(m_sc, from, to, shaded, trans, m_isBG);
        coverage = 1.0f - (trans.r + trans.g + trans.b) * kThird;
        return GFColor(shaded.r, shaded.g, shaded.b);
    }

private:
    /// The point of the segment at the application's depth d.
    Point3 At(float d) const
    {
        // Undoes the depth conversion in ShadeCoverage. With k 2 and origin 5, depth 10 becomes z
        // = -30, and -30 gives 10 again there.
        const double z = 0.0 - (double(d) + m_origin) * m_k;
        // A segment whose ends have the same z would divide by zero; it takes x and y from its
        // first end.
        const double f = m_c1.z == m_c0.z ? 0.0 : (z - m_c0.z) / (double(m_c1.z) - m_c0.z);
        return Point3(float(m_c0.x + f * (m_c1.x - m_c0.x)), float(m_c0.y + f * (m_c1.y - m_c0.y)),
                      float(z));
    }
    ShadeContext& m_sc;
    MRVComm25& m_owner;
    Point3 m_c0, m_c1;
    double m_k;
    double m_origin;
    BOOL m_isBG;
};

/// Where the application's depths start, in its units: its view plane,
/// which a perspective request's target gives (a parallel camera stands
/// there already).
double DepthOriginOf(const mix::MXC_RenderData& request, double k)
{
    return request.m_Perspective ? (request.m_ViewPlaneCentre - request.m_Eye).length() / k : 0.0;
}

int MRVComm25::BandRowOf(int y)
{
    MaxRenderInterface& link = *m_link;
    // The remembered row is checked against its line, since a row can have been given to another
    // line meanwhile.
    if (m_slot >= 0 && link.RowLine(m_slot) == y)
        return m_slot;
    for (int row = 0; row < link.FilledRows(); ++row)
        if (link.RowLine(row) == y)
            return m_slot = row;
    const int slot = link.NextRow();
    // The row is entered and the event published before the request goes out, because the answer
    // arrives on the link thread and may come before the wait begins.
    link.m_RowTable[slot] = y;
    // Manual reset and not signalled at first: once set it stays set, so an answer that precedes
    // the wait is not lost.
    HANDLE arrived = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    link.m_LineEvent = arrived;
    const bool came =
        link.RequestABufferLine(y) && WaitForSingleObject(arrived, LinkBound()) == WAIT_OBJECT_0;
    // Withdrawn before the handle is closed, so that a later reader of m_LineEvent does not pick
    // up a closed handle.
    link.m_LineEvent = nullptr;
    CloseHandle(arrived);
    if (!came)
    {
        // The application did not send the line: the rendering is cancelled.
        link.m_RowTable[slot] = -1;
        // ShadeCoverage returns at once when this is set, so the samples that follow do not each
        // wait out the bound.
        link.m_Cancel = 1;
        return -1;
    }
    link.Band()->applyHLine(slot);
    return m_slot = slot;
}

void MRVComm25::ShadeCoverage(ShadeContext& sc, const Point3& p0, const Point3& p1, Color& color,
                              Color& trans, BOOL isBG)
{
    if (!m_link->Band() || m_link->m_Cancel.load())
        return;
    const mix::MXC_RenderData& request = m_link->Request();
    // Screen position to image position: with m_Raster[2] at 100, screen column 130 is image
    // column 30. Samples outside the image are left unchanged.
    const int x = sc.ScreenCoord().x - request.m_Raster[2];
    const int y = sc.ScreenCoord().y - request.m_Raster[3];
    if (x < 0 || y < 0 || x >= request.m_Width || y >= request.m_Height)
        return;
    const int slot = BandRowOf(y);
    if (slot < 0)
        return;
    // 3ds Max units per unit of the application: a depth times k is in scene units, a scene length
    // over k in the application's.
    const double k = double(request.m_UnitScale) / GetMasterScale(UNITS_METERS);
    Point3 q0, q1;
    if (!Clipped(p0, p1, q0, q1, color, trans))
        return;
    const Point3 c0 = sc.PointTo(q0, 0), c1 = sc.PointTo(q1, 0);
    float a = (trans.r + trans.g + trans.b) * kThird;
    const double origin = DepthOriginOf(request, k);
    // Camera z falls with distance, hence the change of sign, while these depths grow from the
    // application's view plane.
    const float zNear = float(0.0 - c0.z / k - origin), zFar = float(0.0 - c1.z / k - origin);
    const MRVComm25ExternalAtmosphere adapter(sc, *this, c0, c1, k, origin, isBG);
    // Enabled just for this call, because lookAt reaches the effects through the adapter.
    EnableMarked(true);
    const GFColor result = m_link->Band()->lookAt(x, slot, GFColor(color.r, color.g, color.b), a,
                                                  zNear, zFar, &adapter);
    EnableMarked(false);
    color = Color(result.red, result.green, result.blue);
    // One transparency comes back for the three channels, so a tinted one leaves as grey.
    trans = Color(a, a, a);
}

void MRVComm25::ShadeDepth(ShadeContext& sc, const Point3& p0, const Point3& p1, Color& color,
                           Color& trans, BOOL isBG)
{
    if (!m_depth)
        return;
    const mix::MXC_RenderData& request = m_link->Request();
    const int x = sc.ScreenCoord().x - request.m_Raster[2];
    const int y = sc.ScreenCoord().y - request.m_Raster[3];
    const double k = double(request.m_UnitScale) / GetMasterScale(UNITS_METERS);
    mix::ZBF_Pixel sample;
    if (!m_depth->SeekToPixel(x, y) || !m_depth->ReadRecord(sample))
        return;
    const double dz = double(sample.depth) * k;
    Point3 q0, q1;
    if (!Clipped(p0, p1, q0, q1, color, trans))
        return;
    const Point3 c0 = sc.PointTo(q0, 0), c1 = sc.PointTo(q1, 0);
    EnableMarked(true);
    // Strictly between the ends, so the division below cannot be by zero. From -10 to -50 with a
    // sample at -30, f is 0.5. A sample elsewhere is not applied, and the effects run over the
    // whole clipped segment.
    if (double(c1.z) < dz && dz < double(c0.z))
    {
        const Color applied(sample.red / kByteTop, sample.green / kByteTop, sample.blue / kByteTop);
        // The stream's fourth byte is the transparency, 255 - alpha.
        const float t = sample.transparency / kByteTop;
        const double f = (dz - c0.z) / (double(c1.z) - c0.z);
        const Point3 split(float(c0.x + f * (c1.x - c0.x)), float(c0.y + f * (c1.y - c0.y)),
                           float(dz));
        Color nearColour = applied;
        Color nearTrans(t, t, t);
        // The near stretch starts from the sample's own colour and transparency, so the effects in
        // front of it act on it. It ends at the sample, not at the background, hence FALSE.
        ShadeMarked(sc, q0, split, nearColour, nearTrans, FALSE);
        ShadeMarked(sc, split, q1, color, trans, isBG);
        // The far stretch shows through the near one: near 0.2 with transparency 0.5 over far 0.6
        // gives 0.5. This must precede the line for trans, which reuses nearTrans with the far
        // transparency.
        color = Color(nearColour.r + nearTrans.r * color.r, nearColour.g + nearTrans.g * color.g,
                      nearColour.b + nearTrans.b * color.b);
        trans = Color(nearTrans.r * trans.r, nearTrans.g * trans.g, nearTrans.b * trans.b);
    }
    else
        ShadeMarked(sc, q0, q1, color, trans, isBG);
    EnableMarked(false);
}
