// MTime: a time of Maya's, in a unit. The stand-in keeps one unit, the
// frame of its user interface (film, 24 a second).
#pragma once

class MTime
{
public:
    enum Unit
    {
        kFilm = 6,
    };

    MTime() = default;
    MTime(double value, Unit unit = kFilm) : m_value(value), m_unit(unit) {}

    double value() const { return m_value; }
    Unit unit() const { return m_unit; }
    double as(Unit) const { return m_value; }
    static Unit uiUnit() { return kFilm; }

    friend bool operator<(const MTime& a, const MTime& b) { return a.m_value < b.m_value; }
    friend bool operator<=(const MTime& a, const MTime& b) { return a.m_value <= b.m_value; }
    friend bool operator==(const MTime& a, const MTime& b) { return a.m_value == b.m_value; }

private:
    double m_value = 0;
    Unit m_unit = kFilm;
};
