// Scripts in scenes and libraries: the script object that carries a source
// text and runs it once when it is inserted (or at every frame change once
// it asked to stay resident), the library creator of new scripts, the
// library page of a script entry and the string lists of the script pages.
//
// `LScriptComponent` (a scene object and an `LObject`: inserted, a script without "PAGE=" runs once
// when its text is trusted or approved and leaves), the parameter pages of its header
// (`LScriptEditorHandler`, `LSysParameterHandler` and the kinds registered as "LSYSTEM_PARAMETER_"
// + type, dialogs 104 to 106 and 108 to 110 and 113), "Growscript::LScriptODBCreator" ("L-System
// Script"), `LScriptLibraryPage`, `ResourceStrings`; the commands `NEW` (with the translator's
// creators `new_light_source`, `new_mesh`, `new_poly_mesh`), `HANDLE`, `CLONE`, `DELETE`,
// SET_OUTPUT, `INSERT`, `NCHILDS`, `CHILD`, `PARENT`, `NAME`, `CLASS`, IS_KIND_OF, `RENAME` and the
// file commands `FILE`, `WRITELN`, `READLN`, `READ`, `READBYTE` with their stream handles; one
// source per family of commands: placement (SET_LOCATION, GET_LOCATION, `ROTATE`, SET_SIZE,
// GET_SIZE, SET_ANCHOR, `SHOW`), time
// (`FRAME`, `ANIMATE`, SET_KEY, CLEAR_KEYS, STAY_RESIDENT), lights (`AMBIENT`), meshes (MESH_SIZE,
// GET_VERTEX, SET_VERTEX, GET_NORMAL, GET_TOPOLOGY, SET_TOPOLOGY), surface queries (ALTITUDE_OF,
// ALTITUDE_AT, MIN_H, MAX_H, `NORMAL`), the library (`LOAD`, `STORE`, SET_ODB_ICON, ODB_LIST) and
// dialogs and strings (`YESNO`, `FILEBOX`, DELETE_STRING, `INFOLINE`, `CHECKESC`, `STR2FLOAT`);
// objects drawn by scripts (`RenderableScripts.h`: `LSProceduralObject`, type "LSRenderableObject",
// meta-class "LSProceduralObject" on `RenderableObject`, a `Plant` whose drawing service runs at
// every drawing; `RenderingHandle`; `PolygonHandle`; the editor handler `LSRenderableObjectHandler`
// with the materials table's page) with the services (GET_THIS, REGISTER_SERVICE, GET_RENDERER,
// SET_BOUNDS, RENDER_OBJECT), polygons and primitives (RENDER_POLYGON, APPLY_MATERIAL, PUT_VERTEX,
// SET_POLYGON_VERTEX, GET_POLYGON_VERTEX, `PIXEL2VECTOR`, PUT_VECTOR, PUT_LINE, PUT_TRIANGLE),
// pictures (NEW's "PixelMap" and "Z_Buffer", SAVE_PICTURE, GET_ZBUFFER, GET_PIXEL, SET_PIXEL,
// GET_RESOLUTION, COMPOSE_MAPS, APPLY_CAMERA_MOTION_BLUR, COPY_PIXEL_MAP) and cameras and views
// (GET_VIEW, GET_CAMERA_PARAMETERS, PAN_CAMERA, GET_VISIBLE_SIZE, OPEN_VIEW, `RENDER`); areas
// (ENABLE_AREAS, GET_AREA, GET_AREAS_NUMBER, and NEW's "Area" through the translator's `new_area`:
// an `Area` of a projectable mesh's collection made from a skeleton line; `AreaOperations.h` holds
// the contour coordinates and what the object and node commands do to areas and contents) and
// skeleton lines (NEW's "Skeleton" makes a `ProjectableBrokenLine3D`; ADD_NODE, GET_NODE, SET_NODE
// and GET_NODES_NUMBER, which also reach an area's contour, NODES_ANIMATION, SET_INFLUENCE,
// `FRACTALIZE`, GET_FRACTAL_DELTA, IS_CLOSED, CLOSE_SKELETON); `tools/lsscript` runs a script
// headless for the tests.
#pragma once

#include "app/browsers/ODBCreator.h"
#include "app/editor/PEPage.h"
#include "base/TGVector.h"
#include "plugins/Grammarcore/LSystemItems.h"
#include "scene3d/G3D_Object.h"

class ScriptLSystemTarget;

class LScriptComponent : public G3D_Object, public LObject
{
public:
    LScriptComponent();
    explicit LScriptComponent(const GString& text);
    LScriptComponent(const LScriptComponent& other);
    /// Removes the frame call-back first.
    ~LScriptComponent() override;

    /// Runs the script and inserts an output that is a scene object under
    /// the scene.
    virtual void run_and_insert();
    /// Runs the script and hands its output object (built or not) over;
    /// null without a script target.
    virtual GObject* run_and_take_output();
    /// The script target the text names, serving this object; null (the
    /// other target deleted) when the text names another kind.
    virtual ScriptLSystemTarget* make_target();
    /// The text may run: it is trusted, or the user answered "Run" to the
    /// consent question that names this object and where it came from.
    virtual bool run_approved();
    /// The text declares parameter pages ("PAGE=").
    virtual bool has_pages() const;
    /// Runs `run_and_insert` at every change of the current frame (on).
    virtual void follow_frames(bool on);

    /// Inserted into a parent, a script without pages runs once (when its
    /// text is trusted or approved) and leaves, unless it stays resident.
    void set_state(unsigned long bits, unsigned char on) override;
    /// Version byte 0, the scene-object part, the L-object part.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    GString get_string() const override { return LObject::get_string(); }
    /// The place the text came from, named by the consent question.
    GString origin;
    /// The frame call-back is registered.
    bool following_frames() const { return m_following; }

    G_DECLARE_META()

private:
    static void FrameChanged(GCallBackReason reason, void* info, void* data);
    bool m_following = false;
    /// A run of the script is in progress.
    bool m_running = false;
};

/// "L-System Script": a new script object holding "//TARGET=LS_SCRIPT".
class LScriptODBCreator : public ODBCreator
{
public:
    void create_object(ObjectDatabase* database, GResourceFullName& name, GObject*& object,
                       GString& proposed) override;
    bool get_menu_text(GString& text) override;
    G_DECLARE_META()
};

/// The library page of a script entry (dialog 262).
class LScriptLibraryPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    LScriptLibraryPage(LScriptComponent* script, CWnd* parent);
    /// "Run L-System": the script object runs and inserts its output.
    void OnRunScript();
    /// "Edit L-System": a source window on the library entry shown.
    void OnEditScript();

    LScriptComponent* script;
};

/// Strings of the module's table.
class ResourceStrings : public TGVector<GString>
{
public:
    ResourceStrings() : TGVector<GString>(4) {}
    /// Appends the strings first .. first + count - 1 (empty when missing).
    void load_all(HINSTANCE module, unsigned first, int count);
    /// The first equal string's position, or -1.
    int indexOf(const GString& text) const;
};
