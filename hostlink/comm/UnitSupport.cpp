// Scene unit support.
#include "hostlink/comm/UnitSupport.h"

#include "hostlink/comm/Geometry.h"

#include <atomic>

namespace comm
{
namespace
{
// Scales lengths and matrices by the factor of the SUSSupport that was constructed last, found
// through one atomic pointer that does not own it. The free functions load the pointer once per
// call and pass the value through unscaled when it is null.
std::atomic<const SUSSupport*> g_installed{nullptr};

double Apply(double value, double factor, bool inverse)
{
    return inverse ? value / factor : value * factor;
}
} // namespace

SUSSupport::SUSSupport()
{
    g_installed = this;
}

SUSSupport::~SUSSupport()
{
    const SUSSupport* self = this;
    // Clears the pointer only while it still names this object, so destroying an older instance
    // leaves a newer one installed.
    g_installed.compare_exchange_strong(self, nullptr);
}

double SUSSupport::ConvertLength(double value, bool inverse) const
{
    return Apply(value, UnitFactor(), inverse);
}

uniMatrix3D SUSSupport::ConvertMatrix(const uniMatrix3D& matrix, bool inverse) const
{
    const double factor = UnitFactor();
    uniMatrix3D result;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            result[i][j] = Apply(matrix[i][j], factor, inverse);
    // The loop scaled this element too: with a factor of 10 a 1 here became 10, so it is put back.
    result[3][3] = 1.0;
    return result;
}

const SUSSupport* SUSSupport::Instance()
{
    return g_installed.load();
}

// Without an installed instance the factor is 1.0, as the base's.

double ConvertLength(double value, bool inverse)
{
    const SUSSupport* s = SUSSupport::Instance();
    return s ? s->ConvertLength(value, inverse) : value;
}

uniMatrix3D ConvertMatrix(const uniMatrix3D& matrix, bool inverse)
{
    if (const SUSSupport* s = SUSSupport::Instance())
        return s->ConvertMatrix(matrix, inverse);
    uniMatrix3D result = matrix;
    result[3][3] = 1.0;
    return result;
}

double LengthFactor()
{
    const SUSSupport* s = SUSSupport::Instance();
    return s ? s->UnitFactor() : 1.0;
}
} // namespace comm
