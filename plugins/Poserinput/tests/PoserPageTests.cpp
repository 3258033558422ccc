// The "Poser Animation" page driven by messages: a fresh mesh's choices,
// an interpolator replaced only when another kind is chosen, the loop
// around a new inner interpolator and given up again, the space estimate
// when temporary files are switched on, the handler keeping only Poser
// meshes, and the mesh's node putting "Poser Animation" first.
#include "app/editor/GEditorHandler.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "plugins/Poserinput/PoserMesh.h"
#include "plugins/Poserinput/PoserPages.h"
#include "plugins/Poserinput/PoserResource.h"
#include "plugins/Poserinput/tests/FreeBytes.h"

#include <gtest/gtest.h>

#include <memory>

using Poser::PoserMesh;

namespace
{
// Drives a real page in a popup host window, editing a mesh of three vertices with keys at 0 and
// 10. Show carries the track's state to the controls; Apply sets controls and lets the handler
// read them back. A constructor cannot use ASSERT, so the page may be null, and the tests that use
// it check it first.
struct PoserPage : ::testing::Test
{
    PoserPage()
    {
        EXPECT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300,
                                  nullptr, nullptr));
        mesh.set_vertex_count(3);
        mesh.set_face_count(1);
        for (long frame : {0L, 10L})
            mesh.track().set_key_from_object(frame);
        handler.set_object(&mesh);
        page.reset(handler.get_editor(&host));
        Show();
    }
    ~PoserPage() override
    {
        // The page goes while its parent window and the mesh whose track it points to still exist.
        page.reset();
        host.DestroyWindow();
    }
    void Show()
    {
        if (page)
            handler.set_data(*page);
    }
    int Chosen()
    {
        return int(page->SendDlgItemMessage(IDC_POSER_INTERPOLATOR, CB_GETCURSEL, 0, 0));
    }
    /// Chooses the entry and the loop and applies the page.
    int Apply(int entry, bool loop)
    {
        // An entry of -1 clears the selection, which the page then reads as no choice.
        page->SendDlgItemMessage(IDC_POSER_INTERPOLATOR, CB_SETCURSEL, WPARAM(entry), 0);
        page->CheckDlgButton(IDC_POSER_LOOP, loop ? BST_CHECKED : BST_UNCHECKED);
        return handler.get_data(*page);
    }
    GAnimationInterpolator* Interpolator() { return mesh.track().get_interpolator(); }

    CWnd host;
    PoserMesh mesh;
    PoserAnimationHandler handler;
    std::unique_ptr<PEPage> page;
    // Starts with 0 free bytes; as the last member it is destroyed first, putting the earlier
    // measure back.
    postest::FreeBytes measure{0};
};
} // namespace

TEST_F(PoserPage, AnInterpolatorIsReplacedOnlyByAnotherKind)
{
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->IsDlgButtonChecked(IDC_POSER_LOOP), BST_UNCHECKED);
    EXPECT_EQ(page->IsDlgButtonChecked(IDC_POSER_TEMPORARY), BST_UNCHECKED);
    EXPECT_EQ(Chosen(), 0);
    CString shown;
    page->GetDlgItemText(IDC_POSER_INTERPOLATOR, shown);
    EXPECT_STREQ(static_cast<const char*>(shown), "None");
    EXPECT_EQ(page->get_current_track(), &mesh.track());

    ASSERT_EQ(Apply(PoserAnimationHandler::Spline, false), 1);
    GAnimationInterpolator* spline = Interpolator();
    EXPECT_NE(g_cast<PoserSplineInterpolator>(spline), nullptr);
    // The present kind, 2, equals the chosen index, so NewInterpolator returns null and the track
    // keeps the same object, as the address shows.
    ASSERT_EQ(Apply(PoserAnimationHandler::Spline, false), 1);
    EXPECT_EQ(Interpolator(), spline);
    ASSERT_EQ(Apply(PoserAnimationHandler::HermitSpline, false), 1);
    EXPECT_NE(g_cast<PoserHermitSplineInterpolator>(Interpolator()), nullptr);
}

TEST_F(PoserPage, TheLoopWrapsTheChosenInterpolatorAndIsGivenUpAgain)
{
    ASSERT_NE(page, nullptr);
    // The track has no loop yet, so get_data makes an empty one and then puts a new linear
    // interpolator inside.
    ASSERT_EQ(Apply(PoserAnimationHandler::Linear, true), 1);
    auto* loop = g_cast<GIOLoopInterpolator>(Interpolator());
    ASSERT_NE(loop, nullptr);
    EXPECT_NE(g_cast<PoserLinearInterpolator>(loop->get_interpolator()), nullptr);
    Show();
    EXPECT_EQ(page->IsDlgButtonChecked(IDC_POSER_LOOP), BST_CHECKED);
    EXPECT_EQ(Chosen(), PoserAnimationHandler::Linear);

    // With the loop box cleared, the track's own interpolator is compared: the loop counts as
    // None, 0, not Linear, 1, so a new linear one takes its place.
    ASSERT_EQ(Apply(PoserAnimationHandler::Linear, false), 1);
    EXPECT_NE(g_cast<PoserLinearInterpolator>(Interpolator()), nullptr);

    // No entry chosen: a loop that steps.
    ASSERT_EQ(Apply(-1, true), 1);
    loop = g_cast<GIOLoopInterpolator>(Interpolator());
    ASSERT_NE(loop, nullptr);
    // Index -1 is no entry, so nothing is made for the inside of the new loop.
    EXPECT_EQ(loop->get_interpolator(), nullptr);
    Show();
    // KindOf gives None for null, so the page shows entry 0 although -1 was applied.
    EXPECT_EQ(Chosen(), PoserAnimationHandler::None);
}

TEST_F(PoserPage, TemporaryFilesShowTheEstimateAndAreSetEitherWay)
{
    ASSERT_NE(page, nullptr);
    for (unsigned long long free : {10ULL, 1ULL << 40})
    {
        // 10 bytes are too few for the files, while 2 to the power 40, about 1.1 trillion, are
        // plenty; the option is switched on in both cases.
        postest::gFree = free;
        mrvtest::MessageBoxAnswer boxes(IDOK);
        page->CheckDlgButton(IDC_POSER_TEMPORARY, BST_CHECKED);
        ASSERT_EQ(handler.get_data(*page), 1);
        EXPECT_TRUE(mesh.track().use_temporary_files());
        ASSERT_EQ(boxes.boxes().size(), 1u);
        // A warning without room, an information box with it.
        EXPECT_EQ(boxes.boxes()[0].type & MB_ICONMASK,
                  free == 10 ? UINT(MB_ICONWARNING) : UINT(MB_ICONINFORMATION));
        EXPECT_EQ(boxes.texts()[0].rfind("Poser mesh require about ", 0), 0u);
        // Checked again: no new estimate.
        ASSERT_EQ(handler.get_data(*page), 1);
        EXPECT_EQ(boxes.boxes().size(), 1u);
        // Cleared so that the next round again goes from off to on, the change that shows the
        // estimate.
        page->CheckDlgButton(IDC_POSER_TEMPORARY, BST_UNCHECKED);
        ASSERT_EQ(handler.get_data(*page), 1);
        EXPECT_FALSE(mesh.track().use_temporary_files());
    }
}

TEST_F(PoserPage, TheHandlerKeepsItsMeshAndTheMeshNodeComesFirst)
{
    PoserMesh other;
    Emulated3DSMesh plain;
    // A plain 3DS-style mesh fails the cast to PoserMesh, so the handler keeps the fixture's mesh.
    handler.set_object(&plain);
    EXPECT_EQ(handler.get_object(), &mesh);
    handler.set_object(&other);
    EXPECT_EQ(handler.get_object(), &other);

    // Looks the handler up by the mesh's class, which also checks the registration in
    // PoserPages.cpp.
    std::unique_ptr<GEditorHandler> node(GEditorHandler::CreateEditorHandlerFor(&mesh));
    ASSERT_NE(g_cast<PoserMeshHandler>(node.get()), nullptr);
    GEditorHandlerCollection children(true);
    node->collect_subnodes(children);
    ASSERT_GT(children.getCount(), 0);
    EXPECT_NE(g_cast<PoserAnimationHandler>(children.at(0)), nullptr);
    EXPECT_EQ(children.at(0)->get_object(), &mesh);
}
