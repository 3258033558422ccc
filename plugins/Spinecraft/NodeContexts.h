// The view-port contexts that edit the nodes of skeleton lines.
// MoveNodesSkeletonEditorContext is the tool-bar action "Move Nodes": it
// makes current the move-nodes context registered
// (MoveNodesSkeletonEditorContextRegistrator) for the class of the selected
// item, or for its nearest registered base class.
#pragma once

#include "app/viewports/SelectionContext.h"

class GMetaClass;
class GMetaIndex;

class MoveNodesSkeletonEditorContext : public SelectionContext
{
public:
    MoveNodesSkeletonEditorContext();
    ~MoveNodesSkeletonEditorContext() override;

    /// With visibly selected objects the registered context of the selected
    /// item (nothing when there is none); else this context as a selection
    /// tool.
    void make_current() override;
    /// Also while a context whose default context is this one is current.
    bool isActive() override;
    GString getDefaultContext() const override { return GString("SelectionContext"); }

    /// The registered context class, or null (also for a null class).
    static const GMetaClass* SelectMoveNodesSkeletonEditorContextFor(const GMetaClass* item_class);
    /// The context manager's object of the registered class, or null.
    static AbstractContext* GetMoveNodesSkeletonEditorContextFor(const GMetaClass* item_class);
    static AbstractContext* GetMoveNodesSkeletonEditorContextFor(const GObject* item);
    /// The index of move-nodes contexts by selector-item class.
    static GMetaIndex& Index();

    APP_ACTION_FRAME_WITH_HELP()
};

/// Binds a move-nodes context class to a selector-item class while it lives.
class MoveNodesSkeletonEditorContextRegistrator
{
public:
    MoveNodesSkeletonEditorContextRegistrator(const GMetaClass* context_class,
                                              const GMetaClass* item_class);
    ~MoveNodesSkeletonEditorContextRegistrator();
    MoveNodesSkeletonEditorContextRegistrator(const MoveNodesSkeletonEditorContextRegistrator&) =
        delete;
    MoveNodesSkeletonEditorContextRegistrator&
    operator=(const MoveNodesSkeletonEditorContextRegistrator& other);

private:
    const GMetaClass* item_class;
};
