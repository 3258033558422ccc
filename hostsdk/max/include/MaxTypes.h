// The stand-in 3ds Max's value types: times, points, matrices, boxes,
// intervals and class ids, with the matrix helpers plug-ins call.
#pragma once

#include "platform/windef.h"

#include <cstdint>

typedef int TimeValue;

typedef unsigned long SClass_ID;

/// Ticks of one frame at the stand-in's frame rate.
inline constexpr TimeValue kTicksPerFrame = 160;

// Super-class ids.
inline constexpr SClass_ID GEOMOBJECT_CLASS_ID = 0x10;
inline constexpr SClass_ID CAMERA_CLASS_ID = 0x20;
inline constexpr SClass_ID LIGHT_CLASS_ID = 0x30;
inline constexpr SClass_ID HELPER_CLASS_ID = 0x50;
inline constexpr SClass_ID FLT_CLASS_ID = 0x0E00;
inline constexpr SClass_ID UTILITY_CLASS_ID = 0x1020;
inline constexpr SClass_ID ATMOSPHERIC_CLASS_ID = 0x1010;

// Class ids of the standard lights (their second part is 0).
inline constexpr unsigned long OMNI_LIGHT_CLASS_ID = 0x1011;
inline constexpr unsigned long SPOT_LIGHT_CLASS_ID = 0x1012;
inline constexpr unsigned long DIR_LIGHT_CLASS_ID = 0x1013;
inline constexpr unsigned long FSPOT_LIGHT_CLASS_ID = 0x1014;
inline constexpr unsigned long TDIR_LIGHT_CLASS_ID = 0x1015;

// Class ids of the standard cameras (their second part is 0).
inline constexpr unsigned long FREE_CAMERA_CLASS_ID = 0x1001;
inline constexpr unsigned long TARGET_CAMERA_CLASS_ID = 0x1002;

class Class_ID
{
public:
    Class_ID() = default;
    Class_ID(unsigned long a, unsigned long b) : m_a(a), m_b(b) {}
    unsigned long PartA() const { return m_a; }
    unsigned long PartB() const { return m_b; }
    bool operator==(const Class_ID& o) const { return m_a == o.m_a && m_b == o.m_b; }
    bool operator!=(const Class_ID& o) const { return !(*this == o); }

private:
    unsigned long m_a = 0xFFFFFFFF, m_b = 0xFFFFFFFF;
};

/// The triangle mesh object that geometry converts to.
inline const Class_ID triObjectClassID(0x0009, 0);

class Point3
{
public:
    float x = 0.0f, y = 0.0f, z = 0.0f;
    Point3() = default;
    Point3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    Point3 operator+(const Point3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Point3 operator-(const Point3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Point3 operator-() const { return {-x, -y, -z}; }
    Point3 operator*(float f) const { return {x * f, y * f, z * f}; }
    Point3 operator/(float f) const { return {x / f, y / f, z / f}; }
    Point3& operator+=(const Point3& o) { return *this = *this + o; }
    bool operator==(const Point3& o) const { return x == o.x && y == o.y && z == o.z; }
    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    float Length() const;
};

struct IPoint2
{
    int x = 0, y = 0;
};

struct Ray
{
    Point3 p, dir;
};

Point3 CrossProd(const Point3& a, const Point3& b);
float DotProd(const Point3& a, const Point3& b);
Point3 Normalize(const Point3& p);

/// Four rows of three: the X, Y and Z axes and the translation; a point
/// is a row vector, transformed as p × M.
class Matrix3
{
public:
    Matrix3() { IdentityMatrix(); }
    void IdentityMatrix();
    void SetRow(int i, const Point3& p) { m_rows[i] = p; }
    Point3 GetRow(int i) const { return m_rows[i]; }
    Point3 GetTrans() const { return m_rows[3]; }
    void SetTrans(const Point3& p) { m_rows[3] = p; }
    /// The 3ds Max product: this applied first, then `o`.
    Matrix3 operator*(const Matrix3& o) const;
    Point3 PointTransform(const Point3& p) const;
    bool operator==(const Matrix3& o) const;

private:
    Point3 m_rows[4];
};

Matrix3 Inverse(const Matrix3& m);
/// The rotation part applied to a vector.
Point3 VectorTransform(const Matrix3& m, const Point3& v);
/// The point transformed, as p × M.
Point3 operator*(const Point3& p, const Matrix3& m);

class Box3
{
public:
    Box3() { Init(); }
    void Init();
    bool IsEmpty() const { return pmin.x > pmax.x; }
    Box3& operator+=(const Point3& p);
    Point3 Min() const { return pmin; }
    Point3 Max() const { return pmax; }
    Point3 pmin, pmax;
};

class Interval
{
public:
    Interval() = default;
    Interval(TimeValue s, TimeValue e) : m_start(s), m_end(e) {}
    TimeValue Start() const { return m_start; }
    TimeValue End() const { return m_end; }
    void SetInfinite() { *this = Interval(-0x7FFFFFFF, 0x7FFFFFFF); }
    /// Narrows this to the times both hold.
    Interval& operator&=(const Interval& o);
    bool operator==(const Interval& o) const { return m_start == o.m_start && m_end == o.m_end; }

private:
    TimeValue m_start = 0, m_end = 0;
};
inline const Interval FOREVER(-0x7FFFFFFF, 0x7FFFFFFF);
/// The validity that a getter called without one narrows (one per thread).
Interval& ScratchInterval();

class Color
{
public:
    float r = 0.0f, g = 0.0f, b = 0.0f;
    Color() = default;
    Color(float ar, float ag, float ab) : r(ar), g(ag), b(ab) {}
    explicit Color(const Point3& p) : r(p.x), g(p.y), b(p.z) {}
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b; }
    Color operator*(float f) const { return {r * f, g * f, b * f}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b}; }
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b}; }
    Color& operator+=(const Color& o) { return *this = *this + o; }
};

/// Hue, saturation and value, each 0 to 255, to a colour 0x00BBGGRR.
DWORD HSVtoRGB(int h, int s, int v);
/// A colour 0x00BBGGRR to hue, saturation and value, each 0 to 255.
void RGBtoHSV(DWORD rgb, int* h, int* s, int* v);

/// What a reference or an evaluation answers.
typedef int RefResult;
inline constexpr RefResult REF_FAIL = 0, REF_SUCCEED = 1, REF_DONTCARE = 2, REF_STOP = 3;

/// What saving or loading scene data answers.
typedef int IOResult;
inline constexpr IOResult IO_OK = 0, IO_END = 1, IO_ERROR = 2;

enum GetSetMethod
{
    CTRL_RELATIVE,
    CTRL_ABSOLUTE
};
