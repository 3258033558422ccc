// The plant commands' module as the application loads it: the plant its
// leaf page previews goes with the module, out of the preview window too.
// The application's scene of the command tests holds the preview window.
#include "app/commands/tests/CommandTestScene.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "base/GRTTIObject.h"
#include "platform/mfc/afxwin.h"
#include "platform/module.h"
#include "platform/program/Headless.h"
#include "platform/program/TestSupport.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

namespace
{
/// The leaf page's first number (Tx).
constexpr int kLeafTxField = 1477;

WorldViewPort* PreviewPort()
{
    GProjection* window = GEditorHandler::GetPreviewWnd(0);
    return window ? window->get_viewport() : nullptr;
}
} // namespace

using SproutgramModule = commandtest::SceneFixture;

TEST_F(SproutgramModule, ThePreviewedLeafPlantGoesWhenTheModuleUnloads)
{
    // The modules it needs are loaded first, so that their references bind
    // among themselves and not to it (else it could not unload).
    HMODULE script = LoadLibraryA(mrvtest::InProgramFolder("Growscript.mxm").c_str());
    ASSERT_NE(script, nullptr) << MrvGetLoadError();
    HMODULE module = LoadLibraryA(mrvtest::InProgramFolder("Sproutgram.mxm").c_str());
    ASSERT_NE(module, nullptr) << MrvGetLoadError();
    const GMetaClass* leaves = GMetaClass::FindByName("LSYSTEM_PARAMETER_HERMITLEAF");
    ASSERT_NE(leaves, nullptr);
    auto* handler = dynamic_cast<GEditorHandler*>(leaves->buildObject());
    ASSERT_NE(handler, nullptr);
    PEPage* page = handler->get_editor(main);
    ASSERT_NE(page, nullptr);
    // A typed number previews the sample leaf's plant.
    page->SetDlgItemText(kLeafTxField, "1");
    page->SendMessage(WM_COMMAND, MAKEWPARAM(kLeafTxField, EN_CHANGE),
                      LPARAM(page->GetDlgItem(kLeafTxField)->GetSafeHwnd()));
    WorldViewPort* port = PreviewPort();
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(port->rendering_list().getCount(), 1);
    const TGPointer<G3D_Object> plant(port->rendering_list().at(0));
    ASSERT_NE(plant.get(), nullptr);
    page->DestroyWindow();
    delete page;
    delete handler;

    FreeLibrary(module);
    EXPECT_EQ(GMetaClass::FindByName("LSYSTEM_PARAMETER_HERMITLEAF"), nullptr) << "unloaded";
    EXPECT_EQ(plant.get(), nullptr) << "the plant went with the module";
    EXPECT_EQ(port->rendering_list().getCount(), 0) << "and out of the preview";
    if (GProjection* window = GEditorHandler::GetPreviewWnd(0))
        window->DestroyWindow();
    FreeLibrary(script);
}
