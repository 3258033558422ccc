// The application framework with windows: everything of afx.h, windows,
// drawing, controls and dialogs.
//
// `platform/mfc/` is our MFC subset, built into MRV_PLATFORM on top of the window layer: `afx.h`
// (non-window classes: `CObject` and `CRuntimeClass`, `CString`, geometry, exceptions,
// `CFile`/`CArchive`, sync objects) and `afxwin.h` (everything). `CWnd` objects are bound to window
// handles through per-thread maps and receive messages through one window procedure that walks the
// message maps (`BEGIN_MESSAGE_MAP` … with typed handlers, command and notification ranges,
// reflection back to controls).
//
// `CWnd` is split by concern: `afxwnd.cpp` (the maps, the procedure, creation, message processing,
// modal loops), `afxwndops.cpp` (operations and dialog data), `afxwndhandlers.cpp` (base handlers),
// `afxthunks.cpp` (thunks of cracked messages), `afxmenu.cpp` (menu objects and their own
// per-thread maps) and `afxcmdui.cpp` (command update and the steps of the loop). Commands route
// through `OnCmdMsg` from a window (a dialog passes them on to its thread, a frame window to the
// application object) to the application object; `CCmdUI` passes update requests along the same
// path.
//
// `CFrameWnd` loads its menu, accelerators and title by resource id, translates its accelerators
// for its windows (dialogs of the framework offer keys to their frames first) and runs help: F1
// asks the focused window and its parents for a help context (`WM_COMMANDHELP`), Shift+F1 mode asks
// the window under a click (`WM_HELPHITTEST`); both end in the application's `WinHelp`. A window
// made while another is being made (controls made in a dialog's `OnInitDialog`) is attached by the
// newest creation hook, which never chains back into an older one. `CWinApp`/`CWinThread` own the
// message loop with `OnIdle` counts and `WM_KICKIDLE`, profile settings (the registry) and the
// recent-file list.
//
// `CDialog` runs modal loops over dialog templates from the module chain, with DDX/DDV exchange.
// `CCheckListBox` (`afxctrl.h`) is an owner-drawn list box with a check box per line (drawn by
// `MrvDrawCheckBox`, as buttons draw theirs); its window procedure keeps the checks in step with
// the lines, and a click on a box or the space bar changes an automatic check and sends
// `CLBN_CHKCHANGE`. Extension modules chain their resources after the program's, as on the original
// platform.
//
// Left out for now: dragging bars with the mouse (no dock context; bars move by double clicks and
// calls), the splitters' shared scroll bars, split boxes and keyboard splitting (and the tracker
// shows only over the bars, not over the panes), tree views' horizontal scrolling, the list view's
// header as a control of its own and its column dragging, tracking tips (TTF_TRACK), tool-bar
// customisation, image-list drag images and merging, drag cursors and drop-source feedback
// (`COleDropSource`), the colour dialog's own layout without a template, its painted spectrum and
// luminosity bar, custom colours and hook procedure. Of MDI: a maximised child's buttons in the
// frame's menu bar, "More Windows..." beyond nine children, icons of minimised children (they keep
// their frame, shrunk), and moving or sizing by the keyboard (`SC_MOVE` from the menu follows the
// mouse from where it is).
#pragma once

#include "platform/mfc/afx.h"
#include "platform/mfc/afxcmdline.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxdlg.h"
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/afxdoc.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxwnd.h"
