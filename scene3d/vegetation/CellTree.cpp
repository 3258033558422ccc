#include "scene3d/vegetation/CellTree.h"

#include "base/GException.h"
#include "base/ScopeExit.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/responders/GEvent.h"
#include "math/Projector.h"
#include "platform/standalone/FieldError.h"
#include "render/GRenderer.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/vegetation/CellLocalManipulator.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

G3D_IMPLEMENT_ANIMATABLE_META(CellTree, RenderableObject, &::GDefaultBuilder<CellTree>)

namespace
{
// A stored count above this is refused.
constexpr uint32_t kMaxStoredDeformers = 1u << 16;
// Stored versions: below the first there is nothing to read; up to the
// second the materials follow; from the third the root offset is stored,
// from the fourth the deformers.
constexpr uint8_t kFirstSupported = 2;
constexpr uint8_t kLastWithMaterials = CellTree::FirstWithPlantBlock - 1;
constexpr uint8_t kFirstWithOffset = 5;
constexpr uint8_t kFirstWithDeformers = 7;
// The responder state bit every plant carries.
constexpr unsigned long kPlantState = 0x1000;
// Message-box flags: a warning, and a yes/no question; the "yes" answer.
constexpr unsigned long kWarningFlags = 1024;
constexpr unsigned long kQuestionFlags = 768;
constexpr unsigned long kYes = 6;
// The OpenGL drawing order of plants.
constexpr int kPlantPriority = 20;
// Pixels the culling view reaches beyond each side of the picture.
constexpr int kWidening = 2;
// The colour of the single line, before the selector's.
const RGB_Color kTrivialColor(255, 255, 255);
// The most copies of a tree's cells kept for strips that meet on it.
constexpr size_t kMostCopies = 63;
// A strip waiting for the tree or a copy looks again at least this often:
// the tree's lock is also held by work that does not wake it.
constexpr std::chrono::milliseconds kLookAgain(2);

// No point at all (the box ready for add_point); a flat box (a leaf, a
// straight twig) still has its points.
bool Inverted(const GBasicBox& b)
{
    return b.origin().x > b.opposite().x || b.origin().y > b.opposite().y ||
           b.origin().z > b.opposite().z;
}

// The union that keeps flat boxes, which the box's own union drops.
void Unite(GBasicBox& into, const GBasicBox& b)
{
    if (Inverted(b))
        return;
    if (Inverted(into))
    {
        into = b;
        return;
    }
    into.add_point(b.origin());
    into.add_point(b.opposite());
}

bool IsJoint(const Cell* cell)
{
    return *cell->getMetaClass() == Cell::gMetaClass_;
}

// The cells of a branch as a copy would be read from them.
std::string WrittenCells(CellSuite* suite)
{
    ompstream os;
    os.writeStreamablePointer(suite, true);
    return os.good() ? std::string(os.buffer(), size_t(os.length())) : std::string();
}

CellSuite* ReadCells(const std::string& bytes)
{
    const uint8_t reading = CellTree::saved_version;
    GScopeExit restore([reading] { CellTree::saved_version = reading; });
    CellTree::saved_version = CellTree::version;
    impstream is(bytes.data(), long(bytes.size()));
    GOwned<GStreamable> item(is.readOwnedPointer());
    auto* suite = g_cast<CellSuite>(item.get());
    if (suite && is.good())
        item.release();
    else
        suite = nullptr;
    return suite;
}

// What the box computation left in the cells, which the stream does not
// carry: the branches' reach and depth and the joints' boxes.
void CopyMeasures(const CellSuite& from, CellSuite& to)
{
    to.bounds = from.bounds;
    to.depth = from.depth;
    for (long i = 0; i < from.getCount() && i < to.getCount(); ++i)
    {
        const Cell* a = from.at(i);
        Cell* b = to.at(i);
        if (!a || !b)
            continue;
        b->box = a->box;
        if (a->branch && b->branch)
            CopyMeasures(*a->branch, *b->branch);
    }
}

// The view of the renderer with its window wider by kWidening pixels on
// every side, at the same scale.
Projector Widened(const GRenderer& renderer)
{
    Projector wide(renderer);
    ProjectorInfo info = renderer.getProjectorInfo();
    const double pw = info.getPixelWidth(), ph = info.getPixelHeight();
    GViewportWindowInfo window(
        Vector2D(info.getLeft() - kWidening * pw, info.getBottom() - kWidening * ph),
        Vector2D(info.getWidth() + 2 * kWidening * pw, info.getHeight() + 2 * kWidening * ph));
    info.setViewportWindowInfo(window);
    info.setResolution(info.getResolution() + GPoint(2 * kWidening, 2 * kWidening));
    wide.setProjectorInfo(info);
    return wide;
}
} // namespace

void CellDeformers::save(opstream& os)
{
    os.writeByte(0);
    os.writeDWord(uint32_t(getCount()));
    for (long i = 0; i < getCount(); ++i)
        os.writeStreamablePointer(at(i), true);
}

void CellDeformers::load(ipstream& is)
{
    is.readByte();
    const uint32_t count = is.readDWord();
    is.check();
    if (count > kMaxStoredDeformers)
        throw InvalidPStream_Exception(
            mrv::FieldError("CellTree", "deformer count", count, "is too many deformers"));
    for (uint32_t i = 0; i < count; ++i)
    {
        GOwned<GStreamable> item(is.readOwnedPointer());
        if (!item)
            continue;
        auto* deformer = g_cast<CellDeformer>(item.get());
        if (!deformer)
            throw InvalidPStream_Exception("CellTree: a deformer is of another class");
        item.release();
        insert(deformer);
    }
}

// The state one walk keeps over a tree's cells: the tree's own members, or
// a copy's.
struct CellTree::Walker
{
    const CellTree* tree;
    CellSuite*& root;
    CellData& state;
    CellData*& last_drawn;
    CellSuite*& current_suite;
    unsigned char& interrupted;
    /// The tree's own walk bends the cells by the deformers; a copy is only
    /// drawn for a tree without any.
    bool deformed;
    /// The widened view of the current software drawing (culling).
    const Projector* cull = nullptr;
    /// A copy's root point, taken under the lock when it was checked.
    const Vector3D* root_point = nullptr;
};

// A copy of the cells that one strip at a time draws while another draws
// the tree's own: its walk state is its own.
struct CellTree::CellCopy
{
    CellCopy() = default;
    CellCopy(const CellCopy&) = delete;
    CellCopy& operator=(const CellCopy&) = delete;
    ~CellCopy()
    {
        if (root)
            GStreamable::destroy(root);
    }
    CellSuite* root = nullptr;
    /// The cells as written when they were read into this copy.
    std::string bytes;
    /// The rendering for which the copy was found the same as the cells.
    unsigned rendering = 0;
    bool busy = false;
    Vector3D root_point;
    CellData state;
    CellData* last_drawn = nullptr;
    CellSuite* current_suite = nullptr;
    unsigned char interrupted = 0;
};

struct CellTree::CellCopies
{
    /// Over the list, each copy's rendering and busy flag and the count.
    std::mutex lock;
    std::vector<std::unique_ptr<CellCopy>> list;
    /// Strips waiting for the tree or a copy, woken when either frees or
    /// copies are checked.
    std::condition_variable freed;
    int waiting = 0;
    /// Counts what was freed, so that a waiter sees what freed meanwhile.
    unsigned frees = 0;
    /// Copies wanted by strips that found the tree and every copy busy.
    int wanted = 0;

    /// A copy checked for the rendering that no strip draws, now taken.
    CellCopy* take(unsigned rendering)
    {
        for (const auto& c : list)
            if (!c->busy && c->rendering == rendering)
            {
                c->busy = true;
                return c.get();
            }
        return nullptr;
    }
    /// After the tree's lock or a copy was given back, or copies checked.
    void wake()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            ++frees;
        }
        freed.notify_all();
    }
};

namespace
{
// The walk running on this thread, with the tree it walks.
thread_local void* tWalker = nullptr;

// Makes a walk this thread's for a while.
class WalkHere
{
public:
    explicit WalkHere(void* walker) : m_outer(tWalker) { tWalker = walker; }
    ~WalkHere() { tWalker = m_outer; }
    WalkHere(const WalkHere&) = delete;
    WalkHere& operator=(const WalkHere&) = delete;

private:
    void* m_outer;
};
} // namespace

CellTree::CellTree()
    : deformers(std::make_unique<CellDeformers>()), box(GBasicBox(Vector3D(), Vector3D(1, 1, 1))),
      m_own(new Walker{this, root, state, last_drawn, current_suite, interrupted, true}),
      m_copies(std::make_unique<CellCopies>())
{
    set_state(kPlantState, 1);
    state.tree = this;
    G3D_Object::RegisterCallback(G3D_Object::command_done, &ObjectCommanded, this);
}

CellTree::~CellTree()
{
    put_information(GString("Removing from memory ") + get_label() + " ");
    Overlayable::shut_down();
    put_information("Done.");
    G3D_Object::UnRegisterCallback(G3D_Object::command_done, &ObjectCommanded, this);
}

CellTree::Walker& CellTree::walker() const
{
    auto* here = static_cast<Walker*>(tWalker);
    return here && here->tree == this ? *here : *m_own;
}

CellSuite* CellTree::walked_suite() const
{
    return walker().current_suite;
}

void CellTree::interrupt_walk()
{
    walker().interrupted = 1;
}

int CellTree::copies_count() const
{
    std::lock_guard<std::mutex> hold(m_copies->lock);
    return int(m_copies->list.size());
}

void CellTree::ObjectCommanded(GCallBackReason, void* info, void* data)
{
    auto* tree = static_cast<CellTree*>(data);
    const G3D_Object* changed = info ? *static_cast<G3D_Object* const*>(info) : nullptr;
    if (!changed)
        return;
    {
        // Under the lock: the box without deformers is made by moving them
        // aside for a moment.
        GSingleLock guard(tree->lock);
        if (!tree->deformers || tree->deformers->isEmpty())
            return;
    }
    for (const GResponder* o = tree; o; o = o->get_owner())
        if (o == changed)
        {
            tree->m_need_rebuild_box = true;
            return;
        }
}

void CellTree::shut_down()
{
    Overlayable::shut_down();
    RenderableObject::shut_down();
}

bool CellTree::contains_cells_of_type(const GMetaClass& meta) const
{
    return root && root->contains_cells_of_type(meta);
}

void CellTree::put_information(const GString& text)
{
    if (!quiet)
        MsgBox::put_information("%s", text.c_str());
}

void CellTree::showDrawingMessage(unsigned char interactive)
{
    put_information(GString(interactive ? "Press ESC to stop drawing " : "Exporting ") +
                    get_label() + (interactive ? " " : ""));
}

void CellTree::prepare_deformers()
{
    if (deformers)
        for (long i = 0; i < deformers->getCount(); ++i)
            deformers->at(i)->prepare(this);
}

void CellTree::relax_deformers()
{
    if (deformers)
        for (long i = 0; i < deformers->getCount(); ++i)
            deformers->at(i)->relax();
}

void CellTree::projectOnToMesh()
{
    GResponder* parent = get_owner();
    if (!parent)
        return;
    auto* mesh = g_cast<ProjectableMesh>(parent);
    if (!mesh)
    {
        MsgBox::message_box(kWarningFlags, "%s must be landscape's sub-object!",
                            getMetaClass()->getName());
        return;
    }
    state.origin = get_root_point();
    hide();
    const Matrix3D placement = get_loc_matr();
    const Vector3D foot = placement * state.origin;
    const double shift = double(mesh->make_z(foot.x, foot.y)) - foot.z;
    set_loc_matr(Matrix3D::shift(Vector3D(0, 0, shift)) * placement);
    show();
}

CellLocalManipulator* CellTree::getLocalManipulator()
{
    if (!m_localManipulator)
        m_localManipulator = std::make_unique<CellLocalManipulator>(this);
    return m_localManipulator.get();
}

void CellTree::select_active_cell(const Projector& projector, const GPoint& pixel)
{
    getLocalManipulator()->select_active_cell(projector, pixel);
}

void CellTree::draw_active_cell(GRenderer& renderer)
{
    if (m_localManipulator)
        m_localManipulator->draw_active_cell(renderer);
}

bool CellTree::in(const Projector& projector, const GPoint& mouse)
{
    const Vector3D p = projector.pixelToLocal(mouse);
    const Vector3D toEye = projector.fromPixelToEye(mouse);
    if (resident())
        select_active_cell(projector, mouse);
    return box.intersect(p, p - toEye);
}

void CellTree::passMaterialsToPlant(MaterialsTable*& table, ipstream& is)
{
    if (!table)
        table = new MaterialsTable;
    table->loadAsArray(is);
}

void CellTree::handle_event(GEvent& event)
{
    RenderableObject::handle_event(event);
    // The editor is made when it is first needed: its making changes which
    // commands are enabled.
    if (m_localManipulator || CellLocalManipulator::Answers(event))
        getLocalManipulator()->handle_event(event);
    if (event.what != GEvent::evCommand)
        return;
    switch (event.command)
    {
    case KeepInMemory:
        overlay(0);
        clear_event(event);
        break;
    case PageOut:
        overlay(1);
        clear_event(event);
        break;
    case Delete:
        clear_event(event);
        if (MsgBox::message_box(kQuestionFlags, "Delete %s\n%s?", getMetaClass()->getName(),
                                get_label()) == kYes)
            suspended_destruction();
        break;
    case ProjectOnToMesh:
        projectOnToMesh();
        clear_event(event);
        break;
    default:
        break;
    }
}

bool CellTree::isValid()
{
    // A paged-out tree whose file cannot be read stays: it keeps its
    // reference for the next save.
    return swapped_out || (swap_enabled && root);
}

void CellTree::freeDynamicData()
{
    drop_copies();
    m_localManipulator.reset();
    Overlayable::freeDynamicData();
    if (CellSuite* r = root)
    {
        root = nullptr;
        GStreamable::destroy(r);
    }
    current_suite = nullptr;
    last_drawn = nullptr;
}

void CellTree::write_data(opstream& os)
{
    put_information(GString("Writing plant ") + get_label());
    os << root_point;
    os.writeStreamablePointer(root, true);
    state.save(os);
    put_information("");
}

void CellTree::read_data(ipstream& is)
{
    freeDynamicData();
    Overlayable::read_data(is);
    put_information(GString("Reading plant (v.") + std::to_string(saved_version).c_str() + ") - " +
                    get_label());
    is >> root_point;
    GOwned<GStreamable> item(is.readOwnedPointer());
    if (item)
    {
        auto* suite = g_cast<CellSuite>(item.get());
        if (!suite)
            throw InvalidPStream_Exception("CellTree: the root branch is of another class");
        item.release();
        root = suite;
    }
    state.load(is);
    state.tree = this;
    put_information("");
}

void CellTree::write(opstream& os)
{
    RenderableObject::write(os);
    os.writeByte(version);
    // A paged-out tree is stored with its cells, so that the project never
    // depends on a swap file; one that cannot be paged in keeps its name.
    const bool wasOut = swapped_out;
    if (wasOut)
        swapIn();
    write_state(os);
    if (resident())
        write_data(os);
    os << box;
    os << root_offset;
    if (!deformers)
        deformers = std::make_unique<CellDeformers>();
    deformers->save(os);
    if (wasOut && resident())
        putOut();
}

void CellTree::read(ipstream& is)
{
    // A refused tree leaves no version of its own to the records after it.
    bool whole = false;
    GScopeExit restore(
        [&whole]
        {
            if (!whole)
                saved_version = version;
        });
    RenderableObject::read(is);
    saved_version = is.readByte();
    is.check();
    if (saved_version > version)
        throw OldVersionOfClass_Exception(saved_version, "CellTree");
    if (saved_version < kFirstSupported)
        MsgBox::message_box("Sorry, old plants versions\nare not supported.", MsgBox::ErrorFlags);
    else
    {
        freeDynamicData();
        read_state(is);
        if (resident())
        {
            read_data(is);
            if (saved_version <= kLastWithMaterials)
            {
                MaterialsTable* table = new MaterialsTable;
                std::unique_ptr<MaterialsTable> owned(table);
                passMaterialsToPlant(table, is);
                if (table != owned.get())
                {
                    owned.release();
                    owned.reset(table);
                }
            }
        }
        is >> box;
        root_offset = Vector3D();
        if (saved_version >= kFirstWithOffset)
            is >> root_offset;
        // The offset moves every cell and the box bounds them: a number that
        // is none would spread to all of them.
        const Vector3D& o = box.getOrigin();
        const Vector3D &x = box.getX(), &y = box.getY(), &z = box.getZ();
        is.checkFinite({root_offset.x, root_offset.y, root_offset.z, o.x, o.y, o.z, x.x, x.y, x.z,
                        y.x, y.y, y.z, z.x, z.y, z.z});
    }
    state.tree = this;
    current_suite = nullptr;
    last_drawn = nullptr;
    interrupted = 0;
    if (!deformers)
        deformers = std::make_unique<CellDeformers>();
    if (saved_version >= kFirstWithDeformers)
    {
        deformers->free_all();
        deformers->load(is);
    }
    is.check();
    whole = true;
    set_state(kPlantState, 1);
}

Vector3D CellTree::get_root_point() const
{
    return box.getOrigin() + root_offset;
}

template <class Visit, class Branch>
void CellTree::walk(CellSuite* suite, GRenderer* renderer, Visit visit, Branch branch)
{
    if (!suite)
        return;
    Walker& w = walker();
    // The branch's deformers find the tree through its cells, also in the
    // first walk after the cells were made or read.
    for (long i = 0; i < suite->getCount(); ++i)
        if (Cell* cell = suite->at(i))
            cell->data.tree = this;
    if (w.deformed)
        suite->apply_deformers();
    w.current_suite = suite;
    for (long i = 0; i < suite->getCount(); ++i)
    {
        if (renderer && renderer->interrupted())
            w.interrupted = 1;
        if (w.interrupted)
            return;
        Cell* cell = suite->at(i);
        if (!cell)
            continue;
        cell->data.tree = this;
        suite->current = cell;
        cell->data.origin = w.state.apex;
        cell->data.previous = w.last_drawn ? w.last_drawn : &cell->data;
        if (IsJoint(cell))
            cell->update_apex();
        else
        {
            // Without deformers the cell still ends where it now starts.
            if (w.deformed && deformers && !deformers->isEmpty())
                cell->apply_deformers();
            else
                cell->update_apex();
            visit(cell);
            w.last_drawn = &cell->data;
        }
        w.state = cell->data;
        if (cell->branch)
        {
            // The one saved state of a branch point.
            const auto saved = std::make_unique<CellData>(w.state);
            CellData* const drawnBefore = w.last_drawn;
            branch(cell, suite);
            w.state = *saved;
            w.last_drawn = drawnBefore;
            w.current_suite = suite;
        }
    }
}

void CellTree::drawBranch(CellSuite* suite, GRenderer& renderer, RendererType type)
{
    walk(
        suite, &renderer, [&](Cell* cell) { cell->draw(renderer, type); },
        [&](Cell* cell, CellSuite*)
        {
            // By the branch's own box: the cell carrying it may stand
            // outside a view (a strip of the picture) that the branch
            // reaches into.
            const Walker& w = walker();
            const Projector& view = w.cull ? *w.cull : renderer;
            const GBasicBox& reach = cell->branch->bounds;
            if (type < RendererType::SoftwareVertex || !renderer.getIO() || Inverted(reach) ||
                view.isBoxVisible(GBox(reach)))
                drawBranch(cell->branch, renderer, type);
        });
}

void CellTree::gl_drawBranch(CellSuite* suite, GRenderer& renderer)
{
    walk(
        suite, &renderer, [&](Cell* cell) { cell->gl_draw(renderer); },
        [&](Cell* cell, CellSuite*) { gl_drawBranch(cell->branch, renderer); });
}

GBasicBox CellTree::updateBoxFor(CellSuite* suite)
{
    GBasicBox result;
    walk(
        suite, nullptr,
        [&](Cell* cell)
        {
            const GBasicBox bounds = cell->bounding_box().bounds();
            Unite(cells_box, bounds);
            Unite(result, bounds);
        },
        [&](Cell* cell, CellSuite* carrier)
        {
            cell->branch->depth = carrier->depth + 1;
            const GBasicBox below = updateBoxFor(cell->branch);
            cell->branch->bounds = below;
            Unite(result, below);
            if (IsJoint(cell))
                cell->box = GBox(below);
        });
    return result;
}

void CellTree::begin_walk()
{
    Walker& w = walker();
    w.interrupted = 0;
    w.state.origin = w.state.apex = w.root_point ? *w.root_point : get_root_point();
    w.state.cell = nullptr;
    w.state.tree = this;
    w.last_drawn = nullptr;
    if (w.deformed)
        prepare_deformers();
    if (w.root)
        w.root->reset_repers(w.state.origin);
}

void CellTree::end_walk()
{
    Walker& w = walker();
    if (w.deformed)
        relax_deformers();
    w.last_drawn = nullptr;
    w.current_suite = nullptr;
    // A copy is drawn only of a tree kept in memory.
    if (w.deformed && overlayed)
        freeDynamicData();
    put_information("");
}

unsigned char CellTree::visibleThrough(GRenderer& renderer)
{
    if (!renderer.getIO())
        return 1;
    return renderer.isBoxVisible(bounding_box()) ? 1 : 0;
}

void CellTree::draw(GRenderer& renderer, RendererType type)
{
    if (!isValid())
    {
        // Never destroyed while drawn: the GUI's idle pass removes it.
        if (SuspendedDestruction::IsEnabled())
            suspended_destruction();
        return;
    }
    if (type <= RendererType::Wireframe)
    {
        if (!resident() || type == RendererType::BoundingBoxes)
            drawTrivial(renderer);
        else
            draw_in_low_mode(renderer, type);
        return;
    }
    // A strip that does not see the tree passes it without waiting for one
    // that draws it.
    if (!visibleThrough(renderer))
        return;
    // A strip that meets another on the tree draws a copy of the cells
    // checked for this rendering; without a free one it waits for the tree
    // or a copy, and the next holder of the tree makes as many copies as
    // strips waited at once.
    const unsigned rendering = GForkRendering::CurrentRendering();
    const bool copies = rendering && copies_drawn();
    if (!copies)
        lock.enter();
    else if (CellCopy* copy = turn_or_copy(rendering))
    {
        draw_copy(*copy, renderer, type);
        return;
    }
    GScopeExit leave(
        [this, copies]
        {
            lock.leave();
            if (copies)
                m_copies->wake();
        });
    // The joints' boxes that the culling asks for (before paging in: an
    // overlayed tree pages out after measuring).
    bounding_box();
    if (!swapIn())
        return;
    if (copies)
        check_copies(rendering);
    showDrawingMessage(renderer.getIO() != nullptr);
    draw_walk(*m_own, renderer, type);
}

void CellTree::draw_walk(Walker& w, GRenderer& renderer, RendererType type)
{
    const WalkHere here(&w);
    RenderableObject::draw(renderer, type);
    begin_render(renderer, true);
    const Projector wide = Widened(renderer);
    w.cull = &wide;
    begin_walk();
    drawBranch(w.root, renderer, type);
    w.cull = nullptr;
    end_render(renderer);
    end_walk();
}

CellTree::CellCopy* CellTree::turn_or_copy(unsigned rendering)
{
    CellCopies& copies = *m_copies;
    bool counted = false;
    const auto uncount = [&]
    {
        if (counted)
            --copies.waiting;
    };
    for (;;)
    {
        unsigned seen = 0;
        {
            std::lock_guard<std::mutex> hold(copies.lock);
            seen = copies.frees;
        }
        // Tried without the copies' lock held: the holder of the tree's
        // lock takes that one to check the copies.
        if (lock.try_enter())
        {
            std::lock_guard<std::mutex> hold(copies.lock);
            uncount();
            return nullptr;
        }
        std::unique_lock<std::mutex> hold(copies.lock);
        if (CellCopy* copy = copies.take(rendering))
        {
            uncount();
            return copy;
        }
        if (!counted)
        {
            counted = true;
            ++copies.waiting;
            copies.wanted = std::max(copies.wanted, copies.waiting);
        }
        // Nothing freed since the tree was tried: wait until something is.
        if (copies.frees == seen)
            copies.freed.wait_for(hold, kLookAgain);
    }
}

void CellTree::draw_copy(CellCopy& copy, GRenderer& renderer, RendererType type)
{
    GScopeExit back(
        [this, &copy]
        {
            {
                std::lock_guard<std::mutex> hold(m_copies->lock);
                copy.busy = false;
                ++m_copies->frees;
            }
            m_copies->freed.notify_all();
        });
    showDrawingMessage(renderer.getIO() != nullptr);
    Walker w{
        this,  copy.root, copy.state,      copy.last_drawn, copy.current_suite, copy.interrupted,
        false, nullptr,   &copy.root_point};
    draw_walk(w, renderer, type);
}

void CellTree::check_copies(unsigned rendering)
{
    // Only the cells' own stream says whether a copy is still the same; the
    // deformers and the paging are the tree's own walk's.
    if (!root || !root->shouldWrite() || overlayed || (deformers && !deformers->isEmpty()))
        return;
    CellCopies& copies = *m_copies;
    std::vector<CellCopy*> checked;
    size_t grow = 0;
    {
        std::lock_guard<std::mutex> hold(copies.lock);
        for (const auto& c : copies.list)
            if (!c->busy && c->rendering != rendering)
            {
                c->busy = true;
                checked.push_back(c.get());
            }
        const size_t wanted = size_t(std::max(copies.wanted, 0));
        if (wanted > copies.list.size())
            grow = std::min(wanted, kMostCopies) - std::min(copies.list.size(), kMostCopies);
    }
    if (checked.empty() && !grow)
        return;
    const std::string now = WrittenCells(root);
    std::vector<std::unique_ptr<CellCopy>> made;
    for (size_t i = 0; i < grow && !now.empty(); ++i)
    {
        made.push_back(std::make_unique<CellCopy>());
        checked.push_back(made.back().get());
    }
    for (CellCopy* c : checked)
    {
        if (c->bytes != now || !c->root)
        {
            if (c->root)
                GStreamable::destroy(c->root);
            c->root = now.empty() ? nullptr : ReadCells(now);
            c->bytes = now;
        }
        if (c->root)
            CopyMeasures(*root, *c->root);
        c->root_point = get_root_point();
    }
    {
        std::lock_guard<std::mutex> hold(copies.lock);
        for (CellCopy* c : checked)
        {
            c->rendering = c->root ? rendering : 0;
            c->busy = false;
        }
        for (auto& c : made)
            if (c->root)
                copies.list.push_back(std::move(c));
        ++copies.frees;
    }
    copies.freed.notify_all();
}

void CellTree::drop_copies()
{
    std::lock_guard<std::mutex> hold(m_copies->lock);
    auto& list = m_copies->list;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& c) { return !c->busy; }),
               list.end());
    for (const auto& c : list)
        c->rendering = 0;
}

void CellTree::gl_draw(GRenderer& renderer)
{
    if (!isValid() || !swapIn())
        return;
    showDrawingMessage(renderer.getIO() != nullptr);
    begin_walk();
    gl_drawBranch(root, renderer);
    end_walk();
}

void CellTree::draw_in_low_mode(GRenderer& renderer, RendererType type)
{
    showDrawingMessage(renderer.getIO() != nullptr);
    begin_walk();
    drawBranch(root, renderer, type);
    end_walk();
    draw_active_cell(renderer);
}

void CellTree::drawTrivial(GRenderer& renderer)
{
    Cell::stdColor = kTrivialColor;
    if (ObjectSelector* selector = ObjectSelector::Get())
        selector->get_color(Cell::stdColor, this, 0);
    root_point = get_root_point();
    const Vector3D top = box.getOrigin() + box.getZ() + (box.getX() + box.getY()) / 2;
    // In the colour chosen: the colourless line is the OpenGL renderer's
    // alone, and a software renderer would draw nothing.
    renderer.putLine(root_point, top, Cell::stdColor);
}

void CellTree::updateBox()
{
    if (!swapIn())
        return;
    put_information(GString("Making bounding box for the ") + getMetaClass()->getName());
    GSingleLock guard(lock);
    // The tree's own cells, whatever walk this thread is in.
    const WalkHere own(m_own.get());
    last_drawn = nullptr;
    state.cell = nullptr;
    // The root point as the box stood before.
    root_point = get_root_point();
    state.origin = state.apex = root_point;
    cells_box = GBasicBox();
    prepare_deformers();
    if (root)
        root->reset_repers(state.origin);
    updateBoxFor(root);
    // A plant of joints only has an empty box, at its root point.
    box = GBox(Inverted(cells_box) ? GBasicBox(root_point, root_point) : cells_box);
    root_offset = root_point - box.getOrigin();
    end_walk();
}

void CellTree::make_undisturbed_box()
{
    GSingleLock guard(lock);
    std::unique_ptr<CellDeformers> kept = std::move(deformers);
    deformers = std::make_unique<CellDeformers>();
    updateBox();
    undisturbed_box = cells_box;
    deformers = std::move(kept);
    if (!deformers->isEmpty())
        updateBox();
}

GBox CellTree::bounding_box()
{
    // One box a rendering: its strips ask for it while one of them draws.
    const unsigned rendering = GForkRendering::CurrentRendering();
    GBox kept;
    if (m_renderingBox.take(rendering, kept))
        return kept;
    GSingleLock guard(lock);
    if (m_need_rebuild_box)
    {
        make_undisturbed_box();
        m_need_rebuild_box = false;
    }
    m_renderingBox.keep(rendering, box);
    return box;
}

void CellTree::invalidate()
{
    gl_invalidate_lists();
    m_need_rebuild_box = true;
}

int CellTree::gl_get_priority()
{
    return kPlantPriority;
}

bool CellTree::gl_list_enabled(RendererType)
{
    return true;
}

Vector3D CellTree::location()
{
    return make_global() * get_root_point();
}

void CellTree::go_to_frame(long frame, GAnimationTrack::Field field)
{
    RenderableObject::go_to_frame(frame, field);
    if (deformers && !deformers->isEmpty())
    {
        m_need_rebuild_box = true;
        gl_invalidate_lists();
    }
}
