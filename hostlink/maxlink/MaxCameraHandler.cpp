/*
 * Registers the property page handler for mirrored cameras and drops the external modifier
 * handlers from the sub-nodes the base collects.
 */
#include "hostlink/maxlink/MaxCameraHandler.h"

#include "hostlink/maxlink/MaxObjects.h"

#include "app/object_nodes/ExternalModifierHandlers.h"

G_IMPLEMENT_META(MaxCameraHandler, GCameraHandler, nullptr)

namespace
{
const GEditorRegistrator gMaxCameraEditor(&MaxCameraHandler::gMetaClass_,
                                          &MRV_MAX::CameraFromMAX::gMetaClass_);
} // namespace

void MaxCameraHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    GCameraHandler::collect_subnodes(children);
    // Counts down so that freeing an entry does not shift those still to be visited.
    for (long i = children.getCount() - 1; i >= 0; --i)
        if (dynamic_cast<ExternalModifiersHandler*>(children.at(i)))
            children.at_free(i);
}
