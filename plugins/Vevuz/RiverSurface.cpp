#include "RiverSurface.h"

#include "VevuzModule.h"

#include "animation/MovieController.h"
#include "base/CLog.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/SimpleSpline.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/terrain/ZMatrix.h"

#include <algorithm>
#include <cmath>

G_IMPLEMENT_META(RiverSurface, Emulated3DSMesh, &g_hVevuzModule)

namespace
{
// The speed profile across the channel: still at both shores, fastest in
// the middle.
constexpr double kProfileTension = 1.5;
// Records before version 5 kept the time scale in frames per second.
constexpr double kOldFramesPerSecond = 30.0;
// Records before version 11 kept the ripple amplitude eight times larger.
constexpr double kOldAmplitudeScale = 0.125;
constexpr double kMaxSmoothing = 1.0;
// New records show the ripples in shaders; before version 13, in the mesh.
constexpr int kRipplesInMesh = 0;

std::unique_ptr<SimpleSpline, GStreamableDestroyer> DefaultProfile()
{
    std::unique_ptr<SimpleSpline, GStreamableDestroyer> profile(new SimpleSpline(3));
    profile->set_point(0, 0.0, 0.0);
    profile->set_point(1, 0.5, 1.0);
    profile->set_point(2, 1.0, 0.0);
    profile->set_tension(kProfileTension);
    profile->coeff();
    return profile;
}

int32_t ReadInt(ipstream& is)
{
    return int32_t(is.readDWord());
}

double ReadNumber(ipstream& is)
{
    double v = 0.0;
    is >> v;
    is.checkFinite({v});
    return v;
}
} // namespace

RiverSurface::RiverSurface() : m_speedProfile(DefaultProfile())
{
    setDefaultFlowParameters();
}

RiverSurface::RiverSurface(StreamableInit init) : Emulated3DSMesh(init), m_speedProfile(DefaultProfile())
{
    setDefaultFlowParameters();
}

RiverSurface::~RiverSurface() = default;

void RiverSurface::setDefaultFlowParameters()
{
    m_time = 0.0;
    m_useMovieCtrl = true;
    m_maxSpeed = 0.8;
    m_ripplesAmp = 0.1;
    m_ripplesPeriod = 30.0;
    m_xWaveLength = 5.0;
    m_yWaveLength = 4.0;
    m_ripplesSmoothing = 0.1;
    m_perturbationsType = 1;
    m_randomSeed = 2718282;
    m_riverMeshStep = 15.0;
    m_splineSegments = 30;
}

ZMatrix* RiverSurface::get_land() const
{
    return m_land.get();
}

void RiverSurface::set_land(ZMatrix* land)
{
    m_land = land;
}

Area* RiverSurface::get_land_area() const
{
    return m_landArea.get();
}

void RiverSurface::set_land_area(Area* area)
{
    m_landArea = area;
}

ProjectableBrokenLine3D* RiverSurface::get_left_shore() const
{
    return m_leftShore.get();
}

ProjectableBrokenLine3D* RiverSurface::get_right_shore() const
{
    return m_rightShore.get();
}

double RiverSurface::get_time() const
{
    if (m_useMovieCtrl)
        if (const MovieController* controller = MovieController::Get())
            return controller->getCurrentProcTime();
    return m_time;
}

template <class T> void RiverSurface::change(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    m_meshChanged = true;
}

void RiverSurface::set_max_speed(double speed)
{
    change(m_maxSpeed, speed);
}

void RiverSurface::set_ripples_amp(double amplitude)
{
    change(m_ripplesAmp, amplitude);
}

void RiverSurface::set_ripples_period(double period)
{
    change(m_ripplesPeriod, period);
}

void RiverSurface::set_x_wave_length(double length)
{
    change(m_xWaveLength, length);
}

void RiverSurface::set_y_wave_length(double length)
{
    change(m_yWaveLength, length);
}

void RiverSurface::set_random_seed(int seed)
{
    change(m_randomSeed, seed);
}

void RiverSurface::set_river_mesh_step(double step)
{
    if (m_riverMeshStep == step)
        return;
    m_riverMeshStep = step;
    set_shore_changed();
}

void RiverSurface::rescale(double factor)
{
    m_maxSpeed /= factor;
    m_ripplesPeriod *= factor;
}

bool RiverSurface::gl_list_enabled(RendererType type)
{
    return type == RendererType::OpenGL;
}

void RiverSurface::get_heights_range(float& min, float& max)
{
    min = max = 0.0f;
    const long n = n_vertices();
    if (n <= 0 || n_triangles() <= 0)
        return;
    double lo = vector(0).z, hi = lo;
    for (long i = 1; i < n; ++i)
    {
        lo = std::min(lo, vector(i).z);
        hi = std::max(hi, vector(i).z);
    }
    min = float(lo);
    max = float(hi);
}

void RiverSurface::go_to_frame(long frame, GAnimationTrack::Field field)
{
    m_meshChanged = true;
    Emulated3DSMesh::go_to_frame(frame, field);
}

void RiverSurface::write(opstream& os)
{
    os.writeByte(kRecordVersion);
    RenderableObject::write(os);
    os << m_riverMeshStep << m_maxSpeed << m_ripplesAmp << m_ripplesPeriod << m_ripplesSmoothing;
    os.writeDWord(uint32_t(m_randomSeed));
    os.writePointer(m_landArea.get());
    os.writeDWord(uint32_t(m_reservedWord));
    os.writePointer(m_leftShore.get());
    os.writePointer(m_rightShore.get());
    os.writePointer(m_land.get());
    os.writeDWord(uint32_t(m_splineSegments));
    os.writeDWord(uint32_t(m_levelOfDetails));
    os << m_frameRate;
    os.writeDWord(uint32_t(m_leftForward));
    os.writeDWord(uint32_t(m_rightForward));
    os.writeDWord(uint32_t(m_invisibleFlag));
    os.writeDWord(m_autoDetails ? 1u : 0u);
    os.writeStreamablePointer(m_speedProfile.get(), false);
    os.writeDWord(uint32_t(m_perturbationsType));
    os << m_xWaveLength << m_yWaveLength;
}

void RiverSurface::read(ipstream& is)
{
    const int v = is.readByte();
    if (v > kRecordVersion && CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
        CLog::output("A river record of version %d is read as version %d", v, int(kRecordVersion));
    if (v >= 1)
        RenderableObject::read(is);
    else
    {
        Emulated3DSMesh::read(is);
        calculate_smoothed_normals();
    }
    const double scale = GSUSInfo::InputScale();
    if (v < 3)
    {
        ReadNumber(is);
        ReadNumber(is);
    }
    const double step = ReadNumber(is) * scale;
    if (!(step > 0.0))
        throw InvalidPStream_Exception(GString().format("A river with a mesh step of %g", step));
    m_riverMeshStep = step;
    if (v < 3)
        for (int i = 0; i < 3; ++i)
            is.readDWord();
    m_maxSpeed = ReadNumber(is) * scale;
    m_ripplesAmp = ReadNumber(is) * scale;
    m_ripplesPeriod = ReadNumber(is);
    if (v < 12)
    {
        const double fastest = ReadNumber(is);
        m_speedProfile->set_point(1, fastest, 1.0);
        m_speedProfile->coeff();
    }
    m_ripplesSmoothing = ReadNumber(is);
    m_randomSeed = ReadInt(is);
    if (v < 11)
    {
        m_ripplesAmp *= kOldAmplitudeScale;
        m_ripplesSmoothing = std::min(m_ripplesSmoothing, kMaxSmoothing);
    }
    m_landArea = is.readPointer<Area>();
    if (v < 3)
        is.readDWord();
    m_reservedWord = ReadInt(is);
    is.check();
    if (v < 2)
        return;
    m_leftShore = is.readPointer<ProjectableBrokenLine3D>();
    m_rightShore = is.readPointer<ProjectableBrokenLine3D>();
    m_land = is.readPointer<ZMatrix>();
    m_splineSegments = ReadInt(is);
    if (v > 3)
    {
        m_levelOfDetails = ReadInt(is);
        m_frameRate = v < 6 ? double(ReadInt(is)) : ReadNumber(is);
    }
    if (v > 4)
    {
        m_leftForward = ReadInt(is);
        m_rightForward = ReadInt(is);
    }
    else
        m_frameRate *= 1.0 / kOldFramesPerSecond;
    if (v > 7)
        m_invisibleFlag = ReadInt(is);
    if (v > 9)
        m_autoDetails = is.readDWord() != 0;
    if (v > 11)
    {
        SimpleSpline* profile = is.readOwnedPointer<SimpleSpline>();
        if (!profile)
            throw InvalidPStream_Exception("A river record without its speed profile");
        m_speedProfile.reset(profile);
    }
    if (v > 12)
    {
        m_perturbationsType = ReadInt(is);
        m_xWaveLength = ReadNumber(is);
        m_yWaveLength = ReadNumber(is);
    }
    else
        m_perturbationsType = kRipplesInMesh;
    is.check();
    finish_read();
}

void RiverSurface::finish_read()
{
    // The river does not appear in environment maps.
    exclude_from_environment();
}
