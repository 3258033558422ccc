#include "PlacedContents.h"

#include "ScattererModule.h"
#include "base/CLog.h"
#include "base/pstream.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/terrain/Seedling.h"
#include "scene3d/vegetation/Plant.h"

#include <memory>

namespace
{
/// Builds a contents for reading, seen through its contents base (the
/// first of its two GRTTIObject parts).
template <class T, class Base> GRTTIObject* PlacedContentsBuilder()
{
    return static_cast<Base*>(new T(GStreamable::streamableInit));
}
} // namespace

#define SCATTERER_IMPLEMENT_PLACED_META(Class, ContentsBase, Placement)                            \
    G_IMPLEMENT_RTTI2(Class, ContentsBase, Placement)                                              \
    const ::GMetaClass Class::gMetaClass_(&g_hScattererModule, Class::gTypeInfo_, #Class,          \
                                          &PlacedContentsBuilder<Class, ContentsBase>,             \
                                          &::GDefaultDestroyer<Class>, 2,                          \
                                          ::GTwoBases<ContentsBase, Placement>::list);             \
    const ::GMetaClass* Class::getMetaClass() const                                                \
    {                                                                                              \
        return &gMetaClass_;                                                                       \
    }

SCATTERER_IMPLEMENT_PLACED_META(TreesArrayInArea, TreeContents, Scatterer)
SCATTERER_IMPLEMENT_PLACED_META(RenderableScattererInArea, RenderableObjectContents, Scatterer)
SCATTERER_IMPLEMENT_PLACED_META(GrassArrayInArea, MeadowContents, Scatterer)
SCATTERER_IMPLEMENT_PLACED_META(TreesClustersInArea, TreeContents, ScatteredObjectsClusters)
SCATTERER_IMPLEMENT_PLACED_META(RenderableObjectsClustersInArea, RenderableObjectContents,
                                ScatteredObjectsClusters)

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
const AcceptDropMeta kTreesArrayDrops(&TreesArrayInArea::gMetaClass_, kPlacedTreeDrops);
const AcceptDropMeta kTreesClustersDrops(&TreesClustersInArea::gMetaClass_, kPlacedTreeDrops);
const AcceptDropMeta kRenderableArrayDrops(&RenderableScattererInArea::gMetaClass_,
                                           kPlacedRenderableDrops);
const AcceptDropMeta kRenderableClustersDrops(&RenderableObjectsClustersInArea::gMetaClass_,
                                              kPlacedRenderableDrops);
} // namespace

template <class ContentsBase, class Placement>
bool PlacedContents<ContentsBase, Placement>::build_garden(RenderableMesh* mesh)
{
    auto garden = std::make_shared<Garden>(mesh, this);
    std::unique_ptr<SeedlingGenerator> generator(this->makeSeedlingGenerator());
    const bool planted =
        Placement::build_garden(garden.get(), mesh, this->get_area(), generator.get());
    if (planted)
        (void)generator.release(); // the placement part deleted it
    this->swap_in_garden(std::move(garden));
    if (!planted)
        return false;
    this->clear_dirty();
    return true;
}

template <class ContentsBase, class Placement>
void PlacedContents<ContentsBase, Placement>::write(opstream& os)
{
    os.writeByte(version);
    ContentsBase::write(os);
    Placement::save(os);
}

template <class ContentsBase, class Placement>
void PlacedContents<ContentsBase, Placement>::read(ipstream& is)
{
    const uint8_t stored = is.readByte();
    is.check();
    if (stored > version)
        MRV_LOG("%s record of version %d read as version %d", ContentsBase::getClassName(),
                int(stored), int(version));
    ContentsBase::read(is);
    Placement::load(is);
}

template class PlacedContents<TreeContents, Scatterer>;
template class PlacedContents<RenderableObjectContents, Scatterer>;
template class PlacedContents<MeadowContents, Scatterer>;
template class PlacedContents<TreeContents, ScatteredObjectsClusters>;
template class PlacedContents<RenderableObjectContents, ScatteredObjectsClusters>;
