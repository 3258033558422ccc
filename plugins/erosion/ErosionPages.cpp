/*
 * Carries the settings of an erosion modifier to and from two property dialogs. In set_data a
 * handler copies the modifier's values into members of its page, in get_data it copies them back,
 * and DoDataExchange moves those members to and from the controls. Both handlers edit one modifier
 * whose seven main parameters can only be stored together, so each reads the whole set, replaces
 * the values its page shows and stores the set again. The main handler hangs the additional one
 * below itself on the same object, and the registrator at the end ties the main handler to the
 * modifier's class.
 */
#include "plugins/erosion/ErosionPages.h"

#include "plugins/erosion/ErosionByParticle.h"
#include "plugins/erosion/ErosionModule.h"
#include "plugins/erosion/ErosionResource.h"

#include "platform/mfc/afxdlg.h"

namespace
{
// The ranges the pages take.
const double kErosionMaxParticles = ErosionByParticle::MostParticles;
// Shared upper end for kappa, roughness and omega, each of which starts at 0.
const double kErosionMaxFactor = 1.0;
const double kErosionMinWidth = 1.0, kErosionMaxWidth = 50.0;
const double kErosionMaxCriticalSpeed = 10.0;

/// Creates the page of `T` on its dialog of the module, or null.
template <class T> PEPage* ErosionPageOn(unsigned dialog, CWnd* parent)
{
    auto* page = new T(parent);
    if (!page->Create(g_hErosionModule, dialog, parent))
    {
        // A page whose window could not be created is freed here, so the caller gets either a page
        // with a window or null.
        delete page;
        return nullptr;
    }
    return page;
}

/// The seven parameters of a modifier, as getErosionPar gives them.
struct ErosionParameters
{
    // Takes a snapshot of the modifier, so a value that a page does not show goes back unchanged
    // when the set is stored.
    explicit ErosionParameters(const ErosionByParticle& erosion)
    {
        erosion.getErosionPar(particles, omega, kappa, criticalSpeed, seed, width, roughness);
    }
    void store(ErosionByParticle& erosion) const
    {
        erosion.setErosionPar(particles, omega, kappa, criticalSpeed, seed, width, roughness);
    }
    int particles = 0, seed = 0;
    double omega = 0, kappa = 0, criticalSpeed = 0, width = 0, roughness = 0;
};
} // namespace

// ---------------------------------------------------------------- pages

ErosionMainPage::ErosionMainPage(CWnd* parent) : PEPage(IDD_EROSION_MAIN, parent) {}

// Runs in both directions, to fill the controls and to read them. The control members are attached
// first because the range checks take them as arguments. Each check directly follows the exchange
// of its own field, so that a failed check puts the user back in that field.
void ErosionMainPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_EROSION_PARTICLES, m_particles);
    DDX_Control(dx, IDC_EROSION_KAPPA, m_kappa);
    DDX_Control(dx, IDC_EROSION_ROUGHNESS, m_roughness);
    DDX_Control(dx, IDC_EROSION_WIDTH, m_width);
    DDX_Double(dx, IDC_EROSION_PARTICLES, particles);
    DDV_MinMaxNumEdit(dx, m_particles, 0, kErosionMaxParticles);
    // The seed is exchanged as a plain int and gets no range check.
    DDX_Text(dx, IDC_EROSION_SEED, seed);
    DDX_Double(dx, IDC_EROSION_KAPPA, kappa);
    DDV_MinMaxNumEdit(dx, m_kappa, 0, kErosionMaxFactor);
    DDX_Double(dx, IDC_EROSION_ROUGHNESS, roughness);
    DDV_MinMaxNumEdit(dx, m_roughness, 0, kErosionMaxFactor);
    DDX_Double(dx, IDC_EROSION_WIDTH, width);
    DDV_MinMaxNumEdit(dx, m_width, kErosionMinWidth, kErosionMaxWidth);
}

BEGIN_MESSAGE_MAP(ErosionAdditionalPage, PEPage)
ON_BN_CLICKED(IDC_EROSION_OLD_METHOD, follow_method)
END_MESSAGE_MAP()

ErosionAdditionalPage::ErosionAdditionalPage(CWnd* parent) : PEPage(IDD_EROSION_ADDITIONAL, parent)
{
}

void ErosionAdditionalPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_EROSION_OMEGA, m_omega);
    DDX_Control(dx, IDC_EROSION_CRITICAL_SPEED, m_speed);
    DDX_Control(dx, IDC_EROSION_BOTTOM_LEVEL, m_bottom);
    DDX_Control(dx, IDC_EROSION_OLD_METHOD, m_oldMethod);
    DDX_Double(dx, IDC_EROSION_OMEGA, omega);
    DDV_MinMaxNumEdit(dx, m_omega, 0, kErosionMaxFactor);
    DDX_Double(dx, IDC_EROSION_CRITICAL_SPEED, critical_speed);
    DDV_MinMaxNumEdit(dx, m_speed, 0, kErosionMaxCriticalSpeed);
    // Unlike the two numbers above, the bottom level is exchanged without limits.
    DDX_Double(dx, IDC_EROSION_BOTTOM_LEVEL, bottom_level);
    DDX_Check(dx, IDC_EROSION_OLD_METHOD, old_method);
}

void ErosionAdditionalPage::follow_method()
{
    // Reads the box in the window and not old_method, so a click takes effect before any data
    // exchange has run.
    const bool old = IsDlgButtonChecked(IDC_EROSION_OLD_METHOD) == BST_CHECKED;
    if (CWnd* speed = GetDlgItem(IDC_EROSION_CRITICAL_SPEED))
        speed->EnableWindow(old);
    if (CWnd* bottom = GetDlgItem(IDC_EROSION_BOTTOM_LEVEL))
        bottom->EnableWindow(!old);
}

// ---------------------------------------------------------------- main

G_IMPLEMENT_META(ErosionEditorHandler, GEditorHandler, &g_hErosionModule)

void ErosionEditorHandler::set_object(GObject* object)
{
    // An object of another class leaves the handler with the object it had.
    auto* erosion = g_cast<ErosionByParticle>(object);
    if (!erosion)
        return;
    GEditorHandler::set_object(erosion);
    // Set without undo: the model runs after the skin solution.
    erosion->set_mode(MeshModifierBehaviour::PostProcess);
}

PEPage* ErosionEditorHandler::get_editor(CWnd* parent)
{
    return ErosionPageOn<ErosionMainPage>(IDD_EROSION_MAIN, parent);
}

int ErosionEditorHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<ErosionMainPage*>(&page);
    auto* erosion = g_cast<ErosionByParticle>(get_object());
    // The modifier stays untouched unless the page is of the right kind, a modifier is set and the
    // base handler accepts the page.
    if (!values || !erosion || !GEditorHandler::get_data(page))
        return 0;
    ErosionParameters p(*erosion);
    // The cast drops a fraction: 2500.7 becomes 2500 particles.
    p.particles = int(values->particles.get());
    p.kappa = values->kappa.get();
    p.seed = values->seed;
    p.width = values->width.get();
    p.roughness = values->roughness.get();
    p.store(*erosion);
    return 1;
}

void ErosionEditorHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<ErosionMainPage*>(&page);
    if (auto* erosion = g_cast<ErosionByParticle>(get_object()); values && erosion)
    {
        const ErosionParameters p(*erosion);
        values->particles = p.particles;
        values->kappa = p.kappa;
        values->seed = p.seed;
        values->width = p.width;
        values->roughness = p.roughness;
    }
    GEditorHandler::set_data(page);
}

void ErosionEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* additional = new ErosionAddParametersHandler;
    // Both children get the object of this node, so what one page stores is in the snapshot the
    // other takes next.
    additional->set_object(get_object());
    children.insert(additional);
    auto* area = new MeshModifierInAreaHandler;
    area->set_object(get_object());
    children.insert(area);
    MeshModifierHandler::collect_subnodes(children);
}

// ---------------------------------------------------------------- additional

G_IMPLEMENT_META(ErosionAddParametersHandler, GEditorHandler, &g_hErosionModule)

void ErosionAddParametersHandler::set_object(GObject* object)
{
    if (auto* erosion = g_cast<ErosionByParticle>(object))
        GEditorHandler::set_object(erosion);
}

PEPage* ErosionAddParametersHandler::get_editor(CWnd* parent)
{
    return ErosionPageOn<ErosionAdditionalPage>(IDD_EROSION_ADDITIONAL, parent);
}

int ErosionAddParametersHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<ErosionAdditionalPage*>(&page);
    auto* erosion = g_cast<ErosionByParticle>(get_object());
    if (!values || !erosion || !GEditorHandler::get_data(page))
        return 0;
    // These two values are not part of the seven and have setters of their own.
    erosion->setMinHeight(values->bottom_level.get());
    erosion->setOldMethod(values->old_method != 0);
    // Particles, seed, kappa, width and roughness are read here only to be stored again as they
    // are.
    ErosionParameters p(*erosion);
    p.omega = values->omega.get();
    p.criticalSpeed = values->critical_speed.get();
    p.store(*erosion);
    return 1;
}

void ErosionAddParametersHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<ErosionAdditionalPage*>(&page);
    auto* erosion = g_cast<ErosionByParticle>(get_object());
    if (values && erosion)
    {
        const ErosionParameters p(*erosion);
        values->omega = p.omega;
        values->critical_speed = p.criticalSpeed;
        values->bottom_level = erosion->getMinHeight();
        values->old_method = erosion->getOldMethod() ? 1 : 0;
    }
    GEditorHandler::set_data(page);
    // Comes last because it looks at the box in the window; the field that does not belong to the
    // chosen method is greyed without waiting for a click.
    if (values)
        values->follow_method();
}

namespace
{
const GEditorRegistrator gErosionEditor(&ErosionEditorHandler::gMetaClass_,
                                        &ErosionByParticle::gMetaClass_);
} // namespace
