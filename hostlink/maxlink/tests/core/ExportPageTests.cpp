// The page "Lights Export" driven by control messages: the lights it lists
// and selects, "Save to file" for lights alive and deleted, and the bias
// range; and the handler of mirrored cameras.
#include "hostlink/maxlink/MaxCameraHandler.h"
#include "hostlink/maxlink/MaxExportLights.h"
#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MaxLinkResource.h"
#include "hostlink/maxlink/MaxObjects.h"
#include "hostlink/maxlink/MrvMaxModule.h"
#include "hostlink/maxlink/ShadowMapFile.h"
#include "hostlink/maxlink/tests/core/MaxTestSupport.h"

#include "app/commands/tests/CommandTestScene.h"
#include "app/object_nodes/ExternalModifierHandlers.h"
#include "math/FMatrix.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// Fixes the map size at 4, so that the tests vary nothing but the label, the on state and the
// shadow casting.
UniformLightSource3D* Light(const char* label, bool on, bool shadow)
{
    return maxtest::MappedLight(label, 4, on, shadow);
}

using maxtest::DestroyLight;

// The handler makes the page and fills it from the interface object with set_data; get_data
// carries the controls back into the object. A test acts as the user between the two calls,
// changing controls and clicking buttons.
struct ExportPage : commandtest::SceneFixture
{
    // Never put into a document here, so the fixture owns it and destroys it itself.
    MRV_MAX::MaxInterfaceObject* face = new MRV_MAX::MaxInterfaceObject();
    MaxExportLightsHandler handler;
    // Null until Show has run, and the destructor allows for a test that never shows the page.
    MaxExportLightsPage* page = nullptr;
    mrvtest::ScratchFolder folder;

    ExportPage() { MrvMaxModule::StartModule(GetModuleHandleA(nullptr)); }
    ~ExportPage() override
    {
        // The window goes before its C++ object, both go before the interface object they edit,
        // and the module is stopped last.
        if (page)
            page->DestroyWindow();
        delete page;
        GStreamable::Destroy(face);
        MrvMaxModule::StopModule();
        // The hook is static and outlives the fixture. A test's lambda captures its locals by
        // reference, so a hook left in place would reach into a finished test.
        MaxExportLightsPage::gChoosePath = nullptr;
    }
    void Show()
    {
        // The object is set first, because get_editor and set_data work for the object the handler
        // holds.
        handler.set_object(face);
        page = dynamic_cast<MaxExportLightsPage*>(handler.get_editor(main));
        ASSERT_NE(page, nullptr);
        handler.set_data(*page);
    }
    void Click(int id)
    {
        // Sends the notification a pressed button gives its parent. SendMessage returns after the
        // page has dealt with it, so a test can check the outcome on the next line. The button's
        // own check mark is not changed by this.
        SendMessageA(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     LPARAM(page->GetDlgItem(id)->GetSafeHwnd()));
    }
    std::string Line(int i)
    {
        CString text;
        page->list().GetText(i, text);
        return LPCSTR(text);
    }
};

// Two of the four lights qualify for the list: Off is switched off and Dark casts no shadow. The
// page is then used with nothing selected, with one live and one dead light selected, and finally
// accepted.
TEST_F(ExportPage, ListsShadowCastingLightsAndSavesTheSelectedOnesOrSaysTheyAreDead)
{
    UniformLightSource3D* sun = Light("Sun", true, true);
    UniformLightSource3D* key = Light("Key", true, true);
    UniformLightSource3D* off = Light("Off", false, true);
    UniformLightSource3D* dark = Light("Dark", true, false);
    // Key alone is chosen before the page opens, so its row must come up selected and Sun's row
    // must not.
    face->add_export_light(static_cast<Projector_Manager*>(key));
    face->set_shadow_bias(1.0);
    Show();
    // Key is row 0 although Sun was made first; the selections by index below rest on this order.
    ASSERT_EQ(page->list().GetCount(), 2);
    EXPECT_EQ(Line(0), "Key");
    EXPECT_EQ(Line(1), "Sun");
    EXPECT_GT(page->list().GetSel(0), 0);
    EXPECT_EQ(page->list().GetSel(1), 0);

    std::vector<std::string> asked;
    // Takes the place of asking the user for a path. It notes each label it is asked about, which
    // later shows that no path was sought for the dead light.
    MaxExportLightsPage::gChoosePath = [&](const std::string& label)
    {
        asked.push_back(label);
        return folder.path() + "/" + label + ".shm";
    };
    {
        // A catcher of its own for this click, so that the texts compared are those of this click
        // alone.
        mrvtest::MessageBoxAnswer boxes;
        page->list().SetSel(0, FALSE);
        Click(IDC_MAX_SAVE_TO_FILE);
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{"There isn't any selected item"});
    }
    // Key goes while the page is open.
    page->list().SetSel(0, TRUE);
    // Both rows are selected before Key is destroyed, so the page still has a selected row whose
    // light no longer exists.
    page->list().SetSel(1, TRUE);
    DestroyLight(key);
    {
        mrvtest::MessageBoxAnswer boxes(IDOK);
        Click(IDC_MAX_SAVE_TO_FILE);
        const auto seen = boxes.boxes();
        // Two boxes for two selected rows: the first asks whether to save several maps and gets
        // OK, the second reports Key. Sun is saved without a box.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].caption, "Confirm saving multiple shadow maps");
        EXPECT_EQ(seen[1].text, "The light source: Keyis dead.");
    }
    EXPECT_EQ(asked, std::vector<std::string>{"Sun"});
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/Sun.shm"));

    // Accepted: the dead light is dropped, the live one kept.
    page->CheckDlgButton(IDC_MAX_EXPORT_CHECK, BST_CHECKED);
    EXPECT_EQ(handler.get_data(*page), 1);
    EXPECT_TRUE(face->export_switch());
    ASSERT_EQ(face->export_light_list().size(), 1u);
    EXPECT_TRUE(face->is_export_light(sun));
    // Key is left out because it was destroyed above; a second destruction would act on a freed
    // object.
    for (UniformLightSource3D* l : {sun, off, dark})
        DestroyLight(l);
}

// The two refused texts lie on either side of the range: 12 is above it and -1 below. Each must
// leave the object's bias at the 1.0 it began with and show at least one box. Then 10 is accepted,
// so the upper limit itself belongs to the range.
TEST_F(ExportPage, ABiasBeyondTenIsRefused)
{
    Show();
    for (const char* text : {"12", "-1"})
    {
        mrvtest::MessageBoxAnswer boxes;
        page->SetDlgItemText(IDC_MAX_SHADOW_BIAS, text);
        EXPECT_EQ(handler.get_data(*page), 0) << text;
        EXPECT_EQ(face->shadow_bias(), 1.0) << text;
        EXPECT_GE(boxes.count(), 1u) << text;
    }
    page->SetDlgItemText(IDC_MAX_SHADOW_BIAS, "10");
    EXPECT_EQ(handler.get_data(*page), 1);
    EXPECT_EQ(face->shadow_bias(), 10.0);
}
} // namespace

namespace
{
// Sets the nodes of the mirrored camera's handler against those of a plain camera handler for the
// same camera. The difference must be exactly the external modifier nodes: if the plain handler
// gave 5 nodes with 1 of them a modifier node, the mirrored one would have to give 4.
TEST_F(ExportPage, AMirroredCameraIsEditedWithoutModifierPages)
{
    auto* camera = new MRV_MAX::CameraFromMAX();
    GEditorHandler* handler = GEditorHandler::CreateEditorHandlerFor(camera);
    // The handler is picked by the factory from the object, so this also checks that a mirrored
    // camera gets the special handler.
    ASSERT_NE(dynamic_cast<MaxCameraHandler*>(handler), nullptr);
    handler->set_object(camera);
    GEditorHandlerCollection mirrored(true);
    handler->collect_subnodes(mirrored);
    GCameraHandler plain;
    plain.set_object(camera);
    GEditorHandlerCollection all(true);
    plain.collect_subnodes(all);
    long modifiers = 0;
    for (long i = 0; i < all.getCount(); ++i)
        modifiers += dynamic_cast<ExternalModifiersHandler*>(all.at(i)) ? 1 : 0;
    // Without a modifier node in the plain collection the comparison below would hold even if
    // nothing were left out.
    EXPECT_GT(modifiers, 0);
    EXPECT_EQ(mirrored.getCount(), all.getCount() - modifiers);
    // Equal counts alone could hide a modifier node kept in place of another node, so the mirrored
    // nodes are looked at one by one.
    for (long i = 0; i < mirrored.getCount(); ++i)
        EXPECT_EQ(dynamic_cast<ExternalModifiersHandler*>(mirrored.at(i)), nullptr);
    delete handler;
    GStreamable::Destroy(static_cast<Projector_Manager*>(camera));
}
} // namespace
