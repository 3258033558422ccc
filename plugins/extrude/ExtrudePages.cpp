/*
 * Carries the displacement shader's values between the shader and its page, and ties the two
 * number edits to their tracks. The page's members stand between the two: set_data fills them from
 * the shader before it calls the base handler, and get_data calls the base handler before it
 * copies them back. A refused entry therefore ends get_data before the shader is touched. The
 * node's handler hands its own object on to the amplitude child it adds.
 */
#include "plugins/extrude/ExtrudePages.h"

#include "plugins/extrude/ExtrudeModule.h"
#include "plugins/extrude/ExtrudeShader.h"

namespace
{
enum ExtrudePageIds : int
{
    IDD_EXTRUDE_PAGE = 101,
    IDC_EXTRUDE_DISP = 1000,
    IDC_EXTRUDE_ZERO = 1001,
    IDC_EXTRUDE_MODIFY_NORMAL = 1002,
    IDC_EXTRUDE_INVERT = 1003,
};
/// The zero level runs from black to white.
constexpr double kExtrudeZeroMin = 0.0, kExtrudeZeroMax = 1.0;
} // namespace

ExtrudeShaderPage::ExtrudeShaderPage(CWnd* parent) : PEPage(IDD_EXTRUDE_PAGE, parent) {}

void ExtrudeShaderPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_EXTRUDE_DISP, m_dispEdit);
    DDX_Control(dx, IDC_EXTRUDE_ZERO, m_zeroEdit);
    DDX_Text(dx, IDC_EXTRUDE_DISP, m_disp_value);
    DDX_Text(dx, IDC_EXTRUDE_ZERO, m_zero_shift);
    // The checks come straight after the zero level's DDX_Text, since MFC ties a failed check to
    // the control exchanged last. Both ends belong to the range: 1 passes, 1.5 is refused.
    DDV_MinMaxNumEdit(dx, m_zeroEdit, kExtrudeZeroMin, kExtrudeZeroMax);
    DDV_MinMaxDouble(dx, m_zero_shift, kExtrudeZeroMin, kExtrudeZeroMax);
    DDX_Check(dx, IDC_EXTRUDE_MODIFY_NORMAL, m_modify_normal);
    DDX_Check(dx, IDC_EXTRUDE_INVERT, m_white_as_zero);
}

PEPage* ExtrudeShaderHandler::get_editor(CWnd* parent)
{
    auto* page = new ExtrudeShaderPage(parent);
    if (!page->Create(g_hExtrudeModule, IDD_EXTRUDE_PAGE, parent))
    {
        // Nothing else holds the page when Create fails, so it is freed here and the caller gets
        // null.
        delete page;
        return nullptr;
    }
    return page;
}

int ExtrudeShaderHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<ExtrudeShaderPage*>(&page);
    auto* shader = HandledObject<ExtrudeShader>(*this);
    // The base call stands last, so it runs only for a matching page and object, and its refusal
    // returns before the first setter.
    if (!values || !shader || !GEditorHandler::get_data(page))
        return 0;
    shader->set_disp_value(values->m_disp_value);
    shader->set_zero_shift(values->m_zero_shift);
    shader->modify_normal(values->m_modify_normal != 0);
    // The flag's setter stores the bump value again, now with its sign.
    shader->white_as_zero(values->m_white_as_zero != 0);
    return 1;
}

void ExtrudeShaderHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<ExtrudeShaderPage*>(&page);
    if (auto* shader = HandledObject<ExtrudeShader>(*this); values && shader)
    {
        values->m_disp_value = shader->get_disp_value();
        values->m_zero_shift = shader->get_zero_shift();
        values->m_modify_normal = shader->modify_normal() ? 1 : 0;
        values->m_white_as_zero = shader->white_as_zero() ? 1 : 0;
    }
    GEditorHandler::set_data(page);
}

void ExtrudeShaderHandler::map_controls_to_tracks(PEPage& page)
{
    auto* values = dynamic_cast<ExtrudeShaderPage*>(&page);
    auto* shader = HandledObject<ExtrudeShader>(*this);
    // An edit without a window cannot be paired; DDX_Control attaches it during the page's data
    // exchange.
    if (!values || !shader || !values->disp_edit().GetSafeHwnd())
        return;
    page.wnd_track_pair(values->disp_edit(), shader->bump_value_track());
    page.wnd_track_pair(values->zero_edit(), shader->zero_shift_track());
}

void ExtrudeShaderHandler::set_object(GObject* object)
{
    if (g_cast<ExtrudeShader>(object))
        ShaderPropertyEditorHandler::set_object(object);
}

// ---------------------------------------------------------------- the shader's node

void ExtrudeMainHandler::set_object(GObject* object)
{
    // Another kind of object clears the node, whereas ExtrudeShaderHandler keeps the object it
    // had.
    GEditorHandler::set_object(g_cast<ExtrudeShader>(object));
}

void ExtrudeMainHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    TextureEditorHandler::collect_subnodes(children);
    auto* amplitude = new ExtrudeShaderHandler;
    amplitude->set_object(get_object());
    children.insert(amplitude);
}
