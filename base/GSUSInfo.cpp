#include "base/GSUSInfo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace
{
const SUSUnit kUnits[] = {
    {SUSUnit::Millimetres, SUSUnit::Metric, "Millimeters", true, 0.001},
    {SUSUnit::Centimetres, SUSUnit::Metric, "Centimeters", true, 0.01},
    {SUSUnit::Metres, SUSUnit::Metric, "Meters", true, 1.0},
    {SUSUnit::Kilometres, SUSUnit::Metric, "Kilometers", true, 1000.0},
    {SUSUnit::Inches, SUSUnit::US, "Inches", true, 0.0254},
    {SUSUnit::Feet, SUSUnit::US, "Feet", true, 0.3048},
    {SUSUnit::Yards, SUSUnit::US, "Yards", true, 0.9144},
    {SUSUnit::Miles, SUSUnit::US, "Miles", true, 1609.344},
    {SUSUnit::Generic, 0, "Generic Units", true, 1.0},
};
const int kUnitCount = int(sizeof kUnits / sizeof *kUnits);

// Constant-initialised, so usable from any static initialiser.
struct State
{
    GSUSInfo::SUSInfo info;
    GSUSInfo::SUSViewInfo view;
    SUSUnit::Unit importUnit = SUSUnit::Metres;
    double importRatio = 1.0;
};
constinit State gState;

double UnitMetres(SUSUnit::Unit id)
{
    const SUSUnit* u = GSUSInfo::atID(id);
    return u ? u->metres : 1.0;
}

// A ratio that cannot be used counts as 1.
double SaneRatio(double r)
{
    return (std::isfinite(r) && r > 0) ? r : 1.0;
}

struct ScaledObjects
{
    std::recursive_mutex lock;
    std::vector<GScaledObject*> list;
};

ScaledObjects& TheScaledObjects()
{
    static ScaledObjects* objects = new ScaledObjects; // lives until the process ends
    return *objects;
}
} // namespace

// --- input scales of streams --------------------------------------------------

struct ThreadScales;

struct GStreamScale
{
    explicit GStreamScale(double start, ThreadScales* made) : factor(start), home(made) {}
    std::atomic<double> factor;
    // One for the stream, one for its frame on the list of the thread that
    // made it (while it is there).
    std::atomic<int> refs{2};
    std::atomic<bool> closed{false};
    ThreadScales* home;
    GStreamScaleFrame frame{this, nullptr};
};

namespace
{
void Release(GStreamScale* scale)
{
    if (scale->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete scale;
}

// The frame a stream's scale has from its making: it holds a reference.
bool Owning(const GStreamScaleFrame* frame)
{
    return frame == &frame->scale->frame;
}
} // namespace

// The thread's frames, innermost first, and its own scale for lengths read
// outside any stream.
struct ThreadScales
{
    GStreamScaleFrame* top = nullptr;
    double own = 1.0;

    ~ThreadScales()
    {
        for (GStreamScaleFrame* f = top; f;)
        {
            GStreamScaleFrame* below = f->below;
            if (Owning(f))
                Release(f->scale);
            f = below;
        }
        top = nullptr;
    }

    // The innermost scale; frames of streams closed on other threads are
    // let go on the way.
    GStreamScale* current()
    {
        while (top && Owning(top) && top->scale->closed.load(std::memory_order_acquire))
        {
            GStreamScale* gone = top->scale;
            top = top->below;
            Release(gone);
        }
        return top ? top->scale : nullptr;
    }

    // Takes a frame out wherever it stands; false when it is not there.
    bool unlink(GStreamScaleFrame* frame)
    {
        for (GStreamScaleFrame** at = &top; *at; at = &(*at)->below)
            if (*at == frame)
            {
                *at = frame->below;
                return true;
            }
        return false;
    }
};

namespace
{
thread_local ThreadScales t_scales;
}

GStreamScale* streamscale::Open()
{
    ThreadScales& thread = t_scales;
    const GStreamScale* enclosing = thread.current();
    auto* scale = new GStreamScale(enclosing ? Factor(enclosing) : thread.own, &thread);
    scale->frame.below = thread.top;
    thread.top = &scale->frame;
    return scale;
}

void streamscale::Close(GStreamScale* scale)
{
    if (!scale)
        return;
    scale->closed.store(true, std::memory_order_release);
    ThreadScales& thread = t_scales;
    // On another thread the frame stays until its own thread lets it go.
    if (scale->home == &thread && thread.unlink(&scale->frame))
        Release(scale);
    Release(scale);
}

double streamscale::Factor(const GStreamScale* scale)
{
    return scale->factor.load(std::memory_order_relaxed);
}

void streamscale::Set(GStreamScale* scale, double unitInMetres)
{
    scale->factor.store(SaneRatio(unitInMetres) / GSUSInfo::Scale(), std::memory_order_relaxed);
}

GStreamScaleReading::GStreamScaleReading(GStreamScale* scale) : m_frame{scale, nullptr}
{
    ThreadScales& thread = t_scales;
    m_frame.below = thread.top;
    thread.top = &m_frame;
}

GStreamScaleReading::~GStreamScaleReading()
{
    t_scales.unlink(&m_frame);
}

double GSUSInfo::InputScale()
{
    ThreadScales& thread = t_scales;
    const GStreamScale* scale = thread.current();
    return scale ? streamscale::Factor(scale) : thread.own;
}

void GSUSInfo::InputScale(double unitInMetres)
{
    ThreadScales& thread = t_scales;
    if (GStreamScale* scale = thread.current())
        streamscale::Set(scale, unitInMetres);
    else
        thread.own = SaneRatio(unitInMetres) / Scale();
}

double GSUSInfo::Scale()
{
    return UnitMetres(gState.info.unit) * SaneRatio(gState.info.ratio);
}

double GSUSInfo::GetViewScale(bool* fractional)
{
    const SUSViewInfo& v = gState.view;
    double metres;
    switch (v.view)
    {
    case ViewMetric:
        metres = UnitMetres(v.metric);
        break;
    case ViewCustom:
        metres = UnitMetres(v.custom) * SaneRatio(v.customRatio);
        break;
    case ViewUS:
        metres = UnitMetres(v.british) * SaneRatio(v.britishRatio);
        break;
    default:
        if (fractional)
            *fractional = false;
        return 1.0;
    }
    if (fractional)
        *fractional = v.view == ViewUS && v.fractional;
    return metres / Scale();
}

GSUSInfo::SUSInfo GSUSInfo::GetInfo()
{
    return gState.info;
}

void GSUSInfo::GetInfo(SUSInfo& info)
{
    info = gState.info;
}

void GSUSInfo::GetInfo(SUSUnit::Unit& unit, double& ratio, bool& convert)
{
    unit = gState.info.unit;
    ratio = gState.info.ratio;
    convert = gState.info.convert;
}

void GSUSInfo::SetInfo(const SUSInfo& info)
{
    double before = Scale();
    gState.info = info;
    double after = Scale();
    if (before == after)
        return;
    ScaledObjects& objects = TheScaledObjects();
    std::lock_guard<std::recursive_mutex> guard(objects.lock);
    // Objects may come and go while they are told.
    std::vector<GScaledObject*> snapshot = objects.list;
    for (GScaledObject* o : snapshot)
        if (std::find(objects.list.begin(), objects.list.end(), o) != objects.list.end())
            o->scale_changed(before, after);
}

void GSUSInfo::SetInfo(SUSUnit::Unit unit, double ratio, bool convert)
{
    SetInfo(SUSInfo(unit, ratio, convert));
}

GSUSInfo::SUSViewInfo GSUSInfo::GetViewInfo()
{
    return gState.view;
}

void GSUSInfo::GetViewInfo(SUSViewInfo& info)
{
    info = gState.view;
}

void GSUSInfo::SetViewInfo(const SUSViewInfo& info)
{
    gState.view = info;
}

void GSUSInfo::SetViewInfo(View view, SUSUnit::Unit metric, SUSUnit::Unit british,
                           double britishRatio, bool fractional, SUSUnit::Unit custom,
                           double customRatio)
{
    SetViewInfo(SUSViewInfo(view, metric, british, britishRatio, fractional, custom, customRatio));
}

int GSUSInfo::getCount()
{
    return kUnitCount;
}

const SUSUnit& GSUSInfo::at(int i)
{
    return kUnits[std::clamp(i, 0, kUnitCount - 1)];
}

const SUSUnit* GSUSInfo::atID(int id)
{
    for (const SUSUnit& u : kUnits)
        if (u.id == id)
            return &u;
    return nullptr;
}

SUSUnit::Unit GSUSInfo::DefaultImportUnits()
{
    return gState.importUnit;
}

void GSUSInfo::DefaultImportUnits(SUSUnit::Unit unit)
{
    gState.importUnit = unit;
}

double GSUSInfo::DefaultImportRatio()
{
    return gState.importRatio;
}

void GSUSInfo::DefaultImportRatio(double ratio)
{
    gState.importRatio = ratio;
}

double GSUSInfo::ImportScale()
{
    return UnitMetres(gState.importUnit) * SaneRatio(gState.importRatio);
}

bool GSUSInfo::Convert()
{
    return gState.info.convert;
}

// --- GScaledObject ----------------------------------------------------------------

GScaledObject::GScaledObject()
{
    ScaledObjects& objects = TheScaledObjects();
    std::lock_guard<std::recursive_mutex> guard(objects.lock);
    objects.list.push_back(this);
}

GScaledObject::GScaledObject(const GScaledObject&) : GScaledObject() {}

GScaledObject::~GScaledObject()
{
    ScaledObjects& objects = TheScaledObjects();
    std::lock_guard<std::recursive_mutex> guard(objects.lock);
    objects.list.erase(std::remove(objects.list.begin(), objects.list.end(), this),
                       objects.list.end());
}

void GScaledObject::scale_changed(double, double) {}
