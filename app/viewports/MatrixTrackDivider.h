// The channels of a scene object's rotation-and-scale track for the curve
// editor: an axis component or the angle (degrees) of the rotation, or a
// size of the object's box as the scene shows it (in the user's units),
// set through the rotate and scale rules of the placement pages.
#pragma once

#include "app/animation/TrackDividers.h"

/// One channel of the rotation-and-scale track of a scene object: an axis
/// component or the angle (degrees) of its rotation, or a size of its box
/// (in the user's units) as the scene shows it.
class MatrixTrackDivider : public TrackDivider
{
public:
    enum Component
    {
        AxisX = 0,
        AxisY = 1,
        AxisZ = 2,
        Angle = 3,
        ScaleX = 4,
        ScaleY = 5,
        ScaleZ = 6,
    };
    explicit MatrixTrackDivider(int component = AxisX) : m_component(component) {}
    static MatrixTrackDivider* get_axisX();
    static MatrixTrackDivider* get_axisY();
    static MatrixTrackDivider* get_axisZ();
    static MatrixTrackDivider* get_theta();
    static MatrixTrackDivider* get_scaleX();
    static MatrixTrackDivider* get_scaleY();
    static MatrixTrackDivider* get_scaleZ();

    double get_value(GAnimationTrack* track, long frame) override;
    void set_value(GAnimationTrack* track, long frame, double value) override;

private:
    int m_component;
};
