/*
 * Keeps a plant as a block of plant-file bytes and grows its geometry from that block when
 * something needs it. Drawing and box queries go through build_on_demand, which calls build_plant;
 * that loads the block into the engine, compiles the script and takes the built geometry. The
 * engine is shared by all plants, so EngineUse is held around engine work and its holder records
 * which plant was loaded last. A script is compiled only while m_allowed is set, and m_valid tells
 * whether the last load, save or build succeeded. Saved projects carry the block and the materials
 * but not the geometry, which is grown again after reading.
 */
#include "plugins/Greenfetch/PlantObject.h"

#include "base/GFile.h"
#include "base/GObjectPlace.h"
#include "base/Locks.h"
#include "base/pstream.h"
#include "gui/GLongTask.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/responders/GResponder.h"
#include "image/PixelMap.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"
#include "image/PixelMapTools.h"
#include "math/GBox.h"
#include "plugins/Greenfetch/GreenfetchModule.h"
#include "plugins/Greenfetch/GreenfetchResource.h"
#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"
#include "plugins/Greenfetch/PlantEngine/PlantFile.h"
#include "plugins/Greenfetch/PlantEngine/PlantGeom.h"
#include "plugins/Greenfetch/PlantWind.h"
#include "plugins/Patterna/CompoundMaterial.h"
#include "plugins/extrude/ExtrudeShader.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRenderer.h"
#include "render/OpenGLRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/BumpShaders.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/viewbase/RenderingProgress.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <thread>

G_IMPLEMENT_RTTI2(PyPlantObject, G3D_Object, GAnimatableObject)
const ::GMetaClass PyPlantObject::gMetaClass_(&g_hGreenfetchModule, PyPlantObject::gTypeInfo_,
                                              "PyPlantObject", &::GDefaultBuilder<PyPlantObject>,
                                              &::GDefaultDestroyer<PyPlantObject>,
                                              &G3D_Object::gMetaClass_);
const ::GMetaClass* PyPlantObject::getMetaClass() const
{
    return &gMetaClass_;
}

namespace
{
// The class version of the stream record.
constexpr uint8_t kPlantObjectVersion = 0;
// The engine's error reports name this file.
constexpr const char* kCompileName = "err";
// Texture scales at or below this map with factor 1.
constexpr double kLeastScale = 1e-12;
// The grey of a material without a picture in the preview, and its size.
constexpr unsigned char kPreviewGrey = 128;
constexpr int kPreviewSide = 2;
// The alpha of a preview texel whose opacity pixel is black, and of others.
constexpr unsigned char kPreviewOpaque = 255;
constexpr unsigned char kPreviewClear = 0;

// The thread that loaded the module: the one that may build on demand.
const std::thread::id gPlantGuiThread = std::this_thread::get_id();

// The status line while a build runs.
class StatusLineProgress final : public IBuildProgress
{
public:
    void begin() override { MsgBox::put_information(); }
    void progress(int done, int total, const std::string&) override
    {
        const GString format(g_hGreenfetchModule, IDS_PLANT_BUILDING);
        // With 3 of 12 steps done this shows 25. A total of 0 shows 100 instead of dividing by
        // zero.
        MsgBox::put_information(format.c_str(), total > 0 ? done * 100.0 / total : 100.0);
    }
    void stop() override {}
    // A running build is never cancelled from here; the progress object only reports.
    bool isCancelled() override { return false; }
};

// Clamping comes before the cast because converting a float outside the range of unsigned char is
// undefined. The fraction is cut off, not rounded: 0.5 gives 127.5 and so 127, while 1.7 is
// clamped to 1 and gives 255.
RGB_Color PlantColor(float r, float g, float b)
{
    auto channel = [](float x) { return (unsigned char)(std::clamp(x, 0.0f, 1.0f) * 255.0f); };
    return RGB_Color(channel(r), channel(g), channel(b));
}

// Resolves the name through GFile::redirect before the picture is opened, so the location holds
// the redirected path and not necessarily the one stored in the plant. Each call creates its own
// sequence, even for a name already loaded.
PixelMapLocation LoadPlantTexture(const std::string& name)
{
    PixelMapLocation location;
    GFile file(name.c_str());
    file.redirect();
    location.set_sequence(new DiskPMSequence(GObjectPlace(file.c_str(), 1)));
    location.check_and_change();
    return location;
}

// The numbers of a texture's placement: scales inverted, no angle.
struct PlantMapping
{
    float su, sv, shift_u, shift_v;
    AdvancedMappingParameters* make() const
    {
        // Returns a new object on each call, so that every shader built from one placement
        // receives its own parameters.
        return new AdvancedMappingParameters(su, sv, 0, shift_u, shift_v);
    }
};

// Wraps a single shader in a material of its own, labelled from the string resource, because the
// parts of a CompoundMaterial are set as whole materials.
Shader* PlantComponent(unsigned id, Shader* content)
{
    auto* shader = new Shader(Shader::MaterialShader, GString(g_hGreenfetchModule, id).c_str());
    shader->insert(content);
    return shader;
}
} // namespace

// --- life ---------------------------------------------------------------------------------

PyPlantObject::PyPlantObject()
{
    init();
}

PyPlantObject::PyPlantObject(StreamableInit init_) : G3D_Object(init_)
{
    init();
}

void PyPlantObject::init()
{
    // Both constructors come through here, so a plant has a materials table before anything is
    // read or inserted.
    m_materials = new MaterialsTable();
}

PyPlantObject::~PyPlantObject()
{
    // A holder left pointing at a deleted plant could match a later plant created at the same
    // address, and use_engine would then skip loading its data.
    if (greenfetch::EngineUse::Holder() == this)
        greenfetch::EngineUse::SetHolder(nullptr);
    delete m_box;
    delete m_geometry;
    if (m_owns_data)
        delete[] m_data;
    // While a table is lent, m_materials belongs to the lender and the plant's own table waits in
    // m_own_materials. Only the plant's own one is deleted.
    delete (m_own_materials ? m_own_materials : m_materials);
}

// The own table is put aside on the first loan only. After lending A and then B,
// take_back_materials still restores the plant's own table; A and B are never deleted here.
void PyPlantObject::lend_materials(MaterialsTable* shared)
{
    if (!m_own_materials)
        m_own_materials = m_materials;
    m_materials = shared;
}

void PyPlantObject::take_back_materials()
{
    if (!m_own_materials)
        return;
    m_materials = m_own_materials;
    m_own_materials = nullptr;
}

// Exchanges the table in use and deletes neither: the returned one is left to the caller, and the
// new one takes its place for drawing and for the destructor. During a loan it is the lent table
// that is exchanged.
MaterialsTable* PyPlantObject::swap_materials(MaterialsTable* table)
{
    MaterialsTable* old = m_materials;
    m_materials = table;
    return old;
}

// Takes ownership of data, which must come from new[] because it is released with delete[]. The
// old block is freed first, so data must not be the block already held. A null block forces the
// size to 0, whatever size says.
void PyPlantObject::set_plant_data(char* data, int32_t size)
{
    if (m_owns_data)
        delete[] m_data;
    m_data = data;
    m_data_size = data ? size : 0;
    m_owns_data = data != nullptr;
    // New data deserve a new attempt, so build_on_demand may try again after an earlier failure.
    m_build_failed = false;
    set_script_from_block();
}

// Derives m_script from the block, so the script text cannot lag behind the data. It is emptied
// first and stays empty when there is no block or the block does not parse.
void PyPlantObject::set_script_from_block()
{
    m_script = GString();
    if (!m_data || m_data_size <= 0)
        return;
    try
    {
        impstream in(m_data, long(m_data_size));
        PlantFileRecord record;
        readPlantFile(in, kPlantDefaultKey, kPlantTagStub, record);
        m_script = GString(record.script);
    }
    catch (const VerifyException&)
    {
        // A damaged block never loads, so nothing of it can run.
    }
}

// A plant without a label yields an empty string, since the label pointer may be null.
GString PyPlantObject::carrier_label() const
{
    const char* label = get_label();
    return GString(label ? label : "");
}

GString PyPlantObject::carrier_place() const
{
    return GString("the project");
}

// --- the engine ---------------------------------------------------------------------------

void PyPlantObject::save_plant_data()
{
    // The use lasts to the end of the function, so the engine's content and the holder change
    // together as far as other users of the engine are concerned.
    greenfetch::EngineUse use;
    char* block = nullptr;
    unsigned length = 0;
    const bool saved = thePlantEngine()->saveToMemory(block, length, kPlantDefaultKey);
    // When saving fails the previous block is kept, but the plant becomes invalid and nobody is
    // recorded as holder.
    if (saved)
        set_plant_data(block, int32_t(length));
    m_valid = saved;
    greenfetch::EngineUse::SetHolder(saved ? this : nullptr);
}

// Puts this plant's block into the shared engine and compiles it. The holder is recorded right
// after loading, before consent and compilation are looked at: it tells whose data the engine
// contains, not whether they are usable, which is what m_valid says.
void PyPlantObject::load_plant_data()
{
    greenfetch::EngineUse use;
    IPlantEngine* engine = thePlantEngine();
    m_valid = engine->loadFromMemory(m_data, int(m_data_size), kPlantDefaultKey);
    greenfetch::EngineUse::SetHolder(m_valid ? this : nullptr);
    if (!m_valid)
        return;
    const GString folder = greenfetch::EngineFolder();
    // Stands before compile, so a script without consent is loaded as data but goes no further. A
    // missing engine folder stops it as well, as there would be no search path to set.
    if (!folder.length() || !m_allowed)
    {
        m_valid = false;
        return;
    }
    engine->setSearchPath(folder.str());
    if (!engine->compile(kCompileName))
        m_valid = false;
}

// Makes the engine contain this plant and loads only when another plant was there last. For the
// calls A, A, B, A the data are loaded three times; the second call finds A still in place.
bool PyPlantObject::use_engine()
{
    greenfetch::EngineUse use;
    if (greenfetch::EngineUse::Holder() != this)
        load_plant_data();
    return m_valid != 0;
}

void PyPlantObject::build_plant()
{
    GWaitCursor wait;
    greenfetch::EngineUse use;
    // Loads without asking who the holder is, so a build always starts from the stored block and a
    // fresh compile. EngineUse is taken again inside the called methods and therefore has to nest.
    load_plant_data();
    if (m_valid)
        m_valid = rebuild_geometry();
    // Cleared before the result is checked, so a successful build leaves no old message for draw
    // to report.
    m_build_failure.clear();
    if (m_valid)
        return;
    // The engine may have no error recorded, which gives "?". Its own message is preferred;
    // otherwise type and message are joined with a colon.
    const PlantError* error = thePlantEngine()->getError();
    const std::string why = !error                          ? std::string("?")
                            : !error->engineMessage.empty() ? error->engineMessage
                                                            : error->type + ": " + error->message;
    m_build_failure =
        GString::Format("The plant %s did not grow: %s", carrier_label().c_str(), why.c_str());
    ViewPortSettings::FailFrame(m_build_failure);
}

// Replaces the geometry only once a new one is in hand. When the build returns false, throws or
// yields nothing, the old geometry remains but m_valid turns false, so draw shows the box and the
// vertex and joint counts read 0.
bool PyPlantObject::rebuild_geometry()
{
    greenfetch::EngineUse use;
    IPlantEngine* engine = thePlantEngine();
    StatusLineProgress progress;
    PlantGeom* g = nullptr;
    try
    {
        if (engine->build(&progress, true))
            g = engine->takeGeometry(true);
    }
    catch (const VerifyException&)
    {
        // The engine recorded the failure; the old geometry stays.
        g = nullptr;
    }
    if (!g)
    {
        m_valid = false;
        return false;
    }
    g->clearMeshes();
    // The engine may hand out the very geometry already held; deleting it then would destroy the
    // one just received.
    if (g != m_geometry)
    {
        delete m_geometry;
        m_geometry = g;
        if (g->getVertexCount() > 0)
        {
            const PlantVertex& first = g->getVertices()[0];
            // The centre moves to the first vertex, converted to scene axes. It is set only with a
            // new geometry that has vertices.
            set_center(engine_to_scene(first.x, first.y, first.z));
        }
    }
    // The cached box and the OpenGL preview both come from the old shape, so both are dropped
    // after each successful build.
    reset_box();
    gl_set_dirty();
    return true;
}

// Adopts g, which the destructor later deletes, then saves the engine's current state as this
// plant's block. The engine must therefore still contain the plant that g was built from. A null g
// only marks the plant invalid.
void PyPlantObject::set_geometry(PlantGeom* g)
{
    m_geometry = g;
    if (!g)
    {
        m_valid = false;
        return;
    }
    save_plant_data();
    for (int i = 0; i < g->getObjCount(); ++i)
    {
        const int m = g->getObj(i)->getMaterial();
        auto* shader = new Shader(Shader::MaterialShader);
        // A material number outside the geometry's list gets a shader with no content, so that the
        // table still receives an entry for this object.
        if (m >= 0 && m < g->getMaterialCount())
            make_plant_material(*g->getMaterial(m), *shader);
        // make_plant_material sets a label only for a named material. Others get one made from
        // their number, so no shader stays without a label.
        if (m < 0 || m >= g->getMaterialCount() || g->getMaterial(m)->name.empty())
        {
            GString label;
            label.format(GString(g_hGreenfetchModule, IDS_PLANT_MATERIAL).c_str(), m);
            shader->set_label(label.c_str());
        }
        m_materials->insert(shader);
    }
    reset_box();
}

// Turns one engine material into shaders inside the given one. Without a colour texture the
// surface gets a constant colour. An alpha texture normally becomes opacity, but with both a
// colour and a blend texture it selects between the two in a CompoundMaterial.
void PyPlantObject::make_plant_material(const PlantMaterial& material, Shader& shader)
{
    shader.insert(new PhongPhotometricShader(material.ambient, material.diffuse, material.specular,
                                             material.power));
    if (!material.name.empty())
        shader.set_label(material.name.c_str());
    // A scale of 4 becomes 0.25 and -2 becomes -0.5, as the sign is kept. A scale of 0 gives 1,
    // which avoids an infinite factor.
    auto factor = [](float scale)
    { return std::fabs(double(scale)) > kLeastScale ? float(1.0 / double(scale)) : 1.0f; };
    const PlantMapping mapping{factor(material.scale_u), factor(material.scale_v), material.shift_u,
                               material.shift_v};
    const bool color = !material.colorTexture.empty();
    const bool blend = !material.blendTexture.empty();
    if (!color)
        shader.insert(new ConstantColorShader(PlantColor(material.r, material.g, material.b)));
    else if (!blend)
        shader.insert(
            new AdvancedTextureShader(LoadPlantTexture(material.colorTexture), mapping.make()));
    if (!material.alphaTexture.empty())
    {
        if (color && blend)
        {
            auto* compound = new CompoundMaterial();
            compound->set_component_a(
                PlantComponent(IDS_PLANT_COMPONENT_A,
                               new AdvancedTextureShader(LoadPlantTexture(material.colorTexture),
                                                         mapping.make())));
            compound->set_component_b(
                PlantComponent(IDS_PLANT_COMPONENT_B,
                               new AdvancedTextureShader(LoadPlantTexture(material.blendTexture),
                                                         mapping.make())));
            // The selector picture uses fixed factors 1 and -1, so the material's scales and
            // shifts affect the two components but not the choice between them.
            compound->set_selector(PlantComponent(
                IDS_PLANT_SELECTOR,
                new AdvancedTextureShader(LoadPlantTexture(material.alphaTexture),
                                          new AdvancedMappingParameters(1, -1, 0, 0, 0))));
            shader.insert(compound);
        }
        else
            shader.insert(
                new PictureOpacityShader(LoadPlantTexture(material.alphaTexture), mapping.make()));
    }
    if (!material.bumpTexture.empty())
    {
        auto* bump =
            new AdvancedBumpingShader(LoadPlantTexture(material.bumpTexture), mapping.make());
        bump->set_bump_value(double(material.bumpAmpl));
        shader.insert(bump);
    }
    if (!material.dispTexture.empty())
    {
        auto* displacement =
            new ExtrudeShader(LoadPlantTexture(material.dispTexture), mapping.make());
        displacement->set_disp_value(double(material.dispAmpl));
        // The bump strength is derived from the same amplitude as the displacement, so the two
        // stay in proportion.
        displacement->set_bump_value(displacement->disp2bump(double(material.dispAmpl)));
        shader.insert(displacement);
    }
}

// Returns the first wind among the modifiers, or null. attach_modifier relies on it to refuse a
// second one.
PyPlantWind* PyPlantObject::find_wind()
{
    for (long i = 0; i < m_modifiers.getCount(); ++i)
        if (auto* wind = g_cast<PyPlantWind>(m_modifiers.at(i)))
            return wind;
    return nullptr;
}

// Sums whole triangles per object: index counts of 9 and 12 give 3 + 4 = 7. It looks at the
// geometry held and not at m_valid.
int PyPlantObject::triangle_count() const
{
    if (!m_geometry)
        return 0;
    int n = 0;
    for (int i = 0; i < m_geometry->getObjCount(); ++i)
        n += m_geometry->getObj(i)->getIndexCount() / 3;
    return n;
}

// Reads 0 for an invalid plant even when a geometry from an earlier build is still held.
int PyPlantObject::vertex_count() const
{
    return m_geometry && m_valid ? m_geometry->getVertexCount() : 0;
}

int PyPlantObject::joint_count() const
{
    return m_geometry && m_valid ? m_geometry->getJointCount() : 0;
}

// A number without a texture binds nothing, so the texture bound before stays in effect.
void PyPlantObject::bind_material_texture(int material, GRenderer& renderer)
{
    auto* gl = dynamic_cast<OpenGLRenderer*>(&renderer);
    if (gl && material >= 0 && size_t(material) < m_textures.size())
        gl->bind_texture(m_textures[size_t(material)]);
}

// Builds at most once per block, and only on the thread that loaded the module. Other threads
// return at once and work with what is there; BuildMissing is the way to build for them
// beforehand.
void PyPlantObject::build_on_demand()
{
    if (m_geometry || m_build_failed || !m_allowed || std::this_thread::get_id() != gPlantGuiThread)
        return;
    greenfetch::BuildLock().enter();
    // Asked again under the lock, because another thread may have finished the geometry while this
    // one was waiting.
    if (!m_geometry)
        build_plant();
    // A plant that does not build is not tried again at every drawing.
    m_build_failed = m_geometry == nullptr;
    greenfetch::BuildLock().leave();
}

// Builds every permitted plant in the objects and their descendants that has no geometry. Unlike
// build_on_demand it is not tied to one thread and does not look at m_build_failed, so a plant
// that failed earlier gets another attempt. A plant reached twice is listed once.
void PyPlantObject::BuildMissing(const G3D_Object_List& objects)
{
    std::vector<PyPlantObject*> plants;
    for (long i = 0; i < objects.getCount(); ++i)
        for (GResponder_Traverser walk(objects.at(i), true); walk(); ++walk)
            if (auto* plant = g_cast<PyPlantObject>(walk.object()))
                if (!plant->m_geometry && plant->m_allowed &&
                    std::find(plants.begin(), plants.end(), plant) == plants.end())
                    plants.push_back(plant);
    if (plants.empty())
        return;
    // Held over the whole loop, so no other user of the engine comes between two plants. The
    // geometry is tested again below, since waiting here may have given another thread time to
    // build it.
    greenfetch::EngineUse use;
    for (PyPlantObject* plant : plants)
        if (!plant->m_geometry)
            plant->build_plant();
}

// --- the box ------------------------------------------------------------------------------

void PyPlantObject::reset_box()
{
    // The mutex is recursive because bounding_box calls compute_box while already holding it.
    std::lock_guard<std::recursive_mutex> hold(m_box_lock);
    delete m_box;
    m_box = nullptr;
}

void PyPlantObject::compute_box()
{
    // Called before the lock for direct callers. When bounding_box is the caller, the attempt has
    // already been made and this returns at once.
    build_on_demand();
    std::lock_guard<std::recursive_mutex> hold(m_box_lock);
    GBox* box = nullptr;
    if (m_valid && m_geometry && m_geometry->getVertexCount() > 0)
    {
        // The limits start inverted, so the first vertex replaces both. The upper one starts at
        // -DBL_MAX because DBL_MIN is a small positive number and would be wrong for plants at
        // negative coordinates.
        Vector3D lo(DBL_MAX, DBL_MAX, DBL_MAX), hi(-DBL_MAX, -DBL_MAX, -DBL_MAX);
        const PlantVertex* v = m_geometry->getVertices();
        for (int i = 0; i < m_geometry->getVertexCount(); ++i)
        {
            const Vector3D p = engine_to_scene(v[i].x, v[i].y, v[i].z);
            lo = Vector3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Vector3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        // All three axes need extent. A shape with lo.y equal to hi.y gets the point box at the
        // centre instead.
        if (lo.x < hi.x && lo.y < hi.y && lo.z < hi.z)
            box = new GBox(GBasicBox(lo, hi));
    }
    delete m_box;
    // Nothing to bound: a box without extent at the centre.
    m_box = box ? box : new GBox(GBasicBox(m_center, m_center));
}

GBox PyPlantObject::bounding_box()
{
    // Built before the box is locked: a build takes the build lock first.
    build_on_demand();
    std::lock_guard<std::recursive_mutex> hold(m_box_lock);
    if (!m_box)
        compute_box();
    // Copied while the lock is held, so a reset_box on another thread cannot delete the box during
    // the copy.
    return *m_box;
}

// --- modifiers ----------------------------------------------------------------------------

void PyPlantObject::attach_modifier(ExternalObjectModifier* m)
{
    // Only a wind is refused, and only when one is present already; other modifiers pass straight
    // to the base class.
    if (g_cast<PyPlantWind>(m) && find_wind())
    {
        MsgBox::message_box(GString(g_hGreenfetchModule, IDS_PLANT_SECOND_WIND).c_str(), 0);
        return;
    }
    G3D_Object::attach_modifier(m);
}

// --- drawing ------------------------------------------------------------------------------

void PyPlantObject::draw(GRenderer& renderer, RendererType type)
{
    build_on_demand();
    // Without a user, a frame holding a plant that did not grow fails.
    if (m_allowed && !m_valid && m_build_failure.length())
        ViewPortSettings::FailFrame(m_build_failure);
    // m_valid is tested besides the geometry because a failed rebuild keeps the old shape, which
    // must not be drawn as if it were current.
    if (!m_geometry || !m_valid || type <= RendererType::BoundingBoxes)
    {
        // An unbuilt plant, one whose script waits for consent, or a build
        // that failed: its box.
        G3D_Object::draw(renderer, RendererType::BoundingBoxes);
        return;
    }
    const PlantVertex* v = m_geometry->getVertices();
    auto at = [v](uint32_t i) { return engine_to_scene(v[i].x, v[i].y, v[i].z); };
    if (type == RendererType::Skeleton)
    {
        for (int j = 0; j < m_geometry->getJointCount(); ++j)
        {
            const PlantJoint& joint = *m_geometry->getJoint(j);
            renderer.putLine(engine_to_scene(joint.position.x, joint.position.y, joint.position.z),
                             engine_to_scene(joint.endPoint.x, joint.endPoint.y, joint.endPoint.z));
        }
    }
    else if (type == RendererType::Wireframe)
    {
        for (int o = 0; o < m_geometry->getObjCount(); ++o)
        {
            IPlantObj* obj = m_geometry->getObj(o);
            const uint32_t* index = obj->getIndices();
            // The bound t + 2 drops an incomplete last triangle: 8 indices give t = 0 and 3, and
            // the last two are ignored.
            for (int t = 0; t + 2 < obj->getIndexCount(); t += 3)
            {
                renderer.putLine(at(index[t]), at(index[t + 1]));
                renderer.putLine(at(index[t + 1]), at(index[t + 2]));
                renderer.putLine(at(index[t + 2]), at(index[t]));
            }
        }
    }
    else if (type >= RendererType::SoftwareVertex)
        render_triangles(renderer);
}

// Hands the triangles to the renderer object by object, each between SetShaders and RelaxShaders.
// It expects a geometry to be present, which draw has checked.
void PyPlantObject::render_triangles(GRenderer& renderer)
{
    if (auto* filled = dynamic_cast<GFilledPolygonRenderer*>(&renderer))
        filled->set_smoothed_normal(true);
    const int total = triangle_count();
    const bool reporting = total > kProgressFrom;
    // Small plants show no progress at all, not even its first text.
    std::optional<RenderingProgress> progress;
    if (reporting)
        progress.emplace(GString(g_hGreenfetchModule, IDS_PLANT_RENDERING), &renderer);
    const PlantVertex* v = m_geometry->getVertices();
    long handed = 0;
    GRenderablePolygon polygon(3);
    for (int o = 0; o < m_geometry->getObjCount(); ++o)
    {
        IPlantObj* obj = m_geometry->getObj(o);
        const int m = obj->getMaterial();
        // A material number outside the table gives null, and the object is still drawn, without a
        // material.
        Shader* material = m >= 0 && m < m_materials->getCount() ? m_materials->at(m) : nullptr;
        RenderableObject::SetShaders(renderer, material);
        const bool displaced = material && material->displacement_shaders_exist();
        // Displacement moves the surface, so the flat triangle's direction no longer decides
        // whether it is seen, and a two-sided object shows its back. Neither may be culled.
        const bool cullable = !displaced && !obj->isTwoSided();
        const uint32_t* index = obj->getIndices();
        bool stopped = false;
        for (int t = 0; t + 2 < obj->getIndexCount() && !stopped; t += 3)
        {
            // Stays true only while each corner's normal points away from the eye or at right
            // angles to it. Products of -0.5, -0.1 and 0.2 keep the triangle, since one corner
            // faces the viewer. The loop runs on in any case, because all three corners must be
            // filled.
            bool back = cullable;
            for (int k = 0; k < 3; ++k)
            {
                const PlantVertex& p = v[index[t + k]];
                SurfaceLocalParameters& s = *polygon.at(k);
                // The polygon is reused for all triangles, so each corner is reset to keep values
                // of the previous one from leaking into it.
                s = SurfaceLocalParameters();
                s.position = engine_to_scene(p.x, p.y, p.z);
                s.normal = engine_to_scene(p.nx, p.ny, p.nz);
                s.u = p.u;
                s.v = p.v;
                if (back)
                    back = (s.normal & renderer.fromLocalPointToEye(s.position)) <= 0;
            }
            if (back)
                continue;
            // Comes after all three corners are filled, and is spared for culled triangles.
            RenderableMesh::TriangleTangents(polygon);
            renderer.putPolygon(polygon, GRenderer::kClipToView, GRenderer::kBothSides);
            ++handed;
            // Counts only triangles handed over, so with culling the display ends below the full
            // amount: 6000 of 10000 stops at 0.6.
            if (reporting && handed % kProgressStep == 0)
            {
                if (progress->interrupted() || !progress->info(double(handed) / double(total)))
                    stopped = true;
            }
        }
        // Runs before the return as well, so an interrupted rendering does not leave the object's
        // shaders set.
        RenderableObject::RelaxShaders(renderer, material);
        if (stopped)
            return;
    }
}

// --- the OpenGL preview -------------------------------------------------------------------

namespace
{
PixelMap PlantPreviewPlain(const RGB_Color& c)
{
    PixelMap map(kPreviewSide, kPreviewSide, AbstractImage::RGB);
    for (int y = 0; y < kPreviewSide; ++y)
        for (int x = 0; x < kPreviewSide; ++x)
            map.set_pixel(x, y, c);
    return map;
}

// Black means exactly 0 in all three channels; a pixel of 1, 0, 0 already counts as not black.
bool PlantPreviewBlack(const PixelMap& map, int x, int y)
{
    const RGB_Color c = map.get_pixel(x, y);
    return c.red == 0 && c.green == 0 && c.blue == 0;
}

// The picture a material shows in the preview; rows turned upside down.
PixelMap PlantPreviewMap(Shader* material)
{
    // The first shader of each kind wins and later ones are ignored. With neither a colour nor a
    // texture found, the result is the plain grey.
    ConstantColorShader* constant = nullptr;
    AdvancedTextureShader* texture = nullptr;
    PictureOpacityShader* opacity = nullptr;
    for (long i = 0; material && i < material->getCount(); ++i)
    {
        Shader* s = material->at(i);
        // Passed over before the other casts, so a bump picture never appears as the colour.
        if (g_cast<AdvancedBumpingShader>(s))
            continue;
        // The test of o in the last branch matters for a second opacity shader: the branch before
        // rejects it, and without the test it could be taken for the colour texture.
        if (auto* c = g_cast<ConstantColorShader>(s); c && !constant)
            constant = c;
        else if (auto* o = g_cast<PictureOpacityShader>(s); o && !opacity)
            opacity = o;
        else if (auto* t = g_cast<AdvancedTextureShader>(s); t && !texture && !o)
            texture = t;
    }
    // Null has two meanings here: no opacity shader, or one whose picture is not available. The
    // second case ends in plain grey, not in a material shown as if it had no opacity.
    const PixelMap* alpha = opacity ? opacity->get_map() : nullptr;
    if (constant)
    {
        if (!opacity)
            return PlantPreviewPlain(constant->get_color());
        if (alpha)
        {
            // A constant colour has no size of its own, so the map takes that of the opacity
            // picture. Rows are mirrored: with h = 4, row 0 goes to row 3.
            const int w = alpha->get_width(), h = alpha->get_height();
            const RGB_Color c = constant->get_color();
            PixelMap map(w, h, AbstractImage::RGBAlpha);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    map.set_pixel(x, h - 1 - y,
                                  RGBA_Color(c.red, c.green, c.blue,
                                             PlantPreviewBlack(*alpha, x, y) ? kPreviewOpaque
                                                                             : kPreviewClear));
            return map;
        }
    }
    else if (const PixelMap* picture = texture ? texture->get_map() : nullptr;
             picture && (!opacity || alpha))
    {
        const int w = picture->get_width(), h = picture->get_height();
        PixelMap map(w, h, AbstractImage::RGBAlpha);
        // The opacity picture is brought to the size of the colour picture, so that one x, y
        // addresses the same spot in both.
        PixelMap resized;
        if (alpha)
            PixelMapTools::Resize(*alpha, resized = PixelMap(w, h, AbstractImage::RGB), true);
        const bool four = picture->get_format() == AbstractImage::RGBAlpha;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                RGBA_Color c = picture->get_rgba(x, y);
                if (alpha)
                    c.alpha = PlantPreviewBlack(resized, x, y) ? kPreviewOpaque : kPreviewClear;
                else if (!four)
                    c.alpha = 0;
                map.set_pixel(x, h - 1 - y, c);
            }
        return map;
    }
    return PlantPreviewPlain(RGB_Color(kPreviewGrey, kPreviewGrey, kPreviewGrey));
}
} // namespace

void PyPlantObject::gl_init_material(GRenderer& renderer)
{
    auto* gl = dynamic_cast<OpenGLRenderer*>(&renderer);
    if (!gl)
        return;
    // Texture k belongs to material k, the numbering bind_material_texture relies on. The names
    // are made anew only when the count changes: going from 3 to 5 materials deletes 3 and creates
    // 5. The pictures are uploaded on every call, so edited materials show even when the names
    // stay.
    const size_t n = size_t(m_materials->getCount());
    if (n != 0 && n != m_textures.size())
    {
        for (uint32_t name : m_textures)
            gl->delete_texture(1, &name);
        m_textures.assign(n, 0);
        for (uint32_t& name : m_textures)
            gl->gen_texture_uid(1, &name);
    }
    for (size_t k = 0; k < n && k < m_textures.size(); ++k)
    {
        PixelMap map = PlantPreviewMap(m_materials->at(long(k)));
        gl->bind_texture(m_textures[k]);
        gl->setTexture(map, OpenGLRenderer::gModulate);
    }
}

// Draws with the textures that gl_init_material prepared, so that has to run first for the plant
// to appear textured. It never builds: without a valid geometry nothing is drawn.
void PyPlantObject::gl_draw(GRenderer& renderer)
{
    auto* gl = dynamic_cast<OpenGLRenderer*>(&renderer);
    if (!gl || !m_geometry || !m_valid)
        return;
    gl->enable_alpha_test(true);
    const PlantVertex* v = m_geometry->getVertices();
    GRenderablePolygon polygon(3);
    for (int o = 0; o < m_geometry->getObjCount(); ++o)
    {
        IPlantObj* obj = m_geometry->getObj(o);
        bind_material_texture(obj->getMaterial(), renderer);
        const uint32_t* index = obj->getIndices();
        for (int t = 0; t + 2 < obj->getIndexCount(); t += 3)
        {
            // The preview winds the other way round.
            const uint32_t order[3] = {index[t], index[t + 2], index[t + 1]};
            // Position, normal and texture coordinates move together when two corners change
            // places, so only the winding differs from render_triangles.
            for (int k = 0; k < 3; ++k)
            {
                const PlantVertex& p = v[order[k]];
                SurfaceLocalParameters& s = *polygon.at(k);
                s.position = engine_to_scene(p.x, p.y, p.z);
                s.normal = engine_to_scene(p.nx, p.ny, p.nz);
                s.u = p.u;
                s.v = p.v;
            }
            gl->putPolygon(polygon, OpenGLRenderer::kTextured, OpenGLRenderer::kPolygons);
        }
    }
    // OpenGL state outlasts the call, so the alpha test is switched off again for whatever is
    // drawn next.
    gl->enable_alpha_test(false);
}

// --- streams ------------------------------------------------------------------------------

void PyPlantObject::write(opstream& os)
{
    // The order of version, base class, size, bytes and materials is the stream format, and read
    // must follow it step by step. A plant without a block writes size 0 and no bytes.
    os.writeByte(kPlantObjectVersion);
    G3D_Object::write(os);
    os.writeDWord(uint32_t(m_data_size));
    if (m_data_size > 0)
        os.writeBytes(m_data, size_t(m_data_size));
    os.writeStreamablePointer(m_materials, false);
}

void PyPlantObject::read(ipstream& is)
{
    is.readByte();
    G3D_Object::read(is);
    // A stored value with the top bit set turns negative here and is treated like 0: no block is
    // read, and set_plant_data sets the size to 0.
    const int32_t size = int32_t(is.readDWord());
    char* block = nullptr;
    if (size > 0)
    {
        // The size comes from the stream, so it is checked before memory of that size is
        // requested.
        is.checkCount(uint64_t(size), 1);
        block = new char[size_t(size)];
        is.readBytes(block, size_t(size));
    }
    set_plant_data(block, size);
    auto* table = is.readPointer<MaterialsTable>();
    // Without a table in the stream, the one made by init stays, so the pointer is not replaced by
    // null.
    if (table)
    {
        delete m_materials;
        m_materials = table;
    }
    // The old geometry belongs to the previous block. Dropping it lets build_on_demand grow the
    // plant from the one just read.
    delete m_geometry;
    m_geometry = nullptr;
    reset_box();
    // Must follow set_plant_data, which extracts the script that the decision concerns. The
    // permission is not stored in the stream but worked out anew on each read, and until it is
    // given the plant is not built.
    m_allowed = ScriptConsent::IsTrusted(*this);
}
