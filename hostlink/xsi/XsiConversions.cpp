// Axes, angles, parameters and text between XSI and the link.
#include "hostlink/xsi/XsiConversions.h"

#include <climits>
#include <cwchar>

namespace
{
constexpr double kPi = 3.141592653589793;
// This is 1/180, so 90 degrees gives 90 * pi / 180, about 1.5708.
constexpr double kOneEightieth = 0.005555555555555556;
} // namespace

double DegreesToRadians(double degrees)
{
    return degrees * kPi * kOneEightieth;
}

double RadiansToDegrees(double radians)
{
    return radians * 180.0 / kPi;
}

void ToLinkVector(const XSI::MATH::CVector3& host, comm::uniVector3D& link)
{
    link = comm::uniVector3D(host.GetX(), -host.GetZ(), host.GetY());
}

void ToHostVector(const comm::uniVector3D& link, XSI::MATH::CVector3& host)
{
    // The exact inverse of ToLinkVector: XSI's (1, 2, 3) goes out as (1, -3, 2) and comes back as
    // (1, 2, 3).
    host.Set(link[0], link[2], -link[1]);
}

void ToLinkMatrix(const XSI::MATH::CMatrix4& host, comm::uniMatrix3D& link,
                  const XSI::MATH::CMatrix4* before)
{
    XSI::MATH::CMatrix4 m = host;
    if (before)
        m.Mul(*before, host);
    auto at = [&](short i, short j) { return m.GetValue(i, j); };
    link.SetIdentity();
    // Rows are the object's own axes and columns the world's, and both change. The link's Y axis
    // is XSI's -Z, hence row 2 with sign -1; within a row the columns follow the vector rule (x,
    // -z, y). The two minus signs cancel on the diagonal, so an identity stays an identity.
    const short rows[3] = {0, 2, 1}; // the link's rows from XSI's
    const double signs[3] = {1, -1, 1};
    for (int r = 0; r < 3; ++r)
    {
        const short i = rows[r];
        link[r][0] = signs[r] * at(i, 0);
        link[r][1] = -signs[r] * at(i, 2);
        link[r][2] = signs[r] * at(i, 1);
    }
    // The translation is a point in the world, so it takes the column change without a row sign.
    link[3][0] = at(3, 0);
    link[3][1] = -at(3, 2);
    link[3][2] = at(3, 1);
}

void ToHostMatrix(const comm::uniMatrix3D& link, XSI::MATH::CMatrix4& host)
{
    // Undoes the table in ToLinkMatrix. The minus sign now belongs to XSI's Z row, which is the
    // link's Y row negated.
    const short rows[3] = {0, 2, 1}; // XSI's rows from the link's
    const double signs[3] = {1, 1, -1};
    for (short r = 0; r < 3; ++r)
    {
        const int i = rows[r];
        host.SetValue(r, 0, signs[r] * link[i][0]);
        host.SetValue(r, 1, signs[r] * link[i][2]);
        host.SetValue(r, 2, -signs[r] * link[i][1]);
    }
    host.SetValue(3, 0, link[3][0]);
    host.SetValue(3, 1, link[3][2]);
    host.SetValue(3, 2, -link[3][1]);
}

namespace
{
constexpr double kWorldTurn = 90.0;

/// The turn by 90 degrees about X that takes XSI's world to the link's.
const XSI::MATH::CMatrix4& WorldTurn(bool inverse)
{
    static const auto turn = [](double degrees)
    {
        XSI::MATH::CTransformation t;
        t.SetRotationFromAxisAngle(XSI::MATH::CVector3(1, 0, 0), DegreesToRadians(degrees));
        return t.GetMatrix4();
    };
    // Both turns are built at the first call and kept, so the returned references stay valid.
    static const XSI::MATH::CMatrix4 forward = turn(kWorldTurn), back = turn(-kWorldTurn);
    return inverse ? back : forward;
}
} // namespace

AxisChange AxisChangeOf(std::int32_t objectType)
{
    switch (objectType)
    {
    case comm::kCamera:
    case comm::kSpotlight:
    case comm::kParallelLight:
        return AxisChange::kWorldOnly;
    default:
        return AxisChange::kTwoSided;
    }
}

void ToLinkMatrix(const XSI::MATH::CMatrix4& host, comm::uniMatrix3D& link, AxisChange change)
{
    if (change == AxisChange::kTwoSided)
        return ToLinkMatrix(host, link, nullptr);
    XSI::MATH::CMatrix4 m = host;
    // With row vectors, a factor on the right acts on the world side and leaves the object's own
    // axes alone. An unrotated XSI camera therefore gets the link rows (1, 0, 0), (0, 0, 1), (0,
    // -1, 0).
    m.MulInPlace(WorldTurn(false));
    for (short i = 0; i < 4; ++i)
        for (short j = 0; j < 4; ++j)
            link[i][j] = m.GetValue(i, j);
}

void ToHostMatrix(const comm::uniMatrix3D& link, XSI::MATH::CMatrix4& host, AxisChange change)
{
    if (change == AxisChange::kTwoSided)
        return ToHostMatrix(link, host);
    XSI::MATH::CMatrix4 m;
    for (short i = 0; i < 4; ++i)
        for (short j = 0; j < 4; ++j)
            m.SetValue(i, j, link[i][j]);
    // The inverse turn goes on the same side, so a matrix sent through ToLinkMatrix and back
    // returns to itself, up to rounding.
    host.Mul(m, WorldTurn(true));
}

comm::SceneObjectParam MakeParameter(const comm::MultiValue& value, bool animated)
{
    comm::SceneObjectParam parameter(animated);
    parameter.ValueAt(0) = value;
    return parameter;
}

const XSI::CString& ToHostString(const std::string& text)
{
    static XSI::CString wide; // until the module unloads
    // Each wide character uses up at least one byte, so the byte count plus a terminator is always
    // room enough.
    std::wstring out(text.size() + 1, L'\0');
    const std::size_t n = std::mbstowcs(out.data(), text.c_str(), text.size() + 1);
    if (n == std::size_t(-1))
    {
        // Bytes the run time cannot read pass as themselves.
        out.clear();
        // The cast through unsigned char keeps bytes above 127 from being sign-extended: 0xE9
        // becomes 0x00E9.
        for (char c : text)
            out += wchar_t(static_cast<unsigned char>(c));
    }
    else
        out.resize(n);
    wide = XSI::CString(out);
    return wide;
}

const std::string& FromHostString(const XSI::CString& text)
{
    static std::string narrow;
    const wchar_t* wide = text.GetWideString();
    // MB_LEN_MAX is the most bytes one wide character can take in any locale, so the conversion
    // cannot run out of room.
    std::string out(text.Length() * MB_LEN_MAX + 1, '\0');
    const std::size_t n = std::wcstombs(out.data(), wide, out.size());
    if (n == std::size_t(-1))
    {
        out.clear();
        // When the locale cannot express a character, the whole text is redone keeping just the
        // low byte of each one, which loses anything above 0xFF.
        for (unsigned long i = 0; i < text.Length(); ++i)
            out += char(wide[i]);
    }
    else
        out.resize(n);
    narrow = out;
    return narrow;
}
