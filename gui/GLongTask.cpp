#include "gui/GLongTask.h"

#include "platform/mfc/afxwin.h"

#include <algorithm>

GWaitCursor::GWaitCursor()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_nThreadID == ::GetCurrentThreadId())
    {
        app->BeginWaitCursor();
        m_shown = true;
    }
}

GWaitCursor::~GWaitCursor()
{
    if (!m_shown)
        return;
    if (CWinApp* app = AfxGetApp())
        app->EndWaitCursor();
}

int ProgressStep(double fraction, int count)
{
    return std::max(1, int(fraction * count));
}
