/*
 * Connects a background picture filter with two property pages. The picture handler moves the
 * image location and the track settings between the filter and the image-location page, and adds a
 * sub-node for the options that works on the same filter. The options handler does no copying of
 * its own: it supplies a table of fields, a list of bindings that read and write the filter, and
 * the curves for its animated values. The table and the bindings meet through the control ids, so
 * a field needs an entry in both.
 */
#include "app/object_nodes/cameras/BackgroundHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/pages/ImageLocationPage.h"
#include "gui/responders/GMover.h"
#include "scene3d/filters/SceneFilters.h"

namespace
{
// Upper limit of the depth both on the page and in its curve, kept in one place so that the two
// agree.
constexpr double kDeepestBackground = 1e38;

const PageTable kBackgroundTable{
    "BackgroundOptionsPage",
    IDD_BACKGROUND_OPTIONS,
    {{PageField::Number, IDC_BACKGROUND_DEPTH, 0.0, kDeepestBackground},
     {PageField::Number, IDC_BACKGROUND_TRANSPARENCY, 0.0, 1.0},
     {PageField::Check, IDC_BACKGROUND_PREPROCESS},
     {PageField::Check, IDC_BACKGROUND_POSTPROCESS},
     {PageField::Color, IDC_BACKGROUND_KEY_COLOR},
     {PageField::Check, IDC_BACKGROUND_USE_KEY_COLOR}},
    {}};

BackgroundFilter& BackgroundOf(GObject& object)
{
    return BackgroundFilterHandler::Edited(object);
}

// get and set are plain function pointers, so the lambdas passed in cannot capture and must work
// on the object they receive. Without a track the value cannot be animated from the page.
PageBinding BackgroundValue(unsigned id, double (*get)(GObject&), void (*set)(GObject&, double),
                            GAnimationTrack* (*track)(GObject&) = nullptr)
{
    PageBinding b{id};
    b.get = get;
    b.set = set;
    b.track = track;
    return b;
}

const GEditorRegistrator gBackgroundPictureEditor(&BackgroundPictureHandler::gMetaClass_,
                                                  &BackgroundFilter::gMetaClass_);
} // namespace

MRV_IMPLEMENT_TABLE_PAGE(BackgroundOptionsPage, kBackgroundTable)

G_IMPLEMENT_META(BackgroundPictureHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(BackgroundFilterHandler, GEditorHandler, &g_hAppModule)

// ---- the picture
// ---------------------------------------------------------------------------------

BackgroundFilter* BackgroundPictureHandler::filter() const
{
    return g_cast<BackgroundFilter>(get_object());
}

PEPage* BackgroundPictureHandler::get_editor(CWnd* parent)
{
    return ImageLocationPEPage::Make(parent);
}

void BackgroundPictureHandler::set_object(GObject* object)
{
    if (g_cast<BackgroundFilter>(object))
        GEditorHandler::set_object(object);
}

int BackgroundPictureHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    BackgroundFilter* object = filter();
    // The base call comes before the filter is touched; when it returns 0, neither the location
    // nor the track changes.
    if (!page || !object || !GEditorHandler::get_data(base))
        return 0;
    object->set_PictureLocation(page->get_map_location());
    page->from_dialog_to_track(object->picture_track());
    return 1;
}

void BackgroundPictureHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    BackgroundFilter* object = filter();
    if (!page || !object)
        return;
    // The page is filled before the base call, which loads the dialog from it. In get_data the
    // order is reversed.
    page->set_map_location(object->get_PictureLocation());
    page->from_track_to_dialog(object->picture_track());
    GEditorHandler::set_data(base);
}

void BackgroundPictureHandler::map_controls_to_tracks(PEPage& base)
{
    BackgroundFilter* object = filter();
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    // The pair needs an existing edit window, so nothing is paired before the page's controls are
    // attached.
    if (object && page && page->name_edit().GetSafeHwnd())
        page->wnd_track_pair(page->name_edit(), object->picture_track());
}

void BackgroundPictureHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    BackgroundFilter* object = filter();
    if (!object)
        return;
    // The new node is given the same filter, so both pages edit one object. After insert the list
    // owns the node, and it must not be deleted here.
    auto* options = new BackgroundFilterHandler;
    options->set_object(object);
    children.insert(options);
}

// ---- the options
// ---------------------------------------------------------------------------------

const PageTable& BackgroundFilterHandler::page_table() const
{
    return BackgroundOptionsPage::Table();
}

const std::vector<PageBinding>& BackgroundFilterHandler::bindings() const
{
    // Built at the first call and then shared by all handlers of this class, which is why no entry
    // may hold a particular filter. Switches travel as numbers: true is read as 1.0, and any value
    // other than 0.0 is stored as true.
    static const std::vector<PageBinding> list = []
    {
        std::vector<PageBinding> b{
            BackgroundValue(
                IDC_BACKGROUND_DEPTH, [](GObject& o) { return BackgroundOf(o).get_Depth(); },
                [](GObject& o, double v) { BackgroundOf(o).set_Depth(v); },
                [](GObject& o) { return &BackgroundOf(o).depth_track(); }),
            BackgroundValue(
                IDC_BACKGROUND_PREPROCESS,
                [](GObject& o) { return BackgroundOf(o).get_apply_before() ? 1.0 : 0.0; },
                [](GObject& o, double v) { BackgroundOf(o).set_apply_before(v != 0.0); }),
            BackgroundValue(
                IDC_BACKGROUND_POSTPROCESS,
                [](GObject& o) { return BackgroundOf(o).get_apply_after() ? 1.0 : 0.0; },
                [](GObject& o, double v) { BackgroundOf(o).set_apply_after(v != 0.0); })};
        // The colour has accessors of its own type, so this binding is filled by hand instead of
        // through BackgroundValue, and it carries no track.
        PageBinding key{IDC_BACKGROUND_KEY_COLOR};
        key.getColour = [](GObject& o) { return BackgroundOf(o).get_key_color(); };
        key.setColour = [](GObject& o, const RGB_Color& c) { BackgroundOf(o).set_key_color(c); };
        b.push_back(key);
        b.push_back(BackgroundValue(
            IDC_BACKGROUND_TRANSPARENCY,
            [](GObject& o) { return BackgroundOf(o).get_TransPower(); },
            [](GObject& o, double v) { BackgroundOf(o).set_TransPower(v); },
            [](GObject& o) { return &BackgroundOf(o).transparency_track(); }));
        b.push_back(BackgroundValue(
            IDC_BACKGROUND_USE_KEY_COLOR,
            [](GObject& o) { return BackgroundOf(o).get_use_key_color() ? 1.0 : 0.0; },
            [](GObject& o, double v) { BackgroundOf(o).set_use_key_color(v != 0.0); }));
        return b;
    }();
    return list;
}

std::vector<PageCurve> BackgroundFilterHandler::curves() const
{
    // Unlike the bindings, the curves are built on every call, so the colour is asked for again
    // each time. The divider entries are factories that make a new divider whenever they are
    // called.
    const RGB_Color value = GCurveEditor::getDColor();
    return {
        {[](GObject& o) { return &BackgroundOf(o).depth_track(); },
         [] { return new SUSDoubleTrackDivider(0.0, kDeepestBackground, 1.0, 0.0); },
         IDS_CURVE_PICTURE_DEPTH, 0, value},
        {[](GObject& o) { return &BackgroundOf(o).transparency_track(); },
         [] { return new DoubleTrackDivider(0.0, 1.0, 1.0, 0.0); }, IDS_CURVE_TRANSPARENCY, 0,
         value},
    };
}

void BackgroundFilterHandler::catchdrag(GMover& mover)
{
    // An object that is not streamable starts no drag. The drop target may choose between copy and
    // move.
    if (auto* streamable = g_cast<GStreamable>(get_object()))
    {
        mover.add_dragged_object(new StreamableDraggedObject(streamable));
        mover.do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, 0);
    }
}
