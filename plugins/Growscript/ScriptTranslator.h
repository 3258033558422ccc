// The translator of a script run: the handles by which the script names
// objects (0 the scene, 1 the running script object), the garbage of
// objects the run owns, the resident flag and the output object.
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
