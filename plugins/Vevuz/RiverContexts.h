// The view-port contexts through which a river's page or a water wizard
// lets the user pick a water object, a shore, a bottom line, a camera or a
// boat, or draw a shore or a bottom line. A caller makes one current by its
// class name and then fills its references; a picking context narrows the
// selector's filter to one group while it is current, and a finished pick
// restores the filter and makes "SelectionContext" current again.
#pragma once

#include "plugins/Vevuz/ShoreAssigner.h"

#include "app/viewports/CreationContexts.h"
#include "app/viewports/SelectionContext.h"
#include "base/GObject.h"
#include "plugins/Spinecraft/SkeletonCreationContext.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"

class GeneralWaterWizard;
class WakeTraceOnRiver;

namespace RiverPicking
{
/// Remembers the active filter and makes the group of that class the
/// only active one.
void NarrowFilter(const GMetaClass& group);
/// Hands the view ports back to "SelectionContext", restoring the filter
/// when asked.
void Leave(bool restore_filter);
} // namespace RiverPicking

/// A water object for a wizard: a river, or (for the lake) a water surface.
class WaterSelectionContext : public SelectionContext
{
public:
    WaterSelectionContext();
    ~WaterSelectionContext() override;

    void make_current() override;
    bool proceed_selection(ObjectSelectorItem*& item) override;
    bool proceed_selection(SelectorItemList& items) override;

    GeneralWaterWizard* wizard = nullptr;
    bool want_river = true;

    APP_ACTION_FRAME()
};

/// An existing line as a river's shore.
class AssignRiverShoreContext : public SelectionContext
{
public:
    AssignRiverShoreContext();
    ~AssignRiverShoreContext() override;

    void make_current() override;
    bool proceed_selection(ObjectSelectorItem*& item) override;
    bool proceed_selection(SelectorItemList& items) override;

    ShoreAssigner assigner;

    APP_ACTION_FRAME()
};

/// An existing line as the channel's bottom line.
class AssignBottomLineContext : public SelectionContext
{
public:
    AssignBottomLineContext();
    ~AssignBottomLineContext() override;

    void make_current() override;
    bool proceed_selection(ObjectSelectorItem*& item) override;
    bool proceed_selection(SelectorItemList& items) override;

    ShoreAssigner assigner;

    APP_ACTION_FRAME()
};

/// The line-drawing context of the river: the selection context's menu.
class RiverLineDrawingContext : public TSkeletonCreationContext<ProjectableBrokenLine3D>
{
public:
    RiverLineDrawingContext();
    bool modify_menu(GEnhancedMenu* menu) override { return SelectionContext::modify_menu(menu); }

    ShoreAssigner assigner;
};

/// A newly drawn line as a river's shore.
class RiverShoreCreationContext : public RiverLineDrawingContext
{
public:
    RiverShoreCreationContext();
    ~RiverShoreCreationContext() override;

    /// The line joins the scene; then it becomes the shore when it passes
    /// the shore rules (a refused line stays in the scene).
    void commit_line(ProjectableBrokenLine3D* line) override;

    APP_ACTION_FRAME()
};

/// A newly drawn bottom line of the river wizard.
class BottomLineCreationContext : public RiverLineDrawingContext
{
public:
    BottomLineCreationContext();
    ~BottomLineCreationContext() override;

    void commit_line(ProjectableBrokenLine3D* line) override;

    APP_ACTION_FRAME()
};

/// A camera created for a wizard.
class CameraRWCreationContext : public CreateCameraContext
{
public:
    CameraRWCreationContext();
    ~CameraRWCreationContext() override;

    GeneralWaterWizard* wizard = nullptr;

    APP_ACTION_FRAME()

protected:
    void create_object_command() override;
};

/// An existing camera for a wizard.
class CameraRWSelectionContext : public SelectionContext
{
public:
    CameraRWSelectionContext();
    ~CameraRWSelectionContext() override;

    void make_current() override;
    bool proceed_selection(ObjectSelectorItem*& item) override;
    bool proceed_selection(SelectorItemList& items) override;

    GeneralWaterWizard* wizard = nullptr;

    APP_ACTION_FRAME()
};

/// The boat of a wake.
class BoatSelectionContext : public SelectionContext
{
public:
    BoatSelectionContext();
    ~BoatSelectionContext() override;

    bool proceed_selection(ObjectSelectorItem*& item) override;
    bool proceed_selection(SelectorItemList& items) override;

    TGPointer<WakeTraceOnRiver> wake;

    APP_ACTION_FRAME()
};
