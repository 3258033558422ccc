#include "scene3d/vegetation/CellTree.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/GEvent.h"
#include "gui/MsgBox.h"
#include "scene3d/Scene3DMeta.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/vegetation/CellSuite.h"

#include <string>

G3D_IMPLEMENT_ANIMATABLE_META(CellTree, RenderableObject, &::GDefaultBuilder<CellTree>)

namespace
{
// A stored count above this is refused.
constexpr uint32_t kMaxStoredDeformers = 1u << 16;
// Stored versions: below the first there is nothing to read; up to the
// second the materials follow; from the third the root offset is stored,
// from the fourth the deformers.
constexpr uint8_t kFirstSupported = 2;
constexpr uint8_t kLastWithMaterials = 5;
constexpr uint8_t kFirstWithOffset = 5;
constexpr uint8_t kFirstWithDeformers = 7;
// The responder state bit every plant carries.
constexpr unsigned long kPlantState = 0x1000;
// Message-box flags: an error, and a yes/no question; the "yes" answer.
constexpr unsigned long kErrorFlags = 1025;
constexpr unsigned long kQuestionFlags = 768;
constexpr unsigned long kYes = 6;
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
        throw InvalidPStream_Exception("CellTree: too many deformers");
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

CellTree::CellTree()
    : deformers(std::make_unique<CellDeformers>()), box(GBasicBox(Vector3D(), Vector3D(1, 1, 1)))
{
    set_state(kPlantState, 1);
    state.tree = this;
}

CellTree::~CellTree()
{
    put_information(GString("Removing from memory ") + get_label() + " ");
    Overlayable::shut_down();
    put_information("Done.");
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

void CellTree::projectOnToMesh() {}

void CellTree::passMaterialsToPlant(MaterialsTable*& table, ipstream& is)
{
    if (!table)
        table = new MaterialsTable;
    table->loadAsArray(is);
}

void CellTree::handle_event(GEvent& event)
{
    RenderableObject::handle_event(event);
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
    RenderableObject::read(is);
    saved_version = is.readByte();
    is.check();
    if (saved_version > version)
        throw OldVersionOfClass_Exception(saved_version, "CellTree");
    if (saved_version < kFirstSupported)
        MsgBox::message_box("Sorry, old plants versions\nare not supported.", kErrorFlags);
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
    set_state(kPlantState, 1);
}
