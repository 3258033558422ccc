/*
 * Builds, streams, and tears down the root group of a scene. A scene constructed while none is
 * registered becomes the registered one and installs its own controller, and the destructor undoes
 * this for that scene alone. Global variables read from a stream wait in m_readGlobals until read
 * finds the scene registered or set_state switches on bit 0x800; then they pass to ShadingLight
 * and Shader. The order of blocks in write and the version tests in read describe one layout and
 * have to change together.
 */
#include "scene3d/G3D_Scene.h"

#include <string>

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/GPreference.h"
#include "gui/dialogs/MsgBox.h"
#include "math/Projector.h"
#include "scene3d/SelectorServices.h"
#include "scene3d/actions/AbstractCommand.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/ShadingLight.h"

#include <cstdio>
#include <vector>

G_IMPLEMENT_META(G3D_Scene, G3D_Group, &g_h3DModule)

UndoBuffer& G3D_Scene::Undo_Buffer = UndoBuffer::Default();
SelectorServices& G3D_Scene::Object_Selector = *SelectorServices::Get();
const char* G3D_Scene::OldClassesDLLName = "MRV_10CL.DLL";
PE_options_data PE_options::data;

namespace
{
RGB_Color gBackgroundReadFix(0, 0, 0);
bool gTrialRead = false;

GFColor ToFColor(const RGB_Color& c)
{
    return GFColor(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f);
}

RGB_Color ToRGB(const GFColor& c)
{
    const auto byte = [](float v) {
        // Clamps before converting, then adds 0.5 to round to nearest: 0.5 becomes int(128.0) =
        // 128, and anything at or above 1 becomes 255.
        return (unsigned char)(v <= 0 ? 0 : v >= 1 ? 255 : int(v * 255.0f + 0.5f));
    };
    return RGB_Color(byte(c.red), byte(c.green), byte(c.blue));
}
} // namespace

// ---------------------------------------------------------------- globals

G3D_Scene_GlobalVariables::G3D_Scene_GlobalVariables()
    : ambient(ToFColor(
          SelectorServices::Get()->get_named_color("G3D_Scene_Ambient", 0, RGB_Color(0, 0, 0))))
{
}

G3D_Scene_GlobalVariables::~G3D_Scene_GlobalVariables()
{
    // Shaders still held here are destroyed, so a holder that merely borrowed them, or has handed
    // them on, must call empty first.
    if (preprocess)
        GStreamable::destroy(preprocess);
    if (postprocess)
        GStreamable::destroy(postprocess);
}

void G3D_Scene_GlobalVariables::get_from(G3D_Scene*)
{
    ambient = ShadingLight::gAmbient;
    preprocess = Shader::GetPreprocessShaders();
    postprocess = Shader::GetPostprocessShaders();
}

void G3D_Scene_GlobalVariables::apply_to(G3D_Scene*)
{
    ShadingLight::Ambient(ambient);
    Shader::SetPreprocessShaders(preprocess);
    Shader::SetPostprocessShaders(postprocess);
    // The globals now hold these pointers; keeping them here would let the destructor destroy
    // shaders in use.
    empty();
}

void G3D_Scene_GlobalVariables::empty()
{
    preprocess = nullptr;
    postprocess = nullptr;
}

void G3D_Scene_GlobalVariables::write(opstream& os) const
{
    os << ambient;
    os.writeStreamablePointer(preprocess, true);
    os.writeStreamablePointer(postprocess, true);
}

void G3D_Scene_GlobalVariables::read(ipstream& is)
{
    GFColor c;
    is >> c;
    is.check();
    // Both shaders are read into owning locals before any member changes, so an exception during
    // reading leaves the previous values in place and frees what was already read.
    GOwned<Shader> pre(is.readOwnedPointer<Shader>());
    GOwned<Shader> post(is.readOwnedPointer<Shader>());
    ambient = c;
    if (preprocess)
        GStreamable::destroy(preprocess);
    if (postprocess)
        GStreamable::destroy(postprocess);
    preprocess = pre.release();
    postprocess = post.release();
}

// ---------------------------------------------------------------- scene

G3D_Scene::G3D_Scene()
    : m_ambientTrack(
          *this, "G3D_Scene_m_ambient_color_track",
          TrackAccessors<&G3D_Scene::get_ambient_color, &G3D_Scene::set_ambient_color>()),
      m_backgroundTrack(
          *this, "G3D_Scene_m_background_color_track",
          TrackAccessors<&G3D_Scene::get_background_color, &G3D_Scene::set_background_color>())
{
    init();
}

G3D_Scene::G3D_Scene(StreamableInit s)
    : G3D_Group(s),
      m_ambientTrack(
          *this, "G3D_Scene_m_ambient_color_track",
          TrackAccessors<&G3D_Scene::get_ambient_color, &G3D_Scene::set_ambient_color>()),
      m_backgroundTrack(
          *this, "G3D_Scene_m_background_color_track",
          TrackAccessors<&G3D_Scene::get_background_color, &G3D_Scene::set_background_color>())
{
    init();
}

void G3D_Scene::init()
{
    set_options(0x1 | 0x4, true);
    set_label(CString(NamesMapper::user_name_for(getMetaClass())));
    reset_background_color();
    // A further scene built while one is registered skips this block, leaving the registered scene
    // and the installed controller as they are.
    if (!Scene())
    {
        SetScene(this);
        MovieController::Set(&m_controller);
        m_controller.addAnimatableObject(*this);
        m_controller.setCurrentFrame(m_controller.getCurrentFrame(), GAnimationTrack::first_field);
    }
    set_state(0x60, 1);
    // 0x801 contains 0x800, so this call also reaches assign_read_global_variables, which returns
    // at once because nothing has been read yet.
    set_state(0x801, 1);
}

G3D_Scene::~G3D_Scene()
{
    // Variables read but not applied are still owned here, shaders included, and are deleted with
    // the scene.
    delete m_readGlobals;
    m_readGlobals = nullptr;
    set_state(0x801, 0);
    // A scene that is not the registered one must leave the global shaders and the installed
    // controller alone, since they serve another scene.
    if (Scene() != this)
    {
        shut_down();
        return;
    }
    Shader::SetPreprocessShaders(nullptr);
    Shader::SetPostprocessShaders(nullptr);
    m_controller.removeAnimatableObject(*this);
    // The controller is a member and dies with this object, so the global pointer to it has to be
    // cleared; a different controller installed meanwhile stays.
    if (MovieController::Get() == &m_controller)
        MovieController::Set(nullptr);
    SetScene(nullptr);
    shut_down();
}

void G3D_Scene::set_state(unsigned long bits, unsigned char on)
{
    // Bits 0x260 cannot be switched off through this method: clearing 0x61 becomes clearing 0x01,
    // and clearing 0x60 alone becomes 0, which skips the group call altogether.
    if (!on)
        bits &= ~0x260ul;
    if (bits)
        G3D_Group::set_state(bits, on);
    if (on && (bits & 0x800))
        assign_read_global_variables();
}

void G3D_Scene::draw(GRenderer&, RendererType) {}

void G3D_Scene::collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer,
                                         RendererType type, unsigned flags)
{
    G3D_Group::collect_objects_for_draw(queue, renderer, type, flags);
}

void G3D_Scene::collect_subobjects_for_draw(RenderingQueue& queue, GRenderer& renderer,
                                            RendererType type, unsigned flags)
{
    G3D_Group::collect_subobjects_for_draw(queue, renderer, type, flags);
}

bool G3D_Scene::element_draws_nothing(RendererType type) const
{
    return IsSoftware(type);
}

GBox G3D_Scene::bounding_box()
{
    // A scene without children gets a box collapsed to the origin instead of asking the group for
    // one.
    if (getCount() == 0)
        return GBox(Vector3D(0, 0, 0), Vector3D(0, 0, 0), Vector3D(0, 0, 0), Vector3D(0, 0, 0));
    return G3D_Group::bounding_box();
}

void G3D_Scene::handle_event(GEvent& event)
{
    // With m_directlyToCurrent set, the topmost object is offered the event ahead of the normal
    // group dispatch.
    if ((event.what & 0x3C3) && m_directlyToCurrent)
    {
        G3D_Object* top = g_cast<G3D_Object>(topmost());
        if (top && top != this)
        {
            if (event.what & GEvent::evKeyDown)
                Message(top, event);
            else if ((event.what & GEvent::evMouse) && PointedViewport())
            {
                // A mouse event is passed on directly only if the pointer lies in the object,
                // tested in the object's own global frame. Key presses need no such test.
                Projector local(*PointedViewport());
                local.setLocalCSMatrix(top->make_global());
                if (top->in(local, GPoint(event.mouse.x, event.mouse.y)))
                    Message(top, event);
            }
        }
    }
    // An event whose what has become zero counts as handled and goes no further.
    if (event.what)
        G3D_Group::handle_event(event);
}

GFColor G3D_Scene::get_ambient_color() const
{
    return ShadingLight::gAmbient;
}

void G3D_Scene::set_ambient_color(const GFColor& c)
{
    ShadingLight::Ambient(c);
}

void G3D_Scene::reset_background_color()
{
    m_background = ToFColor(
        SelectorServices::Get()->get_named_color("G3D_Scene_Background", 0, RGB_Color(72, 72, 72)));
}

void G3D_Scene::BackgroundColorReadFix(const RGB_Color& rgb)
{
    gBackgroundReadFix = rgb;
}

void G3D_Scene::write_global_variables(opstream& os)
{
    G3D_Scene_GlobalVariables globals;
    globals.get_from(this);
    globals.write(os);
    // get_from only borrowed the live global shaders; without this call the destructor of globals
    // would destroy them.
    globals.empty();
}

void G3D_Scene::read_global_variables(ipstream& is)
{
    // The holder is reused when an earlier read is still pending; its read then replaces the old
    // colour and destroys the old shaders.
    if (!m_readGlobals)
        m_readGlobals = new G3D_Scene_GlobalVariables;
    m_readGlobals->read(is);
}

void G3D_Scene::assign_read_global_variables()
{
    if (!m_readGlobals)
        return;
    G3D_Scene_GlobalVariables* globals = m_readGlobals;
    // The member is cleared before applying, so a nested call finds nothing pending and the same
    // variables cannot be applied twice.
    m_readGlobals = nullptr;
    globals->apply_to(this);
    delete globals;
}

void G3D_Scene::write(opstream& os)
{
    G3D_Group::write(os);
    // Format version, tested by read to decide which blocks follow. Adding a block needs a higher
    // number here and a higher limit in read.
    os << (unsigned char)10;
    os << (unsigned char)(m_directlyToCurrent ? 1 : 0);
    write_global_variables(os);
    os << m_ambientTrack;
    os.writeStreamable(&m_filters);
    os << m_controller;
    // Keeps a slot of the layout filled: read takes a colour at this place from version 7 on and
    // discards it.
    os << RGB_Color(0, 0, 0);
    GPreferencesList preferences(true);
    preferences.save_project_data(os);
    os << m_background;
    os << m_backgroundTrack;
}

void G3D_Scene::read(ipstream& is)
{
    // A plain scene record comes from the first product and needs its
    // converter, which is not loaded from a name found in a file.
    if (is.getRecordedClass() == &G3D_Scene::gMetaClass_)
        throw InvalidPStream_Exception("Can't load DLL with old classes");
    ForceReadSubobjects(true);
    m_ambientTrack.remove_all_keys();
    m_backgroundTrack.remove_all_keys();
    reset_background_color();
    // Seeds the fallback with the default background before the base read, so a value given
    // through BackgroundColorReadFix during that read survives, and a stream that gives none gets
    // the default.
    gBackgroundReadFix = ToRGB(m_background);
    G3D_Object::read(is);
    unsigned char v = 0;
    is >> v;
    is.check();
    if (v > 10)
        throw InvalidPStream_Exception("Bad file format");
    // From here each block depends on the version. Version 6, for example, reads the flag, the
    // global variables, the ambient track, the filters and the controller, then takes its
    // background from gBackgroundReadFix.
    if (v == 1 || v == 2)
    {
        GBox discarded;
        is >> discarded;
    }
    if (v >= 2)
    {
        unsigned char flag = 0;
        is >> flag;
        m_directlyToCurrent = flag != 0;
    }
    if (v >= 4)
        read_global_variables(is);
    // For a scene that is not registered the variables stay pending, and the present ambient light
    // and shaders remain in force.
    if (Scene() == this)
        assign_read_global_variables();
    if (v >= 5)
        is >> m_ambientTrack;
    if (v >= 6)
        is.readStreamable(&m_filters);
    if (v >= 5)
        is >> m_controller;
    if (v >= 7)
    {
        RGB_Color discarded;
        is >> discarded;
    }
    if (v >= 8)
        read_project_preferences(is);
    if (v < 9)
        m_background = ToFColor(gBackgroundReadFix);
    else
    {
        is >> m_background;
        is >> m_backgroundTrack;
    }
    is.check();
    GResponder* former = get_current();
    // No child is current while the state bits are set; the former one is put back afterwards
    // through set_current.
    simply_assign_current(nullptr);
    G3D_Object::set_state(0x61, 1);
    set_current(former);
}

bool G3D_Scene::TrialRead()
{
    return gTrialRead;
}

void G3D_Scene::TrialRead(bool on)
{
    gTrialRead = on;
}

void G3D_Scene::read_project_preferences(ipstream& is)
{
    // A trial read frames the blocks and drops them.
    GPreferencesList::load_project_data(is, !gTrialRead);
}

int G3D_Scene::ShutDownServices()
{
    if (UndoBuffer* u = UndoBuffer::Get())
        u->flush();
    AbstractCommand::Execute(GString("DropSelectionCommand"), false);
    SelectorServices::Get()->Reset();
    if (ContextManager* contexts = ContextManager::Get())
        contexts->Reset();
    return 0;
}

// ---------------------------------------------------------------- tracer

bool Tracer::m_initialised = false;
long Tracer::m_memStart = 0;
long Tracer::m_memNow = 0;
long Tracer::m_memUsed = 0;
long Tracer::m_memReported = 0;

void Tracer::Done() {}

long Tracer::check()
{
    if (!m_initialised)
        return 0;
    m_memUsed = m_memStart - m_memNow;
    return m_memUsed;
}

void Tracer::mem_info(const char* text)
{
    if (!m_initialised)
        return;
    // Tests both directions, so growth and shrinkage count alike. m_memReported moves only on a
    // report, so small steps add up: from 0, a reading of 20000 is silent and a later 35000 is
    // reported.
    if (m_memNow - m_memReported > 32000 || m_memReported - m_memNow > 32000)
    {
        MsgBox::put_information("%ld%s", m_memNow, text ? text : "");
        m_memReported = m_memNow;
    }
}

GString G3D_Scene::FreeLabel(const char* base)
{
    // A null or empty base falls back to "Object".
    const std::string stem = base && *base ? base : "Object";
    G3D_Object* scene = G3D_Object::Scene();
    for (unsigned long n = 1;; ++n)
    {
        GString label((stem + " " + std::to_string(n)).c_str());
        // Counting restarts at 1 on every call, so gaps are filled: beside "Lake 1" and "Lake 3"
        // the result is "Lake 2". Without a registered scene the first candidate is returned.
        if (!scene || !scene->find_sub_object(label))
            return label;
    }
}
