/*
 * Connects the number and colour fields of the cloud dialogs to the members of clouds, cloud
 * contents and their shader. A page macro defines each dialog's field table and factory and
 * registers both when the module loads; each handler then names a page through page_table and
 * supplies bindings that read and write the edited object by control id. The set_object methods
 * filter by type, which the bindings rely on, since they dereference the cast object. The
 * collect_subnodes methods build the editor tree, and registrators at the end tie handlers to
 * object classes.
 */
#include "plugins/Cloudform/CloudPages.h"

#include "plugins/Cloudform/CloudContents.h"
#include "plugins/Cloudform/CloudformModule.h"
#include "plugins/Cloudform/CloudformResource.h"
#include "plugins/Cloudform/CloudsShader.h"
#include "plugins/Cloudform/G3DCloud.h"

#include "app/AppResource.h"
#include "app/nature/CCloudsBlowingDialog.h"
#include "plugins/Scatterer/ScattererPages.h"
#include "scene3d/shaders/Shader.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace
{
/// Azimuths are stored in radians and shown in degrees.
double CloudformDegrees(double radians)
{
    // 90 degrees correspond to about 1.5708 radians. Each azimuth must pass through this pair
    // exactly once: the drift page converts in its field table, the blowing handler in its
    // binding.
    return radians * 180 / std::numbers::pi;
}
double CloudformRadians(double degrees)
{
    return degrees * std::numbers::pi * (1.0 / 180);
}

// In degrees, as the user types it, not in the stored radians.
constexpr double kCloudformMostAzimuth = 360;
constexpr double kCloudformMostVelocity = 100000;
// Both ends of the 32-bit range are exact in a double, so the later cast to int32_t fits for any
// value between them.
constexpr double kCloudformLeastSeed = std::numeric_limits<int32_t>::min();
constexpr double kCloudformMostSeed = std::numeric_limits<int32_t>::max();

template <class T> T& CloudformObject(GObject& object)
{
    // The object must really be a T, as a failed cast would be dereferenced here. The handlers'
    // set_object methods store only objects that pass the same cast.
    return *g_cast<T>(&object);
}

/// A binding of a number field to a member read and written as given.
template <class T, class Get, class Set> PageBinding CloudformNumber(unsigned id, Get get, Set set)
{
    // The accessors are captured by value, so a binding stays usable after this function returns.
    // Values travel as double whatever the member's type, and the setters cast back where needed.
    PageBinding b;
    b.controlId = id;
    b.get = [get](GObject& o) { return double(get(CloudformObject<T>(o))); };
    b.set = [set](GObject& o, double v) { set(CloudformObject<T>(o), v); };
    return b;
}
} // namespace

// The field table arrives as variadic arguments because the preprocessor splits its braces at the
// commas; __VA_ARGS__ joins the pieces again. Table() holds a function-local static, so the
// registrator can use it during static initialisation whatever the order of the globals. Make
// deletes the page and returns null if the window can't be created; otherwise the caller receives
// the new page.
#define CLOUDFORM_IMPLEMENT_PAGE(Class, ...)                                                       \
    IMPLEMENT_DYNAMIC(Class, TablePEPage)                                                          \
    MRV_EMPTY_MESSAGE_MAP(Class, TablePEPage)                                                      \
    Class::Class(CWnd* parent) : TablePEPage(Table(), parent) {}                                   \
    PageTable& Class::Table()                                                                      \
    {                                                                                              \
        static PageTable t = __VA_ARGS__;                                                          \
        return t;                                                                                  \
    }                                                                                              \
    PEPage* Class::Make(CWnd* parent)                                                              \
    {                                                                                              \
        auto* page = new Class(parent);                                                            \
        if (!page->Create(g_hCloudformModule, Table().dialogId, parent))                           \
        {                                                                                          \
            delete page;                                                                           \
            return nullptr;                                                                        \
        }                                                                                          \
        return page;                                                                               \
    }                                                                                              \
    static const PageTableRegistrator g_registrator_##Class(Class::Table(), &Class::Make);

// The limits on the whole-number fields match what the setters can cast: a negative cluster count,
// for instance, has no valid conversion to uint32_t. Raising a limit means checking the member's
// type as well.
CLOUDFORM_IMPLEMENT_PAGE(
    CloudOptionsPage,
    {"CloudOptionsPage",
     IDD_CLOUDFORM_OPTIONS,
     {{PageField::Number, IDC_CLOUDFORM_CLUSTERS, 0, double(G3DCloud::kMostClusters)},
      {PageField::Number, IDC_CLOUDFORM_SPREAD_X},
      {PageField::Number, IDC_CLOUDFORM_SPREAD_Y},
      {PageField::Number, IDC_CLOUDFORM_SPREAD_Z},
      {PageField::Number, IDC_CLOUDFORM_SEED, kCloudformLeastSeed, kCloudformMostSeed},
      {PageField::Number, IDC_CLOUDFORM_DETAILS, 0, double(G3DCloud::kDeepestLevel)},
      {PageField::Number, IDC_CLOUDFORM_DENSITY, double(G3DCloud::kLeastDensity),
       double(G3DCloud::kMostDensity)}},
     {}})

CLOUDFORM_IMPLEMENT_PAGE(CloudContrastPage, {"CloudContrastPage",
                                             IDD_CLOUDFORM_CONTRAST,
                                             {{PageField::Number, IDC_CLOUDFORM_MAX_CONTRAST},
                                              {PageField::Number, IDC_CLOUDFORM_MIN_CONTRAST}},
                                             {}})

CLOUDFORM_IMPLEMENT_PAGE(CloudShaderPage, {"CloudShaderPage",
                                           IDD_CLOUDFORM_SHADER,
                                           {{PageField::Number, IDC_CLOUDFORM_AMPLITUDE},
                                            {PageField::Number, IDC_CLOUDFORM_FREQUENCY},
                                            {PageField::Number, IDC_CLOUDFORM_CONTRAST},
                                            // No more terms than a record may hold.
                                            {PageField::Number, IDC_CLOUDFORM_TERMS, 0,
                                             double(CloudsShader::kMostTerms)},
                                            {PageField::Color, IDC_CLOUDFORM_COLOR},
                                            {PageField::Number, IDC_CLOUDFORM_AMBIENT},
                                            {PageField::Number, IDC_CLOUDFORM_DIFFUSE},
                                            {PageField::Number, IDC_CLOUDFORM_SPECULAR},
                                            {PageField::Number, IDC_CLOUDFORM_TEXTURE},
                                            {PageField::Number, IDC_CLOUDFORM_BORDER_BLUR}},
                                           {}})

CLOUDFORM_IMPLEMENT_PAGE(
    CloudsDriftPage, {"CloudsDriftPage",
                      IDD_CLOUDFORM_CLOUDS_DRIFT,
                      {{PageField::Number, IDC_CLOUDFORM_AZIMUTH, 0, kCloudformMostAzimuth,
                        &CloudformDegrees, &CloudformRadians},
                       {PageField::Number, IDC_CLOUDFORM_MIN_VELOCITY, 0, kCloudformMostVelocity},
                       {PageField::Number, IDC_CLOUDFORM_MAX_VELOCITY, 0, kCloudformMostVelocity}},
                      {}})

// ---------------------------------------------------------------- cloud

G_IMPLEMENT_META(G3DCloudEditorHandler, RenderableObjectEditorHandler, &g_hCloudformModule)

void G3DCloudEditorHandler::set_object(GObject* object)
{
    // An object of another type is ignored and the handler keeps the one it had, whereas the
    // handlers further down store the null cast result instead.
    if (auto* cloud = g_cast<G3DCloud>(object))
        RenderableObjectEditorHandler::set_object(cloud);
}

void G3DCloudEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // Without a cloud no children are added, not even those of the base class.
    if (!g_cast<G3DCloud>(get_object()))
        return;
    RenderableObjectEditorHandler::collect_subnodes(children);
    children.insert(new G3DCloudHandler);
    children.insert(new G3DCloudBlowingHandler);
}

G_IMPLEMENT_META(G3DCloudHandler, GEditorHandler, &g_hCloudformModule)

void G3DCloudHandler::set_object(GObject* object)
{
    // A failed cast stores null, so an object of another type clears the handler rather than
    // leaving an old cloud in place.
    GEditorHandler::set_object(g_cast<G3DCloud>(object));
}

const PageTable& G3DCloudHandler::page_table() const
{
    return CloudOptionsPage::Table();
}

const std::vector<PageBinding>& G3DCloudHandler::bindings() const
{
    using C = G3DCloud;
    // Built once and shared by every handler of this class. That works because the accessors
    // capture no object and receive the edited one with each call.
    static const std::vector<PageBinding> b = {
        CloudformNumber<C>(
            IDC_CLOUDFORM_CLUSTERS, [](C& c) { return c.m_clusters; },
            [](C& c, double v) { c.m_clusters = uint32_t(v); }),
        CloudformNumber<C>(
            IDC_CLOUDFORM_SPREAD_X, [](C& c) { return c.m_spread_x; },
            [](C& c, double v) { c.m_spread_x = v; }),
        CloudformNumber<C>(
            IDC_CLOUDFORM_SPREAD_Y, [](C& c) { return c.m_spread_y; },
            [](C& c, double v) { c.m_spread_y = v; }),
        CloudformNumber<C>(
            IDC_CLOUDFORM_SPREAD_Z, [](C& c) { return c.m_spread_z; },
            [](C& c, double v) { c.m_spread_z = v; }),
        CloudformNumber<C>(
            IDC_CLOUDFORM_SEED, [](C& c) { return c.m_seed; },
            [](C& c, double v) { c.m_seed = int32_t(v); }),
        CloudformNumber<C>(
            IDC_CLOUDFORM_DETAILS, [](C& c) { return c.m_details; },
            [](C& c, double v) { c.m_details = int32_t(v); }),
        CloudformNumber<C>(
            IDC_CLOUDFORM_DENSITY, [](C& c) { return c.m_density; },
            [](C& c, double v) { c.m_density = int32_t(v); }),
    };
    return b;
}

G_IMPLEMENT_META(G3DCloudBlowingHandler, GEditorHandler, &g_hCloudformModule)

void G3DCloudBlowingHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<G3DCloud>(object));
}

void G3DCloudBlowingHandler::set_data(PEPage& page)
{
    // The page is filled by the general code first. The three controls switched off next have no
    // binding in this handler, since a single cloud offers only azimuth and velocity on this
    // shared dialog; a control the dialog lacks is skipped.
    TableEditorHandler::set_data(page);
    for (unsigned id :
         {IDC_CLOUDS_BLOWING_TILING, IDC_CLOUDS_BLOWING_FREQUENCY, IDC_CLOUDS_BLOWING_AMPLITUDE})
        if (CWnd* control = page.GetDlgItem(int(id)))
            control->EnableWindow(FALSE);
}

unsigned G3DCloudBlowingHandler::get_menu_idr()
{
    return IDR_CLOUDFORM_DRIFT_MENU;
}

int G3DCloudBlowingHandler::turn_off(int mode)
{
    auto* cloud = g_cast<G3DCloud>(get_object());
    if (!cloud)
        return 1;
    // Only mode 0 flips the drift; other modes just ask for the state. The result is 0 while the
    // cloud drifts and 1 when it doesn't or when there is no cloud: a drifting cloud called with
    // mode 0 stops and returns 1.
    if (mode == 0)
        cloud->m_drift = !cloud->m_drift;
    return cloud->m_drift ? 0 : 1;
}

const PageTable& G3DCloudBlowingHandler::page_table() const
{
    // This dialog belongs to the application, not to this module, so its field table can't be
    // given the module's angle conversion.
    return CCloudsBlowingDialog::Table();
}

const std::vector<PageBinding>& G3DCloudBlowingHandler::bindings() const
{
    using C = G3DCloud;
    // The angle is converted here, in both directions. The azimuth goes through set_drift_azimuth
    // while the velocity is written straight to its member.
    static const std::vector<PageBinding> b = {
        CloudformNumber<C>(
            IDC_CLOUDS_BLOWING_AZIMUTH, [](C& c) { return CloudformDegrees(c.m_azimuth); },
            [](C& c, double v) { c.set_drift_azimuth(CloudformRadians(v)); }),
        CloudformNumber<C>(
            IDC_CLOUDS_BLOWING_VELOCITY, [](C& c) { return c.m_velocity; },
            [](C& c, double v) { c.m_velocity = v; }),
    };
    return b;
}

G_IMPLEMENT_META(GCloudformClustersHandler, GEditorHandler, &g_hCloudformModule)

void GCloudformClustersHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<G3DCloud>(object));
}

const PageTable& GCloudformClustersHandler::page_table() const
{
    // Despite the handler's name, the page shows the two contrast ends between which
    // G3DCloud::draw_ellipsoid interpolates by height.
    return CloudContrastPage::Table();
}

const std::vector<PageBinding>& GCloudformClustersHandler::bindings() const
{
    using C = G3DCloud;
    // The two values are stored independently. With the minimum above the maximum, the gradient
    // turns round and the lower puffs get the greater contrast.
    static const std::vector<PageBinding> b = {
        CloudformNumber<C>(
            IDC_CLOUDFORM_MAX_CONTRAST, [](C& c) { return c.m_max_contrast; },
            [](C& c, double v) { c.m_max_contrast = v; }),
        CloudformNumber<C>(
            IDC_CLOUDFORM_MIN_CONTRAST, [](C& c) { return c.m_min_contrast; },
            [](C& c, double v) { c.m_min_contrast = v; }),
    };
    return b;
}

// ---------------------------------------------------------------- shader

G_IMPLEMENT_META(CloudsShaderEditorHandler, ShaderEditorHandler, &g_hCloudformModule)

void CloudsShaderEditorHandler::set_object(GObject* object)
{
    // Calls the root handler class directly and so bypasses ShaderEditorHandler's own set_object.
    GEditorHandler::set_object(g_cast<CloudsShader>(object));
}

PEPage* CloudsShaderEditorHandler::get_editor(CWnd* parent)
{
    // This class derives from the shader handler, so it hands page creation and both data
    // transfers to the table helpers itself, letting page_table and bindings serve it like the
    // other handlers.
    return make_table_page(parent);
}

int CloudsShaderEditorHandler::get_data(PEPage& page)
{
    return table_get_data(get_object(), page);
}

void CloudsShaderEditorHandler::set_data(PEPage& page)
{
    table_set_data(get_object(), page);
}

const PageTable& CloudsShaderEditorHandler::page_table() const
{
    return CloudShaderPage::Table();
}

const std::vector<PageBinding>& CloudsShaderEditorHandler::bindings() const
{
    using S = CloudsShader;
    // The lambda runs once, when the static is initialised. It is needed because the colour entry
    // is filled in by hand after the number entries.
    static const std::vector<PageBinding> b = [&]
    {
        // The contrast edited here belongs to the cloud's own shader. In software renderings
        // draw_ellipsoid overwrites the value in each puff's copy with one derived from the
        // cloud's contrast range. The terms setter casts to int32_t, which the page's limit of
        // kMostTerms has to keep valid.
        std::vector<PageBinding> list = {
            CloudformNumber<S>(
                IDC_CLOUDFORM_AMPLITUDE, [](S& s) { return s.m_amplitude; },
                [](S& s, double v) { s.m_amplitude = v; }),
            // One value for both frequencies; the page shows the y one.
            CloudformNumber<S>(
                IDC_CLOUDFORM_FREQUENCY, [](S& s) { return s.m_frequency_y; },
                [](S& s, double v) { s.m_frequency_x = s.m_frequency_y = v; }),
            CloudformNumber<S>(
                IDC_CLOUDFORM_CONTRAST, [](S& s) { return s.m_contrast; },
                [](S& s, double v) { s.m_contrast = v; }),
            CloudformNumber<S>(
                IDC_CLOUDFORM_TERMS, [](S& s) { return s.m_terms; },
                [](S& s, double v) { s.m_terms = int32_t(v); }),
            CloudformNumber<S>(
                IDC_CLOUDFORM_AMBIENT, [](S& s) { return s.m_ambient; },
                [](S& s, double v) { s.m_ambient = v; }),
            CloudformNumber<S>(
                IDC_CLOUDFORM_DIFFUSE, [](S& s) { return s.m_diffuse; },
                [](S& s, double v) { s.m_diffuse = v; }),
            CloudformNumber<S>(
                IDC_CLOUDFORM_SPECULAR, [](S& s) { return s.m_specular; },
                [](S& s, double v) { s.m_specular = v; }),
            CloudformNumber<S>(
                IDC_CLOUDFORM_TEXTURE, [](S& s) { return s.m_texture; },
                [](S& s, double v) { s.m_texture = v; }),
            CloudformNumber<S>(
                IDC_CLOUDFORM_BORDER_BLUR, [](S& s) { return s.m_border_blur; },
                [](S& s, double v) { s.m_border_blur = v; }),
        };
        // A colour can't travel as one double, so this binding fills the colour accessors instead
        // of get and set, converting between the dialog's RGB_Color and the shader's GFColor.
        PageBinding colour;
        colour.controlId = IDC_CLOUDFORM_COLOR;
        colour.getColour = [](GObject& o) { return RGB_Color(CloudformObject<S>(o).m_color); };
        colour.setColour = [](GObject& o, const RGB_Color& c)
        { CloudformObject<S>(o).m_color = GFColor(c); };
        list.push_back(colour);
        return list;
    }();
    return b;
}

// ---------------------------------------------------------------- contents

G_IMPLEMENT_META(G3DCloudContentsBlowingHandler, GEditorHandler, &g_hCloudformModule)

void G3DCloudContentsBlowingHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<CloudContents>(object));
}

unsigned G3DCloudContentsBlowingHandler::get_menu_idr()
{
    return IDR_CLOUDFORM_DRIFT_MENU;
}

int G3DCloudContentsBlowingHandler::turn_off(int mode)
{
    // The edited object is the contents, but the drift flag lives in its prototype cloud. Missing
    // contents and a missing prototype both end in the answer 1, the same as a cloud at rest.
    auto* contents = g_cast<CloudContents>(get_object());
    G3DCloud* cloud = contents ? contents->prototype() : nullptr;
    if (!cloud)
        return 1;
    if (mode == 0)
        cloud->m_drift = !cloud->m_drift;
    return cloud->m_drift ? 0 : 1;
}

const PageTable& G3DCloudContentsBlowingHandler::page_table() const
{
    return CloudsDriftPage::Table();
}

const std::vector<PageBinding>& G3DCloudContentsBlowingHandler::bindings() const
{
    using C = CloudContents;
    // The azimuth belongs to the prototype, the two velocities to the contents. The angle passes
    // through unchanged in radians because CloudsDriftPage already converts it in its field table;
    // converting again would turn 90 degrees into about 0.027 radians.
    static const std::vector<PageBinding> b = {
        // Without a prototype there is no azimuth to show or keep.
        CloudformNumber<C>(
            IDC_CLOUDFORM_AZIMUTH,
            [](C& c) { return c.prototype() ? c.prototype()->m_azimuth : 0.0; },
            [](C& c, double v)
            {
                // Without a prototype the typed azimuth is dropped, while the velocities are still
                // stored.
                if (c.prototype())
                    c.prototype()->set_drift_azimuth(v);
            }),
        CloudformNumber<C>(
            IDC_CLOUDFORM_MIN_VELOCITY, [](C& c) { return c.m_min_velocity; },
            [](C& c, double v) { c.m_min_velocity = v; }),
        CloudformNumber<C>(
            IDC_CLOUDFORM_MAX_VELOCITY, [](C& c) { return c.m_max_velocity; },
            [](C& c, double v) { c.m_max_velocity = v; }),
    };
    return b;
}

G_IMPLEMENT_META(CloudContentsEditorHandler, ContentsEditorHandler, &g_hCloudformModule)
G_IMPLEMENT_META(CloudsArrayEditorHandler, CloudContentsEditorHandler, &g_hCloudformModule)
G_IMPLEMENT_META(CloudsClustersEditorHandler, CloudContentsEditorHandler, &g_hCloudformModule)

void CloudContentsEditorHandler::set_object(GObject* object)
{
    // Goes straight to the root handler class, past ContentsEditorHandler, and stores null for
    // anything that is not a CloudContents.
    GEditorHandler::set_object(g_cast<CloudContents>(object));
}

void CloudContentsEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* contents = g_cast<CloudContents>(get_object());
    if (G3DCloud* cloud = contents ? contents->prototype() : nullptr)
    {
        Shader* root = cloud->get_shaders();
        // A root with children stands for a list, and its first child is edited; a root without
        // children is edited itself. No shader, or no handler for its class, simply means one
        // entry fewer in the tree.
        Shader* shader = root && root->getCount() > 0 ? root->at(0) : root;
        if (shader)
            if (GEditorHandler* handler = GEditorHandler::CreateEditorHandlerFor(shader))
                children.insert(handler);
        auto* options = new G3DCloudHandler;
        // The options handler accepts only a G3DCloud, so it is given the prototype here; the
        // contents object would fail its cast and leave it empty.
        options->set_object(cloud);
        children.insert(options);
    }
    // Added even without a prototype, as the velocity range is kept in the contents.
    children.insert(new G3DCloudContentsBlowingHandler);
}

void CloudsArrayEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // Inserted before the common children, so the placement of the clouds precedes the shader,
    // options and drift entries.
    children.insert(new ScattererHandler);
    CloudContentsEditorHandler::collect_subnodes(children);
}

void CloudsClustersEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // Differs from the array version only in this first entry, which edits clusters instead of a
    // scatterer.
    children.insert(new ObjectsClustersHandler);
    CloudContentsEditorHandler::collect_subnodes(children);
}

namespace
{
// Constructed when the module loads, these objects pair each handler's meta class with the class
// it edits. A new contents type that needs extra tree entries takes its own handler and a
// registrator here, as the array and cluster types do.
const GEditorRegistrator kCloudEditor(&G3DCloudEditorHandler::gMetaClass_, &G3DCloud::gMetaClass_);
const GEditorRegistrator kCloudContentsEditor(&CloudContentsEditorHandler::gMetaClass_,
                                              &CloudContents::gMetaClass_);
const GEditorRegistrator kCloudsArrayEditor(&CloudsArrayEditorHandler::gMetaClass_,
                                            &CloudsArrayContents::gMetaClass_);
const GEditorRegistrator kCloudsClustersEditor(&CloudsClustersEditorHandler::gMetaClass_,
                                               &CloudsClustersContents::gMetaClass_);
const GEditorRegistrator kCloudsShaderEditor(&CloudsShaderEditorHandler::gMetaClass_,
                                             &CloudsShader::gMetaClass_);
} // namespace
