#include "SurfOnRiverSurface.h"
#include "RiverSurface.h"
#include "RiverWarnings.h"
#include "RiverWizard.h"
#include "VevuzModule.h"
#include "VevuzResource.h"

#include "animation/MovieController.h"
#include "base/CLog.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/MsgBox.h"
#include "image/GTools.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "scene3d/ExternalObjectModifier.h"

#include <algorithm>
#include <cmath>
#include <numbers>

G_IMPLEMENT_META(SurfOnRiverSurface, RiverSurfaceModifier, &g_hVevuzModule)

namespace
{
constexpr double kSurfPi = std::numbers::pi;
// Below this a divisor or a length counts as none.
constexpr double kSurfTiny = 1e-12;
// Changes of the angular frequency or the azimuth that ask for a rebuild.
constexpr double kSurfAngleStep = 0.01;
// The phase where the crest's front starts to lean, and the middle of the
// leaning part.
constexpr double kSurfLeanStart = 0.1667;
constexpr double kSurfLeanMiddle = (kSurfLeanStart + 1.0) / 2.0;
// The sharp crest's scale: 0.45 (1 - 0.1667)^2, which peaks it at 5/9.
constexpr double kSurfSharpScale = 0.3124750005;
// The dull crest's peak.
constexpr double kSurfDullPeak = 0.56;
// Weights below this leave a vertex alone, and fronts below it are quiet.
constexpr double kSurfQuiet = 0.01;
// The amplitude swings over nine waves.
constexpr double kSurfSwingWaves = 9.0;
constexpr int kSurfFrontOffsets = 10;
// More harmonics than a record may hold.
constexpr int32_t kMaxHarmonics = 4096;

// Binds the surf to rivers.
GModifierRegistrator gSurfOnRivers(&SurfOnRiverSurface::gMetaClass_, &RiverSurface::gMetaClass_,
                                   false);

// phi wrapped into [-pi, pi).
double SurfWrapped(double phi)
{
    return phi - 2 * kSurfPi * std::floor((phi + kSurfPi) / (2 * kSurfPi));
}

// The unit direction of v, or none.
Vector2D SurfUnit(const Vector2D& v)
{
    const double n = std::hypot(v.x, v.y);
    return n < kSurfTiny ? Vector2D(0, 0) : Vector2D(v.x / n, v.y / n);
}
} // namespace

SurfOnRiverSurface::SurfOnRiverSurface()
    : m_angularFrequency(2 * kSurfPi / 30.0),
      m_lastComputedFrame((MovieController::Get() ? MovieController::Get()->getFirstFrame() : 0) -
                          1),
      m_ampVarTrack(
          *this, "SurfOnRiverSurface_m_AmplVar_track",
          TrackAccessors<&SurfOnRiverSurface::get_amp_var, &SurfOnRiverSurface::set_amp_var>()),
      m_averageAmpTrack(*this, "SurfOnRiverSurface_m_AverageAmplitude_track",
                        TrackAccessors<&SurfOnRiverSurface::get_average_amp,
                                       &SurfOnRiverSurface::set_average_amp>()),
      m_breakersAppearTrack(*this, "SurfOnRiverSurface_m_BreakersAppear_track",
                            TrackAccessors<&SurfOnRiverSurface::get_breakers_appear,
                                           &SurfOnRiverSurface::set_breakers_appear>()),
      m_overturnTrack(*this, "SurfOnRiverSurface_m_OverturnWave_track",
                      TrackAccessors<&SurfOnRiverSurface::get_overturn_dist,
                                     &SurfOnRiverSurface::set_overturn_dist>()),
      m_frontWidthTrack(*this, "SurfOnRiverSurface_m_FrontWidth_track",
                        TrackAccessors<&SurfOnRiverSurface::get_front_width,
                                       &SurfOnRiverSurface::set_front_width>()),
      m_quietWidthTrack(*this, "SurfOnRiverSurface_m_QuietWidth_track",
                        TrackAccessors<&SurfOnRiverSurface::get_quiet_width,
                                       &SurfOnRiverSurface::set_quiet_width>()),
      m_wizard(new SurfWizard(this))
{
}

SurfOnRiverSurface::~SurfOnRiverSurface() = default;

int SurfOnRiverSurface::need_attach(const GMetaClass& objectClass)
{
    return objectClass.isKindOf(GMetaClass::FindByName("SeaSurface")) ? 0 : 1;
}

RiverSurface* SurfOnRiverSurface::bind_river()
{
    if (!get_river())
        set_river(owner_river());
    return get_river();
}

template <class T> void SurfOnRiverSurface::change(T& field, T value)
{
    RiverSurface* river = bind_river();
    if (field != value && river)
        river->set_mesh_changed();
    field = value;
}

void SurfOnRiverSurface::set_average_amp(double amplitude)
{
    change(m_averageAmp, amplitude);
}

void SurfOnRiverSurface::set_amp_var(double variation)
{
    change(m_ampVar, variation);
}

void SurfOnRiverSurface::set_wave_length(double length)
{
    change(m_waveLength, length);
}

void SurfOnRiverSurface::set_front_width(double width)
{
    change(m_frontWidth, width);
}

void SurfOnRiverSurface::set_quiet_width(double width)
{
    change(m_quietWidth, width);
}

void SurfOnRiverSurface::set_breakers_appear(double fraction)
{
    change(m_breakersAppear, fraction);
}

void SurfOnRiverSurface::set_overturn_dist(double fraction)
{
    change(m_overturnDist, fraction);
}

void SurfOnRiverSurface::set_wave_decay_factor(double factor)
{
    change(m_waveDecayFactor, factor);
}

void SurfOnRiverSurface::set_garm_number(int harmonics)
{
    change(m_garmNumber, int32_t(harmonics));
}

void SurfOnRiverSurface::set_random_seed(int seed)
{
    change(m_randomSeed, int32_t(seed));
}

void SurfOnRiverSurface::set_wave_form(int form)
{
    change(m_waveForm, int32_t(form));
}

void SurfOnRiverSurface::set_overturn_wave_flag(int flag)
{
    change(m_overturnWaveFlag, int32_t(flag));
}

void SurfOnRiverSurface::set_wave_period(double frames)
{
    RiverSurface* river = bind_river();
    if (!(frames >= kSurfTiny))
        return;
    const double omega = 2 * kSurfPi / frames;
    if (river && std::fabs(omega - m_angularFrequency) > kSurfAngleStep)
        river->set_mesh_changed();
    m_angularFrequency = omega;
}

void SurfOnRiverSurface::set_azimuth(double degrees)
{
    RiverSurface* river = bind_river();
    const double radians = degrees * kSurfPi / 180.0;
    if (river && std::fabs(radians - m_azimuth) > kSurfAngleStep)
        river->set_mesh_changed();
    m_azimuth = radians;
}

double SurfOnRiverSurface::get_wave_period() const
{
    return 2 * kSurfPi / m_angularFrequency;
}

double SurfOnRiverSurface::get_azimuth() const
{
    return m_azimuth * 180.0 / kSurfPi;
}

void SurfOnRiverSurface::rescale(double factor)
{
    if (factor > kSurfTiny)
        m_angularFrequency /= factor;
}

int SurfOnRiverSurface::valid()
{
    RiverSurface* river = bind_river();
    if (!river)
        return 0;
    if (!river->get_land())
        river->setDefaultLandscape();
    if (river->get_land())
        return 1;
    RiverWarnings::Warn(*river, IDS_VEVUZ_NO_LANDSCAPE);
    return 0;
}

// --- the wave's shape -------------------------------------------------------------------------

double SurfOnRiverSurface::get_horizontal_displacement(double u) const
{
    switch (m_waveForm)
    {
    case kSharpWave:
        return (u - kSurfLeanStart) * (1 - u) / kSurfSharpScale;
    case kDullWave:
        if (u <= kSurfLeanMiddle)
        {
            const double s = (u - kSurfLeanStart) / (kSurfLeanMiddle - kSurfLeanStart);
            return kSurfDullPeak * (3 * s * s - 2 * s * s * s);
        }
        if (u <= 1)
        {
            const double t = (1 - u) / (1 - kSurfLeanMiddle);
            return kSurfDullPeak * (2 * t - t * t);
        }
        return 0;
    default:
        return 0;
    }
}

double SurfOnRiverSurface::get_hor_vert_shift(double u)
{
    const double a = 1 - u * u;
    return -0.5 * a * a;
}

double SurfOnRiverSurface::get_amplitude_modulation(double x, double c)
{
    const double c4 = c * c * c * c;
    return c4 + x * x * x * (4 - 3 * x) * (1 - c4);
}

double SurfOnRiverSurface::get_wave_decay(double f, double h2, double j) const
{
    const double d = j >= 0 ? 1 - f : f;
    return d >= h2 ? 1 / ((d - h2) * m_waveDecayFactor + 1) : 1;
}

bool SurfOnRiverSurface::compute_fourier_coeff()
{
    const int n = std::max(0, int(m_garmNumber));
    m_a.assign(size_t(n) + 1, 0.0);
    m_b.assign(size_t(n) + 1, 0.0);
    RiverSurface* river = get_river();
    const double lr = river ? river->getAverageLength() : 0;
    if (m_frontWidth > lr || n == 0)
        return false;
    const double p = std::min(m_frontWidth + m_quietWidth, lr);
    if (p < kSurfTiny)
        return false;
    m_a[0] = m_frontWidth / p;
    for (int i = 1; i <= n; ++i)
    {
        const double theta = 2 * kSurfPi * i * m_frontWidth / p;
        m_a[size_t(i)] = std::sin(theta) / (i * kSurfPi);
        m_b[size_t(i)] = (1 - std::cos(theta)) / (i * kSurfPi);
    }
    return true;
}

double SurfOnRiverSurface::get_front_amplitude(double t) const
{
    if (m_a.empty())
        return 1;
    double sum = m_a[0];
    for (size_t i = 1; i < m_a.size(); ++i)
        sum += m_a[i] * std::cos(double(i) * t) + m_b[i] * std::sin(double(i) * t);
    return sum < kSurfQuiet ? 0 : sum;
}

int SurfOnRiverSurface::get_front_number(double phi)
{
    const double turns = std::floor((phi + kSurfPi) / (2 * kSurfPi));
    const long n = -long(turns);
    return int(((n % kSurfFrontOffsets) + kSurfFrontOffsets) % kSurfFrontOffsets);
}

Vector2D SurfOnRiverSurface::get_normal_to_bank(double m, double w)
{
    RiverSurface* river = get_river();
    CubicSpline& left = river->get_left_spline();
    CubicSpline& right = river->get_right_spline();
    const int i0 = left.interval(w, 0), i1 = right.interval(w, 0);
    if (m < 0.5 && i0 >= 1)
    {
        const Vector3D d = left.get_point(i0 - 1) - left.get_point(i0);
        return Vector2D(-d.y, d.x);
    }
    if (m > 0.5 && i1 >= 1)
    {
        const Vector3D d = right.get_point(i1) - right.get_point(i1 - 1);
        return Vector2D(-d.y, d.x);
    }
    return Vector2D(0, 0);
}

void SurfOnRiverSurface::set_constants()
{
    RiverSurface* river = get_river();
    const double s = std::sin(m_azimuth), c = std::cos(m_azimuth);
    const double k0 = m_waveLength > kSurfTiny ? 2 * kSurfPi / m_waveLength : 0;
    const Matrix3D local = river->make_local();
    const Vector3D turned = local * Vector3D(-s * k0, c * k0, 0) - local * Vector3D();
    const Vector2D unit = SurfUnit(Vector2D(turned.x, turned.y));
    m_k = Vector2D(unit.x * k0, unit.y * k0);
    m_axis = Vector3D(unit.x, unit.y, 0) * (-m_waveLength / 2);
    const double period = std::min(river->getAverageLength(), m_frontWidth + m_quietWidth);
    m_frontQ = period > kSurfTiny ? 2 * kSurfPi / period : 0;
    Math::SetRand(m_randomSeed);
    for (double& offset : m_frontOffsets)
        offset = Math::Rand() * period;
}

bool SurfOnRiverSurface::surf(long frame, int nx, int ny)
{
    RiverSurface* river = get_river();
    if (!river || nx < 2 || ny < 2 || river->get_vertices_count() < long(nx) * ny)
        return false;
    set_constants();
    const double h1 = (m_breakersAppear - m_overturnDist) / 2;
    const double h2 = (m_overturnDist + m_breakersAppear) / 2;
    const double dir = river->check_directions();
    const bool finite = compute_fourier_coeff();
    const double width = river->getAverageWidth();
    if (!(width >= kSurfTiny))
        return false;
    const Vector2D kUnit = SurfUnit(m_k);
    // The shores' normals depend only on the row and the side: per row the
    // wave's angle to the normal (B') and the cosine J, for the left side,
    // the right side and the middle column.
    struct BankAngles
    {
        double b, j;
    };
    std::vector<std::array<BankAngles, 3>> banks(static_cast<size_t>(ny));
    for (int j = 0; j < ny; ++j)
    {
        const double w = double(j) / (ny - 1);
        const double sides[3] = {0.0, 1.0, 0.5};
        for (int side = 0; side < 3; ++side)
        {
            const Vector2D bank = get_normal_to_bank(sides[side], w);
            const Vector2D n(dir * bank.x, dir * bank.y);
            double b = n ^ m_k;
            if (b > kSurfPi / 2)
                b = kSurfPi - b;
            const Vector2D nUnit = SurfUnit(n);
            banks[size_t(j)][size_t(side)] = {b, kUnit.x * nUnit.x + kUnit.y * nUnit.y};
        }
    }
    GString progress;
    progress.loadString(g_hVevuzModule, IDS_VEVUZ_SURF_PROGRESS);
    int shown = -1;
    for (int i = 0; i < nx; ++i)
    {
        if (GTools::InterruptedByKey())
        {
            MsgBox::put_information();
            return false;
        }
        const int percent = i * 100 / nx;
        if (percent != shown)
            MsgBox::put_information(progress.c_str(), shown = percent, 1, 1);
        const double m = double(i) / (nx - 1);
        const size_t side = m < 0.5 ? 0 : m > 0.5 ? 1 : 2;
        for (int j = 0; j < ny; ++j)
        {
            const long v = long(j) * nx + i;
            Vector3D p = river->ivector(v);
            const double phi = m_k.x * p.x + m_k.y * p.y - m_angularFrequency * double(frame);
            double a = m_averageAmp + m_ampVar * std::cos(phi / kSurfSwingWaves);
            const double u = SurfWrapped(phi) / kSurfPi;
            const BankAngles& bank = banks[size_t(j)][side];
            const double e = u * m_waveLength * std::cos(bank.b) * 0.5 / width;
            const double nearer = m < 0.5 ? m : 1 - m;
            const double f = std::clamp(nearer + e, 0.0, 1.0);
            const double jdot = bank.j;
            const double k = f < m_overturnDist && m_overturnDist > kSurfTiny
                                 ? get_amplitude_modulation(f / m_overturnDist, jdot)
                                 : 1;
            const double decay = get_wave_decay(f, h2, jdot);
            if (k * decay < kSurfQuiet)
                continue;
            double front = 1;
            a *= k * decay;
            if (finite)
            {
                const double r = p.x * std::cos(m_azimuth) + p.y * std::sin(m_azimuth);
                front = get_front_amplitude((r + m_frontOffsets[size_t(get_front_number(phi))]) *
                                            m_frontQ);
                a *= front;
            }
            p.z += a * (1 + std::cos(phi)) / 2;
            if (f > m_breakersAppear || jdot > -kSurfTiny)
            {
                river->ivector(v) = p;
                continue;
            }
            const double q = f > h2 && std::fabs(h1) > kSurfTiny ? (m_breakersAppear - f) / h1 : 1;
            const double rr = q * front;
            p += m_axis * (get_hor_vert_shift(u) * rr);
            if (u < -kSurfLeanStart)
            {
                river->ivector(v) = p;
                continue;
            }
            if (u > kSurfLeanStart)
            {
                const double shift = get_horizontal_displacement(u);
                p += m_axis * (shift * shift * rr);
            }
            if (!(m_overturnWaveFlag && f < h2 && u > 0 && u <= 0.5 && front > kSurfQuiet))
            {
                river->ivector(v) = p;
                continue;
            }
            const Vector3D pivot = Vector3D(p.x, p.y, 0) + m_axis * u + Vector3D(0, 0, a / 2);
            const Vector3D turnAxis = m_axis * Vector3D(0, 0, 1);
            double angle = 2 * u * (0.5 - u) * front * kSurfPi;
            if (f > m_overturnDist && std::fabs(h1) > kSurfTiny)
            {
                const double g = 1 - (f - m_overturnDist) / h1;
                angle *= g * g;
            }
            if (turnAxis.length() > kSurfTiny)
                p = Matrix3D::rot(pivot, turnAxis, angle) * p;
            river->ivector(v) = p;
        }
    }
    MsgBox::put_information();
    return true;
}

void SurfOnRiverSurface::do_apply()
{
    if (!valid())
        return;
    RiverSurface* river = get_river();
    int nx = 0, ny = 0;
    river->getNxNyNumber(nx, ny);
    MovieController* movie = MovieController::Get();
    const long frame = movie ? movie->getCurrentFrame() : 0;
    if (surf(frame, nx, ny))
        m_lastComputedFrame = frame;
}

// --- the record -------------------------------------------------------------------------------

void SurfOnRiverSurface::write(opstream& os)
{
    ExternalObjectModifier::write(os);
    os.writeByte(kRecordVersion);
    RiverSurfaceModifier::write(os);
    os << m_azimuth << m_averageAmp << m_ampVar << m_angularFrequency << m_waveLength
       << m_breakersAppear << m_overturnDist;
    os.writeDWord(uint32_t(m_overturnWaveFlag));
    os << m_frontWidth << m_quietWidth;
    os.writeDWord(uint32_t(m_randomSeed));
    os.writeDWord(uint32_t(m_garmNumber));
    // The wet sand comes with its own class.
    os.writeStreamablePointer(nullptr, false);
    os.writeDWord(uint32_t(m_waveForm));
    os << m_ampVarTrack << m_averageAmpTrack << m_breakersAppearTrack << m_overturnTrack
       << m_frontWidthTrack << m_quietWidthTrack;
    os.writeStreamablePointer(m_wizard.get(), false);
    os << m_waveDecayFactor;
}

void SurfOnRiverSurface::read(ipstream& is)
{
    ExternalObjectModifier::read(is);
    int v = is.readByte();
    if (v > kRecordVersion)
    {
        if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
            CLog::output("A surf record of version %d is read as version %d", v,
                         int(kRecordVersion));
        v = kRecordVersion;
    }
    if (v > 7)
        RiverSurfaceModifier::read(is);
    const double scale = GSUSInfo::InputScale();
    auto readDouble = [&is]
    {
        double x = 0;
        is >> x;
        is.checkFinite({x});
        return x;
    };
    // Lengths are kept scaled: one that overflows would be written back
    // unreadable.
    auto readLength = [&]
    {
        const double x = readDouble() * scale;
        is.checkFinite({x});
        return x;
    };
    m_azimuth = readDouble();
    m_averageAmp = readLength();
    m_ampVar = readLength();
    m_angularFrequency = readDouble();
    m_waveLength = readLength();
    m_breakersAppear = readDouble();
    m_overturnDist = readDouble();
    m_overturnWaveFlag = int32_t(is.readDWord());
    m_frontWidth = readLength();
    m_quietWidth = readLength();
    m_randomSeed = int32_t(is.readDWord());
    m_garmNumber = int32_t(is.readDWord());
    if (m_garmNumber < 0 || m_garmNumber > kMaxHarmonics || !(m_angularFrequency > kSurfTiny))
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    if (v >= 1)
    {
        // A reference to the wet sand, which lives under the landscape.
        is.readPointer();
    }
    if (v <= 1)
    {
        m_breakersAppear = 0.2;
        m_overturnDist = 0.1;
    }
    if (v >= 3)
        m_waveForm = int32_t(is.readDWord());
    if (v >= 4)
        is >> m_ampVarTrack >> m_averageAmpTrack >> m_breakersAppearTrack >> m_overturnTrack >>
            m_frontWidthTrack >> m_quietWidthTrack;
    if (v >= 5)
        if (auto* wizard = is.readOwnedPointer<SurfWizard>())
        {
            m_wizard.reset(wizard);
            m_wizard->set_surf(this);
        }
    if (v == 6)
    {
        is.readPointer();
        is.readDWord();
    }
    if (v >= 7)
        m_waveDecayFactor = readDouble();
    is.check();
}
