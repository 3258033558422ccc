// The translator of a script run: the handles by which the script names
// objects (0 the scene, 1 the running script object), the garbage of
// objects the run owns, the resident flag and the output object.
//
// A script run owns what it makes until it ends. Handle 0 is the scene, handle 1 the script object
// that runs (invalid when a source window compiles); every object a command creates gets a fresh
// handle, and found objects keep the handle they first got. A new scene object goes into the scene
// (belongs to the scene); anything else goes into the run's garbage, which the translator destroys
// last made first when the run ends; the object `SET_OUTPUT` names leaves the scene and the garbage
// and is handed to whoever started the run through the target's `output`: a compile or `RUN`
// inserts it as an undoable step, a script object's first run destroys it. A condemned object's
// handle is invalid at once.
//
// Runs nest through `RUN` and script objects up to 32 levels per thread, counted over every target
// (`LSystemTarget::NestingLevel`: script, plant and MEL builds alike, so that no source runs itself
// without end). A script object runs when it is put into a parent, never while its parent's record
// is read (`G3D_Object::reading_children`): opening a project or a library runs no script. The
// string table of a run has a hash index in the translator (`LSystemTranslator::add_string`) and
// grows by halves; `HANDLE` walks the scene in place. A script object loaded from a library (a drop
// or `LOAD`) keeps the entry it came from as its `origin` (an `ObjectDatabase` conversion of the
// module), which its question and the error of a failed run name.
//
// `STAY_RESIDENT` sets the translator's resident flag; for the rest of that run `FRAME`, `ANIMATE`,
// the key commands and `INSERT` of scene objects do nothing, and new scene objects go in silently.
// At the run's end the script object stays in its parent and follows the movie controller's frame
// call-back (reason 0): every change of the current frame runs it again, except one made while its
// own run is in progress, so a resident script that calls `FRAME` runs once per change from
// outside. Taken out of its parent or destroyed, it stops following; read with a project it follows
// nothing until an insertion runs it, so it never runs in `morvane -job`.
//
// `LOAD`, `STORE`, `SET_ODB_ICON` and `ODB_LIST` open an object library for the one call and close
// it; `LOAD` of a script object inserts it, so it runs inside the nesting limit and the consent
// gate. `YESNO`, `FILEBOX`, `MSGBOX` and `FILE` mode 1 ask the user through the message box and the
// file dialog: an unattended run answers them by the platform's unattended answer (a question its
// default, a file box cancelled), logged, and waits for no one. `INFOLINE` writes the status bar's
// information line; `CHECKESC` reads the interruption flag.
//
// `FRACTALIZE` of a line of more than 64 nodes lets the line ask its own question at most once a
// run and gives the run's later calls the first answer; unattended or with a renderable object it
// asks nothing and leaves the line as it is. Areas are no scene objects: a script names an area by
// the weak handle that `NEW("Area", mesh, line)` or `GET_AREA` gives it, which turns invalid when
// the area's collection deletes it, and the mesh's collection owns it.
//
// An area's contour holds (u, v) of the mesh's grid: u = 0 on the first column and 1 on the last, v
// likewise over the rows, so points beyond the grid keep values beyond 0 to 1; a grid whose columns
// or rows span no extent has no contour coordinates, and the commands then make no area and leave
// contours as they are. The node commands find an area's mesh by walking the scene for the
// collection that holds it. One source per family, each naming what it creates.
//
// Terrains (`TerrainCommands.cpp`): `NEW("Terrain", n, size)` (or "ZMatrix") makes a `ZMatrix` of
// (2^n + 1)² heights, n held to 2 ... 11, whole units apart from -size / 2, with a
// `MeshAreaBehaviour` and a `MeshShader` of its own, placed in the scene like any new object;
// `BUILD_SKIN` flattens (0), smooths (1) or builds the skin from the skeleton lines (2) on the
// script's thread, the solver's progress on the information line; `SET_SKIN_PARAMETERS`,
// `SET_LAND_VERTEX` (any projectable mesh; indexes outside the grid change nothing),
// `SET_VISIBILITY`, `SET_LAND_NODES` (exponent held to 5 ... 11) and `GET_LAND_NODES` make nothing.
//
// A skin stays until its inputs change, so heights set after `BUILD_SKIN` 2 stay, while those of a
// terrain whose skin was never built give way to the skin its next drawing builds. Shaping
// (`ShapingCommands.cpp`): `VORONOY_SHAPE`, `PUNCH`, `SMOOTH_MESH` and `PLANAR_CRACK` move the
// vertices of a `BilinearMesh` in place, one sweep that later vertices see moved (a mesh of one row
// or column keeps its shape, a punch of radius 0 moves nothing, force 0 leaves every bit);
// `MESH_SLICE` makes a new object holding one `PolyMesh` per colour of a picture, which belongs to
// the run's garbage, out of the scene, until the script places a `CLONE` of it or hands it out with
// `SET_OUTPUT`; a drawing (a run with a rendering handle) slices nothing.
//
// Materials (`MaterialCommands.cpp`): `SET_MATERIAL` puts a clone of a shader into a plant's
// materials table (the material it replaces is destroyed, its handle invalid) or as an object's
// shader; `GET_MATERIAL` and `NMATERIALS` read them, `SET_RGB` colours a constant-colour shader or
// a light, `SET_TEXTURE` gives an advanced texture shader the `DiskPMSequence` of an existing file,
// and `SET_TEXTURE_MAPPING`/`GET_TEXTURE_MAPPING` write and read its mapping (super-sampling as a
// percentage). A drawing changes no material, colour or texture, since its picture's other strips
// shade with them, and reads its object's table under the object's lock.
#pragma once

#include "plugins/Grammarcore/Translator.h"

#include "base/GObject.h"

#include <string>
#include <unordered_map>
#include <vector>

class LScriptComponent;
class RealSuite;

class ScriptTranslator : public LSystemTranslator
{
public:
    ScriptTranslator();
    ScriptTranslator(Grammar* grammar, LScriptComponent* component);
    /// Destroys what is left in the garbage, the last made first.
    ~ScriptTranslator() override;

    /// The entry exists and its object lives (and is not condemned).
    bool handleValid(int h) const;
    /// The object of a valid handle, else null.
    GObject* object_at(int h) const;
    /// -1 for null; the first entry holding the object, else a new one.
    int get_handle_for(GObject* object);
    /// A fresh entry for a new object.
    int add_handle(GObject* object);
    void add_to_garbage(GObject* object);
    /// Clears every garbage entry holding the object.
    void remove_from_garbage(GObject* object);
    /// Clears the first garbage entry holding the object.
    void release_from_garbage(GObject* object);

    GObject* get_output_object() override { return output.get(); }

    /// A new skeleton line; the caller decides its owner.
    GObject* new_skeleton();
    /// The light of NEW("Light", kind): parallel (0), point (1) or spot (2)
    /// at (0, 0, 1) looking at the origin; null for another kind. The
    /// caller decides its owner.
    virtual GObject* new_light_source(RealSuite& arguments);
    /// The grid mesh of NEW("Mesh", nS, nT), mesh step 1.
    virtual GObject* new_mesh(RealSuite& arguments);
    /// The polygon mesh of NEW("PolyMesh", file) read from the file's raw
    /// block; null for a missing, short or damaged file.
    virtual GObject* new_poly_mesh(RealSuite& arguments);
    /// The polygon of NEW("PolygonHandle", n): n default vertices (1 for
    /// n <= 0); null for more than a script's polygon may have.
    virtual GObject* new_polygon(RealSuite& arguments);
    /// The picture of NEW("PixelMap", w, h) (32 bits) or NEW("Z_Buffer",
    /// w, h) (24 bits with depths), or of either name and a file, read as
    /// its codec says; null for another name, a size no picture can have
    /// or a file that cannot be read.
    virtual GObject* new_pixel_map(RealSuite& arguments);
    /// The area of NEW("Area", mesh, line): the line's vertices as the
    /// contour of a new area in the projectable mesh's area collection,
    /// which owns it; null when the mesh has none.
    virtual GObject* new_area(RealSuite& arguments);
    /// The terrain of NEW("Terrain", n, size): (2^n + 1) x (2^n + 1) zero
    /// heights, n held to 2 ... 11, whole units apart from -size / 2, with a
    /// mesh shader and an area behaviour.
    virtual GObject* new_terrain(RealSuite& arguments);
    /// The run has a renderable object (a drawing service, or a script
    /// object that such an object owns).
    bool rendering_running() const override;
    /// The run serves a picture: it has a rendering handle, or it runs
    /// inside a drawing service on this thread (while other strips may draw
    /// the same objects).
    bool drawing() const;
    /// A drawing changes nothing of the scene: true when the run draws,
    /// noting the run's error "<command>: not allowed while drawing".
    bool refused_while_drawing(const char* command);
    /// The same for a command that changes the target: a drawing may change
    /// what it made itself (its garbage), nothing else. False for no target.
    bool refused_while_drawing(const char* command, const GObject* target);
    /// The run's first error, empty when none.
    const std::string& run_error() const { return m_runError; }

    /// This thread runs a drawing service while one lives.
    class DrawingScope
    {
    public:
        DrawingScope();
        ~DrawingScope();
        DrawingScope(const DrawingScope&) = delete;
        DrawingScope& operator=(const DrawingScope&) = delete;
    };

    /// Destroys an object that no one else owns.
    static void Destroy(GObject* object);
    /// A script value as a whole number, truncated toward zero (the
    /// language's truncation).
    static int Whole(float value);
    /// The translator of a command, when it is a script translator with a
    /// string table (a running program); else null.
    static ScriptTranslator* Running(LSystemTranslator* translator);
    /// Running, unless the run has a renderable object: a drawing never
    /// waits for the user or the user-interface thread.
    static ScriptTranslator* Asking(LSystemTranslator* translator);
    /// The string at a script value's position, or null.
    const GString* string_at(float value) const;

    std::vector<GPointer> handles;
    std::vector<GPointer> garbage;
    unsigned char resident = 0;
    /// What a question of the run got; a skeleton line's subdivision
    /// question is asked once a run and its answer kept.
    enum class Answer : signed char
    {
        NotAsked,
        No,
        Yes
    };
    Answer fractal_answer = Answer::NotAsked;
    LScriptComponent* component = nullptr;
    GPointer output;

    G_DECLARE_META()

    /// The handles holding renderable script objects, in order.
    const std::vector<int>& renderable_handles() const { return m_renderables; }

private:
    /// The handle of each object, beside the ordered table.
    std::unordered_map<const GObject*, int> m_index;
    std::vector<int> m_renderables;
    std::string m_runError;
};
