// The view-port tools that create objects. A press puts the new object into
// the scene as an auxiliary, selected object at the point under the mouse,
// on the plane the view type gives (front and back: constant y; left and
// right: constant x; every other: constant z) through the far point of the
// scene; it follows the mouse while the button is held and goes into the
// scene for good, as one undo step, on release. The right button during the
// drag takes it out again. A camera or a directed light stands one focus
// distance from its target on the line towards the world origin and the
// drag aims it; a release within 10 pixels of the press creates none.
// After a creation the tool stays current; Esc goes to the selection tool,
// the right button back to the tool before.
//
// The creation tools (`CreateObjectContext` and `CreateProjectorManagerContext` with the camera,
// spot, parallel, point-light and flip-board tools) stand the new object in the scene as an
// auxiliary, selected object from the press, place it on the plane the view type gives through the
// far point of the scene (`pixelToWorld`, whole-number ray steps), draw the three axes at the mouse
// during the drag, and on release hand it to plain creation commands (a manager and its target in
// one group); a click under 10 pixels of an aiming tool, the right button, or shutting the tool
// down condemns it. The seven creators answer their action, kind and pop-up ("Light Source",
// "&Water Objects"); one whose class is not there is hidden; the creation bar orders their actions
// by kind, then by name.
#pragma once

#include "app/commands/ActionFrame.h"
#include "base/GObject.h"
#include "math/Vector3D.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/module/Forward.h"

class CreateObjectContext : public AbstractDraggingContext
{
public:
    /// A release closer than this to the press in both directions is a
    /// click for the tools that aim.
    static constexpr int kMinimumDrag = 10;

    CreateObjectContext();
    ~CreateObjectContext() override;

    /// The point on the view axis at the depth of the scene's farthest
    /// corner; `around_origin` counts the world origin's neighbourhood in.
    static Vector3D getFarPoint(WorldViewPort* port, bool around_origin);
    /// The world position under the pixel for the reference point.
    static Vector3D pixelToWorld(WorldViewPort* port, const GPoint& pixel,
                                 const Vector3D& reference);

    bool start_dragging(const GPoint& point) override;
    bool during_dragging(const GPoint& point) override;
    bool stop_dragging(const GPoint& point) override;
    bool cancel_dragging(const GPoint& point) override;
    bool right_button(const GPoint& point) override;
    void onKeyDown(unsigned key, unsigned repeat, unsigned flags, WorldViewPort* port) override;
    void onSetCursor(const GPoint& point) override;
    void shut_down() override;
    /// The axes at the current position while dragging.
    void do_draw(GRenderer& renderer, RendererType type) override;

    G3D_Object* object_under_creation() { return living_object(); }

    APP_ACTION_FRAME()

protected:
    Vector3D pixelToWorld(const GPoint& pixel);
    virtual void create_object(const Vector3D& position);
    virtual void set_object_position(const Vector3D& position);
    virtual void create_object_command();
    virtual void delete_object();

    /// Forgets an object under creation that its scene destroyed meanwhile
    /// (a document closed during the drag); the object, or null.
    G3D_Object* living_object();

    G3D_Object* object = nullptr;
    /// Reads null once the object under creation is destroyed.
    GPointer object_life;
    WorldViewPort* start_port = nullptr;
    Vector3D far_point;
    Vector3D position;
};

class CreateProjectorManagerContext : public CreateObjectContext
{
public:
    CreateProjectorManagerContext();
    ~CreateProjectorManagerContext() override;

    bool start_dragging(const GPoint& point) override;
    bool stop_dragging(const GPoint& point) override;

    APP_ACTION_FRAME()

protected:
    Projector_Manager* manager();
    void create_object(const Vector3D& position) override;
    void set_object_position(const Vector3D& position) override;
    void create_object_command() override;
    void delete_object() override;

    GPoint press;
};

class CreateCameraContext : public CreateProjectorManagerContext
{
public:
    CreateCameraContext();
    ~CreateCameraContext() override;
    void onSetCursor(const GPoint& point) override;
    GString getDefaultContext() const override { return GString("CreateCameraContext"); }

    APP_ACTION_FRAME_WITH_HELP()

protected:
    void create_object(const Vector3D& position) override;
};

class CreateSpotLightContext : public CreateProjectorManagerContext
{
public:
    CreateSpotLightContext();
    ~CreateSpotLightContext() override;
    void onSetCursor(const GPoint& point) override;
    GString getDefaultContext() const override { return GString("CreateSpotLightContext"); }

    APP_ACTION_FRAME_WITH_HELP()

protected:
    void create_object(const Vector3D& position) override;
};

class CreateParallelLightContext : public CreateProjectorManagerContext
{
public:
    CreateParallelLightContext();
    ~CreateParallelLightContext() override;
    void onSetCursor(const GPoint& point) override;
    GString getDefaultContext() const override { return GString("CreateParallelLightContext"); }

    APP_ACTION_FRAME_WITH_HELP()

protected:
    void create_object(const Vector3D& position) override;
    /// The first shadow map starts from the light's view.
    void create_object_command() override;
};

class CreatePointLightContext : public CreateObjectContext
{
public:
    CreatePointLightContext();
    ~CreatePointLightContext() override;
    void onSetCursor(const GPoint& point) override;
    GString getDefaultContext() const override { return GString("CreatePointLightContext"); }

    APP_ACTION_FRAME_WITH_HELP()

protected:
    void create_object(const Vector3D& position) override;
};

/// Builds a flip board by its class name; without the class it creates
/// nothing.
class CreateFlipBoardContext : public CreateObjectContext
{
public:
    CreateFlipBoardContext();
    ~CreateFlipBoardContext() override;
    GString getDefaultContext() const override { return GString("CreateFlipBoardContext"); }

    APP_ACTION_FRAME_WITH_HELP()

protected:
    void create_object(const Vector3D& position) override;
};
