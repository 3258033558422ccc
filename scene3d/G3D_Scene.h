// The scene root: the group at the top of a scene's tree. It owns the
// scene's movie controller, rendering filters, background colour and the
// colour tracks, and carries the scene-wide global variables (ambient light,
// global pre- and post-process shaders) in its stream.
#pragma once

#include "animation/GFColorAnimation.h"
#include "animation/MovieController.h"
#include "animation/OwnerBoundTrack.h"
#include "render/GRenderingFilter.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/module/Forward.h"

/// The scene-wide variables a project carries.
class G3D_Scene_GlobalVariables
{
public:
    G3D_Scene_GlobalVariables();
    ~G3D_Scene_GlobalVariables();
    G3D_Scene_GlobalVariables(const G3D_Scene_GlobalVariables&) = delete;
    G3D_Scene_GlobalVariables& operator=(const G3D_Scene_GlobalVariables&) = delete;

    /// Takes the present globals (the shaders are not copied).
    void get_from(G3D_Scene* scene);
    /// Makes these the globals; the shaders go to the globals.
    void apply_to(G3D_Scene* scene);
    /// Forgets the shaders without deleting them.
    void empty();

    void write(opstream& os) const;
    void read(ipstream& is);

    GFColor ambient;
    Shader* preprocess = nullptr;
    Shader* postprocess = nullptr;
};

class G3D_Scene : public G3D_Group
{
public:
    G3D_Scene();
    explicit G3D_Scene(StreamableInit init);
    ~G3D_Scene() override;

    void read(ipstream& is) override;
    void write(opstream& os) override;
    void handle_event(GEvent& event) override;
    void set_state(unsigned long bits, unsigned char on) override;
    /// Nothing: the scene's pictures are its objects'.
    void draw(GRenderer& renderer, RendererType type) final;
    void collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer, RendererType type,
                                  unsigned flags) final;
    void collect_subobjects_for_draw(RenderingQueue& queue, GRenderer& renderer, RendererType type,
                                     unsigned flags) final;
    /// The software types.
    bool element_draws_nothing(RendererType type) const final;
    GBox bounding_box() override;

    /// Flushes the undo buffer, drops the selection and resets the object
    /// selector.
    virtual int ShutDownServices();
    /// Takes the objects of another scene; the application's document
    /// replaces or joins (nothing here).
    virtual void assign_scene(G3D_Scene*, bool) {}

    void set_directly_to_current(bool on) { m_directlyToCurrent = on; }
    bool get_directly_to_current() const { return m_directlyToCurrent; }
    GFColor get_ambient_color() const;
    void set_ambient_color(const GFColor& c);
    GFColor get_background_color() const { return m_background; }
    void set_background_color(const GFColor& c) { m_background = c; }
    /// The named colour "G3D_Scene_Background", else grey (72, 72, 72).
    void reset_background_color();

    GFColorAnimationTrack& get_ambient_color_track() { return m_ambientTrack; }
    GFColorAnimationTrack& get_background_color_track() { return m_backgroundTrack; }
    MovieController& get_controller() { return m_controller; }
    GRenderingFilterList& get_filters() { return m_filters; }

    void write_global_variables(opstream& os);
    void read_global_variables(ipstream& is);
    /// Applies global variables read and not yet applied.
    void assign_read_global_variables();
    bool has_read_global_variables() const { return m_readGlobals != nullptr; }
    /// The global variables read and not yet applied; null when none.
    const G3D_Scene_GlobalVariables* get_read_global_variables() const { return m_readGlobals; }

    /// A label for a new object of the scene whose kind a person reads as
    /// `base`: "base 1", else the next number no object of the scene bears
    /// ("Lake 2" beside "Lake 1").
    static GString FreeLabel(const char* base);

    /// The background that streams older than version 9 give the scene.
    static void BackgroundColorReadFix(const RGB_Color& rgb);
    /// While a project is read on trial, reading sets no settings of the
    /// whole program: the project preferences are passed over.
    static bool TrialRead();
    static void TrialRead(bool on);
    /// The project preferences of a stream: applied, or passed over during
    /// a trial read.
    static void read_project_preferences(ipstream& is);

    static SelectorServices& Object_Selector;
    /// The undo buffer in use unless another one is installed.
    static UndoBuffer& Undo_Buffer;
    /// The converter library of first-version projects.
    static const char* OldClassesDLLName;

    G_DECLARE_META()

private:
    void init();

    OwnerBoundTrack<GFColorAnimationTrack, G3D_Scene> m_ambientTrack;
    OwnerBoundTrack<GFColorAnimationTrack, G3D_Scene> m_backgroundTrack;
    bool m_directlyToCurrent = false;
    G3D_Scene_GlobalVariables* m_readGlobals = nullptr;
    MovieController m_controller;
    GRenderingFilterList m_filters;
    GFColor m_background;
};

/// Memory tracing of the first product; it never switches itself on.
class Tracer
{
public:
    static void Init() {}
    static void report() {}
    static void Done();
    static long check();
    static void mem_info(const char* text);

private:
    static bool m_initialised;
    static long m_memStart, m_memNow, m_memUsed, m_memReported;
};

/// The property editor's option record.
struct PE_options_data
{
    unsigned short bits = 0;
    long number = 214783520;
};
struct PE_options
{
    static PE_options_data data;
};
