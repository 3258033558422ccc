/*
 * Carries an object's normal and selection colours, each with a flag for taking it from the
 * parent, to a property page and back. set_data shows the colours as drawn, which may be
 * inherited, and get_data compares the page with that same view of the object to find what the
 * user changed. Flags and palette entries are written first, and one redraw follows if anything
 * differs.
 */
#include "app/viewports/EditColorHandler.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/ViewCommands.h"
#include "app/controls/TablePages.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/selection/ObjectSelector.h"

G_IMPLEMENT_META(GObjectColorHandler, GEditorHandler, &g_hAppModule)

namespace
{
/// The update mask of the redraw after a change: the property page, all
/// view ports, their context layers.
constexpr unsigned long kColourRedrawMask = 0x4021;

struct EditColours
{
    RGB_Color normal, selection;
};

/// The colours the object is drawn with: its scene-tree item's, else its
/// two palette entries.
EditColours DrawnColours(G3D_Object& object)
{
    // Both directions use this function. If set_data and get_data read the colours differently, an
    // untouched page would look like an edit.
    EditColours colours;
    if (ObjectSelectorItem* item = CreateObjectSelectorItemFor(&object))
    {
        item->get_color_for_DrawNormal(colours.normal, 0);
        item->get_color_for_ContextDrawNormal(colours.selection, 0);
        return colours;
    }
    colours.selection = object.get_palette_entry(GObjectColorHandler::SelectionEntry);
    colours.normal = object.get_palette_entry(GObjectColorHandler::NormalEntry);
    return colours;
}

bool SameColour(const RGB_Color& a, const RGB_Color& b)
{
    // Only the three colour channels count.
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
} // namespace

void GObjectColorHandler::set_object(GObject* object)
{
    // An object of another class is not kept as a G3D_Object, and set_data and get_data then
    // return early.
    GEditorHandler::set_object(g_cast<G3D_Object>(object));
}

PEPage* GObjectColorHandler::get_editor(CWnd* parent)
{
    return ObjectColorPEPage::Make(parent);
}

void GObjectColorHandler::set_data(PEPage& pe)
{
    auto* page = dynamic_cast<ObjectColorPEPage*>(&pe);
    auto* object = g_cast<G3D_Object>(get_object());
    if (!page || !object)
        return;
    const EditColours colours = DrawnColours(*object);
    page->value_of(IDC_OBJECT_COLOR_NORMAL)->colour = colours.normal;
    page->value_of(IDC_OBJECT_COLOR_SELECTED)->colour = colours.selection;
    page->value_of(IDC_OBJECT_COLOR_SELECTED_PARENT)->number = object->use_parent_select_color();
    page->value_of(IDC_OBJECT_COLOR_NORMAL_PARENT)->number = object->use_parent_color();
    GEditorHandler::set_data(pe);
}

int GObjectColorHandler::get_data(PEPage& pe)
{
    auto* page = dynamic_cast<ObjectColorPEPage*>(&pe);
    auto* object = g_cast<G3D_Object>(get_object());
    // Zero means that nothing was read: the page or object has another class, or the base refused.
    // An unchanged page still returns 1 below.
    if (!page || !object || !GEditorHandler::get_data(pe))
        return 0;
    const RGB_Color normal = page->value_of(IDC_OBJECT_COLOR_NORMAL)->colour;
    const RGB_Color selection = page->value_of(IDC_OBJECT_COLOR_SELECTED)->colour;
    bool normalFromParent = page->value_of(IDC_OBJECT_COLOR_NORMAL_PARENT)->number != 0;
    bool selectionFromParent = page->value_of(IDC_OBJECT_COLOR_SELECTED_PARENT)->number != 0;
    // The old state must be read before the flags are written, since they can change which colour
    // the object is drawn with.
    const EditColours was = DrawnColours(*object);
    const bool normalWasParent = object->use_parent_color();
    const bool selectionWasParent = object->use_parent_select_color();
    object->set_use_parent_color(normalFromParent);
    object->set_use_parent_select_color(selectionFromParent);
    const bool normalSame = SameColour(normal, was.normal);
    const bool selectionSame = SameColour(selection, was.selection);
    if (normalSame && selectionSame && normalFromParent == normalWasParent &&
        selectionFromParent == selectionWasParent)
        return 1;
    // A colour chosen is the object's own from now on.
    if (!selectionSame && selectionFromParent)
        object->set_use_parent_select_color(selectionFromParent = false);
    // If the page shows the parent's red with the flag on and the user picks blue without clearing
    // it, the flag goes off here and blue is stored below.
    if (!normalSame && normalFromParent)
        object->set_use_parent_color(normalFromParent = false);
    // A colour that was inherited and not edited is not copied into the palette. If the parent's
    // red was showing over an own entry of green, clearing the flag alone leaves the green entry
    // as it is.
    if (!selectionFromParent && !(selectionWasParent && selectionSame))
        object->set_palette_entry(SelectionEntry, selection);
    if (!normalFromParent && !(normalWasParent && normalSame))
        object->set_palette_entry(NormalEntry, normal);
    if (ObjectSelectorItem* item = CreateObjectSelectorItemFor(object))
        item->support_old_colors();
    // Every change redraws the view ports, the normal colour's too.
    // A command that enters no buffer ends itself once done.
    auto* redraw = new RefreshAllViewportsCommand;
    redraw->set_mask(kColourRedrawMask);
    // The pointer must not be used after this call.
    redraw->Do();
    return 1;
}
