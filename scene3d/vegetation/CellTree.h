// CellTree: a plant of the scene, a renderable object whose tree of cells
// (its root branch, root point and walking state) may live in a swap file
// between uses; with its deformers, its boxes and the lock that serialises
// the box computations and the drawings of its own cells, and the copies of
// the cells that strips meeting on the tree draw meanwhile.
//
// `CellTree`, the plant scene object (a `RenderableObject`): its record (version 7; versions 2 to 6
// read, 1 refused with the message; a paged-out tree is paged in to be saved, so a project always
// holds the cells), `CellTree::saved_version` per reading thread, the paging commands 12301/12302,
// the deletion question 12304 handing the object to suspended destruction, and the depth-first walk
// shared by the software drawing (under the tree's re-entrant lock; a strip of a rendering that
// finds it held draws a copy of the cells with a walk state of its own, for a plant of its own
// class without deformers kept in memory, the copy read again when the cells' stream differs from
// the one it was read from; side branches that lie out of a view widened by two pixels are skipped
// from type 4 on, judged by where the branch itself reached at the last box computation
// (`CellSuite::bounds`), so a strip of the picture that a branch enters draws it although its
// carrier stands outside), the OpenGL drawing, the low modes, the single line and the box
// computation (joints take the boxes of their branches; flat cell boxes count; the root point is
// the box origin plus `root_offset`); an invalid tree draws nothing and, while destruction is
// deferred, is handed to it, so it leaves the scene on the GUI thread.
//
// The tree is picked when the ray through the pixel meets its box; it stands on the landscape mesh
// that is its parent (`ProjectableMesh::make_z` under its root point moves its placement up or
// down; any other parent says it must be a landscape's sub-object); a command done on the tree or
// an ancestor (call-back `command_done`) gives a tree with deformers a new box; the tree makes its
// cell editor on first need (`CellTree::getLocalManipulator`), passes it every event and its hit
// test, lets it mark the picked cell at the end of a low-mode drawing and drops it with its cells.
#pragma once

#include "base/GCollection.h"
#include "base/Locks.h"
#include "math/GBox.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/module/Forward.h"
#include "scene3d/vegetation/CellData.h"
#include "scene3d/vegetation/CellDeformer.h"
#include "scene3d/vegetation/Overlayable.h"
#include "scene3d/viewbase/PerRendering.h"

#include <atomic>
#include <cstdint>
#include <memory>

class GMetaClass;
class Projector;

/// The deformers of a tree, owned, in the order they bend its cells.
class CellDeformers : public TGCollection<CellDeformer>
{
public:
    CellDeformers() : TGCollection<CellDeformer>(2, 2, true) {}
    /// Byte 0, the count, each deformer as a pointer.
    void save(opstream& os);
    /// Appends the deformers of such a list; a stored entry of another
    /// class is refused with the stream error.
    void load(ipstream& is);
};

class CellTree : public RenderableObject, public Overlayable
{
public:
    /// The version of the block written.
    static constexpr uint8_t version = 7;
    /// The version of the block this thread reads or read last; cells
    /// consult it while they are read.
    static inline thread_local uint8_t saved_version = version;
    /// The first stored version after which a plant's own block follows;
    /// before it the materials stand inside the tree's block.
    static constexpr uint8_t FirstWithPlantBlock = 6;

    /// The plant commands the tree answers.
    enum Command : uint32_t
    {
        KeepInMemory = 12301,
        PageOut = 12302,
        Delete = 12304,
        ProjectOnToMesh = 12331,
    };

    CellTree();
    ~CellTree() override;
    CellTree(const CellTree&) = delete;
    CellTree& operator=(const CellTree&) = delete;

    /// Deletes a swap file of its own and drops the cells, then the
    /// object's part.
    void shut_down() override;

    /// Never null once made.
    CellDeformers* get_deformers() const { return deformers.get(); }
    bool need_rebuild_box() const { return m_need_rebuild_box; }
    void need_rebuild_box(bool on) { m_need_rebuild_box = on; }
    bool contains_cells_of_type(const GMetaClass& meta) const;
    /// The status line, unless the tree is quiet.
    void put_information(const GString& text);
    void showDrawingMessage(unsigned char interactive);

    /// True for a renderer without output (an exporter), else whether the
    /// plant's box is seen.
    virtual unsigned char visibleThrough(GRenderer& renderer);
    /// The walk of one branch through OpenGL: no culling.
    virtual void gl_drawBranch(CellSuite* suite, GRenderer& renderer);
    /// Skeleton and wire frame: the cells, without paging in or the lock.
    virtual void draw_in_low_mode(GRenderer& renderer, RendererType type);
    /// One line from the root point to the top of the box.
    virtual void drawTrivial(GRenderer& renderer);
    /// The plant's box from a walk of its cells (under the lock).
    virtual void updateBox();
    /// The walk that measures: the union of the cells' boxes of the
    /// branch and below; a joint carrying a branch takes that branch's box.
    virtual GBasicBox updateBoxFor(CellSuite* suite);
    /// The walk that draws: a side branch whose carrying cell is out of
    /// view is skipped from the software types on.
    virtual void drawBranch(CellSuite* suite, GRenderer& renderer, RendererType type);
    /// The box without deformers, then with them.
    void make_undisturbed_box();
    /// Drops the display lists; the box is computed anew when next asked.
    virtual void invalidate();
    /// The branch the walk on this thread stands in (the tree's own
    /// `current_suite` when no walk of the tree runs here): a strip that
    /// draws a copy of the cells has its own.
    CellSuite* walked_suite() const;
    /// Stops the walk on this thread (the tree's own flag when none runs).
    void interrupt_walk();
    /// Whether strips may draw copies of the cells while one draws the
    /// tree's own: a plant of its own class only (no subclass walks its
    /// cells its own way), checked again under the lock for each rendering.
    virtual bool copies_drawn() const { return false; }
    /// The copies of the cells kept for strips that meet on the tree.
    int copies_count() const;
    /// The origin of the box plus the root offset.
    Vector3D get_root_point() const;

    virtual void prepare_deformers();
    virtual void relax_deformers();
    /// Stands the plant on the landscape mesh that is its parent: the
    /// root point is moved up or down to the mesh's height; under any
    /// other parent a message says it must be a landscape's sub-object.
    virtual void projectOnToMesh();
    /// The cell editor, made on first need and dropped with the cells.
    CellLocalManipulator* getLocalManipulator();
    /// The cell editor's hooks: picking the cell under a pixel, and marking
    /// the picked cell in the low modes.
    virtual void select_active_cell(const Projector& projector, const GPoint& pixel);
    virtual void draw_active_cell(GRenderer& renderer);
    /// Reads the materials of an old block into a new table handed back
    /// through `table`; a bare tree keeps none (the caller deletes it).
    virtual void passMaterialsToPlant(MaterialsTable*& table, ipstream& is);

    /// The software renderers and the low modes. A tree that is not valid
    /// draws nothing (the scene removes it on the GUI thread).
    void draw(GRenderer& renderer, RendererType type) override;
    /// Whether the ray through the pixel meets the box (the cell editor
    /// first picks its cell when the cells are here).
    bool in(const Projector& projector, const GPoint& mouse) override;
    void gl_draw(GRenderer& renderer) override;
    int gl_get_priority() override;
    bool gl_list_enabled(RendererType type) override;
    /// Computed first when it must be.
    GBox bounding_box() override;
    /// The root point in global coordinates.
    Vector3D location() override;
    /// A tree with deformers has a new box after every frame change.
    void go_to_frame(long frame, GAnimationTrack::Field field) override;

    /// The paging commands, and the question before deletion.
    void handle_event(GEvent& event) override;
    /// Not valid without data that is either here or paged out.
    bool isValid() override;
    void freeDynamicData() override;
    /// Root point, root branch, walking state.
    void write_data(opstream& os) override;
    void read_data(ipstream& is) override;
    /// Version 7. The cells are always stored: a paged-out tree is paged in
    /// first; one whose file cannot be read keeps its reference.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    Vector3D root_point;
    CellSuite* root = nullptr;
    CellSuite* current_suite = nullptr;
    unsigned char interrupted = 0;
    CellData state;
    CellData* last_drawn = nullptr;
    std::unique_ptr<CellDeformers> deformers;
    GBox box;
    GBasicBox cells_box;
    GBasicBox undisturbed_box;
    Vector3D root_offset;
    GCriticalSection lock;
    int32_t quiet = 0;

    G_DECLARE_META()

private:
    struct Walker;
    struct CellCopy;
    struct CellCopies;
    /// The walk on this thread of this tree: a copy's, or the tree's own.
    Walker& walker() const;
    /// The steps of a software drawing around the walk `w`.
    void draw_walk(Walker& w, GRenderer& renderer, RendererType type);
    /// The tree's lock taken (null), or a copy of the cells checked for the
    /// rendering, whichever frees first.
    CellCopy* turn_or_copy(unsigned rendering);
    void draw_copy(CellCopy& copy, GRenderer& renderer, RendererType type);
    /// Under the lock: the copies compared with the cells and made for the
    /// rendering, and as many more as strips waited at once for one.
    void check_copies(unsigned rendering);
    /// Drops the copies no strip draws.
    void drop_copies();
    /// The steps shared by every walk: the state, the deformers, the
    /// position of each cell; `visit` does a visible cell's work.
    template <class Visit, class Branch>
    void walk(CellSuite* suite, GRenderer* renderer, Visit visit, Branch branch);
    /// Before and after the walk of the whole plant.
    void begin_walk();
    void end_walk();

    /// A command done on the tree or one of its ancestors moves a tree
    /// with deformers: its box is computed anew.
    static void ObjectCommanded(GCallBackReason reason, void* info, void* data);

    /// Set by the GUI thread's call-backs while rendering threads draw.
    std::atomic<bool> m_need_rebuild_box{true};
    /// The box as the first strip of a rendering found it: the other strips
    /// take it without waiting for the one that draws.
    PerRendering<GBox> m_renderingBox;
    /// The tree's own walk over `root` with the members above.
    std::unique_ptr<Walker> m_own;
    std::unique_ptr<CellCopies> m_copies;
    std::unique_ptr<CellLocalManipulator> m_localManipulator;
};
