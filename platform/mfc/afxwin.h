// The application framework with windows: everything of afx.h, windows,
// drawing, controls and dialogs.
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
