#include "NodeContexts.h"

#include "SpinecraftModule.h"

#include "app/viewports/ManipulatorContext.h"
#include "base/GRTTIObject.h"

SPINECRAFT_ACTION_IMPLEMENT(MoveNodesSkeletonEditorContext, SelectionContext)
SPINECRAFT_ACTION_IMPLEMENT_HELP(MoveNodesSkeletonEditorContext, 120)

MoveNodesSkeletonEditorContext::MoveNodesSkeletonEditorContext() = default;

MoveNodesSkeletonEditorContext::~MoveNodesSkeletonEditorContext() = default;

GMetaIndex& MoveNodesSkeletonEditorContext::Index()
{
    static GMetaIndex index;
    return index;
}

const GMetaClass* MoveNodesSkeletonEditorContext::SelectMoveNodesSkeletonEditorContextFor(
    const GMetaClass* item_class)
{
    return item_class ? ManipulationDispatch::Select(Index(), item_class) : nullptr;
}

AbstractContext*
MoveNodesSkeletonEditorContext::GetMoveNodesSkeletonEditorContextFor(const GMetaClass* item_class)
{
    return item_class ? ManipulationDispatch::Get(Index(), item_class) : nullptr;
}

AbstractContext*
MoveNodesSkeletonEditorContext::GetMoveNodesSkeletonEditorContextFor(const GObject* item)
{
    return item ? GetMoveNodesSkeletonEditorContextFor(item->getMetaClass()) : nullptr;
}

void MoveNodesSkeletonEditorContext::make_current()
{
    ManipulationDispatch::MakeCurrent(Index(), *this);
}

bool MoveNodesSkeletonEditorContext::isActive()
{
    return ManipulationDispatch::IsActive(*this, "MoveNodesSkeletonEditorContext");
}

MoveNodesSkeletonEditorContextRegistrator::MoveNodesSkeletonEditorContextRegistrator(
    const GMetaClass* context_class, const GMetaClass* item_class)
    : item_class(item_class)
{
    ManipulationDispatch::Bind(MoveNodesSkeletonEditorContext::Index(), context_class, item_class);
}

MoveNodesSkeletonEditorContextRegistrator::~MoveNodesSkeletonEditorContextRegistrator()
{
    ManipulationDispatch::Unbind(MoveNodesSkeletonEditorContext::Index(), item_class);
}

MoveNodesSkeletonEditorContextRegistrator& MoveNodesSkeletonEditorContextRegistrator::operator=(
    const MoveNodesSkeletonEditorContextRegistrator& other)
{
    item_class = other.item_class;
    return *this;
}
