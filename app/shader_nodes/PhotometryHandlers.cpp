/*
 * Connects three shader classes to the property editor: registrators pair each shader's meta-class
 * with the handler that edits it. The photometry handler works by hand, copying values between
 * page members and shader in set_data and get_data. The amplitude pages are driven by data
 * instead: a PageTable lists the controls, and PageBinding entries say how each value is read,
 * written and tied to a track. The bump and picture-profile node handlers create the amplitude
 * handlers as children and pass on their own object. Their set_object methods turn an object of
 * the wrong class into null, which the photometry methods test before they touch anything.
 */
#include "app/shader_nodes/PhotometryHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "base/GString.h"
#include "scene3d/shaders/BumpShaders.h"
#include "scene3d/shaders/PictureProfileShader.h"
#include "scene3d/shaders/StockShaders.h"

// The second name is the parent that cast_to_ follows, and it need not be the C++ base:
// PhotometryEditorHandler derives from ShaderEditorHandler but names GEditorHandler here. Changing
// a parent changes which casts succeed.
G_IMPLEMENT_META(PhotometryEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(BumpingAmplitudeEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(BumpingEditorHandler, TextureEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(PictureProfileShaderHandler, ShaderPropertyEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(PictureProfileAmplitudeHandler, ShaderPropertyEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(PictureProfileHandler, TextureEditorHandler, &g_hAppModule)

namespace
{
// Namespace-scope objects, so the pairs are registered during static initialisation. Only the
// handlers of whole shader nodes appear here; the two amplitude handlers with tracks are created
// in collect_subnodes.
const GEditorRegistrator gPhotometryEditor(&PhotometryEditorHandler::gMetaClass_,
                                           &PhongPhotometricShader::gMetaClass_);
const GEditorRegistrator gBumpingEditor(&BumpingEditorHandler::gMetaClass_,
                                        &AdvancedBumpingShader::gMetaClass_);
const GEditorRegistrator gPictureProfileEditor(&PictureProfileHandler::gMetaClass_,
                                               &PictureProfileShader::gMetaClass_);

constexpr const char* kPhongPicture = "PhongPhotometry.bmp";
// The largest finite float. It bounds the surface and normal curves on both sides, as those
// amplitudes have no limits on the page and are stored through float setters.
constexpr double kProfileLargest = 3.4028235e38;

/// The fixed-border bits of a picture-profile shader.
enum ProfileBorder : uint8_t
{
    // One bit for each border, so that any combination fits in a byte: bottom and left fixed give
    // 1 + 4 = 5.
    kProfileBottom = 1,
    kProfileTop = 2,
    kProfileLeft = 4,
    kProfileRight = 8
};

const PageTable kBumpingAmplitudeTable{"BumpingAmplitudePEPage",
                                       IDD_BUMPING_AMPLITUDE_PAGE,
                                       {{PageField::Number, IDC_BUMP_AMPLITUDE}},
                                       {}};

// The same ten control ids appear in ProfileBindings, in another order; a control added here needs
// a binding there to reach the shader.
const PageTable kPictureProfileTable{"PictureProfileAmplitudePEPage",
                                     IDD_PICTURE_PROFILE_PAGE,
                                     {{PageField::Check, IDC_PP_BOTTOM},
                                      {PageField::Check, IDC_PP_LEFT},
                                      {PageField::Check, IDC_PP_RIGHT},
                                      {PageField::Check, IDC_PP_TOP},
                                      {PageField::Number, IDC_PP_BOTTOM_DISTANCE, 0.0, 1.0},
                                      {PageField::Number, IDC_PP_LEFT_DISTANCE, 0.0, 1.0},
                                      {PageField::Number, IDC_PP_RIGHT_DISTANCE, 0.0, 1.0},
                                      {PageField::Number, IDC_PP_TOP_DISTANCE, 0.0, 1.0},
                                      {PageField::Number, IDC_PP_NORMAL},
                                      {PageField::Number, IDC_PP_SURFACE}},
                                     {}};

// Both checks follow the transfer of the same control at once, because MFC gives the focus to the
// control exchanged last when a check fails. On saving, 1200 against a max of 1000 fails and ends
// the exchange.
void PhongNumberExchange(CDataExchange* dx, int id, GNumEditCtrl& edit, double& value, double max)
{
    DDX_Double(dx, id, value);
    DDV_MinMaxNumEdit(dx, edit, 0, max);
    DDV_MinMaxDouble(dx, value, 0, max);
}

GString PhotometryString(unsigned id)
{
    GString text;
    text.loadString(g_hAppModule, id);
    return text;
}

// Both picture-profile handlers share one TableObjectHandler base, so the Edited of either serves
// the bindings of both. It returns a reference: callers have no null to test and must pass a
// picture-profile shader.
PictureProfileShader& ProfileOf(GObject& object)
{
    return PictureProfileAmplitudeHandler::Edited(object);
}

/// A value of the profile with its track (none when `track` is null).
PageBinding ProfileValue(unsigned id, float (PictureProfileShader::*get)() const,
                         void (PictureProfileShader::*set)(float),
                         GDoubleAnimationTrack& (PictureProfileShader::*track)())
{
    // The lambdas capture the member pointers by value, as they are called long after this
    // function has returned.
    PageBinding b{id};
    b.get = [get](GObject& o) { return double((ProfileOf(o).*get)()); };
    // The page works in double and the shader in float, so a typed 0.1 is read back as about
    // 0.100000001.
    b.set = [set](GObject& o, double v) { (ProfileOf(o).*set)(float(v)); };
    // Without a track accessor b.track stays unset, which is how the page without tracks is made.
    if (track)
        b.track = [track](GObject& o) -> GAnimationTrack* { return &(ProfileOf(o).*track)(); };
    return b;
}

/// A fixed-border switch. The bottom one comes first and starts the byte
/// afresh, so bits the byte held before are not kept.
PageBinding ProfileBorderSwitch(unsigned id, uint8_t bit)
{
    PageBinding b{id};
    // A binding carries its value as a double, so a set bit is given as 1.0 and a clear one as
    // 0.0.
    b.get = [bit](GObject& o) { return (ProfileOf(o).get_border_fades() & bit) ? 1.0 : 0.0; };
    b.set = [bit](GObject& o, double v)
    {
        PictureProfileShader& shader = ProfileOf(o);
        // Relies on the setters running in list order, bottom first. With the byte at 12 and only
        // bottom and top checked, bottom gives 0 | 1 = 1, top gives 1 | 2 = 3, and left and right
        // clear bits that are already clear, leaving 3. If bottom ran last it would wipe the other
        // three.
        const uint8_t before = bit == kProfileBottom ? uint8_t(0) : shader.get_border_fades();
        shader.set_border_fades(uint8_t(v != 0.0 ? before | bit : before & ~bit));
    };
    return b;
}

/// The page's bindings, with or without the tracks.
std::vector<PageBinding> ProfileBindings(bool tracks)
{
    using P = PictureProfileShader;
    // Passes the accessor through or replaces it with null, so that one list serves both handlers.
    const auto t = [tracks](GDoubleAnimationTrack& (P::*track)())
    { return tracks ? track : nullptr; };
    // The bottom switch must stay ahead of the other three, as its setter restarts the byte.
    // Bottom and top go with delta_s0 and delta_s1, left and right with delta_t0 and delta_t1; the
    // curves of PictureProfileAmplitudeHandler use the same pairing.
    return {
        ProfileBorderSwitch(IDC_PP_BOTTOM, kProfileBottom),
        ProfileBorderSwitch(IDC_PP_TOP, kProfileTop),
        ProfileBorderSwitch(IDC_PP_LEFT, kProfileLeft),
        ProfileBorderSwitch(IDC_PP_RIGHT, kProfileRight),
        ProfileValue(IDC_PP_SURFACE, &P::get_amplitude, &P::set_amplitude, t(&P::amplitude_track)),
        ProfileValue(IDC_PP_NORMAL, &P::get_normal_amplitude, &P::set_normal_amplitude,
                     t(&P::normal_amplitude_track)),
        ProfileValue(IDC_PP_TOP_DISTANCE, &P::get_delta_s1, &P::set_delta_s1,
                     t(&P::delta_s1_track)),
        ProfileValue(IDC_PP_RIGHT_DISTANCE, &P::get_delta_t1, &P::set_delta_t1,
                     t(&P::delta_t1_track)),
        ProfileValue(IDC_PP_LEFT_DISTANCE, &P::get_delta_t0, &P::set_delta_t0,
                     t(&P::delta_t0_track)),
        ProfileValue(IDC_PP_BOTTOM_DISTANCE, &P::get_delta_s0, &P::set_delta_s0,
                     t(&P::delta_s0_track))};
}
} // namespace

MRV_IMPLEMENT_TABLE_PAGE(BumpingAmplitudePEPage, kBumpingAmplitudeTable)
MRV_IMPLEMENT_TABLE_PAGE(PictureProfileAmplitudePEPage, kPictureProfileTable)

// ---------------------------------------------------------------- photometry page

PhotometryPEPage::PhotometryPEPage(CWnd* parent, double mostPower)
    : PEPage(IDD_PHONG_PHOTOMETRY_PAGE, parent), m_mostPower(mostPower)
{
    // Only the name is set here; the control has no window until DoDataExchange attaches it.
    m_picture.setName(kPhongPicture);
}

// Maps a control id to the edit member, which the page keeps owning. Null for any other id;
// DoDataExchange and map_controls_to_tracks dereference the result untested, so an id added there
// needs a case here.
GNumEditCtrl* PhotometryPEPage::edit(int id)
{
    switch (id)
    {
    case IDC_PHONG_AMBIENT:
        return &m_ambientEdit;
    case IDC_PHONG_DIFFUSE:
        return &m_diffuseEdit;
    case IDC_PHONG_SPECULAR:
        return &m_specularEdit;
    case IDC_PHONG_POWER:
        return &m_powerEdit;
    default:
        return nullptr;
    }
}

void PhotometryPEPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // The controls are attached on the first exchange only, and before the numbers, since the
    // range check below is handed the edit objects.
    if (!m_bound)
    {
        DDX_Control(dx, IDC_PHONG_PICTURE, m_picture);
        for (int id : {IDC_PHONG_SPECULAR, IDC_PHONG_POWER, IDC_PHONG_DIFFUSE, IDC_PHONG_AMBIENT})
            DDX_Control(dx, id, *edit(id));
        m_bound = true;
    }
    PhongNumberExchange(dx, IDC_PHONG_AMBIENT, m_ambientEdit, m_ambient, kMostFactor);
    PhongNumberExchange(dx, IDC_PHONG_DIFFUSE, m_diffuseEdit, m_diffuse, kMostFactor);
    // The power alone has a bound chosen at construction; get_editor leaves it at the default,
    // 1000.
    PhongNumberExchange(dx, IDC_PHONG_POWER, m_powerEdit, m_power, m_mostPower);
    PhongNumberExchange(dx, IDC_PHONG_SPECULAR, m_specularEdit, m_specular, kMostFactor);
}

// ---------------------------------------------------------------- photometry handler

void PhotometryEditorHandler::set_object(GObject* object)
{
    // An object of another class is stored as null, so HandledObject later fails and the other
    // methods leave early.
    GEditorHandler::set_object(g_cast<PhongPhotometricShader>(object) ? object : nullptr);
}

PEPage* PhotometryEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new PhotometryPEPage(parent);
    if (!page->Create(IDD_PHONG_PHOTOMETRY_PAGE, parent))
    {
        // Nobody else has the pointer yet, so a page whose window could not be made is deleted
        // here. On success it passes to the caller.
        delete page;
        return nullptr;
    }
    return page;
}

void PhotometryEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<PhotometryPEPage*>(&base);
    auto* shader = HandledObject<PhongPhotometricShader>(*this);
    if (!page || !shader)
        return;
    page->m_ambient = shader->get_ka();
    page->m_diffuse = shader->get_kd();
    page->m_specular = shader->get_ks();
    page->m_power = shader->get_n();
    // Called last, once the members hold the shader's values; get_data goes the other way and
    // calls the base before it reads them.
    GEditorHandler::set_data(base);
}

int PhotometryEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<PhotometryPEPage*>(&base);
    auto* shader = HandledObject<PhongPhotometricShader>(*this);
    // The base call runs only for a matching page and shader. When it refuses the entries, no
    // setter below is reached and the shader keeps all four old values.
    if (!page || !shader || !GEditorHandler::get_data(base))
        return 0;
    shader->set_ka(float(page->m_ambient));
    shader->set_kd(float(page->m_diffuse));
    shader->set_ks(float(page->m_specular));
    shader->set_n(float(page->m_power));
    return 1;
}

void PhotometryEditorHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<PhotometryPEPage*>(&base);
    auto* shader = HandledObject<PhongPhotometricShader>(*this);
    if (!page || !shader)
        return;
    // Dereferenced without a test because edit() has a case for each of these four ids.
    page->wnd_track_pair(*page->edit(IDC_PHONG_AMBIENT), shader->ka_track());
    page->wnd_track_pair(*page->edit(IDC_PHONG_DIFFUSE), shader->kd_track());
    page->wnd_track_pair(*page->edit(IDC_PHONG_SPECULAR), shader->ks_track());
    page->wnd_track_pair(*page->edit(IDC_PHONG_POWER), shader->n_track());
}

void PhotometryEditorHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* shader = HandledObject<PhongPhotometricShader>(*this);
    if (!tracks || !shader)
        return;
    const struct
    {
        // A reference, so that the address taken in the loop is that of the shader's own track and
        // outlives this local array.
        GAnimationTrack& track;
        unsigned name;
    } items[] = {{shader->ka_track(), IDS_CURVE_AMBIENT},
                 {shader->kd_track(), IDS_CURVE_DIFFUSE},
                 {shader->ks_track(), IDS_CURVE_SPECULAR},
                 {shader->n_track(), IDS_CURVE_POWER}};
    // Each curve gets a divider of its own, since the item owns it. All four run from 0 to 1000,
    // the power included, whatever bound a page was given.
    for (const auto& item : items)
        tracks->append(new TrackServiceItem(
            &item.track, new DoubleTrackDivider(0.0, PhotometryPEPage::kMostFactor, 1.0, 0.0),
            PhotometryString(item.name), GCurveEditor::getDColor()));
}

// ---------------------------------------------------------------- bumping

const PageTable& BumpingAmplitudeEditorHandler::page_table() const
{
    return BumpingAmplitudePEPage::Table();
}

const std::vector<PageBinding>& BumpingAmplitudeEditorHandler::bindings() const
{
    // Built on the first call and shared by all handlers of this class. That works because the
    // lambdas capture nothing and receive the edited object as an argument.
    static const std::vector<PageBinding> list = []
    {
        PageBinding b{IDC_BUMP_AMPLITUDE};
        b.get = [](GObject& o) { return Edited(o).get_bump_value(); };
        b.set = [](GObject& o, double v) { Edited(o).set_bump_value(v); };
        b.track = [](GObject& o) -> GAnimationTrack* { return &Edited(o).bump_value_track(); };
        return std::vector<PageBinding>{b};
    }();
    return list;
}

std::vector<PageCurve> BumpingAmplitudeEditorHandler::curves() const
{
    // The curve spans 0 to 1 although the page field has no limits, so an amplitude of 2.5 can be
    // typed but lies beyond the span. The divider comes from a function, so every call makes a new
    // one.
    return {{[](GObject& o) -> GAnimationTrack* { return &Edited(o).bump_value_track(); },
             [] { return new DoubleTrackDivider(0.0, 1.0, 1.0, 0.0); }, IDS_CURVE_AMPLITUDE, 0,
             GCurveEditor::getDColor()}};
}

PEPage* BumpingEditorHandler::get_editor(CWnd* parent)
{
    return MakePicturePage(parent, false);
}

void BumpingEditorHandler::set_object(GObject* object)
{
    // Calls GEditorHandler directly, past the immediate base TextureEditorHandler. g_cast yields
    // null for an object that is not an AdvancedBumpingShader.
    GEditorHandler::set_object(g_cast<AdvancedBumpingShader>(object));
}

void BumpingEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The base goes first so that its children stand ahead of the amplitude.
    TextureEditorHandler::collect_subnodes(children);
    auto* amplitude = new BumpingAmplitudeEditorHandler;
    // The child edits the same shader as this node, not a copy, and receives it before it joins
    // the collection.
    amplitude->set_object(get_object());
    children.insert(amplitude);
}

// ---------------------------------------------------------------- picture profile

const PageTable& PictureProfileShaderHandler::page_table() const
{
    return PictureProfileAmplitudePEPage::Table();
}

const std::vector<PageBinding>& PictureProfileShaderHandler::bindings() const
{
    // A list separate from that of PictureProfileAmplitudeHandler: each static is built once, with
    // its own choice about tracks.
    static const std::vector<PageBinding> list = ProfileBindings(false);
    return list;
}

std::vector<PageCurve> PictureProfileShaderHandler::curves() const
{
    // No curves, in keeping with bindings that carry no tracks.
    return {};
}

const PageTable& PictureProfileAmplitudeHandler::page_table() const
{
    return PictureProfileAmplitudePEPage::Table();
}

const std::vector<PageBinding>& PictureProfileAmplitudeHandler::bindings() const
{
    static const std::vector<PageBinding> list = ProfileBindings(true);
    return list;
}

std::vector<PageCurve> PictureProfileAmplitudeHandler::curves() const
{
    using P = PictureProfileShader;
    const RGB_Color colour = GCurveEditor::getDColor();
    // Builds one PageCurve from a track accessor and its limits. The inner lambdas copy what they
    // capture, because the returned curve outlives this call.
    const auto curve =
        [colour](GDoubleAnimationTrack& (P::*track)(), double low, double high, unsigned name)
    {
        return PageCurve{
            [track](GObject& o) -> GAnimationTrack* { return &(ProfileOf(o).*track)(); },
            [low, high] { return new DoubleTrackDivider(low, high, 1.0, 0.0); }, name, 0, colour};
    };
    // The four distances have the same 0 to 1 range as their page fields; the two amplitudes take
    // the whole float range, as their fields are unlimited.
    return {curve(&P::amplitude_track, -kProfileLargest, kProfileLargest, IDS_CURVE_SURFACE),
            curve(&P::normal_amplitude_track, -kProfileLargest, kProfileLargest, IDS_CURVE_NORMAL),
            curve(&P::delta_s0_track, 0.0, 1.0, IDS_CURVE_BOTTOM),
            curve(&P::delta_s1_track, 0.0, 1.0, IDS_CURVE_TOP),
            curve(&P::delta_t0_track, 0.0, 1.0, IDS_CURVE_LEFT),
            curve(&P::delta_t1_track, 0.0, 1.0, IDS_CURVE_RIGHT)};
}

PEPage* PictureProfileHandler::get_editor(CWnd* parent)
{
    return MakePicturePage(parent, false);
}

void PictureProfileHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<PictureProfileShader>(object));
}

void PictureProfileHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    TextureEditorHandler::collect_subnodes(children);
    // The variant with tracks is used here, so the amplitudes under a shader node can be animated.
    auto* amplitude = new PictureProfileAmplitudeHandler;
    amplitude->set_object(get_object());
    children.insert(amplitude);
}
