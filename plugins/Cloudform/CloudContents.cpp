/*
 * Fills an area with drifting clouds copied from one owned prototype. The placed contents'
 * build_garden makes a generator and hands it to the placement part; the generator yields
 * seedlings, and each seedling clones the prototype when it is drawn. Speeds and seeds come from
 * two streams that restart with every reset, so a repeated pass repeats its clouds. The prototype
 * pointer is the shared state: it may be null, in which case no garden is built and a default
 * cloud is written. The drop command replaces it and clears it again on undo.
 */
#include "plugins/Cloudform/CloudContents.h"

#include "plugins/Cloudform/CloudformModule.h"
#include "plugins/Cloudform/G3DCloud.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "gui/responders/GMover.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "render/GRenderer.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/terrain/Seedling.h"

#include <memory>

namespace
{
/// The seeds of the two extra streams, as multiples of the default seed.
constexpr long kCloudVelocitySeed = 15 * Random_Long::MagicNumber;
// Differs from the velocity seed, so a cloud's seed and its speed do not come from the same run of
// random numbers.
constexpr long kCloudSeedSeed = Random_Long::MagicNumber;
/// The range of the seeds drawn for seeded clouds.
constexpr double kCloudLeastSeed = 1, kCloudMostSeed = 1e9;
const char* const kCloudDropCommand = "DropCloudsCommand";

// The built classes have two bases, so the conversion to GRTTIObject goes through Base, which
// takes the pointer from the contents side and not from the placement side.
template <class T, class Base> GRTTIObject* CloudContentsBuilder()
{
    return static_cast<Base*>(new T(GStreamable::streamableInit));
}

// Lets a unique_ptr release a cloud through GStreamable::destroy, as the contents release their
// prototype, instead of a plain delete.
struct CloudformDestroyCloud
{
    void operator()(G3DCloud* cloud) const { GStreamable::destroy(cloud); }
};
} // namespace

G_IMPLEMENT_META(CloudContents, ObjectSetContents, &g_hCloudformModule)

#define CLOUDFORM_IMPLEMENT_PLACED_META(Class, Placement)                                          \
    G_IMPLEMENT_RTTI2(Class, CloudContents, Placement)                                             \
    const ::GMetaClass Class::gMetaClass_(&g_hCloudformModule, Class::gTypeInfo_, #Class,          \
                                          &CloudContentsBuilder<Class, CloudContents>,             \
                                          &::GDefaultDestroyer<Class>, 2,                          \
                                          ::GTwoBases<CloudContents, Placement>::list);            \
    const ::GMetaClass* Class::getMetaClass() const                                                \
    {                                                                                              \
        return &gMetaClass_;                                                                       \
    }

CLOUDFORM_IMPLEMENT_PLACED_META(CloudsArrayContents, Scatterer)
CLOUDFORM_IMPLEMENT_PLACED_META(CloudsClustersContents, ScatteredObjectsClusters)

G_IMPLEMENT_META(DropCloudsCommand, AddRemovePropertyCommand, &g_hCloudformModule)
ACTION_IMPLEMENT_INFO(DropCloudsCommand)

namespace
{
// Clouds only: a landscape is refused first, then every other object.
const AcceptDropTable kCloudDrops[] = {{&ProjectableMesh::gMetaClass_, 2},
                                       {&G3DCloud::gMetaClass_, 0},
                                       {&G3D_Object::gMetaClass_, 2},
                                       {nullptr, 0}};
const AcceptDropMeta kCloudContentsDrops(&CloudContents::gMetaClass_, kCloudDrops);
const AcceptDropMeta kCloudsArrayDrops(&CloudsArrayContents::gMetaClass_, kCloudDrops);
const AcceptDropMeta kCloudsClustersDrops(&CloudsClustersContents::gMetaClass_, kCloudDrops);
} // namespace

// ------------------------------------------------------------ contents

CloudContents::CloudContents()
{
    set_prototype(new G3DCloud);
}

// Leaves the prototype null and the velocities at 5 and 5 until read() fills them in; no default
// cloud is made here.
CloudContents::CloudContents(StreamableInit init) : ObjectSetContents(init) {}

CloudContents::~CloudContents()
{
    GStreamable::destroy(m_prototype);
}

void CloudContents::set_prototype(G3DCloud* cloud)
{
    // Passing the present prototype again must not destroy it; the call then only renews the
    // sample box.
    if (cloud != m_prototype)
        GStreamable::destroy(m_prototype);
    m_prototype = cloud;
    BoxesList* boxes = get_boxes();
    if (!boxes)
        return;
    boxes->free_all();
    if (cloud)
        boxes->insert(new GBox(cloud->bounding_box()));
    set_dirty();
}

GString CloudContents::get_drop_command_name(DraggedObject&)
{
    return GString(kCloudDropCommand);
}

// Classes derived from G3DCloud are accepted too; a dragged object without a class is refused.
unsigned char CloudContents::valid_type(DraggedObject& dragged)
{
    const GMetaClass* meta = dragged.get_object_class_id();
    return meta && meta->isKindOf(G3DCloud::gMetaClass_) ? 1 : 0;
}

// The caller owns the generator; build_garden holds it in a unique_ptr.
SeedlingGenerator* CloudContents::makeSeedlingGenerator()
{
    return new CloudSeedlingGenerator(this);
}

void CloudContents::write(opstream& os)
{
    os.writeByte(kRecordVersion);
    ObjectSetContents::write(os);
    if (m_prototype)
        os.writeStreamable(m_prototype);
    else
    {
        // The reader expects a cloud at this place every time, so contents without a prototype
        // still write one. They therefore come back from the stream with a default cloud, not with
        // null.
        G3DCloud stand_in;
        os.writeStreamable(&stand_in);
    }
    os << m_min_velocity << m_max_velocity;
}

// The version is tested before anything else is read. The new cloud and the velocities stay in
// locals until the last check, so a stream that fails earlier leaves the old prototype and speeds
// in place.
void CloudContents::read(ipstream& is)
{
    const int version = is.readByte();
    is.check();
    if (version > kRecordVersion)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    ObjectSetContents::read(is);
    std::unique_ptr<G3DCloud, CloudformDestroyCloud> cloud(new G3DCloud);
    is.readStreamable(cloud.get());
    double least = m_min_velocity, most = m_max_velocity;
    // A version 0 record holds no velocities, so both keep the values the object already has, 5
    // and 5 when it is newly built.
    if (version >= 1)
        is >> least >> most;
    is.check();
    GStreamable::destroy(m_prototype);
    m_prototype = cloud.release();
    m_min_velocity = least;
    m_max_velocity = most;
}

// Without a prototype the present garden is left alone. Otherwise the new garden is swapped in
// even if placement did not start, but only a planted one clears the dirty state. The unique_ptr
// deletes the generator when placement did not take it.
template <class Placement> bool CloudPlacedContents<Placement>::build_garden(RenderableMesh* mesh)
{
    if (!prototype())
        return false;
    auto garden = std::make_shared<Garden>(mesh, this);
    std::unique_ptr<SeedlingGenerator> generator(makeSeedlingGenerator());
    const bool planted = Placement::build_garden(garden.get(), mesh, get_area(), generator.get());
    if (planted)
        (void)generator.release(); // the placement part deleted it
    swap_in_garden(std::move(garden));
    if (!planted)
        return false;
    clear_dirty();
    return true;
}

// Two version bytes open the record, this one and the one CloudContents::write puts first in its
// own part; read() must take both in the same order.
template <class Placement> void CloudPlacedContents<Placement>::write(opstream& os)
{
    os.writeByte(kRecordVersion);
    CloudContents::write(os);
    Placement::save(os);
}

template <class Placement> void CloudPlacedContents<Placement>::read(ipstream& is)
{
    (void)is.readByte(); // not tested, as the clouds' part tests its own
    is.check();
    CloudContents::read(is);
    Placement::load(is);
}

// The member definitions above are visible only here, so other sources link against these
// instantiations. A further placement needs its own line.
template class CloudPlacedContents<Scatterer>;
template class CloudPlacedContents<ScatteredObjectsClusters>;

// ------------------------------------------------------------ seedlings

CloudSeedling::CloudSeedling(GardenerContents* contents, ObjectSeedlingData* data, double velocity,
                             double seed)
    : ObjectSeedling(contents, data), m_velocity(velocity), m_seed(seed)
{
    set_of_object_set(g_cast<CloudContents>(contents) != nullptr);
}

void CloudSeedling::draw(GRenderer& renderer, RendererType type)
{
    if (renderer.interrupted())
        return;
    auto* contents = g_cast<CloudContents>(get_contents());
    // Handled before the prototype is looked at, since the line needs only root, offset and
    // height: with offset 2 and height 10 it runs from 2 to 12 above the root.
    if (type == RendererType::Skeleton && !data().makePersistent)
    {
        const Vector3D root = getRoot() + Vector3D(0, 0, data().offset);
        renderer.putLine(root, root + Vector3D(0, 0, getHeight()));
        return;
    }
    if (!contents || !contents->prototype())
        return;
    // Speed and seed are set on a clone because all seedlings share the prototype. The seed loses
    // its fraction, 1234.7 becoming 1234, and its upper limit of 1e9 fits an int32_t.
    std::unique_ptr<G3DCloud, CloudformDestroyCloud> cloud(
        static_cast<G3DCloud*>(contents->prototype()->clone(true)));
    cloud->m_velocity = m_velocity;
    cloud->m_seed = int32_t(m_seed);
    // Saved before the seedling's own matrix is set and put back at the end, so that later drawing
    // does not inherit this placement.
    const Matrix3D kept = renderer.fromLocalToWorld().forward();
    renderer.setLocalCSMatrix(makeLocMatr(renderer, type));
    if (type == RendererType::BoundingBoxes)
        renderer.putBox(cloud->bounding_box());
    else if (type == RendererType::Wireframe)
        cloud->draw(renderer, RendererType::Skeleton);
    else
        cloud->draw(renderer, type);
    renderer.setLocalCSMatrix(kept);
}

CloudSeedlingGenerator::CloudSeedlingGenerator(CloudContents* contents)
    : ObjectSeedlingGenerator(contents), m_velocity(kCloudVelocitySeed), m_seed(kCloudSeedSeed)
{
    set_sample_count(1);
}

// All streams restart together; leaving one out would pair the same positions with other speeds or
// seeds on the next pass.
void CloudSeedlingGenerator::reset()
{
    ObjectSeedlingGenerator::reset();
    m_velocity.reset();
    m_seed.reset();
}

// The cast relies on the constructor accepting only CloudContents. With equal limits, as after a
// drop, every cloud gets the same speed.
Seedling* CloudSeedlingGenerator::current()
{
    auto* contents = static_cast<CloudContents*>(m_contents);
    const double velocity =
        randomValue(contents->m_min_velocity, contents->m_max_velocity, m_velocity);
    const double seed = randomValue(kCloudLeastSeed, kCloudMostSeed, m_seed);
    return new CloudSeedling(m_contents, makeObjectData(), velocity, seed);
}

void CloudSeedlingGenerator::do_next()
{
    ObjectSeedlingGenerator::do_next();
    m_velocity.do_next();
    m_seed.do_next();
}

// ------------------------------------------------------------ drop

DropCloudsCommand::DropCloudsCommand() : AddRemovePropertyCommand(true) {}

DropCloudsCommand::~DropCloudsCommand()
{
    // This body runs before the base destructor, so the flag is already set when the base decides
    // about the property.
    in_place = true;
}

// Both objects are checked before anything changes. Each run clones the cloud afresh, because undo
// destroys the earlier copy. A dropped cloud of speed 12 sets the range to 12 to 12.
int DropCloudsCommand::add_property()
{
    auto* contents = g_cast<CloudContents>(get_object());
    auto* cloud = g_cast<G3DCloud>(get_property());
    if (!contents || !cloud)
        return kFailed;
    auto* copy = static_cast<G3DCloud*>(cloud->clone(true));
    contents->set_prototype(copy);
    contents->m_min_velocity = contents->m_max_velocity = copy->m_velocity;
    return 0;
}

// Clearing the prototype destroys the copy made by add_property and not the dropped cloud, which a
// later redo can clone again.
int DropCloudsCommand::remove_property()
{
    auto* contents = g_cast<CloudContents>(get_object());
    if (!contents || !get_property())
        return kFailed;
    contents->set_prototype(nullptr);
    return 0;
}
