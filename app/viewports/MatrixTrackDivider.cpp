/*
 * Reads and writes one number (an axis coordinate, the angle or a box size) of the matrix keys on
 * a scene object's track. Both directions take the key's whole matrix apart into axis and angle,
 * or into box edge lengths; a write replaces one number and has RotationHandler or ScaleHandler
 * rebuild the matrix from the full set. Sizes are measured on the object's box after its
 * ancestors' matrices at the same frame, so they depend on the parents' animation too.
 */
#include "app/viewports/MatrixTrackDivider.h"

#include "animation/GMatrix3DAnimation.h"
#include "app/viewports/ManipulatorHandlers.h"
#include "base/GSUSInfo.h"
#include "math/GBox.h"
#include "math/VectorAxis.h"
#include "scene3d/G3D_Object.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

double FlooredBoxEdge(double length)
{
    // The absolute value and the floor keep each edge positive, so a flat box with a zero edge
    // yields kMinLength instead of 0.
    return std::max(std::fabs(length), ScaleHandler::kMinLength);
}

/// The product of the local matrices of the object's ancestors at the
/// frame, the root's leftmost.
Matrix3D AncestorsMatrixAtFrame(G3D_Object& object, long frame)
{
    Matrix3D product = Matrix3D::gHI;
    // Each step multiplies on the left: with parent P under root R the product goes from P to R *
    // P. Owners that are not scene objects add no factor, but the walk continues past them.
    for (GResponder* p = object.get_owner(); p; p = p->get_owner())
        if (auto* ancestor = g_cast<G3D_Object>(p))
            product = ancestor->get_loc_matr_for_frame(frame) * product;
    return product;
}

/// The object's box as the scene shows it with rotation-and-scale `m`.
GBox MatrixShownBox(G3D_Object& object, long frame, const Matrix3D& m)
{
    GBox box = object.bounding_box();
    box.modify(AncestorsMatrixAtFrame(object, frame) * m);
    return box;
}

Vector3D MatrixEdgeLengths(const GBox& box)
{
    return Vector3D(FlooredBoxEdge(box.getXlen()), FlooredBoxEdge(box.getYlen()),
                    FlooredBoxEdge(box.getZlen()));
}

using MatrixTrack = TGAnimationTrack<GMatrix3DAnimatableParameter>;

/// The scene object whose matrix track it is, or null.
G3D_Object* MatrixOwner(GAnimationTrack* track)
{
    // A non-null result also proves the track's type, which the static_casts in get_value and
    // set_value rely on.
    return dynamic_cast<MatrixTrack*>(track) ? dynamic_cast<G3D_Object*>(track->get_object())
                                             : nullptr;
}

bool IsMatrixComponent(int component)
{
    return component >= MatrixTrackDivider::AxisX && component <= MatrixTrackDivider::ScaleZ;
}
} // namespace

// ---- MatrixTrackDivider
// --------------------------------------------------------------------------

MatrixTrackDivider* MatrixTrackDivider::get_axisX()
{
    return new MatrixTrackDivider(AxisX);
}

MatrixTrackDivider* MatrixTrackDivider::get_axisY()
{
    return new MatrixTrackDivider(AxisY);
}

MatrixTrackDivider* MatrixTrackDivider::get_axisZ()
{
    return new MatrixTrackDivider(AxisZ);
}

MatrixTrackDivider* MatrixTrackDivider::get_theta()
{
    return new MatrixTrackDivider(Angle);
}

MatrixTrackDivider* MatrixTrackDivider::get_scaleX()
{
    return new MatrixTrackDivider(ScaleX);
}

MatrixTrackDivider* MatrixTrackDivider::get_scaleY()
{
    return new MatrixTrackDivider(ScaleY);
}

MatrixTrackDivider* MatrixTrackDivider::get_scaleZ()
{
    return new MatrixTrackDivider(ScaleZ);
}

double MatrixTrackDivider::get_value(GAnimationTrack* track, long frame)
{
    G3D_Object* object = MatrixOwner(track);
    GMatrix3DAnimatableParameter key(frame);
    if (!object || !IsMatrixComponent(m_component) ||
        !static_cast<MatrixTrack*>(track)->get_parameter_for_frame(frame, key,
                                                                   GAnimationTrack::first_field))
        return kMissingValue;
    // Relies on the enum order: the axis components and Angle come before the sizes, and
    // subtracting ScaleX turns a size into an axis index.
    if (m_component <= Angle)
    {
        double angle = 0;
        const Vector3D axis = Matrix3D::getRotationAxis(key.value, angle);
        return m_component == Angle ? angle * kDegreesPerRadian : AxisValue(axis, m_component);
    }
    const Vector3D sizes = MatrixEdgeLengths(MatrixShownBox(*object, frame, key.value));
    // With a view scale of 10, an edge of 50 scene units reads as 5; set_value multiplies 5 back
    // to 50.
    return AxisValue(sizes, m_component - ScaleX) / GSUSInfo::GetViewScale();
}

void MatrixTrackDivider::set_value(GAnimationTrack* track, long frame, double value)
{
    G3D_Object* object = MatrixOwner(track);
    if (!object || !IsMatrixComponent(m_component) || std::isnan(value))
        return;
    GMatrix3DAnimatableParameter* key = static_cast<MatrixTrack*>(track)->get_typed_key(frame);
    // Without a key from get_typed_key the write does nothing.
    if (!key)
        return;
    const Matrix3D m = key->value;
    const Vector3D centre = object->get_center();
    if (m_component <= Angle)
    {
        double angle = 0;
        Vector3D axis = Matrix3D::getRotationAxis(m, angle);
        if (m_component == Angle)
            angle = value * kRadiansPerDegree;
        else
            AxisValue(axis, m_component) = value;
        key->value = RotationHandler::GetNewLocMatr(m, axis, angle, centre, true);
        return;
    }
    const GBox box = MatrixShownBox(*object, frame, m);
    // The two sizes not being edited keep their measured lengths.
    Vector3D sizes = MatrixEdgeLengths(box);
    AxisValue(sizes, m_component - ScaleX) = value * GSUSInfo::GetViewScale();
    key->value = ScaleHandler::GetNewLocMatr(m, sizes, box, centre, m * centre);
}
