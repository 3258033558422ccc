// The Liaison atmospheric and its class descriptor.
#include "hostlink/max/MRVComm25.h"

#include "hostlink/max/MRV_MAX_Interface.h"
#include "hostlink/max/MaxLinkGlobals.h"
#include "hostlink/max/MaxRenderInterface.h"
#include "hostlink/mix/ImageStreams.h"

#include "base/CLog.h"
#include "base/GDynamicLinkLibrary.h"
#include "math/GClippingHalfSpace.h"
#include "math/GClippingVolume.h"

#include <cstring>
#include <string>

namespace
{
constexpr unsigned kClassNameKey = 0x20002;
constexpr const char* kDefaultName = "Lodestar";
constexpr SClass_ID kAtmosphericSuperClass = 0x1010;
constexpr float kByteTop = 255.0f;

Vector3D ToVector(const Point3& p)
{
    return Vector3D(p.x, p.y, p.z);
}

class MRVComm25ClassDesc : public ClassDesc
{
public:
    int IsPublic() override { return 1; }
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
    static const std::string name =
        GVersionInfo::getVersionInfo(kClassNameKey, kDefaultName).c_str();
    return name.c_str();
}

MRVComm25& MRVComm25::GetCreate()
{
    static MRVComm25* instance = []
    {
        static MRVComm25 made;
        // Made with its parameters, it connects without asking.
        if (!TheMaxInterface().IsConnected())
            TheMaxInterface().Connect(false);
        return &made;
    }();
    return *instance;
}

void MRVComm25::SetMode(MaxRenderInterface& link, int mode, mix::ZBF_ImageStream* depth,
                        mix::ABF_ImageStream* coverage)
{
    m_link = &link;
    m_mode = mode;
    m_depth = depth;
    m_coverage = coverage;
}

void MRVComm25::EnableMarked(bool on)
{
    for (Atmospheric* a : m_marked)
        on ? a->ClearAFlag(kDisabled) : a->SetAFlag(kDisabled);
}

int MRVComm25::RenderBegin(TimeValue t, ULONG flags)
{
    MaxLinkTrace("MRVComm25::RenderBegin");
    if (!m_link || !m_link->m_RenderInProgress.load())
        return 1;
    m_marked.clear();
    if (Interface* core = GetCOREInterface())
        for (int i = 0; i < core->NumAtmospheric(); ++i)
            if (Atmospheric* a = core->GetAtmospheric(i); a && a != this &&
                                                          std::strcmp(a->GetName(), Name()) != 0 &&
                                                          !a->TestAFlag(kDisabled))
                m_marked.push_back(a);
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
    valid = Interval(t, t);
    m_lastUpdate = t;
}

int MRVComm25::RenderEnd(TimeValue t)
{
    MaxLinkTrace("MRVComm25::RenderEnd");
    if (!m_link || !m_link->m_RenderInProgress.load())
        return 1;
    EnableMarked(true);
    for (Atmospheric* a : m_marked)
        a->RenderEnd(t);
    m_marked.clear();
    return 1;
}

void MRVComm25::ShadeMarked(ShadeContext& sc, const Point3& p0, const Point3& p1, Color& color,
                            Color& trans, BOOL isBG)
{
    for (Atmospheric* a : m_marked)
        a->Shade(sc, p0, p1, color, trans, isBG);
}

void MRVComm25::Shade(ShadeContext& sc, const Point3& p0, const Point3& p1, Color& color,
                      Color& trans, BOOL isBG)
{
    std::lock_guard<std::mutex> serial(m_shading);
    if (!m_link || !m_link->m_RenderInProgress.load())
        return;
    try
    {
        if (m_mode == 3)
            ShadeDepth(sc, p0, p1, color, trans, isBG);
    }
    catch (...)
    {
        if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
            CLog::output("ERROR! MRVComm25::Shade at (%d,%d) throws exception", sc.ScreenCoord().x,
                         sc.ScreenCoord().y);
    }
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
    Vector3D a = ToVector(p0), b = ToVector(p1);
    if (request.m_Clipping.getCount() > 0 && !request.m_Clipping.at(0)->clip_segment(a, b))
    {
        color = Color();
        trans = Color(1.0f, 1.0f, 1.0f);
        return;
    }
    const Point3 q0 = ToMaxPoint(a), q1 = ToMaxPoint(b);
    const Point3 c0 = sc.PointTo(q0, 0), c1 = sc.PointTo(q1, 0);
    EnableMarked(true);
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
        ShadeMarked(sc, q0, split, nearColour, nearTrans, FALSE);
        ShadeMarked(sc, split, q1, color, trans, isBG);
        color = Color(nearColour.r + nearTrans.r * color.r, nearColour.g + nearTrans.g * color.g,
                      nearColour.b + nearTrans.b * color.b);
        trans = Color(nearTrans.r * trans.r, nearTrans.g * trans.g, nearTrans.b * trans.b);
    }
    else
        ShadeMarked(sc, q0, q1, color, trans, isBG);
    EnableMarked(false);
}
