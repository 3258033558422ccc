// Units of measure. Lengths are held in one internal unit; the system unit
// says how many metres that is, the view settings how lengths are shown,
// and the input scale by how much lengths read from a stream or a foreign
// file are multiplied.
#pragma once

/// One unit of the unit table.
struct SUSUnit
{
    enum Unit : int
    {
        Generic = 0,
        Millimetres = 48,
        Centimetres = 49,
        Metres = 50,
        Kilometres = 51,
        Inches = 60,
        Feet = 61,
        Yards = 62,
        Miles = 63,
    };
    enum Flags : unsigned
    {
        US = 0x100,
        Metric = 0x200,
    };

    Unit id;
    unsigned flags;
    const char* name;
    /// Shown in unit lists.
    bool offered;
    /// Metres in one unit (1 for generic units).
    double metres;
};

class GSUSInfo
{
public:
    enum View : int
    {
        ViewMetric = 0,
        ViewCustom = 1,
        ViewUS = 2,
        ViewGeneric = 3,
    };

    /// The system unit: one internal unit is `ratio` times `unit`.
    struct SUSInfo
    {
        SUSUnit::Unit unit = SUSUnit::Metres;
        double ratio = 1.0;
        /// Foreign files are converted on import and export.
        bool convert = false;

        SUSInfo() = default;
        SUSInfo(SUSUnit::Unit u, double r, bool c) : unit(u), ratio(r), convert(c) {}
        /// The record form (unit, 0, ratio, convert, 0); the two zeros are
        /// reserved.
        SUSInfo(SUSUnit::Unit u, int, double r, bool c, int) : unit(u), ratio(r), convert(c) {}
        bool operator==(const SUSInfo& o) const
        {
            return unit == o.unit && ratio == o.ratio && convert == o.convert;
        }
        bool operator!=(const SUSInfo& o) const { return !(*this == o); }
    };

    /// How lengths are shown.
    struct SUSViewInfo
    {
        View view = ViewMetric;
        SUSUnit::Unit metric = SUSUnit::Metres;
        SUSUnit::Unit british = SUSUnit::Feet;
        double britishRatio = 1.0;
        bool fractional = false;
        SUSUnit::Unit custom = SUSUnit::Metres;
        double customRatio = 1.0;

        SUSViewInfo() = default;
        SUSViewInfo(View v, SUSUnit::Unit m, SUSUnit::Unit b, double br, bool f, SUSUnit::Unit c,
                    double cr)
            : view(v), metric(m), british(b), britishRatio(br), fractional(f), custom(c),
              customRatio(cr)
        {
        }
        bool operator==(const SUSViewInfo& o) const
        {
            return view == o.view && metric == o.metric && british == o.british &&
                   britishRatio == o.britishRatio && fractional == o.fractional &&
                   custom == o.custom && customRatio == o.customRatio;
        }
        bool operator!=(const SUSViewInfo& o) const { return !(*this == o); }
    };

    /// The factor applied to lengths read (file units to internal units):
    /// the input scale of the stream being read on this thread (see
    /// GStreamScale), else the thread's own, 1 at start.
    static double InputScale();
    /// Declares the unit of the lengths about to be read, in metres:
    /// InputScale() then answers unitInMetres / Scale(). With the default
    /// system unit (metres, ratio 1) it is the value given. It changes the
    /// scale InputScale() answers, and no other.
    static void InputScale(double unitInMetres);
    /// Metres per internal unit: the system unit times its ratio.
    static double Scale();
    /// Displayed value = internal value / view scale. `fractional` (when not
    /// null) tells whether US-standard values are shown as fractions.
    static double GetViewScale(bool* fractional = nullptr);

    static SUSInfo GetInfo();
    static void GetInfo(SUSInfo& info);
    static void GetInfo(SUSUnit::Unit& unit, double& ratio, bool& convert);
    /// Sets the system unit; a change of Scale() notifies every GScaledObject.
    static void SetInfo(const SUSInfo& info);
    static void SetInfo(SUSUnit::Unit unit, double ratio, bool convert);

    static SUSViewInfo GetViewInfo();
    static void GetViewInfo(SUSViewInfo& info);
    static void SetViewInfo(const SUSViewInfo& info);
    static void SetViewInfo(View view, SUSUnit::Unit metric, SUSUnit::Unit british,
                            double britishRatio, bool fractional, SUSUnit::Unit custom,
                            double customRatio);

    /// The unit table.
    static int getCount();
    static const SUSUnit& at(int i);
    /// The unit of an identifier, null when there is none.
    static const SUSUnit* atID(int id);

    /// The unit and ratio foreign files are assumed to use on import.
    static SUSUnit::Unit DefaultImportUnits();
    static void DefaultImportUnits(SUSUnit::Unit unit);
    static double DefaultImportRatio();
    static void DefaultImportRatio(double ratio);
    /// Metres per file unit of the import defaults, for InputScale(double).
    static double ImportScale();
    /// Automatic conversion on import and export (the system unit's flag).
    static bool Convert();
};

/// The input scale of one input stream. Each stream carries its own, so
/// that two threads reading two files, or a file reading one embedded in
/// it, never see each other's. A new stream's scale starts from the one its
/// thread reads with at that moment (an enclosing stream's, else the
/// thread's own). GSUSInfo::InputScale answers and sets the scale of the
/// thread's innermost stream: the one made last and still open, or one
/// whose object record is being read (GStreamScaleReading). A stream may be
/// closed on another thread than the one that made it.
struct GStreamScale;
struct GStreamScaleFrame
{
    GStreamScale* scale;
    GStreamScaleFrame* below;
};
namespace streamscale
{
/// A new stream's scale, innermost on this thread until it is closed.
GStreamScale* Open();
void Close(GStreamScale* scale);
double Factor(const GStreamScale* scale);
/// As GSUSInfo::InputScale(double), for this scale.
void Set(GStreamScale* scale, double unitInMetres);
} // namespace streamscale

/// While it lives, the stream's scale is the innermost one of the thread.
class GStreamScaleReading
{
public:
    explicit GStreamScaleReading(GStreamScale* scale);
    ~GStreamScaleReading();
    GStreamScaleReading(const GStreamScaleReading&) = delete;
    GStreamScaleReading& operator=(const GStreamScaleReading&) = delete;

private:
    GStreamScaleFrame m_frame;
};

/// Lengths read while it lives are in the unit given (see
/// GSUSInfo::InputScale); the input scale from before comes back at its end,
/// so that a reading leaves none behind for the next.
class GInputScaleScope
{
public:
    explicit GInputScaleScope(double unitInMetres) : m_saved(GSUSInfo::InputScale())
    {
        GSUSInfo::InputScale(unitInMetres);
    }
    ~GInputScaleScope() { GSUSInfo::InputScale(m_saved * GSUSInfo::Scale()); }
    GInputScaleScope(const GInputScaleScope&) = delete;
    GInputScaleScope& operator=(const GInputScaleScope&) = delete;

private:
    double m_saved;
};

/// A value with a length dimension: `power` 1 for lengths, 2 for areas...
template <class T, int power = 1> class TGSNumber
{
public:
    TGSNumber() = default;
    TGSNumber(T value) : m_value(value) {}
    operator T() const { return m_value; }
    T value() const { return m_value; }
    int getPower() const { return power; }
    /// The value in display units: divided by the view scale to the power.
    double view_value() const
    {
        double s = GSUSInfo::GetViewScale();
        double v = double(m_value);
        for (int i = 0; i < power; ++i)
            v /= s;
        for (int i = 0; i > power; --i)
            v *= s;
        return v;
    }

private:
    T m_value = T();
};

/// An object told when the scene unit scale changes.
class GScaledObject
{
public:
    GScaledObject();
    GScaledObject(const GScaledObject&);
    GScaledObject& operator=(const GScaledObject&) { return *this; }
    virtual ~GScaledObject();
    /// Called after Scale() changed from oldScale to newScale.
    virtual void scale_changed(double oldScale, double newScale);
};
