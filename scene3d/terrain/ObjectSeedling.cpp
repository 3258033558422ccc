/*
 * The code turns the set's ranges and eight pseudo-random streams into seedlings, and draws each
 * as the set's shared sample under its own matrix. The generator fills an ObjectSeedlingData at
 * the streams' present state and hands it to a new ObjectSeedling, which owns it. Drawing then
 * runs in a fixed order: conditions, sample from the cache, matrix, the set's modifiers, an
 * optional flip board, and last the recursive drawing of the object and its children. The sample
 * is shared between seedlings and threads, so what varies lives in the data and the matrix, not in
 * the sample. A baking pass takes the same path but hands a clone to the collecting renderer.
 */
#include "scene3d/terrain/ObjectSeedling.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "render/GRenderer.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/ObjectCollector.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/lines/RoadDetector.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/shaders/ShadowsEvaluator.h"
#include "scene3d/terrain/ObjectCache.h"
#include "scene3d/terrain/ObjectSetContents.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <cmath>

namespace
{
// Written by save() as the first byte; load() throws on anything higher. A change of the stored
// layout needs a higher number and a branch for it in load().
const uint8_t kDataVersion = 1;
const unsigned kObjectSeedlingInvalidContentsText = 12102;
// m_Ignore of the placing conditions: bit 0 switches them off, bit 1 lets
// objects stand on roads.
const int32_t kConditionsOff = 1;
const int32_t kRoadsAllowed = 2;
// The streams' seeds, in multiples of the default seed.
const long kChooserSeed = 1, kLengthSeed = 1, kWidthSeed = 5, kHeightSeed = 7, kOffsetSeed = 19,
           kAngleXSeed = 17, kAngleYSeed = 3, kAngleZSeed = 11;
const double kPi = 3.14159265358979323846;
/// "(auto) ", the label's start of a seedling turned into an object.
const unsigned kPersistentLabelText = 12101;
/// The state bit of such an object.
const unsigned long kPersistentState = 0x800;

long Seed(long factor)
{
    return factor * Random_Long::MagicNumber;
}
} // namespace

// Bound during static initialisation, so initialisers of static objects in other source files
// cannot count on it and should call ObjectCache::Process() themselves.
ObjectCache& ObjectSeedling::Cache = ObjectCache::Process();

void ObjectSeedlingData::setDefault()
{
    sample = 0;
    location = GObjectPlace();
    scaleX = scaleY = scaleZ = 1;
    offset = 0;
    angleX = angleY = angleZ = 0;
    makePersistent = 0;
}

void ObjectSeedlingData::setLocation(const GObjectPlace& place, GardenerContents*)
{
    location = place;
}

// The order of the fields is the file format and has to match load(). makePersistent is a request
// for one pass and is not stored.
void ObjectSeedlingData::save(opstream& os)
{
    os.writeByte(kDataVersion);
    os << int(sample);
    os.writeStreamable(&location);
    os << scaleX << scaleY << scaleZ << offset << angleX << angleY << angleZ;
}

void ObjectSeedlingData::load(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kDataVersion)
        throw OldVersionOfClass_Exception(version, "ObjectSeedlingData");
    // Everything is read into locals and the members are set only after the last check, so an
    // exception on the way leaves the data as it was.
    const int32_t index = int32_t(is.readDWord());
    GObjectPlace place;
    if (version == 0)
    {
        GFile path;
        is >> path;
        is.check();
        place = GObjectPlace(path.c_str(), 1);
    }
    else
        is.readStreamable(&place);
    // In the order save() writes them: the three scales, the offset, the three angles.
    float values[7];
    for (float& v : values)
        is >> v;
    is.check();
    // The scales are read as lengths, as stored files expect.
    const double scale = GSUSInfo::InputScale();
    sample = index;
    location = place;
    // With an input scale of 0.5, a stored scale of 2 becomes 1 and a stored offset of 10 becomes
    // 5; the angles below are taken unchanged.
    scaleX = float(values[0] * scale);
    scaleY = float(values[1] * scale);
    scaleZ = float(values[2] * scale);
    offset = float(values[3] * scale);
    angleX = values[4];
    angleY = values[5];
    angleZ = values[6];
    makePersistent = 0;
}

ObjectSeedling::ObjectSeedling() : m_ofObjectSet(false), m_data(new ObjectSeedlingData) {}

// The kind of the contents is tested once, here. getHeight() and bounding_box() cast without a
// test on the strength of this flag, so a derived kind may only switch it on for contents that
// really are an ObjectSetContents. Null data is replaced by defaults, so m_data is not null
// afterwards.
ObjectSeedling::ObjectSeedling(GardenerContents* contents, ObjectSeedlingData* data)
    : Seedling(contents), m_ofObjectSet(g_cast<ObjectSetContents>(contents) != nullptr),
      m_data(data ? data : new ObjectSeedlingData)
{
}

ObjectSeedling::~ObjectSeedling() = default;

// For generated data this gives back the height that was drawn: a sample 4 high with a drawn
// height of 10 has scale z 2.5, and 4 * 2.5 = 10.
double ObjectSeedling::getHeight()
{
    if (!m_ofObjectSet)
        return 1.0;
    auto* set = static_cast<ObjectSetContents*>(m_contents);
    return set->bounding_box_for(m_data->sample).getZlen() * m_data->scaleZ;
}

// The sample's own box, neither scaled nor placed; both arguments are ignored. A caller that tests
// visibility must first set the seedling's matrix as the renderer's local system, as draw() does.
GBox ObjectSeedling::bounding_box(G3D_Object*, const Matrix3D&)
{
    if (!m_ofObjectSet)
        return GBox();
    return static_cast<ObjectSetContents*>(m_contents)->bounding_box_for(m_data->sample);
}

// Without an object set or a mesh there is nothing to test against and the seedling passes. Roads
// are tested first and reject it even when both other groups of conditions are off.
unsigned char ObjectSeedling::check_conditions()
{
    auto* set = g_cast<ObjectSetContents>(m_contents);
    if (!set || !m_mesh)
        return 1;
    const Objcnt_data& p = set->parameters();
    const int32_t ignore = p.m_placing.m_Ignore;
    if (!(ignore & kRoadsAllowed) &&
        RoadDetector().probe(m_mesh->get_global_matrix() * m_root) != 0)
        return 0;
    const bool ignoreAll = p.m_distrib.get_ignore_all();
    // Leaves before the mesh is asked for position and normal, which would not be used.
    if ((ignore & kConditionsOff) && ignoreAll)
        return 1;
    bool placed = true;
    if (!(ignore & kConditionsOff))
    {
        Vector3D position, normal;
        m_mesh->get_pos_and_norm(float(m_point.x), float(m_point.y), position, normal, true);
        placed = p.m_placing.valid(position, normal) != 0;
    }
    const bool spread = ignoreAll || p.m_distrib.valid_cond(m_root);
    return placed && spread ? 1 : 0;
}

// The rightmost factor acts first: scaling runs along the sample's own axes, and the turns go
// about its origin because the move to the root comes last.
Matrix3D ObjectSeedling::placement_matrix()
{
    const ObjectSeedlingData& d = *m_data;
    Matrix3D m = Matrix3D::scale(d.scaleX, d.scaleY, d.scaleZ);
    if (d.angleX != 0)
        m = Matrix3D::rot(Vector3D(1, 0, 0), d.angleX) * m;
    if (d.angleY != 0)
        m = Matrix3D::rot(Vector3D(0, 1, 0), d.angleY) * m;
    m = Matrix3D::rot(Vector3D(0, 0, 1), d.angleZ) * m;
    return Matrix3D::shift(m_root) * m;
}

// ---------------------------------------------------------------- drawing

namespace
{
/// Keeps the renderer's local system and gives it back on every way out.
class KeptTransform
{
public:
    // The transformation is copied, so later changes of the renderer's local system do not touch
    // the saved one.
    explicit KeptTransform(GRenderer& renderer)
        : m_renderer(renderer), m_saved(renderer.fromLocalToWorld())
    {
    }
    ~KeptTransform() { m_renderer.setLocalCSTransform(m_saved); }
    KeptTransform(const KeptTransform&) = delete;
    KeptTransform& operator=(const KeptTransform&) = delete;

private:
    GRenderer& m_renderer;
    GTransformation m_saved;
};

// A vanishing edge gives 1, that is no stretch along that axis; a board with no thickness would
// otherwise cause a division by zero.
double Ratio(double a, double b)
{
    return b > 1e-12 ? a / b : 1.0;
}
} // namespace

Matrix3D ObjectSeedling::makeLocMatr(GRenderer&, RendererType type)
{
    Matrix3D g, gi;
    const Matrix3D p = placement_matrix();
    // A mesh that stands in the scene by itself is where the renderer's
    // software system already puts it.
    if (m_mesh && (int(type) < int(RendererType::SoftwareVertex) || m_mesh->get_owner()))
    {
        g = m_mesh->make_global();
        // Under a parent only the scale is undone, so the seedling keeps the turn of the mesh;
        // without one the whole global matrix is inverted.
        gi = m_mesh->get_owner() ? Matrix3D::scale(g.get_scale()).inversed() : g.inversed();
    }
    const Matrix3D b = g * p;
    Matrix3D k;
    auto* set = g_cast<ObjectSetContents>(m_contents);
    if (set && set->parameters().m_absolute_scale)
    {
        // The correction is made about the seedling's own position t, so it changes the size but
        // not the place. With a mesh scaled by 2 under a parent and a root at x = 3, b puts a
        // sample of scale 1 at x = 6 with scale 2; k halves it about x = 6, leaving scale 1 at x =
        // 6.
        const Vector3D t = b.get_shift();
        k = Matrix3D::shift(t) * gi * Matrix3D::shift(-t);
    }
    // The lift is the leftmost factor, so it runs along the outer z axis by exactly the offset,
    // whatever the mesh's or the sample's turn and scale.
    return Matrix3D::shift(Vector3D(0, 0, m_data->offset)) * k * b;
}

// The object's own local matrix is not applied to it: the caller passes the complete matrix, and
// only the children's matrices are multiplied in. The interruption is tested at each level, so a
// deep sample stops early.
void ObjectSeedling::DrawInstance(GRenderer& renderer, G3D_Object* object, const Matrix3D& matrix,
                                  RendererType type)
{
    if (renderer.interrupted())
        return;
    for (long i = object->getCount() - 1; i >= 0; --i)
        if (G3D_Object* child = object->at(i))
            DrawInstance(renderer, child, matrix * child->get_loc_matr(), type);
    // Set only now because drawing the children has left their matrices in the renderer.
    renderer.setLocalCSMatrix(matrix);
    object->draw(renderer, type);
}

// Does nothing for a renderer that is not OpenGL; the display lists exist for that one alone.
void ObjectSeedling::GlDrawInstance(GRenderer& renderer, G3D_Object* object, const Matrix3D& matrix)
{
    if (!renderer.cast_to_(OpenGLRenderer::gTypeInfo_))
        return;
    for (long i = object->getCount() - 1; i >= 0; --i)
        if (G3D_Object* child = object->at(i))
            GlDrawInstance(renderer, child, matrix * child->get_loc_matr());
    renderer.setLocalCSMatrix(matrix);
    object->gl_draw_list(renderer);
}

// The general switch wins; the other two count only while reflections are being rendered or while
// the renderer's evaluator is the one for shadow maps.
bool ObjectSeedling::use_flipboards(GRenderer& renderer, RendererType)
{
    auto* set = g_cast<ObjectSetContents>(m_contents);
    if (!set)
        return false;
    if (set->get_use_flipboards())
        return true;
    if (set->get_flipboards_in_reflections() && EnvironMapShader::IsBusy())
        return true;
    GRendererEvaluator* evaluator = renderer.getEvaluator();
    return set->get_flipboards_for_shadows() && evaluator &&
           dynamic_cast<ShadowsEvaluator*>(evaluator) != nullptr;
}

FlipBoard* ObjectSeedling::makeFlipBoard(G3D_Object* sample, RendererType type)
{
    auto* set = g_cast<ObjectSetContents>(m_contents);
    if (!set)
        return nullptr;
    const bool keep = int(type) > int(RendererType::Wireframe);
    return set->flip_board_for(
        m_data->location, keep,
        [&]() -> FlipBoard*
        {
            auto* board = new FlipBoard;
            // Other threads draw the sample meanwhile:
            // it is pictured without being moved.
            if (board->CreateMapOnSample(sample, type,
                                         [&](GRenderer& r, const Matrix3D& m) {
                                             // The sample is pictured as SoftwarePixel, whatever
                                             // type the seedling itself is drawn in.
                                             DrawInstance(r, sample, m,
                                                          RendererType::SoftwarePixel);
                                         }))
                return board;
            // A failed board is shut down before it is deleted, and the null result makes draw()
            // leave the seedling out.
            board->shut_down();
            delete board;
            return nullptr;
        });
}

// `made` tells a board made from the sample from a sample that is itself a flip board. The first
// is simply stretched to the sample's box; the second also has its widths corrected, and only when
// the three scales are equal.
void ObjectSeedling::rescaleFlipBoard(G3D_Object* board, bool made, Matrix3D& matrix)
{
    auto* set = g_cast<ObjectSetContents>(m_contents);
    if (!set || !board)
        return;
    const GBox s = set->bounding_box_for(m_data->sample);
    const GBox f = board->bounding_box();
    const Matrix3D stretch =
        Matrix3D::scale(Ratio(s.getXlen(), f.getXlen()), Ratio(s.getYlen(), f.getYlen()),
                        Ratio(s.getZlen(), f.getZlen()));
    // Each stretch is wrapped in a shift to and from this point, so the board changes its size
    // without leaving the seedling's place.
    const Vector3D g = matrix.get_shift();
    if (made)
    {
        matrix = Matrix3D::shift(g) * stretch * Matrix3D::shift(-g) * matrix;
        return;
    }
    const ObjectSeedlingData& d = *m_data;
    if (d.scaleX != d.scaleY || d.scaleY != d.scaleZ)
        return;
    const Vector3D m = matrix.get_scale(), b = board->get_loc_matr().get_scale();
    // The widths follow the board's own proportions at the seedling's height. With scale z 3 and a
    // board scaled (2, 2, 1), k is 3 and the wanted x scale 6; if the matrix already scales by 3,
    // the factor is 6 / 3 = 2.
    const double k = Ratio(d.scaleZ, b.z);
    matrix = Matrix3D::shift(g) * Matrix3D::scale(Ratio(b.x * k, m.x), Ratio(b.y * k, m.y), 1) *
             stretch * Matrix3D::shift(-g) * matrix;
}

void ObjectSeedling::draw(GRenderer& renderer, RendererType type)
{
    auto* set = g_cast<ObjectSetContents>(m_contents);
    if (!set || renderer.interrupted() || !check_conditions())
        return;
    const long key = set->get_thread_idx(renderer, type);
    // `load` is off, so drawing does not itself ask for the shared record (key 0) to be read;
    // until it is loaded the seedling is left out.
    G3D_Object* sample = Cache.get(m_data->location, set, false, key);
    if (!sample)
        return;
    Matrix3D l = makeLocMatr(renderer, type);
    set->apply_modifiers(sample, l, get_index());
    // Must come before the first change of the local system, since it saves what it finds; from
    // here each return restores it.
    KeptTransform kept(renderer);
    renderer.setLocalCSMatrix(l);
    if (!renderer.isBoxVisible(bounding_box(sample, l)))
        return;
    // Leaves before prepareObject() and the flip boards, so neither takes part in skeletons. A
    // seedling to be baked goes on, because it needs its clone in this type too.
    if (type == RendererType::Skeleton && !m_data->makePersistent)
    {
        if (sample->isKindOf("Plant"))
            renderer.putBox(sample->bounding_box());
        else
            DrawInstance(renderer, sample, l, type);
        return;
    }
    // Each path from here on calls afterObjectDraw() once: right after the board is obtained, or
    // after the drawing when no boards are used. A new return must keep that pairing.
    prepareObject(sample);
    G3D_Object* object = sample;
    const bool boards = use_flipboards(renderer, type);
    if (boards)
    {
        FlipBoard* board = set->find_flip_board(m_data->location);
        if (!board)
            board =
                makeFlipBoard(sample, m_data->makePersistent ? RendererType::SoftwarePixel : type);
        afterObjectDraw(sample);
        if (!board)
            return;
        object = board;
    }
    // The set is asked again because a board held in its cache belongs to the set even in a line
    // drawing; deleting that one would leave the cache with a dangling pointer.
    const bool ownBoard = boards && int(type) <= int(RendererType::Wireframe) &&
                          !set->find_flip_board(m_data->location);
    // A baking pass: the seedling becomes a scene object of its own, which
    // the collecting renderer takes.
    if (m_data->makePersistent)
    {
        auto* collector = dynamic_cast<ObjectCollector*>(&renderer);
        G3D_Object* made = collector ? insert_persistent_object(object) : nullptr;
        // Cleared whether or not a clone was made, so the request is tried once. With a renderer
        // that collects nothing, the seedling is then drawn in the ordinary way below.
        m_data->makePersistent = 0;
        if (made)
        {
            if (boards && made->isKindOf("FlipBoard"))
                rescaleFlipBoard(made, true, l);
            made->assign_loc_matr(l);
            collector->collect(made);
            DrawInstance(renderer, made, made->make_global(), type);
            if (ownBoard)
            {
                object->shut_down();
                delete object;
            }
            if (!boards)
                afterObjectDraw(sample);
            return;
        }
    }
    if (object->isKindOf("FlipBoard"))
        rescaleFlipBoard(object, boards, l);
    if (type == RendererType::BoundingBoxes)
    {
        // Set again because rescaleFlipBoard() may have changed the matrix since the visibility
        // test.
        renderer.setLocalCSMatrix(l);
        renderer.putBox(object->bounding_box());
    }
    else
    {
        RendererType t = type;
        if (t == RendererType::Wireframe && !set->get_wire_mode())
            t = RendererType::Skeleton;
        DrawInstance(renderer, object, l, t);
    }
    // A board made for this drawing alone goes with it.
    if (ownBoard)
    {
        object->shut_down();
        delete object;
    }
    if (!boards)
        afterObjectDraw(sample);
}

G3D_Object* ObjectSeedling::insert_persistent_object(G3D_Object* object)
{
    auto* clone = static_cast<G3D_Object*>(object->clone(false));
    GString label(g_h3DModule, kPersistentLabelText);
    // An object without a label gets the prefix alone.
    label += object->get_label() ? object->get_label() : "";
    clone->set_label(label.c_str());
    clone->set_state(kPersistentState, 1);
    return clone;
}

void ObjectSeedling::gl_draw(GRenderer& renderer)
{
    auto* set = g_cast<ObjectSetContents>(m_contents);
    if (!set || renderer.interrupted() || !check_conditions())
        return;
    // The preview uses the shared record, key 0, not a thread's copy.
    G3D_Object* sample = Cache.get(m_data->location, set, false, 0);
    if (!sample)
        return;
    Matrix3D l = makeLocMatr(renderer, RendererType::OpenGL);
    set->apply_modifiers(sample, l, get_index());
    KeptTransform kept(renderer);
    G3D_Object* object = sample;
    const bool boards = use_flipboards(renderer, RendererType::OpenGL);
    if (boards)
    {
        // The preview never makes boards: a software drawing does.
        object = set->find_flip_board(m_data->location);
        if (!object)
            return;
    }
    if (object->isKindOf("FlipBoard"))
        rescaleFlipBoard(object, boards, l);
    GlDrawInstance(renderer, object, l);
}

ObjectSeedlingGenerator::ObjectSeedlingGenerator()
    : m_chooser(Seed(1)), m_length(Seed(1)), m_width(Seed(1)), m_height(Seed(1)), m_offset(Seed(1)),
      m_angleX(Seed(1)), m_angleY(Seed(1)), m_angleZ(Seed(1))
{
}

// The seeds are fixed, so two generators over an unchanged set give the same seedlings. Changing a
// factor would rearrange the plantings of existing scenes.
ObjectSeedlingGenerator::ObjectSeedlingGenerator(GardenerContents* contents)
    : SeedlingGenerator(contents), m_chooser(Seed(kChooserSeed)), m_length(Seed(kLengthSeed)),
      m_width(Seed(kWidthSeed)), m_height(Seed(kHeightSeed)), m_offset(Seed(kOffsetSeed)),
      m_angleX(Seed(kAngleXSeed)), m_angleY(Seed(kAngleYSeed)), m_angleZ(Seed(kAngleZSeed))
{
    auto* set = g_cast<ObjectSetContents>(contents);
    if (!set)
    {
        // The message may be shown from another thread, so the lambda captures nothing and does
        // not depend on this generator.
        ViewPortSettings::CallOnRenderingWindowThread(
            []
            { GMessageBox(MsgBox::ErrorFlags, g_h3DModule, kObjectSeedlingInvalidContentsText); });
        return;
    }
    m_ofObjectSet = true;
    m_samples = set->nSamples();
    m_locations = set->get_locations();
    // The request is taken by the first generator that sees it and cleared at once; the seedlings
    // of that one pass carry the flag.
    if (set->parameters().m_persistentRequest == 1)
    {
        m_makePersistent = 1;
        set->parameters().m_persistentRequest = 0;
    }
}

void ObjectSeedlingGenerator::reset()
{
    m_chooser.reset();
    for (RangeRandom* s :
         {&m_length, &m_width, &m_height, &m_offset, &m_angleX, &m_angleY, &m_angleZ})
        s->reset();
}

// All streams move together, even when the aspect switch leaves length and width unused. Switching
// it therefore does not shift the values the other streams give to later seedlings.
void ObjectSeedlingGenerator::do_next()
{
    m_chooser.do_next();
    for (RangeRandom* s :
         {&m_length, &m_width, &m_height, &m_offset, &m_angleX, &m_angleY, &m_angleZ})
        s->do_next();
}

// Does not advance the streams: two calls without do_next() between them give separate seedlings
// with the same variation.
Seedling* ObjectSeedlingGenerator::current()
{
    if (!m_ofObjectSet)
        return new Seedling(m_contents);
    return new ObjectSeedling(m_contents, makeObjectData());
}

// With limits 2 and 6 and a stream value of 0.25 the result is 2 + 0.25 * 4 = 3; equal limits give
// a constant.
double ObjectSeedlingGenerator::randomValue(double min, double max, const RangeRandom& stream)
{
    return min + stream.current() * (max - min);
}

// Casts the contents without a test, so it may only be called for an object set; current() checks
// the flag first.
ObjectSeedlingData* ObjectSeedlingGenerator::makeObjectData()
{
    auto* data = new ObjectSeedlingData;
    auto* set = static_cast<ObjectSetContents*>(m_contents);
    // Also keeps the modulo below from dividing by zero; the seedling then has default data.
    if (m_samples <= 0)
        return data;
    // As the streams were always read: two or four samples alternate
    // strictly, since the chooser's states alternate in parity.
    data->sample = int32_t(m_chooser.current() % m_samples);
    // The sample count can exceed the registered places, since derived generators may set it; the
    // place then stays the default one.
    if (m_locations && data->sample < m_locations->getCount())
        data->setLocation(*m_locations->at(data->sample), m_contents);
    const Objcnt_data& p = set->parameters();
    const GBox box = set->bounding_box_for(data->sample);
    auto divided = [](double length, double edge) { return edge > 0 ? length / edge : 1.0; };
    // The ranges are sizes, while the data holds factors: a height of 10 for a sample 4 high gives
    // 2.5. A box without extent gives 1.
    data->scaleZ = float(divided(randomValue(p.m_min_h, p.m_max_h, m_height), box.getZlen()));
    // The height alone decides: a sample of 2 by 2 by 4 at height 10 becomes 5 by 5 by 10, and the
    // length and width ranges are ignored.
    if (p.m_aspectCheckBox)
        data->scaleX = data->scaleY = data->scaleZ;
    else
    {
        data->scaleX = float(divided(randomValue(p.m_min_l, p.m_max_l, m_length), box.getXlen()));
        data->scaleY = float(divided(randomValue(p.m_min_w, p.m_max_w, m_width), box.getYlen()));
    }
    data->offset = float(randomValue(p.m_min_z, p.m_max_z, m_offset));
    const double radians = kPi * (1.0 / 180);
    // The ranges are in degrees and the data in radians: 90 becomes about 1.571.
    data->angleX = float(randomValue(p.m_min_X_angle, p.m_max_X_angle, m_angleX) * radians);
    data->angleY = float(randomValue(p.m_min_Y_angle, p.m_max_Y_angle, m_angleY) * radians);
    data->angleZ = float(randomValue(p.m_min_Z_angle, p.m_max_Z_angle, m_angleZ) * radians);
    data->makePersistent = m_makePersistent;
    return data;
}
