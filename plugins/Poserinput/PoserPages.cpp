/*
 * Shows and changes how a Poser mesh's track plays. The mesh handler adds a PoserAnimationHandler
 * as its first child node; that handler creates the page, copies the track's state into the page's
 * fields and writes the fields back when the page is applied. List indices equal the Kind values,
 * so the names, the enum and both directions of the copy must stay in step. Neither copy touches
 * the track unless page and mesh are both of the expected type.
 */
#include "plugins/Poserinput/PoserPages.h"

#include "platform/mfc/afxdlg.h"
#include "plugins/Poserinput/PoserMesh.h"
#include "plugins/Poserinput/PoserModule.h"
#include "plugins/Poserinput/PoserResource.h"

G_IMPLEMENT_META(PoserAnimationHandler, GEditorHandler, &g_hPoserinputModule)
G_IMPLEMENT_META(PoserMeshHandler, Emulated3DSMeshHandler, &g_hPoserinputModule)

namespace
{
const GEditorRegistrator gPoserMeshEditor(&PoserMeshHandler::gMetaClass_,
                                          &Poser::PoserMesh::gMetaClass_);

/// The entries of the interpolator list, in the order of their kinds.
constexpr const char* kInterpolatorNames[] = {"None", "Linear", "Spline", "Hermit Spline"};
} // namespace

PoserAnimationPage::PoserAnimationPage(CWnd* parent) : PEPage(IDD_POSER_ANIMATION, parent) {}

void PoserAnimationPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_POSER_LOOP, m_loopBox);
    DDX_Control(dx, IDC_POSER_TEMPORARY, m_temporaryBox);
    DDX_Control(dx, IDC_POSER_INTERPOLATOR, m_interpolatorList);
    DDX_Check(dx, IDC_POSER_LOOP, m_loop);
    DDX_Check(dx, IDC_POSER_TEMPORARY, m_temporary);
    // Reads back as -1 when no entry is selected; NewInterpolator answers that with null.
    DDX_CBIndex(dx, IDC_POSER_INTERPOLATOR, m_interpolator);
}

int PoserAnimationHandler::KindOf(const GAnimationInterpolator* interpolator)
{
    if (g_cast<PoserLinearInterpolator>(interpolator))
        return Linear;
    // Tested before Spline, so an object that passes both casts counts as HermitSpline.
    if (g_cast<PoserHermitSplineInterpolator>(interpolator))
        return HermitSpline;
    if (g_cast<PoserSplineInterpolator>(interpolator))
        return Spline;
    return None;
}

GIOInterpolator* PoserAnimationHandler::NewInterpolator(int index,
                                                        const GAnimationInterpolator* present)
{
    // KindOf also answers None for null and for a loop, so index None is matched only by a real
    // step interpolator. Clearing the loop with None chosen thus still makes a step interpolator
    // to replace the loop.
    const bool same = present && KindOf(present) == index &&
                      (index != None || g_cast<GIOStepInterpolator>(present));
    if (same)
        return nullptr;
    switch (index)
    {
    case None:
        return new GIOStepInterpolator;
    case Linear:
        return new PoserLinearInterpolator;
    case Spline:
        return new PoserSplineInterpolator;
    case HermitSpline:
        return new PoserHermitSplineInterpolator;
    default:
        return nullptr;
    }
}

Poser::PoserMesh* PoserAnimationHandler::mesh() const
{
    return g_cast<Poser::PoserMesh>(get_object());
}

void PoserAnimationHandler::set_object(GObject* object)
{
    if (g_cast<Poser::PoserMesh>(object))
        GEditorHandler::set_object(object);
}

PEPage* PoserAnimationHandler::get_editor(CWnd* parent)
{
    auto* page = new PoserAnimationPage(parent);
    if (!page->Create(g_hPoserinputModule, IDD_POSER_ANIMATION, parent))
    {
        delete page;
        return nullptr;
    }
    // Emptied first so that the added names get indices from 0, matching Kind.
    page->SendDlgItemMessage(IDC_POSER_INTERPOLATOR, CB_RESETCONTENT, 0, 0);
    for (const char* name : kInterpolatorNames)
        page->SendDlgItemMessage(IDC_POSER_INTERPOLATOR, CB_ADDSTRING, 0, LPARAM(name));
    return page;
}

void PoserAnimationHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<PoserAnimationPage*>(&page);
    Poser::PoserMesh* poser = mesh();
    if (!values || !poser)
        return;
    PoserMeshTrack& track = poser->track();
    const GAnimationInterpolator* interpolator = track.get_interpolator();
    const auto* loop = g_cast<GIOLoopInterpolator>(interpolator);
    values->m_loop = loop ? 1 : 0;
    // The kind that matters sits inside a loop, so it is taken from there; a loop with nothing
    // inside shows as None.
    values->m_interpolator = KindOf(loop ? loop->get_interpolator() : interpolator);
    values->m_temporary = track.use_temporary_files() ? 1 : 0;
    values->m_track = &track;
    // The base call comes last because the fields must be filled by then; this method moves
    // nothing into the controls itself.
    GEditorHandler::set_data(page);
}

int PoserAnimationHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<PoserAnimationPage*>(&page);
    Poser::PoserMesh* poser = mesh();
    if (!values || !poser || !GEditorHandler::get_data(page))
        return 0;
    PoserMeshTrack& track = poser->track();
    if (values->m_loop)
    {
        auto* loop = g_cast<GIOLoopInterpolator>(track.get_interpolator());
        if (!loop)
        {
            // The new loop starts empty, so the chosen kind is created afresh for it even when the
            // track already used that kind.
            loop = new GIOLoopInterpolator(nullptr);
            track.set_interpolator(loop);
        }
        if (GIOInterpolator* inner =
                NewInterpolator(values->m_interpolator, loop->get_interpolator()))
            loop->set_interpolator(inner);
    }
    else if (GIOInterpolator* chosen =
                 NewInterpolator(values->m_interpolator, track.get_interpolator()))
        track.set_interpolator(chosen);
    if (!values->m_temporary)
        track.use_temporary_files(false);
    else if (!track.use_temporary_files())
    {
        // Reached just when the option goes from off to on; the estimate comes before the switch
        // and its result does not stop it.
        track.check_temporary_space(true);
        track.use_temporary_files(true);
    }
    return 1;
}

void PoserMeshHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* animation = new PoserAnimationHandler;
    animation->set_object(get_object());
    children.insert(animation);
    Emulated3DSMeshHandler::collect_subnodes(children);
}
