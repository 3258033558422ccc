/*
 * Gives the five placed contents classes their meta-classes, sets what may be dropped on four of
 * them, and instantiates the template members they share. The drop tables are searched by class,
 * and their row order matters where one class derives from another. The grass contents gets no
 * drop table here.
 */
#include "plugins/Scatterer/PlacedContents.h"
#include "plugins/Scatterer/PlacedContentsImpl.h"

#include "plugins/Scatterer/ScattererModule.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/vegetation/Plant.h"

// The two bases named must be those of the class's PlacedContents, in the same order, because the
// builder casts the new object to the first.
MRV_IMPLEMENT_PLACED_META(&g_hScattererModule, TreesArrayInArea, TreeContents, Scatterer)
MRV_IMPLEMENT_PLACED_META(&g_hScattererModule, RenderableScattererInArea, RenderableObjectContents,
                          Scatterer)
MRV_IMPLEMENT_PLACED_META(&g_hScattererModule, GrassArrayInArea, MeadowContents, Scatterer)
MRV_IMPLEMENT_PLACED_META(&g_hScattererModule, TreesClustersInArea, TreeContents,
                          ScatteredObjectsClusters)
MRV_IMPLEMENT_PLACED_META(&g_hScattererModule, RenderableObjectsClustersInArea,
                          RenderableObjectContents, ScatteredObjectsClusters)

namespace
{
// Plants only, and no other scene object.
const AcceptDropTable kPlacedTreeDrops[] = {
    {&Plant::gMetaClass_, 0}, {&G3D_Object::gMetaClass_, 2}, {nullptr, 0}};
// The refusing row comes first: a landscape is a renderable object too.
const AcceptDropTable kPlacedRenderableDrops[] = {{&ProjectableMesh::gMetaClass_, 2},
                                                  {&RenderableObject::gMetaClass_, 0},
                                                  {&G3D_Object::gMetaClass_, 2},
                                                  {nullptr, 0}};
// Objects in one source file are initialised from top to bottom, so the meta-classes above exist
// before these entries refer to them.
const AcceptDropMeta kTreesArrayDrops(&TreesArrayInArea::gMetaClass_, kPlacedTreeDrops);
const AcceptDropMeta kTreesClustersDrops(&TreesClustersInArea::gMetaClass_, kPlacedTreeDrops);
const AcceptDropMeta kRenderableArrayDrops(&RenderableScattererInArea::gMetaClass_,
                                           kPlacedRenderableDrops);
const AcceptDropMeta kRenderableClustersDrops(&RenderableObjectsClustersInArea::gMetaClass_,
                                              kPlacedRenderableDrops);
} // namespace

template class PlacedContents<TreeContents, Scatterer>;
template class PlacedContents<RenderableObjectContents, Scatterer>;
template class PlacedContents<MeadowContents, Scatterer>;
template class PlacedContents<TreeContents, ScatteredObjectsClusters>;
template class PlacedContents<RenderableObjectContents, ScatteredObjectsClusters>;
