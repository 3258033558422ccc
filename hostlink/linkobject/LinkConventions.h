// The scene's values on the link and back. A scene matrix maps column
// vectors (translation in column 3); a link matrix maps row vectors
// (translation in row 3): one is the other's transpose, with no axis
// swapped and no scale. Light colours travel as red, green and blue in 0
// to 1: going out a component is multiplied by 1/256, coming back by 255.
#pragma once

#include "hostlink/comm/Geometry.h"
#include "image/Colors.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"

namespace linkobject
{
comm::uniMatrix3D ToLink(const Matrix3D& m);
Matrix3D FromLink(const comm::uniMatrix3D& l);
comm::uniVector3D ToLink(const Vector3D& v);
Vector3D FromLink(const comm::uniPoint3D& p);
/// The light colour on the link.
comm::uniVector3D ColourToLink(const RGB_Color& c);
/// Up to 0 gives 0, from 1 on 255, else the component times 255 rounded.
RGB_Color ColourFromLink(const comm::uniPoint3D& c);

/// The frame of a projector (camera or light) from its eye, its target's
/// world position, its up vector and its centre: looking along minus z,
/// y up, x to the right.
Matrix3D ProjectorMatrix(const Vector3D& eye, const Vector3D& target, const Vector3D& up,
                         const Vector3D& centre);
/// The roll of a projector whose scene matrix is m: the angle between the
/// level up vector of its z axis and its y axis.
double RollOf(const Matrix3D& m);

/// Remembers the global current frame and puts it back when it changed.
class FrameKeeper
{
public:
    FrameKeeper();
    ~FrameKeeper();
    FrameKeeper(const FrameKeeper&) = delete;
    FrameKeeper& operator=(const FrameKeeper&) = delete;
    long frame() const { return m_frame; }

private:
    long m_frame = 0;
};

/// Makes a frame current, when it is not, so that every animated value of
/// the scene holds its value there.
void GoToFrame(long frame);

/// The application's frame range; 0 to 99 without a movie controller.
struct FrameRange
{
    long first = 0;
    long last = 99;
};
FrameRange ApplicationRange();
} // namespace linkobject
