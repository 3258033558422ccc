// The three line-drawing contexts of this module and the creators that put
// them into the creation menu "&Skeleton Objects": free skeleton lines,
// lines stuck to the surfaces of the scene, and road templates. They are
// reached by class name only.
#pragma once

#include "plugins/Spinecraft/SkeletonCreationContext.h"

#include "app/external/MenuBasedClasses.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/terrain/RoadTemplateLine.h"

class SkeletonCreationContext : public TSkeletonCreationContext<ProjectableBrokenLine3D>
{
public:
    SkeletonCreationContext();
    ~SkeletonCreationContext() override;

    APP_ACTION_FRAME_WITH_HELP()
};

/// Draws on the surfaces whenever the view looks straight down or up.
class StuckSkeletonCreationContext : public SkeletonCreationContext
{
public:
    StuckSkeletonCreationContext();
    ~StuckSkeletonCreationContext() override;

    /// Sets surface mode from the view, then adds the point.
    void add_point(int x, int y, WorldViewPort* port) override;

    APP_ACTION_FRAME_WITH_HELP()
};

class RoadTemplateCreationContext : public TSkeletonCreationContext<RoadTemplateLine>
{
public:
    RoadTemplateCreationContext();
    ~RoadTemplateCreationContext() override;

    APP_ACTION_FRAME_WITH_HELP()
};

/// A creation-menu entry that makes its drawing context current and
/// creates no object itself.
class SkeletonContextCreator : public G3D_Creator
{
public:
    /// Skeleton lines share one object type.
    static constexpr int kSkeletonObjectType = 3;

    SkeletonContextCreator();
    ~SkeletonContextCreator() override;
    int getObjectType() const override { return kSkeletonObjectType; }
    void create_objects(G3D_Object_List& objects) override;
};

class SkeletonLineCreator : public SkeletonContextCreator
{
public:
    const char* get_action() const override { return "SkeletonCreationContext"; }
    G_DECLARE_META()
};

class StuckSkeletonLineCreator : public SkeletonContextCreator
{
public:
    const char* get_action() const override { return "StuckSkeletonCreationContext"; }
    G_DECLARE_META()
};

class RoadTemplateCreator : public SkeletonContextCreator
{
public:
    const char* get_action() const override { return "RoadTemplateCreationContext"; }
    G_DECLARE_META()
};
