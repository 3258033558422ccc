// A plug-in's page on a host window of its own over the command tests'
// scene: the handler's page opened for an object and filled from it,
// numbers typed and read back, buttons clicked.
#pragma once

#include "app/commands/tests/CommandTestScene.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"

#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace pagetest
{
struct PageStage : commandtest::SceneFixture
{
    /// The host window, width x height at the screen's corner.
    PageStage(int width, int height)
    {
        EXPECT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                  nullptr, nullptr));
    }
    ~PageStage() override
    {
        page.reset();
        host.DestroyWindow();
    }
    /// The handler's page for the object, filled from it.
    PEPage* Open(GEditorHandler& handler, GObject* object)
    {
        handler.set_object(object);
        page.reset(handler.get_editor(&host));
        if (page)
            handler.set_data(*page);
        return page.get();
    }
    void Type(int id, const char* text) { page->SetDlgItemText(id, text); }
    /// The number the edit `id` shows.
    double Shown(int id)
    {
        CString text;
        page->GetDlgItemText(id, text);
        return std::atof(static_cast<const char*>(text));
    }
    void Click(int id)
    {
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                          LPARAM(page->GetDlgItem(id)->GetSafeHwnd()));
    }

    CWnd host;
    std::unique_ptr<PEPage> page;
};
} // namespace pagetest
