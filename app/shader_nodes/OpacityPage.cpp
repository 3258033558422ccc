/*
 * Edits a constant opacity shader as a percentage, either typed into a field or picked by clicking
 * a ramp picture, with a sample beside it. set_data multiplies the shader's opacity by 100 for the
 * page, and DoDataExchange moves it to the field and redraws the sample; get_data divides it back
 * into the shader. Typing passes through OnCommand, which reads the field and then refreshes the
 * page. A click on the ramp instead runs an undoable command that writes to the field, not to the
 * shader. All pages draw from one shared OpacityRamp.
 */
#include "app/shader_nodes/OpacityPage.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "gui/dialogs/GNumEdit.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxdlg.h"
#include "scene3d/shaders/StockShaders.h"

#include <cmath>

namespace
{
// This and the next constant must stay reciprocal: the page holds 0 to 100, the shader and
// compute_sample work with 0 to 1.
constexpr double kOpacityPercent = 100.0;
constexpr double kOpacityToUnit = 0.01;

// `weight` is the share of the pixel, the rest comes from `other`, whose channels are scaled from
// 0..1 to 0..255. A black pixel mixed with white at weight 0.4 gives 0 + 255 * 0.6 = 153.
RGB_Color OpacityMixedColour(const RGB_Color& pixel, double weight, const GFColor& other)
{
    auto mix = [&](unsigned char p, float o)
    {
        const double v = p * weight + double(o) * 255.0 * (1.0 - weight);
        // The clamp comes before the cast, as a weight outside 0..1 could otherwise give a value
        // that wraps around in an unsigned char.
        return (unsigned char)std::lround(std::fmin(std::fmax(v, 0.0), 255.0));
    };
    return RGB_Color(mix(pixel.red, other.red), mix(pixel.green, other.green),
                     mix(pixel.blue, other.blue));
}
} // namespace

// ---- OpacityRamp -----------------------------------------------------------------------------

OpacityRamp& OpacityRamp::Get()
{
    // One instance serves every page, so compute_sample for one page changes the picture another
    // page shows.
    static OpacityRamp ramp;
    return ramp;
}

// The reference can be written to. compute_sample reads the colour on each call, but the ramp
// picture is made once, so a new colour shows there only if set before the first build.
GFColor& OpacityRamp::RampColor()
{
    static GFColor colour(1.0f, 1.0f, 1.0f);
    return colour;
}

void OpacityRamp::build()
{
    // m_checker stands for all three pictures, which are made together on first use.
    if (m_checker)
        return;
    m_checker = std::make_unique<PixelMap>(kWidth, kHeight, PixelMap::RGB);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            // The parity of column plus row of the cell picks the colour: cells (0,0) and (1,1)
            // are black, (1,0) is white.
            const bool black = (x / kCellWidth + y / kCellHeight) % 2 == 0;
            m_checker->set_pixel(x, y, black ? RGB_Color(0, 0, 0) : RGB_Color(255, 255, 255));
        }
    m_ramp = std::make_unique<PixelMap>(*m_checker);
    // The checker's weight falls from 1 in the left column to 1 / kWidth in the last, 0.5 halfway.
    // OnLButtonDown uses the same direction: left is full opacity.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            m_ramp->set_pixel(x, y,
                              OpacityMixedColour(m_checker->get_pixel(x, y),
                                                 1.0 - double(x) / kWidth, RampColor()));
    m_sample = std::make_unique<PixelMap>(*m_checker);
}

PixelMap& OpacityRamp::checker_board()
{
    build();
    return *m_checker;
}

PixelMap& OpacityRamp::ramp()
{
    build();
    return *m_ramp;
}

PixelMap& OpacityRamp::sample()
{
    build();
    return *m_sample;
}

// Takes 0 to 1, not percent. It mixes from the untouched checker, never from the previous sample,
// so repeated calls do not add up.
void OpacityRamp::compute_sample(double opacity)
{
    build();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            m_sample->set_pixel(
                x, y, OpacityMixedColour(m_checker->get_pixel(x, y), opacity, RampColor()));
}

// ---- ConstantOpacityPEPage ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(ConstantOpacityPEPage, PEPage)

BEGIN_MESSAGE_MAP(ConstantOpacityPEPage, PEPage)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

ConstantOpacityPEPage::ConstantOpacityPEPage(CWnd* parent) : PEPage(IDD_CONST_OPACITY_PAGE, parent)
{
}

// The control members are detached first, because a CWnd destroyed while still attached destroys
// its window itself. Controls that were never bound have a null handle and are skipped.
ConstantOpacityPEPage::~ConstantOpacityPEPage()
{
    // The shared pictures stay: the views only show them.
    for (CWnd* control :
         {static_cast<CWnd*>(&m_edit), static_cast<CWnd*>(&m_ramp), static_cast<CWnd*>(&m_sample)})
        if (control->m_hWnd)
            control->UnsubclassWindow();
}

void ConstantOpacityPEPage::DoDataExchange(CDataExchange* dx)
{
    // Restores the flag on every way out, including the exception a failed validation throws. The
    // former value is put back rather than false, so a nested exchange does not clear the outer
    // one's flag.
    struct Exchanging
    {
        bool& flag;
        bool before;
        ~Exchanging() { flag = before; }
    } exchanging{m_exchanging, m_exchanging};
    m_exchanging = true;
    PEPage::DoDataExchange(dx);
    // The controls are subclassed in the first exchange only, whichever its direction; a second
    // DDX_Control would meet members already attached.
    if (!m_bound)
    {
        DDX_Control(dx, IDC_OPACITY_VALUE, m_edit);
        DDX_Control(dx, IDC_OPACITY_SAMPLE, m_sample);
        DDX_Control(dx, IDC_OPACITY_RAMP, m_ramp);
        m_ramp.set_draw_type(GPixelMapView::TopLeft);
        m_sample.set_draw_type(GPixelMapView::TopLeft);
        m_bound = true;
    }
    // The field is read into a local, so text that fails the range check leaves `opacity` at its
    // last valid value.
    GDouble shown(opacity);
    DDX_Double(dx, IDC_OPACITY_VALUE, shown);
    if (dx->m_bSaveAndValidate)
    {
        DDV_MinMaxDouble(dx, shown.get(), 0.0, kOpacityPercent);
        opacity = shown.get();
        return;
    }
    OpacityRamp& pictures = OpacityRamp::Get();
    // The ramp picture never changes once built, so it is set only once; the sample below is
    // redrawn in place and therefore needs Invalidate each time.
    if (m_ramp.map() != &pictures.ramp())
        m_ramp.set_map(&pictures.ramp(), false);
    pictures.compute_sample(opacity * kOpacityToUnit);
    m_sample.set_map(&pictures.sample(), false);
    m_sample.Invalidate();
}

BOOL ConstantOpacityPEPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Writing the field during an exchange can raise EN_CHANGE again; the flag keeps that from
    // starting another exchange. The sample is refreshed only if the text could be read and
    // validated.
    if (!m_exchanging && GetSafeHwnd() && LOWORD(wParam) == IDC_OPACITY_VALUE &&
        HIWORD(wParam) == EN_CHANGE && UpdateData(TRUE))
        UpdateData(FALSE);
    return PEPage::OnCommand(wParam, lParam);
}

void ConstantOpacityPEPage::OnLButtonDown(UINT flags, CPoint point)
{
    CRect ramp;
    if (m_ramp.GetSafeHwnd())
    {
        m_ramp.GetWindowRect(&ramp);
        ScreenToClient(&ramp);
    }
    // The width test guards the division below. Both edges count as inside, so exactly 100 and
    // exactly 0 percent can be picked.
    const bool onRamp = m_ramp.GetSafeHwnd() && ramp.Width() > 0 && point.x >= ramp.left &&
                        point.x <= ramp.right && point.y >= ramp.top && point.y <= ramp.bottom;
    if (!onRamp)
    {
        PEPage::OnLButtonDown(flags, point);
        return;
    }
    // With the ramp from 10 to 210, a click at 60 gives (1 - 50 / 200) * 100 = 75.
    const float chosen = float(
        (1.0 - double(point.x - ramp.left) / double(ramp.right - ramp.left)) * kOpacityPercent);
    // Both sides are compared as floats, the precision the command stores, so picking the current
    // value adds no undo step.
    if (chosen == float(opacity))
        return;
    // The control, its id and both values must be in place before Do() runs the command.
    auto* command = new ConstOpacityCtrlCommand;
    command->make_undo_data(&m_edit);
    command->set_control_id(IDC_OPACITY_VALUE);
    command->set_curr_opacity(chosen);
    command->set_prev_opacity(float(opacity));
    command->Do();
}

// ---- ConstOpacityCtrlCommand -------------------------------------------------------------------

APP_ACTION_IMPLEMENT(ConstOpacityCtrlCommand, GeneralControlCommand)

ConstOpacityCtrlCommand::ConstOpacityCtrlCommand() = default;

// The base is default-constructed, so its recorded state arrives only through copy_recorded.
ConstOpacityCtrlCommand::ConstOpacityCtrlCommand(const ConstOpacityCtrlCommand& other)
    : GeneralControlCommand(), m_curr(other.m_curr), m_prev(other.m_prev)
{
    copy_recorded(other);
}

ConstOpacityCtrlCommand& ConstOpacityCtrlCommand::operator=(const ConstOpacityCtrlCommand& other)
{
    if (this != &other)
        copy_recorded(other);
    m_curr = other.m_curr;
    m_prev = other.m_prev;
    return *this;
}

bool ConstOpacityCtrlCommand::set_opacity(float v)
{
    return put_into_control(
        [&](CWnd& control)
        {
            auto* setter =
                dynamic_cast<SetByCommandFlag*>(CWnd::FromHandlePermanent(control.m_hWnd));
            // The flag lets the control tell a command's write from typing. A control without a
            // permanent C++ object of that kind is written without it.
            if (setter)
                setter->set_by_command(true);
            GNumEdit::set_double(control, v);
            // Setting the text sends notifications, whose handlers may destroy the control; the
            // setter is touched again only while the window exists.
            if (setter && ::IsWindow(control.m_hWnd))
                setter->set_by_command(false);
            return true;
        });
}

bool ConstOpacityCtrlCommand::execute_command()
{
    return set_opacity(m_curr);
}

// Undo and redo write absolute values, not differences, so the result does not depend on what the
// field holds at the time.
bool ConstOpacityCtrlCommand::Undo()
{
    return set_opacity(m_prev);
}

bool ConstOpacityCtrlCommand::Redo()
{
    return set_opacity(m_curr);
}

// ---- ConstantOpacityEditorHandler --------------------------------------------------------------

G_IMPLEMENT_META(ConstantOpacityEditorHandler, GEditorHandler, &g_hAppModule)

ConstantOpacityShader* ConstantOpacityEditorHandler::shader() const
{
    return HandledObject<ConstantOpacityShader>(*this);
}

PEPage* ConstantOpacityEditorHandler::get_editor(CWnd* parent)
{
    auto* page = new ConstantOpacityPEPage(parent);
    // The caller gets either a page with its window or null; a page that failed to create one is
    // deleted here.
    if (!page->Create(IDD_CONST_OPACITY_PAGE, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

int ConstantOpacityEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<ConstantOpacityPEPage*>(&base);
    ConstantOpacityShader* object = shader();
    if (!page || !object || !GEditorHandler::get_data(base))
        return 0;
    // A page value of 40 is stored as 0.4. This is reached only after the base has accepted the
    // page's data.
    object->set_opacity(float(page->opacity * kOpacityToUnit));
    return 1;
}

void ConstantOpacityEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<ConstantOpacityPEPage*>(&base);
    ConstantOpacityShader* object = shader();
    if (!page || !object)
        return;
    // In the shader's precision: 0.4 shows as 40.
    page->opacity = double(object->get_opacity() * float(kOpacityPercent));
    GEditorHandler::set_data(base);
}

void ConstantOpacityEditorHandler::map_controls_to_tracks(PEPage& base)
{
    ConstantOpacityShader* object = shader();
    if (!object || !dynamic_cast<ConstantOpacityPEPage*>(&base))
        return;
    if (CWnd* edit = base.GetDlgItem(IDC_OPACITY_VALUE))
        if (CWnd* control = CWnd::FromHandlePermanent(edit->m_hWnd))
            base.wnd_track_pair(*control, object->opacity_track());
}

void ConstantOpacityEditorHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    ConstantOpacityShader* object = shader();
    if (!tracks || !object)
        return;
    CString name;
    name.LoadString(IDS_CURVE_OPACITY);
    // The scale of 100 shows a track value of 0.4 as 40, within the same 0 to 100 range the page
    // accepts.
    tracks->append(
        new TrackServiceItem(&object->opacity_track(),
                             new DoubleTrackDivider(0.0, kOpacityPercent, kOpacityPercent, 0.0),
                             GString((const char*)name), GCurveEditor::getDColor()));
}

// Any other kind of object is passed on as null, which the methods above meet as a null shader()
// and answer by doing nothing.
void ConstantOpacityEditorHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<ConstantOpacityShader>(object) ? object : nullptr);
}

namespace
{
const GEditorRegistrator gConstantOpacityRegistration(&ConstantOpacityEditorHandler::gMetaClass_,
                                                      &ConstantOpacityShader::gMetaClass_);
} // namespace
