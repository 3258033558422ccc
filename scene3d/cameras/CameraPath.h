// Small companions of the camera: the behaviour that keeps its target from
// being picked in the camera's own view window, and the record of roll,
// image height and view angle that a camera hands out.
#pragma once

#include "gui/responders/GBehaviour.h"
#include "scene3d/module/Forward.h"

class opstream;
class ipstream;

class TargetBehaviour : public GBehaviour
{
public:
    TargetBehaviour();
    TargetBehaviour(const TargetBehaviour& other);
    ~TargetBehaviour() override;

    /// A mouse press inside the camera's own view window is consumed.
    void handle_event(GEvent& e) override;
    /// The view port of the owning camera's own window, or null.
    WorldViewPort* viewport() const;

    G_DECLARE_META()
};

struct CameraPath_Info2
{
    CameraPath_Info2() = default;
    CameraPath_Info2(float roll, float height, float angle)
        : roll(roll), height(height), view_angle(angle)
    {
    }
    float roll = 0;
    float height = 10.0f;
    float view_angle = 0;
};

opstream& operator<<(opstream& os, const CameraPath_Info2& c);
ipstream& operator>>(ipstream& is, CameraPath_Info2& c);
