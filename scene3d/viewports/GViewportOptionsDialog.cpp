/*
 * Edits a copy of a view port's switches and resolution. The constructor reads the port into the
 * members, DoDataExchange moves them to and from the controls, and OnOK writes them back once the
 * input passes, so cancelling leaves the port as it was.
 */
#include "scene3d/viewports/GViewportOptionsDialog.h"

#include "scene3d/G3D_Object.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/viewports/WorldViewPort.h"

GViewportOptionsDialog::GViewportOptionsDialog(WorldViewPort* port, CWnd* parent)
    : CDialog(UINT(IDD_VIEWPORT_OPTIONS), parent), m_port(port)
{
    if (!port)
        return;
    m_width = UINT(port->get_resolution().x);
    m_height = UINT(port->get_resolution().y);
    m_disabled = port->viewport_disabled();
    m_axes = port->draw_axes();
    m_grid = port->draw_grid();
    m_map = port->draw_background_map();
    m_wasLocked = port->resolution_locked();
}

void GViewportOptionsDialog::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_WVP_DISABLED, m_disabled);
    DDX_Check(dx, IDC_WVP_DRAW_AXES, m_axes);
    DDX_Check(dx, IDC_WVP_DRAW_GRID, m_grid);
    DDX_Check(dx, IDC_WVP_DRAW_MAP, m_map);
    DDX_Text(dx, IDC_WVP_WIDTH, m_width);
    // Must directly follow the DDX_Text of its edit box, because a failed check puts the focus on
    // the control exchanged last. 5 and 20000 pass, 4 does not.
    DDV_MinMaxUInt(dx, m_width, 5, 20000);
    DDX_Text(dx, IDC_WVP_HEIGHT, m_height);
    DDV_MinMaxUInt(dx, m_height, 5, 20000);
}

BOOL GViewportOptionsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_wasLocked)
        for (int id : {IDC_WVP_WIDTH, IDC_WVP_HEIGHT})
            if (CWnd* edit = GetDlgItem(id))
                edit->EnableWindow(FALSE);
    return TRUE;
}

void GViewportOptionsDialog::OnOK()
{
    // A failed exchange or range check keeps the dialog open with the port untouched.
    if (!UpdateData(TRUE))
        return;
    if (m_port)
    {
        // Compared before the setters run; afterwards both sides would be equal. A new resolution
        // alone does not count as a change here.
        const bool changed = bool(m_disabled) != m_port->viewport_disabled() ||
                             bool(m_axes) != m_port->draw_axes() ||
                             bool(m_grid) != m_port->draw_grid() ||
                             bool(m_map) != m_port->draw_background_map();
        m_port->disable_viewport(m_disabled != 0);
        m_port->draw_axes(m_axes != 0);
        m_port->draw_grid(m_grid != 0);
        m_port->draw_background_map(m_map != 0);
        const GPoint size{int(m_width), int(m_height)};
        // The lock is asked again because the port may have been locked while the dialog was open.
        if (!m_wasLocked && !m_port->resolution_locked() && size != m_port->get_resolution())
            m_port->resize_viewport(size, true);
        // Modes up to the automatic-redraw level redraw at once; others
        // wait for the next rendering.
        if (changed && m_port->get_renderer_type() <= G3D_Object::WhatAutomaticRedraw())
            m_port->invalidate_scene();
    }
    EndDialog(IDOK);
}
