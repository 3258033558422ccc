/*
 * Builds the property editor's nodes for a panorama and for its face cameras. The panorama's node
 * hands face camera 0 to ordinary camera pages, and its rendering page then applies the typed
 * values to each face in turn. A face camera's node first lets the base class collect the usual
 * camera nodes, then swaps five kinds of them for subclasses whose pages are disabled. These
 * subclasses create the base page and pass it through the helpers Disable and ReadOnly, which
 * accept a null page.
 */
#include "plugins/Dereroze/PanoramaHandlers.h"
#include "plugins/Dereroze/Dereroze.h"
#include "plugins/Dereroze/DererozeModule.h"
#include "plugins/Dereroze/PanoramaPage.h"

#include "app/editor/PEPage.h"
#include "app/viewports/ManipulatorHandlers.h"

#include <initializer_list>

G_IMPLEMENT_META(PanoramaHandler, ManipulatableObjectHandler, &g_hDererozeModule)
G_IMPLEMENT_META(PanoramaRenderHandler, GCameraRenderHandler, &g_hDererozeModule)
G_IMPLEMENT_META(GCamForPanoramaHandler, GCameraHandler, &g_hDererozeModule)
G_IMPLEMENT_META(GCamForPanoramaRenderHandler, GCameraRenderHandler, &g_hDererozeModule)
G_IMPLEMENT_META(GCamForPanoramaOutputHandler, GCameraOutputHandler, &g_hDererozeModule)
G_IMPLEMENT_META(GCamForPanoramaZBufferHandler, GCameraZBufferHandler, &g_hDererozeModule)
G_IMPLEMENT_META(GCamForPanoramaViewportHandler, GCameraViewportHandler, &g_hDererozeModule)
G_IMPLEMENT_META(PanoramaPositionTargetHandler, GCameraPositionHandler, &g_hDererozeModule)

namespace
{
const GEditorRegistrator gPanoramaEditor(&PanoramaHandler::gMetaClass_, &Dereroze::gMetaClass_);
const GEditorRegistrator gFaceCameraEditor(&GCamForPanoramaHandler::gMetaClass_,
                                           &Camera_for_Panorama::gMetaClass_);

/// The camera pages' fields the panorama sets.
enum FaceCameraField : int
{
    kWidth = 10024,
    kHeight = 10025,
    kPixelAspect = 14602,
    kAntiAliasAmount = 14063,
    kOutputPath = 14064,
    kDepthBufferFile = 14065,
    kRoll = 14052,
    kViewHeight = 14054,
    kFov = 14053,
};
constexpr int kPositionFields[] = {14040, 14044, 14047, 14049, 14050, 14051};

// Skips a null page and fields the page lacks, so callers can pass on a base get_editor result
// unchecked.
void Disable(PEPage* page, std::initializer_list<int> fields)
{
    for (int id : fields)
        if (CWnd* field = page ? page->GetDlgItem(id) : nullptr)
            field->EnableWindow(FALSE);
}

/// The page made whole read-only.
PEPage* ReadOnly(PEPage* page, std::initializer_list<int> fields)
{
    if (!page)
        return nullptr;
    // Disabling the page window already blocks input to its controls but does not grey them, so
    // the listed fields are disabled one by one as well.
    Disable(page, fields);
    page->EnableWindow(FALSE);
    return page;
}
} // namespace

void PanoramaHandler::set_object(GObject* object)
{
    // Another kind of object becomes null here; panorama() then returns null and collect_subnodes
    // adds nothing.
    ManipulatableObjectHandler::set_object(g_cast<Dereroze>(object));
}

Dereroze* PanoramaHandler::panorama() const
{
    return g_cast<Dereroze>(get_object());
}

void PanoramaHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    Dereroze* p = panorama();
    if (!p)
        return;
    children.insert(new PanoramaTypeHandler);
    children.insert(new ShiftHandler);
    GEditorHandler* faces[] = {new PanoramaRenderHandler, new GCameraZBufferHandler,
                               new GCameraOutputHandler};
    for (GEditorHandler* face : faces)
    {
        // These three pages edit a camera, not the panorama. Camera 0 can stand for all six:
        // output formats set on one face reach the others, and the rendering page visits each face
        // itself.
        face->set_object(p->camera(0));
        children.insert(face);
    }
}

PEPage* PanoramaRenderHandler::get_editor(CWnd* parent)
{
    PEPage* page = GCameraRenderHandler::get_editor(parent);
    // The width stays open, because a face takes its height from the width and keeps an aspect
    // ratio of 1.
    Disable(page, {kHeight, kPixelAspect});
    return page;
}

int PanoramaRenderHandler::get_data(PEPage& page)
{
    // The base class reads the page into the handler's current object, so the loop makes each face
    // that object in turn. The owner is looked up from whichever face is current, so the handler
    // may stay on face 5 afterwards and still start again at face 0 next time.
    int applied = 1;
    for (int face = 0; face < Dereroze::kFaces; ++face)
    {
        auto* camera = g_cast<Camera_for_Panorama>(get_object());
        if (!camera || !camera->owner())
            return 0;
        set_object(camera->owner()->camera(face));
        // The base call stands left of the && so that it runs for the later faces even after one
        // has failed; a single 0 still makes the result 0.
        applied = GCameraRenderHandler::get_data(page) && applied;
    }
    // Refills the page from the last face, so that values the camera adjusted show, such as a
    // height made equal to the width.
    GCameraRenderHandler::set_data(page);
    return applied;
}

void GCamForPanoramaHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    GCameraHandler::collect_subnodes(children);
    GEditorHandler* replacements[] = {
        new GCamForPanoramaRenderHandler, new GCamForPanoramaOutputHandler,
        new GCamForPanoramaZBufferHandler, new GCamForPanoramaViewportHandler,
        new PanoramaPositionTargetHandler};
    for (GEditorHandler* replacement : replacements)
    {
        // Looks for the first child whose class is the replacement's own or one of its bases. The
        // test is asked of the replacement, since the child is of the more general class.
        long at = -1;
        for (long i = 0; i < children.getCount() && at < 0; ++i)
            if (GEditorHandler* child = children.at(i);
                child && replacement->isKindOf(child->getMetaClass()))
                at = i;
        // The base class collected no such node, so the replacement has no place and nobody else
        // would free it.
        if (at < 0)
        {
            delete replacement;
            continue;
        }
        // The object has to be taken over before the old node is freed. Inserting at the same
        // index keeps the order of the pages.
        replacement->set_object(children.at(at)->get_object());
        children.at_free(at);
        children.at_insert(at, replacement);
    }
}

void GCamForPanoramaHandler::load_toolbar(GToolBarLoader& loader)
{
    GCameraHandler::load_toolbar(loader);
}

PEPage* GCamForPanoramaRenderHandler::get_editor(CWnd* parent)
{
    // The width is closed here too, unlike on the panorama's own rendering page, where the size of
    // all six faces is set.
    return ReadOnly(GCameraRenderHandler::get_editor(parent),
                    {kWidth, kHeight, kPixelAspect, kAntiAliasAmount});
}

PEPage* GCamForPanoramaOutputHandler::get_editor(CWnd* parent)
{
    return ReadOnly(GCameraOutputHandler::get_editor(parent), {kOutputPath});
}

PEPage* GCamForPanoramaZBufferHandler::get_editor(CWnd* parent)
{
    return ReadOnly(GCameraZBufferHandler::get_editor(parent), {kDepthBufferFile});
}

PEPage* GCamForPanoramaViewportHandler::get_editor(CWnd* parent)
{
    // orient_face determines the view of a face, so values typed here would not last.
    return ReadOnly(GCameraViewportHandler::get_editor(parent), {kRoll, kViewHeight, kFov});
}

PEPage* PanoramaPositionTargetHandler::get_editor(CWnd* parent)
{
    PEPage* page = GCameraPositionHandler::get_editor(parent);
    // The ids come from an array, which cannot become an initializer_list, so they are passed
    // singly; the empty list below leaves only the page itself to disable.
    for (int id : kPositionFields)
        Disable(page, {id});
    return ReadOnly(page, {});
}
