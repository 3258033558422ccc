/*
 * Moves a skeleton line's settings between the line and its property pages, and runs the two
 * fractal commands from the line page. The line's node creates one child for the settings and one
 * for the excluded lands, both given the same line. Filling copies the line into the page's
 * members and then calls the base; applying calls the base first and then copies the members back,
 * with shifts scaled between percent and fractions. The fractal buttons apply the page before
 * their command runs. An older behaviour is still read, and its settings go to static members
 * shared by all lines.
 */
#include "app/object_nodes/SkeletonLineHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "base/pstream.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/actions/AbstractCommand.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/terrain/LandscapeModificator.h"

#include <memory>

G_IMPLEMENT_META(SkeletonLineHandler, ManipulatableColorObjectHandler, &g_hAppModule)
G_IMPLEMENT_META(SkeletonLineEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(StretchedObjectsTemplateEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(SelectExcludedLandHandler, GSelectObjectHandler, &g_hAppModule)
G_IMPLEMENT_META(ProjectableLineBehaviour, GBehaviour, &g_hAppModule)

namespace
{
// The constructor, run during static initialisation, ties the line's class to its node's class, so
// no other code has to name this object.
const GEditorRegistrator gSkeletonLineEditor(&SkeletonLineHandler::gMetaClass_,
                                             &ProjectableBrokenLine3D::gMetaClass_);
/// The page shows the shifts in percent.
constexpr double kLinePercent = 100.0;
// The shift limit is in page units, so 100 is stored as 1.0; the effect is not scaled and passes
// to the line unchanged.
constexpr double kLineMaxShift = 100.0, kLineMaxEffect = 1.0;
/// Path and skeleton commands refresh the view ports and the editor.
constexpr unsigned long kLineCommandMask = 62;
/// The only version that carries the drawing settings.
constexpr uint8_t kLineBehaviourSettingsVersion = 1;
} // namespace

// ---------------------------------------------------------------- the line's node

void SkeletonLineHandler::load_toolbar(GToolBarLoader& loader)
{
    loader.LoadToolBar(nullptr, IDS_TOOLBAR_SKELETON_LINE, 0);
}

void SkeletonLineHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The base's nodes go in first. Each node below gets the line before it is inserted, so the
    // collection receives it with its object already set; neither is deleted here.
    ManipulatableColorObjectHandler::collect_subnodes(children);
    auto* page = new SkeletonLineEditorHandler;
    page->set_object(get_object());
    children.insert(page);
    auto* lands = new SelectExcludedLandHandler;
    lands->set_object(get_object());
    children.insert(lands);
}

// ---------------------------------------------------------------- the line page

ProjectableBrokenLine3D* SkeletonLineEditorHandler::line() const
{
    return g_cast<ProjectableBrokenLine3D>(get_object());
}

PEPage* SkeletonLineEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new SkeletonLinePEditor(this, parent);
    // A page whose dialog cannot be created is deleted here and reported as null, so callers must
    // test the result.
    if (!page->Create(IDD_SKELETON_LINE_PAGE, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

int SkeletonLineEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<SkeletonLinePEditor*>(&base);
    ProjectableBrokenLine3D* l = line();
    // The base call stands last, so it runs only for the right page and an existing line, and a
    // refusal by it leaves the line unchanged.
    if (!page || !l || !GEditorHandler::get_data(base))
        return 0;
    // Percent becomes a fraction: 25 on the page is stored as 0.25, and set_data multiplies it
    // back to 25.
    l->set_shift_x(page->shift_x.get() / kLinePercent);
    l->set_shift_y(page->shift_y.get() / kLinePercent);
    l->set_shift_z(page->shift_z.get() / kLinePercent);
    l->set_enable_soft_manipulation(page->soft_manipulation != 0);
    l->set_effect_on_adjacent(page->effect.get());
    // The influence belongs to the line's modificator; for a line without one the check box is
    // ignored.
    if (LandscapeModificator* m = LandscapeModificator::has_me(l))
        m->influenceOnLandscape(page->influence);
    const bool animate = page->animate_points != 0;
    // The setter is called only on a real change, so applying a page whose box was left alone does
    // not set the animation again. The second argument is the opposite of the first.
    if (animate != l->animate_points())
        l->animate_points(animate, !animate);
    return 1;
}

void SkeletonLineEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<SkeletonLinePEditor*>(&base);
    ProjectableBrokenLine3D* l = line();
    if (!page || !l)
        return;
    page->animate_points = l->animate_points() ? 1 : 0;
    page->shift_x = l->get_shift_x() * kLinePercent;
    page->shift_y = l->get_shift_y() * kLinePercent;
    page->shift_z = l->get_shift_z() * kLinePercent;
    page->soft_manipulation = l->get_enable_soft_manipulation() ? 1 : 0;
    page->effect = l->get_effect_on_adjacent();
    // Without a modificator the page keeps the influence it had, which is 1 on a new page.
    if (LandscapeModificator* m = LandscapeModificator::has_me(l))
        page->influence = m->influenceOnLandscape();
    // The base follows the members, the reverse of get_data, so it finds the line's values already
    // in them.
    GEditorHandler::set_data(base);
}

PEPage* StretchedObjectsTemplateEditorHandler::get_editor(CWnd* parent)
{
    PEPage* page = SkeletonLineEditorHandler::get_editor(parent);
    // The page is null when its creation failed, and then there is no control to look for. The
    // greyed box still takes part in the page's data exchange, so get_data goes on comparing its
    // value with the line's.
    if (CWnd* animate = page ? page->GetDlgItem(IDC_SL_ANIMATE_POINTS) : nullptr)
        animate->EnableWindow(FALSE);
    return page;
}

BEGIN_MESSAGE_MAP(SkeletonLinePEditor, PEPage)
ON_COMMAND(IDC_SL_FRACTAL, OnPeFractalButton)
ON_COMMAND(IDC_SL_UNFRACTAL, OnPeUnfractalButton)
END_MESSAGE_MAP()

SkeletonLinePEditor::SkeletonLinePEditor(SkeletonLineEditorHandler* handler, CWnd* parent)
    : PEPage(IDD_SKELETON_LINE_PAGE, parent), m_handler(handler)
{
}

void SkeletonLinePEditor::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_SL_EFFECT, m_effect);
    DDX_Control(dx, IDC_SL_SHIFT_Z, m_shiftZ);
    DDX_Control(dx, IDC_SL_SHIFT_Y, m_shiftY);
    DDX_Control(dx, IDC_SL_SHIFT_X, m_shiftX);
    DDX_Control(dx, IDC_SL_INFLUENCE, m_influence);
    DDX_Control(dx, IDC_SL_ANIMATE_POINTS, m_animatePoints);
    DDX_Control(dx, IDC_SL_SOFT, m_soft);
    DDX_Control(dx, IDC_SL_FRACTAL, m_fractal);
    DDX_Control(dx, IDC_SL_UNFRACTAL, m_unfractal);
    DDX_Check(dx, IDC_SL_INFLUENCE, influence);
    DDX_Check(dx, IDC_SL_ANIMATE_POINTS, animate_points);
    DDX_Check(dx, IDC_SL_SOFT, soft_manipulation);
    DDV_MinMaxNumEdit(dx, m_effect, 0, kLineMaxEffect);
    DDX_Double(dx, IDC_SL_EFFECT, effect);
    DDV_MinMaxNumEdit(dx, m_shiftX, 0, kLineMaxShift);
    DDX_Double(dx, IDC_SL_SHIFT_X, shift_x);
    DDV_MinMaxNumEdit(dx, m_shiftY, 0, kLineMaxShift);
    DDX_Double(dx, IDC_SL_SHIFT_Y, shift_y);
    DDV_MinMaxNumEdit(dx, m_shiftZ, 0, kLineMaxShift);
    DDX_Double(dx, IDC_SL_SHIFT_Z, shift_z);
    // Done only while the page is being filled: the effect edit is open with soft manipulation on
    // and greyed with it off.
    if (!dx->m_bSaveAndValidate)
        m_effect.EnableWindow(soft_manipulation != 0);
}

void SkeletonLinePEditor::run_line_command(const char* commandClass)
{
    if (!m_handler || !m_handler->line())
        return;
    m_handler->get_data(*this);
    // The class is looked up by name at run time. If nothing is built, or the object is no
    // AbstractCommand, the cast gives null and the method returns, the unique_ptr destroying
    // whatever was built.
    std::unique_ptr<GRTTIObject> built(GMetaClass::BuildByName(commandClass));
    auto* command = dynamic_cast<AbstractCommand*>(built.get());
    if (!command)
        return;
    // Ownership leaves the unique_ptr only once the cast has succeeded; from here on this method
    // does not delete the command.
    built.release();
    command->set_mask(kLineCommandMask);
    command->Do();
}

void SkeletonLinePEditor::OnPeFractalButton()
{
    run_line_command("FractalSkeletonCommand");
}

void SkeletonLinePEditor::OnPeUnfractalButton()
{
    run_line_command("UnFractalSkeletonCommand");
}

// ---------------------------------------------------------------- excluded lands

void SelectExcludedLandHandler::set_object(GObject* object)
{
    if (g_cast<ProjectableBrokenLine3D>(object))
        GSelectObjectHandler::set_object(object);
}

void SelectExcludedLandHandler::set_data(PEPage& page)
{
    auto* l = g_cast<ProjectableBrokenLine3D>(get_object());
    if (!l)
        return;
    G3D_Object_List lands;
    l->get_excluded_lands(lands);
    set_list(&page, lands);
    GSelectObjectHandler::set_data(page);
}

int SelectExcludedLandHandler::get_data(PEPage& page)
{
    auto* l = g_cast<ProjectableBrokenLine3D>(get_object());
    G3D_Object_List lands;
    // The tests run left to right: the line, the base's reading, then the page's list. A failure
    // in any of them returns before set_excluded_lands, so the line keeps the lands it had.
    if (!l || !GSelectObjectHandler::get_data(page) || !get_list(&page, lands))
        return 0;
    l->set_excluded_lands(lands);
    return 1;
}

// ---------------------------------------------------------------- the old behaviour

ProjectableLineBehaviour::ProjectableLineBehaviour()
{
    shouldWrite(false);
}

ProjectableLineBehaviour::~ProjectableLineBehaviour() = default;

void ProjectableLineBehaviour::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    GBehaviour::read(is);
    // Both settings are static, so reading one behaviour changes them for all lines. With another
    // version nothing more is taken from the stream here and they keep their values.
    if (version == kLineBehaviourSettingsVersion)
    {
        ProjectableBrokenLine3D::DrawOnFlat = is.readByte();
        ProjectableBrokenLine3D::DrawHeights = is.readWord();
    }
    // Set again because the base's read comes after the constructor; the flag ends false whatever
    // that read did to it.
    shouldWrite(false);
}
