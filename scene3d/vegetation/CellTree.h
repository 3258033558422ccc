// CellTree: a plant of the scene, a renderable object whose tree of cells
// (its root branch, root point and walking state) may live in a swap file
// between uses; with its deformers, its boxes and the lock that serialises
// the drawings and box computations of several threads.
#pragma once

#include "base/GCollection.h"
#include "base/Locks.h"
#include "math/GBox.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/vegetation/CellData.h"
#include "scene3d/vegetation/CellDeformer.h"
#include "scene3d/vegetation/Overlayable.h"

#include <cstdint>
#include <memory>

class CellSuite;
class GMetaClass;
class MaterialsTable;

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

    virtual void prepare_deformers();
    virtual void relax_deformers();
    /// A plant stands on a landscape mesh: done by the drawing side.
    virtual void projectOnToMesh();
    /// Reads the materials of an old block into a new table handed back
    /// through `table`; a bare tree keeps none (the caller deletes it).
    virtual void passMaterialsToPlant(MaterialsTable*& table, ipstream& is);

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
    bool m_need_rebuild_box = true;
};
