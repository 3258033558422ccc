/*
 * Lets a colour gradient be edited on a dialog page and keeps a page that was merely refreshed
 * from writing to it. GGradientHandler shows the gradient, lets the base class fill the page and
 * then takes a snapshot of the view; get_data compares the view with that snapshot and copies the
 * gradient back only when they differ.
 */
#include "app/nature/GradientHandler.h"

#include "animation/GOrderColorAnimation.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/nature/CGradientEditor.h"
#include "image/ColorCollections.h"

// ---- GradientPageSnapshot ---------------------------------------------------------------------

void GradientPageSnapshot::set_track(GOrderColorAnimationTrack* track)
{
    m_track = track;
}

GOrderColorAnimationTrack* GradientPageSnapshot::track() const
{
    // The cast is unchecked and relies on set_track being the only writer of m_track.
    return static_cast<GOrderColorAnimationTrack*>(m_track.get());
}

void GradientPageSnapshot::show(CGradientEditor& page, const OrderedColorCollection& gradient)
{
    page.gradient_view().setGradient(gradient);
}

void GradientPageSnapshot::take(CGradientEditor& page)
{
    m_shown.get_value(&page.gradient_view());
}

void GradientPageSnapshot::write_back(CGradientEditor& page, OrderedColorCollection& gradient)
{
    CWndValue now;
    now.get_value(&page.gradient_view());
    if (now == m_shown)
        return;
    page.gradient_view().getGradient(gradient);
    // Renewing the snapshot makes a second call without a further change write nothing.
    m_shown = now;
}

void GradientPageSnapshot::pair(CGradientEditor& page) const
{
    if (GOrderColorAnimationTrack* t = track())
        if (page.gradient_view().GetSafeHwnd())
            page.wnd_track_pair(page.gradient_view(), *t);
}

// ---- GGradientHandler -------------------------------------------------------------------------

G_IMPLEMENT_META(GGradientHandler, GEditorHandler, &g_hAppModule)

PEPage* GGradientHandler::get_editor(CWnd* parent)
{
    auto* page = new CGradientEditor(parent);
    if (!page->Create(g_hAppModule, IDD_GRADIENT_EDITOR, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void GGradientHandler::set_object(GObject* object)
{
    // The track belongs to the previous gradient, so set_track has to be called after set_object,
    // or its track is lost here.
    m_gradient.set_track(nullptr);
    GEditorHandler::set_object(g_cast<OrderedColorCollection>(object) ? object : nullptr);
}

void GGradientHandler::set_data(PEPage& page)
{
    auto* editor = dynamic_cast<CGradientEditor*>(&page);
    auto* gradient = g_cast<OrderedColorCollection>(get_object());
    if (!editor || !gradient)
        return;
    // The snapshot must come last: taken earlier, changes made by filling the page would look like
    // edits and be written back.
    m_gradient.show(*editor, *gradient);
    GEditorHandler::set_data(page);
    m_gradient.take(*editor);
}

int GGradientHandler::get_data(PEPage& page)
{
    auto* editor = dynamic_cast<CGradientEditor*>(&page);
    auto* gradient = g_cast<OrderedColorCollection>(get_object());
    if (!editor || !gradient || !GEditorHandler::get_data(page))
        return 0;
    // The result is 1 even when the view was unchanged and nothing was written.
    m_gradient.write_back(*editor, *gradient);
    return 1;
}

void GGradientHandler::map_controls_to_tracks(PEPage& page)
{
    auto* editor = dynamic_cast<CGradientEditor*>(&page);
    if (editor && g_cast<OrderedColorCollection>(get_object()))
        m_gradient.pair(*editor);
}

namespace
{
const GEditorRegistrator gGradientRegistration(&GGradientHandler::gMetaClass_,
                                               &OrderedColorCollection::gMetaClass_);
} // namespace
