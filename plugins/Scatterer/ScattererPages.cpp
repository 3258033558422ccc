/*
 * Moves values between the plug-in's placement parts and fractalizers and the property pages that
 * edit them. A handler keeps an object only if it casts to the kind it edits; set_data copies that
 * object's values into the page's members before calling the base, and get_data calls the base
 * first and writes back only when that succeeds. Changes to a placement part also mark the
 * contents around it out of date, so that its garden is planted again. Static registrators at the
 * end tie handler classes to the classes they edit, and the contents handlers add a placement
 * handler as their first child.
 */
#include "plugins/Scatterer/ScattererPages.h"

#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "gui/NamesMapper.h"
#include "platform/mfc/afxdlg.h"
#include "plugins/Scatterer/AreaFractalizer.h"
#include "plugins/Scatterer/PlacedContents.h"
#include "plugins/Scatterer/ScattererModule.h"
#include "plugins/Scatterer/ScattererResource.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"

#include <algorithm>
#include <vector>

namespace
{
// The ranges the pages take.
const long kScattererMaxObjects = 100000;
// The lower bound is above zero, so a rim scale of 0 or a negative one is refused, while 1e-8
// itself passes.
const double kScattererMinScale = 1e-8, kScattererMaxScale = 1e8;
// Shared by the page's validation and by the limits of the scale curve in map_tracks_to_dividers,
// so typed and animated values keep one range. The amplitude limit below is shared in the same
// way, with its negative as the lower end.
const double kFractalizerMaxScale = 10000000;
const double kFractalizerMaxAmplitude = 10;

/// Creates the page of `T` on its dialog of the module, or null.
template <class T> PEPage* ScattererPageOn(unsigned dialog, CWnd* parent)
{
    // The page is built on the heap and handed out as a bare pointer. When Create fails nobody
    // else has received it, so it is deleted here and the caller must cope with null.
    auto* page = new T(parent);
    if (!page->Create(g_hScattererModule, dialog, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

/// The ticked objects under the item and its later siblings, in the
/// tree's order (each once).
void ScattererTickedInTreeOrder(GSceneTreeCtrl& tree, HTREEITEM item,
                                std::vector<G3D_Object*>& ticked)
{
    // Siblings are walked by the loop and children by recursion, so the call depth follows the
    // depth of the tree, not its width. A null item ends the walk at once, which covers an empty
    // tree and a leaf. With A holding B and followed by C, the order is A, B, C.
    for (; item; item = tree.GetNextSiblingItem(item))
    {
        G3D_Object* object = tree.find_object(item);
        // An object can be met under more than one item; the first meeting fixes its place and
        // later ones are dropped by the linear search. The children are visited whether or not the
        // parent is ticked.
        if (object && tree.object_marked(object) &&
            std::find(ticked.begin(), ticked.end(), object) == ticked.end())
            ticked.push_back(object);
        ScattererTickedInTreeOrder(tree, tree.GetChildItem(item), ticked);
    }
}

/// The contents around a placement part, or null.
GardenerContents* ScattererContentsOf(GObject* part)
{
    // Works from the part outwards: the cast finds the contents that carries the part as its
    // second base. A part that stands alone gives null, so callers test the result.
    return g_cast<GardenerContents>(part);
}
} // namespace

// ---------------------------------------------------------------- pages

ScattererPage::ScattererPage(CWnd* parent) : PEPage(IDD_SCATTERER_SKELETONS, parent) {}

BOOL ScattererPage::OnInitDialog()
{
    PEPage::OnInitDialog();
    // The tree member has no window until it is attached to the dialog's control here, so the
    // settings and the filling below must come after it. Expanding comes last because it needs the
    // items that the update puts in.
    m_tree.SubclassDlgItem(IDC_SCATTERER_TREE, this);
    m_tree.influenceOnScene(false);
    m_tree.allowPopupMenu(false);
    m_tree.allow_mark(true);
    m_tree.initial_update();
    m_tree.expand_all();
    return TRUE;
}

// Runs in both directions: members to controls when the page is shown, controls to members when it
// is read. The check boxes travel as ints, which the handler turns into bools and back.
void ScattererPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_SCATTERER_USE_HEIGHT, m_height);
    DDX_Control(dx, IDC_SCATTERER_BOUNDARY, m_boundary);
    DDX_Check(dx, IDC_SCATTERER_USE_HEIGHT, use_height);
    DDX_Check(dx, IDC_SCATTERER_BOUNDARY, settle_in_boundary_nodes);
}

ObjectsClustersPage::ObjectsClustersPage(CWnd* parent) : PEPage(IDD_SCATTERER_CLUSTERS, parent) {}

void ObjectsClustersPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_SCATTERER_RESPECT_AREA, m_respect);
    DDX_Control(dx, IDC_SCATTERER_DIAM_MIN, m_diamMin);
    DDX_Control(dx, IDC_SCATTERER_DIAM_MAX, m_diamMax);
    DDX_Control(dx, IDC_SCATTERER_N_OBJ_MIN, m_nMin);
    DDX_Control(dx, IDC_SCATTERER_N_OBJ_MAX, m_nMax);
    DDX_Control(dx, IDC_SCATTERER_BOUNDARY_SCALE, m_scale);
    DDX_Check(dx, IDC_SCATTERER_RESPECT_AREA, respect_area);
    DDX_Double(dx, IDC_SCATTERER_DIAM_MIN, diam_min);
    DDX_Double(dx, IDC_SCATTERER_DIAM_MAX, diam_max);
    DDX_Text(dx, IDC_SCATTERER_N_OBJ_MIN, n_obj_min);
    // Each range check directly follows the exchange of its own field, because a failed check
    // reports on the control exchanged last and throws. The fields after it are then not read.
    DDV_MinMaxLong(dx, n_obj_min, 0, kScattererMaxObjects);
    DDX_Text(dx, IDC_SCATTERER_N_OBJ_MAX, n_obj_max);
    DDV_MinMaxLong(dx, n_obj_max, 0, kScattererMaxObjects);
    DDX_Double(dx, IDC_SCATTERER_BOUNDARY_SCALE, boundary_scale);
    // Checked only on the way out of the page, so a stored scale outside the range can still be
    // shown and is questioned only when the page is read.
    if (dx->m_bSaveAndValidate)
        DDV_MinMaxDouble(dx, boundary_scale.get(), kScattererMinScale, kScattererMaxScale);
}

AreaFractalizerPage::AreaFractalizerPage(CWnd* parent) : PEPage(IDD_SCATTERER_FRACTALIZER, parent)
{
}

void AreaFractalizerPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_SCATTERER_SCALE, m_scale);
    DDX_Control(dx, IDC_SCATTERER_AMPLITUDE, m_amplitude);
    DDX_Control(dx, IDC_SCATTERER_DETAILS, m_details);
    DDX_Text(dx, IDC_SCATTERER_CLASS_NAME, class_name);
    DDX_Double(dx, IDC_SCATTERER_SCALE, scale);
    if (dx->m_bSaveAndValidate)
        DDV_MinMaxDouble(dx, scale.get(), 0, kFractalizerMaxScale);
    DDX_Double(dx, IDC_SCATTERER_AMPLITUDE, amplitude);
    // Unlike the scale above, amplitude and details are checked through their controls instead of
    // their values, and the call is made in both directions.
    DDV_MinMaxNumEdit(dx, m_amplitude, -kFractalizerMaxAmplitude, kFractalizerMaxAmplitude);
    DDX_Double(dx, IDC_SCATTERER_DETAILS, details);
    DDV_MinMaxNumEdit(dx, m_details, 1, AreaFractalizer::MaxDetails);
}

// ---------------------------------------------------------------- skeletons

G_IMPLEMENT_META(ScattererHandler, GEditorHandler, &g_hScattererModule)

void ScattererHandler::set_object(GObject* object)
{
    // Given a contents, the cast yields the placement part inside it, so this handler can sit
    // below a contents handler and still edit only the part. An unrelated object becomes null, and
    // get_data then returns 0.
    GEditorHandler::set_object(g_cast<Scatterer>(object));
}

PEPage* ScattererHandler::get_editor(CWnd* parent)
{
    return ScattererPageOn<ScattererPage>(IDD_SCATTERER_SKELETONS, parent);
}

int ScattererHandler::get_data(PEPage& page)
{
    auto* skeletons = dynamic_cast<ScattererPage*>(&page);
    auto* scatterer = g_cast<Scatterer>(get_object());
    // The tests and the base's reading come before any change, so a return of 0 leaves the
    // scatterer with its old lines and options.
    if (!skeletons || !scatterer || !GEditorHandler::get_data(page))
        return 0;
    // The list is rebuilt in the tree's order, not the order of ticking. That order matters to the
    // result, since nodes are collected line by line and planted last to first.
    std::vector<G3D_Object*> ticked;
    ScattererTickedInTreeOrder(skeletons->tree(), skeletons->tree().GetRootItem(), ticked);
    scatterer->clear_lines();
    for (G3D_Object* object : ticked)
    {
        // Tested first, so a line on a mesh leaves no entry at all. Other objects that are no
        // skeleton line cast to null and are appended as empty entries: a ticked skeleton line,
        // mesh line, group and second skeleton line give three entries, the middle one empty.
        if (g_cast<AbstractLineOnMesh>(object))
            continue;
        scatterer->add_line(g_cast<ProjectableBrokenLine3D>(object));
    }
    scatterer->setUseHeight(skeletons->use_height != 0);
    scatterer->setSettleInBoundaryNodes(skeletons->settle_in_boundary_nodes != 0);
    // Done on each successful read without comparing old and new lines, unlike the clusters
    // handler, which marks the contents only after a real change.
    if (GardenerContents* contents = ScattererContentsOf(scatterer))
        contents->set_dirty();
    return 1;
}

void ScattererHandler::set_data(PEPage& page)
{
    auto* skeletons = dynamic_cast<ScattererPage*>(&page);
    auto* scatterer = g_cast<Scatterer>(get_object());
    if (skeletons && scatterer)
    {
        G3D_Object_List lines;
        // Entries that are empty, or whose object is gone, fail the cast and tick nothing. A list
        // of line, empty, line therefore passes two objects to the tree.
        for (long i = 0; i < scatterer->get_lines_count(); ++i)
            if (auto* line = g_cast<ProjectableBrokenLine3D>(scatterer->get_line(i)))
                lines.insert(line);
        skeletons->tree().change_marked_objects(lines);
        skeletons->use_height = scatterer->isUseHeight() ? 1 : 0;
        skeletons->settle_in_boundary_nodes = scatterer->isSettleInBoundaryNodes() ? 1 : 0;
    }
    // Called even when the page or the object is of the wrong kind; the members then keep what
    // they held.
    GEditorHandler::set_data(page);
}

// ---------------------------------------------------------------- clusters

G_IMPLEMENT_META(ObjectsClustersHandler, GEditorHandler, &g_hScattererModule)

void ObjectsClustersHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<ScatteredObjectsClusters>(object));
}

PEPage* ObjectsClustersHandler::get_editor(CWnd* parent)
{
    return ScattererPageOn<ObjectsClustersPage>(IDD_SCATTERER_CLUSTERS, parent);
}

int ObjectsClustersHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<ObjectsClustersPage*>(&page);
    auto* clusters = g_cast<ScatteredObjectsClusters>(get_object());
    if (!values || !clusters || !GEditorHandler::get_data(page))
        return 0;
    // The setters report whether the value differed. In the lines below the setter stands to the
    // left of `||` on purpose: with `changed` first, one changed value would short-circuit the
    // rest and their setters would never run. If only the area switch changed, the five other
    // setters still run and `changed` stays true.
    bool changed = clusters->set_respect_area(values->respect_area ? 1 : 0);
    changed = clusters->set_diam_min(values->diam_min.get()) || changed;
    changed = clusters->set_diam_max(values->diam_max.get()) || changed;
    changed = clusters->set_n_obj_min(values->n_obj_min) || changed;
    changed = clusters->set_n_obj_max(values->n_obj_max) || changed;
    changed = clusters->set_boundary_scale(values->boundary_scale.get()) || changed;
    if (changed)
        if (GardenerContents* contents = ScattererContentsOf(clusters))
            contents->set_dirty();
    return 1;
}

void ObjectsClustersHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<ObjectsClustersPage*>(&page);
    // Both pointers must be good before anything is copied; otherwise the page keeps its defaults,
    // such as a rim scale of 1.
    if (auto* clusters = g_cast<ScatteredObjectsClusters>(get_object()); values && clusters)
    {
        values->respect_area = clusters->get_respect_area() ? 1 : 0;
        values->diam_min = clusters->get_diam_min();
        values->diam_max = clusters->get_diam_max();
        values->n_obj_min = clusters->get_n_obj_min();
        values->n_obj_max = clusters->get_n_obj_max();
        values->boundary_scale = clusters->get_boundary_scale();
    }
    GEditorHandler::set_data(page);
}

// ---------------------------------------------------------------- fractalizers

G_IMPLEMENT_META(AreaFractalizerHandler, ContentsEditorHandler, &g_hScattererModule)
G_IMPLEMENT_META(LocationFractalizerHandler, AreaFractalizerHandler, &g_hScattererModule)
G_IMPLEMENT_META(NormalFractalizerHandler, AreaFractalizerHandler, &g_hScattererModule)

void AreaFractalizerHandler::set_object(GObject* object)
{
    // Goes straight to GEditorHandler, passing over the direct base ContentsEditorHandler;
    // get_data and set_data below do the same. The cast also admits the derived fractalizers, so
    // one set of methods serves the three handlers.
    GEditorHandler::set_object(g_cast<AreaFractalizer>(object));
}

PEPage* AreaFractalizerHandler::get_editor(CWnd* parent)
{
    return ScattererPageOn<AreaFractalizerPage>(IDD_SCATTERER_FRACTALIZER, parent);
}

int AreaFractalizerHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<AreaFractalizerPage*>(&page);
    auto* fractalizer = g_cast<AreaFractalizer>(get_object());
    if (!values || !fractalizer || !GEditorHandler::get_data(page))
        return 0;
    fractalizer->set_amplitude(values->amplitude.get());
    fractalizer->set_scale(values->scale.get());
    // The page holds details as a floating number while the fractalizer wants a whole count; the
    // conversion drops the fraction, so 3.7 becomes 3.
    fractalizer->set_details(int(values->details.get()));
    return 1;
}

void AreaFractalizerHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<AreaFractalizerPage*>(&page);
    if (auto* fractalizer = g_cast<AreaFractalizer>(get_object()); values && fractalizer)
    {
        values->scale = fractalizer->get_scale();
        values->amplitude = fractalizer->get_amplitude();
        values->details = double(fractalizer->get_details());
        // Tells the user which fractalizer is being edited, since the classes share one dialog. It
        // is for display: get_data does not read it back.
        values->class_name = NamesMapper::user_name_for(fractalizer->getMetaClass());
    }
    GEditorHandler::set_data(page);
}

void AreaFractalizerHandler::modify_caption(CString& caption)
{
    // Without a fractalizer the caption is left as the caller passed it.
    if (auto* fractalizer = g_cast<AreaFractalizer>(get_object()))
        caption = NamesMapper::user_name_for(fractalizer->getMetaClass());
}

void AreaFractalizerHandler::map_controls_to_tracks(PEPage& page)
{
    auto* fractalizer = g_cast<AreaFractalizer>(get_object());
    if (!fractalizer)
        return;
    // A dialog that lacks the control simply gets no pairing. Details is a plain count and is not
    // paired with a track here.
    if (CWnd* scale = page.GetDlgItem(IDC_SCATTERER_SCALE))
        page.wnd_track_pair(*scale, fractalizer->scale_track());
    if (CWnd* amplitude = page.GetDlgItem(IDC_SCATTERER_AMPLITUDE))
        page.wnd_track_pair(*amplitude, fractalizer->amplitude_track());
}

void AreaFractalizerHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* fractalizer = g_cast<AreaFractalizer>(get_object());
    if (!tracks || !fractalizer)
        return;
    // The track is taken by reference so that the item receives the address of the fractalizer's
    // own track; a by-value parameter would leave it pointing at a local that dies on return.
    auto append = [&](GDoubleAnimationTrack& track, unsigned name, double minimum, double maximum)
    {
        GString text;
        text.loadString(g_hScattererModule, name);
        tracks->append(new TrackServiceItem(&track,
                                            new DoubleTrackDivider(minimum, maximum, 1.0, 0.0),
                                            text, GCurveEditor::getDColor()));
    };
    // The scale curve may go down to 0 and the amplitude curve runs from -10 to 10, the same
    // limits the page enforces on typed values.
    append(fractalizer->scale_track(), IDS_SCATTERER_BOUNDARY_FRAGMENT, 0.0, kFractalizerMaxScale);
    append(fractalizer->amplitude_track(), IDS_SCATTERER_AMPLITUDE, -kFractalizerMaxAmplitude,
           kFractalizerMaxAmplitude);
}

// ---------------------------------------------------------------- contents

#define SCATTERER_IMPLEMENT_CONTENTS_HANDLER(Class, Base, Placement)                               \
    G_IMPLEMENT_META(Class, Base, &g_hScattererModule)                                             \
    void Class::collect_subnodes(GEditorHandlerCollection& children)                               \
    {                                                                                              \
        children.insert(new Placement);                                                            \
        Base::collect_subnodes(children);                                                          \
    }

// The second argument must be the base the class was declared with in the header, because it is
// used both for the meta-class and for the forwarded collect_subnodes call. The third picks the
// placement page: skeleton lines for the three arrays, clusters for the other two.
SCATTERER_IMPLEMENT_CONTENTS_HANDLER(TreesArrayInAreaHandler, TreeContentsEditorHandler,
                                     ScattererHandler)
SCATTERER_IMPLEMENT_CONTENTS_HANDLER(RenderableScattererInAreaHandler,
                                     RenderableObjectContentsEditorHandler, ScattererHandler)
SCATTERER_IMPLEMENT_CONTENTS_HANDLER(GrassArrayInAreaHandler, GrassEditorHandler, ScattererHandler)
SCATTERER_IMPLEMENT_CONTENTS_HANDLER(TreesClustersInAreaHandler, TreeContentsEditorHandler,
                                     ObjectsClustersHandler)
SCATTERER_IMPLEMENT_CONTENTS_HANDLER(RenderableObjectsClustersInAreaHandler,
                                     RenderableObjectContentsEditorHandler, ObjectsClustersHandler)
#undef SCATTERER_IMPLEMENT_CONTENTS_HANDLER

namespace
{
// These constants exist for their constructors, which run during static initialisation and pair a
// handler's meta-class with that of the class it edits. No other code here names them; a new
// contents or fractalizer class needs its own entry to be paired with its handler.
const GEditorRegistrator kTreesArrayEditor(&TreesArrayInAreaHandler::gMetaClass_,
                                           &TreesArrayInArea::gMetaClass_);
const GEditorRegistrator kRenderableArrayEditor(&RenderableScattererInAreaHandler::gMetaClass_,
                                                &RenderableScattererInArea::gMetaClass_);
const GEditorRegistrator kGrassArrayEditor(&GrassArrayInAreaHandler::gMetaClass_,
                                           &GrassArrayInArea::gMetaClass_);
const GEditorRegistrator kTreesClustersEditor(&TreesClustersInAreaHandler::gMetaClass_,
                                              &TreesClustersInArea::gMetaClass_);
const GEditorRegistrator
    kRenderableClustersEditor(&RenderableObjectsClustersInAreaHandler::gMetaClass_,
                              &RenderableObjectsClustersInArea::gMetaClass_);
// The location and normal fractalizers have entries of their own below, with handler classes that
// add nothing but their meta-class.
const GEditorRegistrator kAreaFractalizerEditor(&AreaFractalizerHandler::gMetaClass_,
                                                &AreaFractalizer::gMetaClass_);
const GEditorRegistrator kLocationFractalizerEditor(&LocationFractalizerHandler::gMetaClass_,
                                                    &LocationFractalizer::gMetaClass_);
const GEditorRegistrator kNormalFractalizerEditor(&NormalFractalizerHandler::gMetaClass_,
                                                  &NormalFractalizer::gMetaClass_);
// Lets a scatterer be edited as an object in its own right, besides appearing as a child page of
// the array contents.
const GEditorRegistrator kScattererEditor(&ScattererHandler::gMetaClass_, &Scatterer::gMetaClass_);
} // namespace
