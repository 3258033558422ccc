// Helpers around the framework: finding menus by command or text, asking
// whether a command is enabled, exchanges for GString and bool, and window
// placements in object streams.
#pragma once

#include "base/GString.h"
#include "base/pstream.h"
#include "platform/mfc/afxdlg.h"
#include "platform/mfc/afxwin.h"

/// GMfcFindSubMenuByName's answer when the text names a command item.
#define GMFC_COMMAND_ITEM ((HMENU)(UINT_PTR)0xFFFFFFFFu)

/// The menu (searched depth first through its popups) holding command id.
HMENU GMfcFindSubMenu(HMENU menu, unsigned id);
/// The popup whose item text is `text`; GMFC_COMMAND_ITEM when the text
/// belongs to a command item; null when nothing matches. Separators and
/// items without text are passed over.
HMENU GMfcFindSubMenuByName(HMENU menu, const char* text);
/// The menu below root that holds `menu` as a popup, and its position.
HMENU GMfcFindParentMenu(HMENU root, HMENU menu, unsigned& position);
/// Whether the command's update handlers (or a command handler) enable it;
/// nothing is shown.
bool GMfcCommandEnabled(CCmdTarget& target, unsigned id);

void DDX_Text(CDataExchange* dx, int controlId, GString& value);
void DDX_Bool(CDataExchange* dx, int controlId, bool& value);

opstream& operator<<(opstream& os, const WINDOWPLACEMENT& placement);
ipstream& operator>>(ipstream& is, WINDOWPLACEMENT& placement);
void GMfcSaveWindowPlacement(opstream& os, HWND window);
void GMfcLoadWindowPlacement(ipstream& is, HWND window);
