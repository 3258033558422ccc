/*
 * Converts values between the scene and the link, works out a projector's axes and roll, and moves
 * the application's current frame. The conversions keep no state; FrameKeeper and GoToFrame act on
 * the movie controller and leave things alone when there is none. A FrameKeeper has to outlive the
 * code that changes frames, since its destructor goes back through GoToFrame.
 */
#include "hostlink/linkobject/LinkConventions.h"

#include "animation/MovieController.h"

#include <cmath>

namespace linkobject
{
namespace
{
constexpr double kColourOut = 0.00390625; // 1/256
constexpr double kColourIn = 255.0;
constexpr int kFull = 255;
} // namespace

comm::uniMatrix3D ToLink(const Matrix3D& m)
{
    comm::uniMatrix3D l;
    // The x translation, elem(0, 3), lands in l[3][0].
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            l[j][i] = m.elem(i, j);
    return l;
}

Matrix3D FromLink(const comm::uniMatrix3D& l)
{
    double elements[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            elements[4 * i + j] = l[j][i];
    return Matrix3D(elements);
}

comm::uniVector3D ToLink(const Vector3D& v)
{
    return comm::uniVector3D(v.x, v.y, v.z);
}

Vector3D FromLink(const comm::uniPoint3D& p)
{
    return Vector3D(p[0], p[1], p[2]);
}

comm::uniVector3D ColourToLink(const RGB_Color& c)
{
    return comm::uniVector3D(c.red * kColourOut, c.green * kColourOut, c.blue * kColourOut);
}

namespace
{
unsigned char Component(double v)
{
    if (!(v > 0)) // NaN too
        return 0;
    if (v >= 1)
        return kFull;
    // 0.5 gives 127.5, which rounds away from zero to 128.
    return (unsigned char)std::lround(v * kColourIn);
}
} // namespace

RGB_Color ColourFromLink(const comm::uniPoint3D& c)
{
    return RGB_Color(Component(c[0]), Component(c[1]), Component(c[2]));
}

Matrix3D ProjectorMatrix(const Vector3D& eye, const Vector3D& target, const Vector3D& up,
                         const Vector3D& centre)
{
    const Vector3D z = (eye - target).normalized();
    // The double cross product leaves up without its part along z.
    Vector3D y = ((z * up) * z).normalized();
    if ((y & up) < 0)
        y = y * -1.0;
    const Vector3D x = y * z;
    return Matrix3D::hmtr(x, z, centre);
}

double RollOf(const Matrix3D& m)
{
    const Matrix3D r = m.get_rotate();
    const Vector3D z = r.getZ();
    // The same double cross product, applied to the world's z axis: for z = (0, -1, 0) it gives
    // (0, 0, 1), so a y axis pointing straight up has roll 0.
    const Vector3D level = (z * Vector3D(0, 0, 1)).normalized() * z;
    return level ^ r.getY();
}

FrameKeeper::FrameKeeper()
{
    if (const MovieController* c = MovieController::Get())
        m_frame = c->getCurrentFrame();
}

FrameKeeper::~FrameKeeper()
{
    GoToFrame(m_frame);
}

void GoToFrame(long frame)
{
    MovieController* c = MovieController::Get();
    if (c && c->getCurrentFrame() != frame)
        c->setCurrentFrame(frame, GAnimationTrack::first_field, true);
}

FrameRange ApplicationRange()
{
    FrameRange range;
    if (const MovieController* c = MovieController::Get())
    {
        range.first = c->getFirstFrame();
        range.last = c->getLastFrame();
    }
    return range;
}
} // namespace linkobject
