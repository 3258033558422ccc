/*
 * Shades a mesh by blending the materials of the areas laid over it. Preparing walks the areas of
 * the object's edit behaviour, keeps those with flora contents and builds a point array for each
 * region; shading then finds the areas under a sample, picks contents in them and mixes their
 * colours. doit takes one sample, doit_row a whole row grouped by material. A static switch
 * decides whether contents are picked by order or by weight. prepare_to_draw and relax_after_draw
 * must come in pairs, as post-process children of the materials are switched off in between and
 * run here instead.
 */
#include "scene3d/meshes/shader/MeshShader.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "render/SurfaceParameters.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaBorderFractalizer.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/meshes/shader/PlacingConditionsPreviewer.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <cmath>
#include <mutex>
#include <typeinfo>
#include <vector>

G_IMPLEMENT_META(MeshShader, Shader, &g_h3DModule)
G_IMPLEMENT_META(TextureContentsSelector, GStreamable, &g_h3DModule)

namespace
{
// Highest record version that read accepts, and the one write puts out. A change to the record's
// layout needs a new number and a branch in read.
const uint8_t kMeshShaderVersion = 3;
// Weights this near 1 count as whole.
const double kWhole = 1 - 1e-12;
// A contents below the main one blends in only from this weight on.
const float kSecondWeight = 0.7f;

/// Serialises the preparations of every mesh shader: rendering threads
/// prepare their objects in parallel.
std::mutex gPrepareLock;

/// The placing-conditions previewer asks which contents the mesh shader
/// takes at a point, by weight.
TextureContents* SelectByWeight(Shader* shader, GRenderer&, const Vector3D& position,
                                const Vector3D& normal, float s, float t)
{
    auto* mesh = g_cast<MeshShader>(shader);
    if (!mesh)
        return nullptr;
    SurfaceLocalParameters sample;
    sample.position = position;
    sample.normal = normal;
    sample.u = s;
    sample.v = t;
    // Asks by weight whatever s_selectMaterialsByOrder says, with u and v wrapped into 0 to 1
    // first.
    return mesh->select_contents(sample, true, false);
}

/// A 3DS mesh made area-editable keeps its 3DS material in the flora
/// contents of its areas: the first one among the elements of their
/// materials, or null.
EmulatedMaterial3DS* FloraMaterial3DS(Shader* attached)
{
    auto* mesh = g_cast<MeshShader>(attached);
    AreaCollection* areas = mesh ? mesh->get_area_collection() : nullptr;
    if (!areas)
        return nullptr;
    for (long a = 0; a < areas->getCount(); ++a)
    {
        Area* area = areas->area_at(int(a));
        if (!area)
            continue;
        for (long c = 0; c < area->get_contents_count(); ++c)
        {
            auto* flora = g_cast<FloraContents>(area->get_contents(int(c)));
            Shader* material = flora ? flora->get_material() : nullptr;
            if (!material)
                continue;
            for (long k = 0; k < material->getCount(); ++k)
                if (auto* found = g_cast<EmulatedMaterial3DS>(material->at(k)))
                    return found;
        }
    }
    return nullptr;
}

// The placing-conditions preview draws only the visible edges of a 3DS mesh.
bool FaceEdgeVisible(RenderableMesh* mesh, long face, int edge)
{
    auto* m = g_cast<Emulated3DSMesh>(mesh);
    // A mesh that is not an Emulated3DSMesh has no edge flags to ask here, so all its edges count
    // as visible.
    return !m || m->edge_visible(face, edge);
}

// Runs as a static constructor, so the hooks are set by this module being loaded, without any
// MeshShader having been made.
GModuleCtor gInstallSeams(
    []
    {
        PlacingConditionsPreviewer::SelectContents = &SelectByWeight;
        PlacingConditionsPreviewer::FaceEdgeVisible = &FaceEdgeVisible;
        Emulated3DSMesh::FloraMaterialHook::Install(&FloraMaterial3DS);
    });

/// A sample of the same class with the same state.
std::unique_ptr<SurfaceLocalParameters> CopyOf(const SurfaceLocalParameters& s)
{
    // Building through the meta class keeps a derived sample's own class; a plain copy would slice
    // it down to SurfaceLocalParameters. The caller owns the copy.
    std::unique_ptr<SurfaceLocalParameters> copy(
        static_cast<SurfaceLocalParameters*>(s.getMetaClass()->buildObject()));
    copy->assign(s);
    copy->eye_direction = s.eye_direction;
    copy->geometric_normal = s.geometric_normal;
    return copy;
}

GPoint KeyOf(float s, float t)
{
    // The casts cut towards zero, so the key is the grid cell a point lies in. Callers wrap s and
    // t first; exactly 1 gives GridSize itself.
    return GPoint(int(s * PointArray::GridSize), int(t * PointArray::GridSize));
}

TextureContents* TextureAt(Area* area, long i)
{
    return g_cast<TextureContents>(area->get_contents(int(i)));
}

/// The enabled border fractalizer of contents c of the area, else null.
AreaBorderFractalizer* FractalizerAt(Area* area, long c)
{
    Contents* contents = area->get_contents(int(c));
    return contents && contents->get_enabled() ? dynamic_cast<AreaBorderFractalizer*>(contents)
                                               : nullptr;
}

bool HoldsFractalizer(Area* area)
{
    // Disabled fractalizers count too. The flag only decides whether a probe is worth making;
    // FractalizerAt leaves the disabled ones out when the probe is moved.
    for (long c = 0; c < area->get_contents_count(); ++c)
        if (dynamic_cast<AreaBorderFractalizer*>(area->get_contents(int(c))))
            return true;
    return false;
}

/// A probe of the sample that the area's enabled fractalizers moved, in
/// contents order: its parameters find the area, its point and normal meet
/// the contents' conditions.
std::unique_ptr<SurfaceLocalParameters> FractalProbeOf(const SurfaceLocalParameters& s, Area* area)
{
    std::unique_ptr<SurfaceLocalParameters> probe = CopyOf(s);
    for (long c = 0; c < area->get_contents_count(); ++c)
        if (AreaBorderFractalizer* f = FractalizerAt(area, c))
            f->apply(*probe);
    return probe;
}
} // namespace

// ---------------------------------------------------------------- MeshShader

MeshShader::MeshShader(const char* label) : Shader(MaterialShader, label)
{
    setType(TypeWord);
    // The hook keeps a bare pointer to this shader. The destructor must unregister with the same
    // reason, function and pointer, or the callback would reach a destroyed object.
    ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawEnded, &DrawingEnded,
                                            this);
}

MeshShader::~MeshShader()
{
    ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawEnded, &DrawingEnded,
                                              this);
    // A shader destroyed before its last relax_after_draw would otherwise leave these children
    // disabled in materials that may outlive it.
    for (const TGPointer<Shader>& s : m_switchedOff)
        if (s)
            s->Disable(0);
}

void MeshShader::DrawingEnded(GCallBackReason, void* info, void* data)
{
    const auto* base = static_cast<ViewPortSettings::Reason_BaseInfo*>(info);
    // A count of zero makes the next prepare_to_draw collect the areas again. Drawings with a
    // renderer type of 1 or less leave the collected areas in place.
    if (base && int(base->renderer_type) > 1)
        static_cast<MeshShader*>(data)->m_prepared = 0;
}

MeshShader* MeshShader::Of(const RenderableObject* object)
{
    Shader* root = object ? object->get_shaders() : nullptr;
    if (!root)
        return nullptr;
    if (auto* found = g_cast<MeshShader>(root))
        return found;
    // Looks at the direct children of the root and no deeper; the first match wins.
    for (long i = 0; i < root->getCount(); ++i)
        if (auto* found = g_cast<MeshShader>(root->at(i)))
            return found;
    return nullptr;
}

float MeshShader::Wrap(float x)
{
    // Both 0 and 1 stay as they are, so the far edge of the mesh does not jump to the near one.
    // 1.25 gives 0.25, -0.25 gives 0.75, and 2 gives 0.
    if (x > 1 || x < 0)
        return x > 0 ? std::fmod(x, 1.0f) : x - std::floor(x);
    return x;
}

void MeshShader::attaching_to_object(G3D_Object* object, bool attach)
{
    Shader::attaching_to_object(object, attach);
    if (!attach)
    {
        m_object = nullptr;
        return;
    }
    // Must be set before the test below, since get_area_edit_behaviour searches the behaviours of
    // m_object. An object without such a behaviour gets one with an empty collection, so that
    // areas can be added to it later.
    m_object = g_cast<RenderableObject>(object);
    if (m_object && !get_area_edit_behaviour())
        m_object->attach_behaviour(new MeshAreaBehaviour(new AreaCollection, 1));
}

AreaEditBehaviour* MeshShader::get_area_edit_behaviour() const
{
    if (!m_object)
        return nullptr;
    // Walks the object's linked list of behaviours. The first AreaEditBehaviour is the one whose
    // areas get shaded, even if more are attached.
    for (GBehaviour* b = m_object->get_behaviours(); b; b = b->get_next())
        if (auto* found = g_cast<AreaEditBehaviour>(b))
            return found;
    return nullptr;
}

AreaCollection* MeshShader::get_area_collection() const
{
    AreaEditBehaviour* behaviour = get_area_edit_behaviour();
    return behaviour ? behaviour->get_areas() : nullptr;
}

// ---------------------------------------------------------------- preparing

bool MeshShader::collect_areas()
{
    // Starts from empty lists but leaves m_switchedOff alone, because children disabled by an
    // earlier preparation still have to be enabled again. False means there is no collection at
    // all; an empty collection gives true and no areas.
    m_areas.clear();
    m_postShaders.clear();
    m_displacement = false;
    m_postProcess = false;
    AreaCollection* areas = get_area_collection();
    if (!areas)
        return false;
    for (long a = 0; a < areas->getCount(); ++a)
    {
        Area* area = areas->area_at(int(a));
        if (!area)
            continue;
        bool collected = false;
        for (long c = area->get_contents_count(); c-- > 0;)
        {
            auto* flora = g_cast<FloraContents>(area->get_contents(int(c)));
            if (!flora)
                continue;
            // The area holds one transition rate of each kind for all its contents, and it is
            // copied into their conditions here, so a changed rate takes effect at the next
            // collecting. Height and slope take half the rate, azimuth the whole.
            flora->m_conditions.m_HeightTransition = area->get_height_transition_rate() / 2;
            flora->m_conditions.m_SlopeTransition = area->get_z_angle_transition_rate() / 2;
            flora->m_conditions.m_AzimuthTransition = area->get_azimuth_transition_rate();
            if (Shader* material = flora->get_material())
            {
                if (material->displacement_shaders_exist())
                    m_displacement = true;
                // Searches from the last child and stops at the first enabled post-process shader,
                // so one visit takes at most one child from a material.
                for (long k = material->getCount(); k-- > 0;)
                {
                    Shader* child = material->at(k);
                    if (!child || child->getType() != PostProcessShader || child->isDisabled())
                        continue;
                    // Off in the material while the rendering lasts, run
                    // once after the blend instead.
                    child->Disable(1);
                    m_switchedOff.emplace_back(child);
                    // The child of a disabled contents is switched off as well but not queued, so
                    // it does not run at all during the rendering.
                    if (flora->get_enabled())
                        m_postShaders.push_back(child);
                    m_postProcess = true;
                    break;
                }
            }
            // However many flora contents an area has, it enters m_areas once; an area with none
            // stays out. The order of the collection is kept, and shading relies on it: later
            // areas lie on top.
            if (!collected)
            {
                m_areas.push_back(area);
                collected = true;
            }
        }
    }
    return true;
}

void MeshShader::prepare_areas()
{
    m_pointArrays.clear();
    m_fractalBorders.clear();
    for (Area* area : m_areas)
    {
        // m_fractalBorders and m_pointArrays run parallel to m_areas and are read with the same
        // index. An area without a region or points therefore still adds a null entry, which
        // for_areas_at skips.
        m_fractalBorders.push_back(HoldsFractalizer(area) ? 1 : 0);
        Polyangle* region = area->get_region();
        // The point array belongs to this shader from here on and is freed when the list is
        // cleared.
        std::unique_ptr<PointArray> points(region ? region->get_point_array() : nullptr);
        if (points)
        {
            points->set_delta(area->get_area_transition_rate());
            points->set_opacity(area->get_opacity());
        }
        m_pointArrays.push_back(std::move(points));
    }
}

template <class F> void MeshShader::for_materials(F visit) const
{
    // Visits flora contents whether enabled or not, and with or without a material, so visitors
    // must check for a null material themselves.
    for (Area* area : m_areas)
        for (long c = area->get_contents_count(); c-- > 0;)
            if (auto* flora = g_cast<FloraContents>(area->get_contents(int(c))))
                visit(*flora);
}

void MeshShader::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    std::lock_guard<std::mutex> lock(gPrepareLock);
    Shader::prepare_to_draw(object, renderer);
    // Counted before the early return below, because relax_after_draw takes one off for every
    // drawing, with areas or without.
    ++m_active;
    if (m_prepared == 0)
    {
        if (!collect_areas())
        {
            // Without a collection the lists are empty, and doit_row falls back to the base class.
            m_apart = false;
            ++m_prepared;
            return;
        }
        prepare_areas();
    }
    // m_prepared is only compared with zero: the first drawing collects, later ones reuse the
    // lists. The heights range and the materials' own preparation below still run for each object.
    ++m_prepared;
    float low = 0, high = 0;
    if (auto* mesh = g_cast<RenderableMesh>(object))
        mesh->get_heights_range(low, high);
    for_materials(
        [&](FloraContents& flora)
        {
            flora.m_conditions.set_heights_range(low, high);
            if (Shader* material = flora.get_material())
                material->prepare_to_draw(object, renderer);
        });
    // Asked last, when the post shaders are collected and the materials prepared. The answer is
    // stored so that doit_row need not walk the materials for every row.
    m_apart = materials_apart();
}

void MeshShader::relax_after_draw(G3D_Object* object, GRenderer& renderer)
{
    std::lock_guard<std::mutex> lock(gPrepareLock);
    Shader::relax_after_draw(object, renderer);
    for (auto a = m_areas.rbegin(); a != m_areas.rend(); ++a)
        for (long c = (*a)->get_contents_count(); c-- > 0;)
            if (auto* flora = g_cast<FloraContents>((*a)->get_contents(int(c))))
                if (Shader* material = flora->get_material())
                    material->relax_after_draw(object, renderer);
    // With two objects in preparation the count goes 2, 1, 0, and the children come back at 0.
    // Enabling them at 1 would let the materials run them inside the blend while the other object
    // is still being drawn. The test for more than zero keeps a surplus call from going negative.
    if (m_active > 0 && --m_active == 0)
    {
        // The last drawing that prepared ended: the materials are as the
        // user left them, and the next preparation collects again.
        for (const TGPointer<Shader>& s : m_switchedOff)
            if (s)
                s->Disable(0);
        m_switchedOff.clear();
        m_prepared = 0;
    }
}

// ---------------------------------------------------------------- shading

FloraContents* MeshShader::get_main_content(const SurfaceLocalParameters& s, Area* area,
                                            float& weight, int& position)
{
    // position goes in as the highest index to try and comes out as the index found, so a caller
    // can go on below it. It is clamped to the last contents. If nothing fits, position and weight
    // keep their values.
    for (int i = std::min<int>(position, int(area->get_contents_count()) - 1); i >= 0; --i)
    {
        auto* flora = g_cast<FloraContents>(area->get_contents(i));
        if (!flora || !flora->get_enabled() || !flora->m_conditions.valid(s.position, s.normal))
            continue;
        weight = flora->m_conditions.get_weight(s.position, s.normal);
        position = i;
        return flora;
    }
    return nullptr;
}

bool MeshShader::materials_in_area(Area* area, const SurfaceLocalParameters& s,
                                   AreaMaterials& found)
{
    const int count = int(area->get_contents_count());
    int pos = count - 1;
    float w = 0;
    FloraContents* main = get_main_content(s, area, w, pos);
    if (!main)
        return false;
    found = AreaMaterials();
    found.main = main->get_material();
    found.weight = w;
    // A lone contents has nothing below it in the area to blend with, so its weight thins out the
    // area as a whole and lets lower areas through. With several contents the area covers fully.
    // The count includes contents that are not flora, such as a fractalizer.
    found.coverage = count == 1 ? w : 1.0f;
    if (w <= kWhole && count > 1)
    {
        FloraContents* second = nullptr;
        float w2 = 0;
        // Goes down from the main contents until one weighs at least kSecondWeight. Say the main
        // one is at 3 and those at 2 and 1 weigh 0.3 and 0.9: second becomes 2, then 1, and 0 is
        // not asked. If none is heavy enough, the lowest valid one found is taken whatever its
        // weight.
        while (pos > 0)
        {
            --pos;
            if (FloraContents* next = get_main_content(s, area, w2, pos))
                second = next;
            if (w2 >= kSecondWeight)
                break;
        }
        if (second)
        {
            found.blend = true;
            found.below = second->get_material();
        }
    }
    return true;
}

namespace
{
/// The colour of the main contents over the one below, by the weight.
void BlendOver(SurfaceLocalParameters& result, const SurfaceLocalParameters& upper, float w)
{
    // result comes in holding the lower material's output. With w = 0.75, a lower red of 0.2 and
    // an upper red of 1 give 0.05 + 0.75 = 0.8.
    result.output.color = result.output.color * (1 - w) + upper.output.color * w;
    result.output.opacity = result.output.opacity * (1 - w) + upper.output.opacity * w;
}
} // namespace

bool MeshShader::get_color_in_area(GRenderer& renderer, Area* area, const SurfaceLocalParameters& s,
                                   SurfaceLocalParameters& result, float& coverage)
{
    AreaMaterials m;
    if (!materials_in_area(area, s, m))
        return false;
    coverage = m.coverage;
    if (m.blend)
    {
        // The copy must be taken before the lower material runs on result, so that both materials
        // start from the same unshaded sample.
        std::unique_ptr<SurfaceLocalParameters> upper = CopyOf(result);
        if (!m.main || !m.main->doit(*upper, renderer))
            return false;
        // The lower material's answer is ignored: once the main one has shaded, the area counts as
        // coloured.
        if (m.below)
            m.below->doit(result, renderer);
        BlendOver(result, *upper, m.weight);
        return true;
    }
    return m.main && m.main->doit(result, renderer);
}

template <class F> void MeshShader::for_areas_at(const SurfaceLocalParameters& s, F visit) const
{
    const GPoint plain = KeyOf(Wrap(s.u), Wrap(s.v));
    // Goes from the last area to the first, that is from the top down, until visit returns false.
    for (size_t i = m_areas.size(); i-- > 0;)
    {
        PointArray* points = m_pointArrays[i].get();
        if (!points)
            continue;
        std::unique_ptr<SurfaceLocalParameters> probe;
        GPoint key = plain;
        if (m_fractalBorders[i])
        {
            // The moved probe decides both whether the area holds the point and, passed on as
            // seen, which contents fit. This roughens the border while the caller still shades the
            // unmoved sample.
            probe = FractalProbeOf(s, m_areas[i]);
            key = KeyOf(Wrap(probe->u), Wrap(probe->v));
        }
        if (points->contains(key) && !visit(i, *points, key, probe ? *probe : s))
            return;
    }
}

bool MeshShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    // Materials and post shaders get the sample itself and may move its position; the caller gets
    // back the one it passed in.
    const Vector3D position = s.position;
    if (s_selectMaterialsByOrder)
    {
        s.u = Wrap(s.u);
        s.v = Wrap(s.v);
        GFColor color(0, 0, 0);
        float opacity = 0, covered = 0;
        bool any = false;
        const bool several = m_areas.size() > 1;
        for_areas_at(
            s,
            [&](size_t i, PointArray& points, const GPoint& key, const SurfaceLocalParameters& seen)
            {
                // The lowest area, or a single one, has no area beneath to fade into, so its
                // border transition and coverage are left out and it fills what remains.
                const bool useWeight = several && i != 0;
                float weight = useWeight ? points.get_weight(key) : 1.0f;
                std::unique_ptr<SurfaceLocalParameters> result = CopyOf(s);
                float coverage = 1;
                if (get_color_in_area(renderer, m_areas[i], seen, *result, coverage))
                {
                    any = true;
                    if (useWeight)
                        weight *= coverage;
                    // Each area gets its weight of what the areas above left open. If the top one
                    // weighs 0.25 and area 0 lies below, the shares are 0.25 and 0.75 * 1 = 0.75,
                    // and covered ends at 1.
                    const float a = (1 - covered) * weight;
                    color += result->output.color * a;
                    opacity += a * result->output.opacity;
                    covered += a;
                }
                // Nothing below a whole weight could show, so the walk ends. It also ends if the
                // area's material declined to shade. The largest float below 1 is about 1 - 6e-8,
                // so for these float weights whole means 1 or more.
                return weight <= kWhole;
            });
        s.output.color = color;
        // Where no area gave a colour the sample comes out black and opaque rather than invisible.
        s.output.opacity = any ? opacity : 1.0f;
    }
    else if (TextureContents* contents = select_contents(renderer, s, true))
    {
        // By weight one contents wins outright: its material writes straight into the sample,
        // without copies or blending between areas.
        if (Shader* material = contents->get_material())
            material->doit(s, renderer);
    }
    if (m_postProcess)
        for (Shader* post : m_postShaders)
            post->doit(s, renderer);
    s.position = position;
    return true;
}

namespace
{
/// One area's part in a sample of a row: the copy its material shades (and
/// the copy of the main material when it blends over the one below), and
/// its share of the sample.
struct RowPart
{
    // Both pointers refer to copies held by RowWork and stay valid until the row ends. upper is
    // null when the area does not blend two materials.
    SurfaceLocalParameters* result;
    SurfaceLocalParameters* upper;
    float blendWeight;
    float share;
};

/// A copy of a sample that a material shades.
struct RowJob
{
    SurfaceLocalParameters* target;
    // Index into the row's samples; material is an index into RowWork::materials.
    long sample;
    size_t material;
};

/// What a row of the mesh shader works with, kept by each thread from row
/// to row.
struct RowWork
{
    /// A copy of the sample as CopyOf makes it, in storage kept from the
    /// rows before.
    SurfaceLocalParameters* copy_of(const SurfaceLocalParameters& s)
    {
        if (used == copies.size())
            copies.emplace_back();
        // The vector may grow while earlier pointers are in use: only the unique_ptrs move, the
        // samples they point to stay put.
        std::unique_ptr<SurfaceLocalParameters>& slot = copies[used++];
        // Reuse needs exactly the base class on both sides, as assigning a derived sample into a
        // base one would lose its extra state. Other samples get a fresh copy in the slot.
        if (slot && typeid(s) == typeid(SurfaceLocalParameters) &&
            typeid(*slot) == typeid(SurfaceLocalParameters))
        {
            // What assign leaves out as a new sample has it.
            static const SurfaceOutputParameters fresh;
            slot->assign(s);
            slot->output.min_depth = fresh.min_depth;
            slot->output.max_depth = fresh.max_depth;
            slot->output.element = nullptr;
            slot->eye_direction = s.eye_direction;
            slot->geometric_normal = s.geometric_normal;
        }
        else
            slot = CopyOf(s);
        return slot.get();
    }

    std::vector<std::unique_ptr<SurfaceLocalParameters>> copies;
    size_t used = 0;
    std::vector<Vector3D> positions;
    std::vector<RowPart> parts;
    // Has one entry more than there are samples: the parts of sample i run from first[i] up to but
    // not including first[i + 1].
    std::vector<size_t> first;
    std::vector<RowJob> jobs;
    std::vector<Shader*> materials;
    std::vector<uint8_t> answers;
    std::vector<uint8_t> lighting;
    // For each sample its place in askers, or -1 if no material that shades it asks for lights.
    std::vector<long> asker;
    std::vector<SurfaceLocalParameters*> askers;
    std::vector<SurfaceLocalParameters*> part;
    std::vector<long> index;
};

/// The thread's work of a row, one per mesh shader shading inside another's
/// material.
class RowWorkHold
{
public:
    RowWorkHold()
    {
        // A material may itself hold a mesh shader whose doit_row runs inside the outer one. Each
        // depth has its own RowWork, so the inner row cannot overwrite the outer lists. The works
        // are held by pointer, so growing s_works does not move them.
        if (s_depth == s_works.size())
            s_works.push_back(std::make_unique<RowWork>());
        work = s_works[s_depth++].get();
        work->used = 0;
    }
    // Gives back the depth and keeps the storage for the next row. Holds must end in the reverse
    // order of their making, as scoped locals do.
    ~RowWorkHold() { --s_depth; }
    RowWorkHold(const RowWorkHold&) = delete;
    RowWorkHold& operator=(const RowWorkHold&) = delete;
    RowWork* work;

private:
    static thread_local std::vector<std::unique_ptr<RowWork>> s_works;
    static thread_local size_t s_depth;
};

thread_local std::vector<std::unique_ptr<RowWork>> RowWorkHold::s_works;
thread_local size_t RowWorkHold::s_depth = 0;
} // namespace

bool MeshShader::shades_samples_apart() const
{
    // By weight a material shades the sample itself.
    return is_exactly<MeshShader>() && s_selectMaterialsByOrder &&
           m_apart.load(std::memory_order_relaxed);
}

bool MeshShader::materials_apart() const
{
    for (const Shader* post : m_postShaders)
        if (!post->shades_samples_apart())
            return false;
    bool apart = true;
    for_materials(
        [&](FloraContents& flora)
        {
            if (const Shader* material = flora.get_material())
                apart = apart && material->shades_samples_apart();
        });
    return apart;
}

void MeshShader::doit_row(SurfaceLocalParameters* const* samples, long count, GRenderer& renderer)
{
    if (!shades_samples_apart())
    {
        Shader::doit_row(samples, count, renderer);
        return;
    }
    if (count <= 0)
        return;
    RowWorkHold hold;
    RowWork& w = *hold.work;
    const size_t n = size_t(count);
    w.positions.resize(n);
    w.parts.clear();
    w.first.assign(1, 0);
    w.jobs.clear();
    w.materials.clear();
    w.answers.clear();
    const bool several = m_areas.size() > 1;
    // The material's place in the row's list, its answer found once a row.
    auto group = [&](Shader* material)
    {
        size_t g = 0;
        // A linear search, as a row tends to meet few materials. The list keeps the order of first
        // meeting, and a material that answers no stays listed so that it is not asked again.
        while (g < w.materials.size() && w.materials[g] != material)
            ++g;
        if (g == w.materials.size())
        {
            w.materials.push_back(material);
            w.answers.push_back(material->doit_answer() ? 1 : 0);
        }
        return g;
    };
    auto job = [&](Shader* material, SurfaceLocalParameters* target, long sample) {
        w.jobs.push_back({target, sample, group(material)});
    };
    // Which materials shade which copies, and each area's share, as doit
    // finds them.
    for (long i = 0; i < count; ++i)
    {
        SurfaceLocalParameters& s = *samples[i];
        w.positions[size_t(i)] = s.position;
        s.u = Wrap(s.u);
        s.v = Wrap(s.v);
        float covered = 0;
        for_areas_at(
            s,
            [&](size_t k, PointArray& points, const GPoint& key, const SurfaceLocalParameters& seen)
            {
                const bool useWeight = several && k != 0;
                float weight = useWeight ? points.get_weight(key) : 1.0f;
                AreaMaterials m;
                if (materials_in_area(m_areas[k], seen, m) && m.main && w.answers[group(m.main)])
                {
                    RowPart part{w.copy_of(s), nullptr, m.weight, 0};
                    if (m.blend)
                    {
                        // The main material shades its own copy and the lower one shades result,
                        // so no two jobs write to the same sample. That is why the materials can
                        // run in any order and the blend can wait until all are done.
                        part.upper = w.copy_of(s);
                        job(m.main, part.upper, i);
                        if (m.below)
                            job(m.below, part.result, i);
                    }
                    else
                        job(m.main, part.result, i);
                    if (useWeight)
                        weight *= m.coverage;
                    // The same share as in doit, kept until the colours are known. The two places
                    // must change together, or a sample would look different alone and in a row.
                    part.share = (1 - covered) * weight;
                    covered += part.share;
                    w.parts.push_back(part);
                }
                return weight <= kWhole;
            });
        w.first.push_back(w.parts.size());
    }
    // The samples some material lights, each asked of every light once.
    w.lighting.resize(w.materials.size());
    for (size_t g = 0; g < w.materials.size(); ++g)
        w.lighting[g] = w.materials[g]->asks_lights() ? 1 : 0;
    // First -1 for every sample, then 0 as a mark, then the place in askers. If samples 1 and 3 of
    // four are lit, asker ends as -1, 0, -1, 1 and askers holds those two.
    w.asker.assign(n, -1);
    for (const RowJob& j : w.jobs)
        if (w.lighting[j.material])
            w.asker[size_t(j.sample)] = 0;
    w.askers.clear();
    for (size_t i = 0; i < n; ++i)
        if (w.asker[i] == 0)
        {
            w.asker[i] = long(w.askers.size());
            w.askers.push_back(samples[i]);
        }
    {
        SharedRowLights lights(w.askers.data(), long(w.askers.size()), renderer);
        for (size_t g = 0; g < w.materials.size(); ++g)
        {
            w.part.clear();
            w.index.clear();
            for (const RowJob& j : w.jobs)
                if (j.material == g)
                {
                    w.part.push_back(j.target);
                    w.index.push_back(w.asker[size_t(j.sample)]);
                }
            // Happens for a material that was listed for its answer but declined, and so got no
            // jobs.
            if (w.part.empty())
                continue;
            // index tells for each copy which asking sample it came from, so copies of one sample
            // share its lights. A material that asks for no lights gets null instead of its
            // copies, which matters as its indices may be -1.
            lights.use(w.lighting[g] ? w.part.data() : nullptr, w.index.data(),
                       long(w.part.size()));
            w.materials[g]->doit_row(w.part.data(), long(w.part.size()), renderer);
        }
    }
    for (size_t i = 0; i < n; ++i)
    {
        GFColor color(0, 0, 0);
        float opacity = 0;
        // The parts lie in the order the areas were walked, top first, and their shares already
        // allow for what lies above, so a plain sum is enough.
        for (size_t p = w.first[i]; p < w.first[i + 1]; ++p)
        {
            const RowPart& part = w.parts[p];
            if (part.upper)
                BlendOver(*part.result, *part.upper, part.blendWeight);
            color += part.result->output.color * part.share;
            opacity += part.share * part.result->output.opacity;
        }
        samples[i]->output.color = color;
        samples[i]->output.opacity = w.first[i + 1] > w.first[i] ? opacity : 1.0f;
    }
    if (m_postProcess)
        for (Shader* post : m_postShaders)
            post->doit_row(samples, count, renderer);
    for (size_t i = 0; i < n; ++i)
        samples[i]->position = w.positions[i];
}

TextureContents* MeshShader::MainContentsInArea(const SurfaceLocalParameters& s, Area* area,
                                                float& weight)
{
    return MainContentsInArea(s, area, weight, s_selectMaterialsByOrder);
}

TextureContents* MeshShader::MainContentsInArea(const SurfaceLocalParameters& s, Area* area,
                                                float& weight, bool byOrder)
{
    TextureContents* best = nullptr;
    for (long c = area->get_contents_count(); c-- > 0;)
    {
        TextureContents* contents = TextureAt(area, c);
        if (!contents || !contents->get_enabled())
            continue;
        // By order the last enabled contents that fits is returned and weight is left untouched.
        // Contents that are not flora have no conditions tested here and always fit.
        if (byOrder)
        {
            auto* flora = g_cast<FloraContents>(contents);
            if (flora && !flora->m_conditions.valid(s.position, s.normal))
                continue;
            return contents;
        }
        const float w = contents->get_weight(Wrap(s.u), Wrap(s.v), s.position, s.normal);
        // weight is also the threshold to beat: a caller passing 0 gets null when no contents
        // weighs more than 0. On equal weights the later contents wins, as it is met first.
        if (w > weight)
        {
            weight = w;
            best = contents;
        }
    }
    return best;
}

TextureContents* MeshShader::select_contents(GRenderer&, const SurfaceLocalParameters& s,
                                             bool wrap) const
{
    return select_contents(s, wrap, s_selectMaterialsByOrder);
}

TextureContents* MeshShader::select_contents(const SurfaceLocalParameters& s, bool wrap,
                                             bool byOrder) const
{
    std::unique_ptr<SurfaceLocalParameters> probe;
    const SurfaceLocalParameters* at = &s;
    if (wrap)
    {
        // The copy lets fractalizers and contents see wrapped parameters without changing the
        // caller's sample, which is const here.
        probe = CopyOf(s);
        probe->u = Wrap(s.u);
        probe->v = Wrap(s.v);
        at = probe.get();
    }
    // Below any weight that MainContentsInArea can return from a start of 0, so the first contents
    // found is always taken.
    float best = -1;
    TextureContents* result = nullptr;
    for_areas_at(*at,
                 [&](size_t i, PointArray&, const GPoint&, const SurfaceLocalParameters& seen)
                 {
                     float w = 0;
                     if (byOrder)
                     {
                         int last = int(m_areas[i]->get_contents_count()) - 1;
                         if (FloraContents* found = get_main_content(seen, m_areas[i], w, last))
                         {
                             result = found;
                             // By order the topmost area with fitting contents decides, and the
                             // walk ends. By weight every area at the point is compared, and on a
                             // tie the upper one stays.
                             return false;
                         }
                         return true;
                     }
                     if (TextureContents* found = MainContentsInArea(seen, m_areas[i], w, false);
                         found && best < w)
                     {
                         best = w;
                         result = found;
                     }
                     return true;
                 });
    return result;
}

Shader* MeshShader::select_material(GRenderer& renderer, const SurfaceLocalParameters& s)
{
    TextureContents* contents = select_contents(renderer, s, true);
    return contents ? contents->get_material() : nullptr;
}

bool MeshShader::apply_displacement_shaders(SurfaceLocalParameters& s, GRenderer& renderer) const
{
    // The flag comes from collect_areas, so before the first preparation, or when no material
    // displaces, this costs no search.
    if (!m_displacement)
        return false;
    TextureContents* contents = select_contents(renderer, s, true);
    return contents && contents->apply_displacement_shaders(s, renderer);
}

bool MeshShader::subdivide_polygon(const GRenderablePolygon& poly, GRenderablePolygonArray& out,
                                   GRenderer& renderer, GBox& bounds)
{
    if (!m_displacement || poly.getCount() == 0)
        return false;
    // The polygon's first point picks the contents for the whole polygon, even if its other points
    // lie in another area.
    TextureContents* contents = select_contents(renderer, *poly.at(0), true);
    return contents && contents->subdivide_polygon(poly, out, renderer, bounds);
}

template <class F> bool MeshShader::any_material(F visit) const
{
    // Walks the live collection rather than m_areas, so it also works before any preparation.
    // Disabled contents are included, and the first visit that returns true ends the walk.
    AreaCollection* areas = get_area_collection();
    if (!areas)
        return false;
    for (long a = 0; a < areas->getCount(); ++a)
        if (Area* area = areas->area_at(int(a)))
            for (long c = 0; c < area->get_contents_count(); ++c)
                if (TextureContents* contents = TextureAt(area, c))
                    if (Shader* material = contents->get_material(); material && visit(*material))
                        return true;
    return false;
}

bool MeshShader::displacement_shaders_exist() const
{
    return any_material([](Shader& m) { return m.displacement_shaders_exist(); });
}

bool MeshShader::isTranslucent()
{
    return any_material([](Shader& m) { return m.isTranslucent(); });
}

void MeshShader::disable_itself(bool disable, bool force)
{
    any_material(
        [&](Shader& m)
        {
            m.disable_itself(disable, force);
            // False keeps any_material going, so the call reaches every material instead of
            // stopping at the first.
            return false;
        });
}

// ---------------------------------------------------------------- record

void MeshShader::write(opstream& os)
{
    os.writeByte(kMeshShaderVersion);
    Shader::write(os);
    os.writePointer(m_object);
}

void MeshShader::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kMeshShaderVersion)
        throw OldVersionOfClass_Exception(version, "MeshShader");
    Shader::read(is);
    // Records of version 0 and 1 hold one more pointer here. It must be read and dropped, or
    // whatever follows in the stream would be read from the wrong place.
    if (version <= 1)
        DropStreamablePointer(is);
    // Version 2 has neither pointer; for records below 3 m_object is not set here and is filled in
    // by attaching_to_object.
    if (version >= 3)
        m_object = is.readPointer<RenderableObject>();
    is.check();
    // Set again after the base class has read its part, so the type does not depend on what the
    // record held.
    setType(TypeWord);
}

TextureContentsSelector::~TextureContentsSelector() = default;

void TextureContentsSelector::read(ipstream& is)
{
    // The version byte and the pointer are read only to move past them; nothing of the record is
    // kept.
    is.readByte();
    is.check();
    DropStreamablePointer(is);
}
