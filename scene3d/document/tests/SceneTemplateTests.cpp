// The scene's document template: one scene document reused for every file,
// failed loads that keep the scene, matching by extension and external
// templates that only answer for their file types.
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr UINT kSceneStrings = 29952;
// Passed only to the external template, as the extra last constructor argument; the native one is
// built without it.
constexpr UINT kLandscapeStrings = 29953;

// The templates create their document through RUNTIME_CLASS, so this scene needs dynamic creation;
// it adds nothing else to CScene.
class TemplateScene : public CScene
{
    DECLARE_DYNCREATE(TemplateScene)
};
IMPLEMENT_DYNCREATE(TemplateScene, COleServerDoc)

struct TemplateFixture : ::testing::Test
{
    TemplateFixture() : app("SceneTemplateTest")
    {
        main = new CMDIFrameWnd;
        main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700));
        app.m_pMainWnd = main;
        external = new CSceneTemplate(kSceneStrings, RUNTIME_CLASS(TemplateScene),
                                      RUNTIME_CLASS(GProjection), RUNTIME_CLASS(WorldViewPort),
                                      kLandscapeStrings);
        native = new CSceneTemplate(kSceneStrings, RUNTIME_CLASS(TemplateScene),
                                    RUNTIME_CLASS(GProjection), RUNTIME_CLASS(WorldViewPort));
        // The external template is registered first, so FindNative() has to pass over it to return
        // the native one.
        app.AddDocTemplate(external);
        app.AddDocTemplate(native);
    }
    // Runs while app and the templates' registrations still exist. Windows go first, then the
    // document leaves its template, and only then is it deleted. A test that stopped before
    // setting doc skips those steps, and deleting null does nothing.
    ~TemplateFixture() override
    {
        if (doc)
            doc->closeAllWindows();
        main->DestroyWindow();
        if (doc && doc->GetDocTemplate())
            doc->GetDocTemplate()->RemoveDocument(doc);
        delete doc;
    }
    // Answers message boxes with No, so a question about unsaved changes neither blocks the test
    // nor saves anything.
    mrvtest::MessageBoxAnswer boxes{IDNO};
    CWinApp app;
    CMDIFrameWnd* main = nullptr;
    CSceneTemplate* external = nullptr;
    CSceneTemplate* native = nullptr;
    // Set by each test and deleted by the fixture, so the test must also switch off m_bAutoDelete.
    CScene* doc = nullptr;
};
using SceneTemplate = TemplateFixture;
} // namespace

TEST_F(SceneTemplate, MatchesByExtensionAndAsksTheExternalTemplates)
{
    EXPECT_EQ(CSceneTemplate::FindNative(), native);
    EXPECT_TRUE(external->is_external());
    EXPECT_EQ(external->CreateNewDocument(), nullptr);
    CString name;
    EXPECT_TRUE(external->GetDocString(name, CDocTemplate::docName));
    EXPECT_STREQ(name, "Landscape");

    doc = dynamic_cast<CScene*>(native->CreateNewDocument());
    ASSERT_TRUE(doc);
    // With automatic deletion on, closing the last frame would delete the document and leave the
    // fixture's pointer dangling.
    doc->m_bAutoDelete = FALSE;
    doc->SetPathName("/projects/open.mrv", FALSE);
    // Case does not matter in the extension, and a dot in a folder name does not count:
    // /projects.mrv/noextension is only a foreign match.
    const struct
    {
        const char* path;
        CDocTemplate::Confidence confidence;
    } cases[] = {
        {"/projects/open.mrv", CDocTemplate::yesAttemptNative}, // open, yet never "already open"
        {"/projects/Other.MRV", CDocTemplate::yesAttemptNative},
        {"/projects/hills.lnd", CDocTemplate::yesAttemptNative}, // the external one's answer
        {"/projects/notes.txt", CDocTemplate::yesAttemptForeign},
        {"/projects.mrv/noextension", CDocTemplate::yesAttemptForeign},
        {"", CDocTemplate::noAttempt},
    };
    for (const auto& c : cases)
    {
        // Starts as a non-null marker that is never dereferenced, so the null check below proves
        // that MatchDocType writes the output, even for the path of the open document.
        CDocument* match = reinterpret_cast<CDocument*>(1);
        EXPECT_EQ(native->MatchDocType(c.path, match), c.confidence) << c.path;
        EXPECT_EQ(match, nullptr) << c.path;
    }
    CDocument* match = nullptr;
    // The external template does not claim .mrv, which the native one accepts as its own.
    EXPECT_EQ(external->MatchDocType("/projects/a.mrv", match), CDocTemplate::yesAttemptForeign);
}

TEST_F(SceneTemplate, OpeningReusesTheSceneAndAFailedLoadKeepsIt)
{
    doc = dynamic_cast<CScene*>(native->CreateNewDocument());
    ASSERT_TRUE(doc);
    doc->m_bAutoDelete = FALSE;
    ASSERT_EQ(G3D_Object::Scene(), doc);
    mrvtest::ScratchFolder folder;
    const std::string saved = folder.file("two.mrv");
    doc->insert(new Point3D(Vector3D(1, 2, 3), RGB_Color(1, 2, 3)));
    doc->insert(new Point3D(Vector3D(4, 5, 6), RGB_Color(4, 5, 6)));
    ASSERT_TRUE(doc->DoSave(saved.c_str(), TRUE));
    // Added after the save, so memory holds three points and the file two. The counts below thus
    // tell a kept scene (3) from a loaded one (2).
    doc->insert(new Point3D(Vector3D(7, 8, 9), RGB_Color(7, 8, 9)));
    doc->SetModifiedFlag(TRUE);

    // A file that is no project: asked about the changes, then refused.
    const std::string bad = folder.file("bad.mrv");
    mrvtest::WriteText(bad, "not a project");
    EXPECT_EQ(native->OpenDocumentFile(bad.c_str()), nullptr);
    EXPECT_EQ(doc->getCount(), 3);
    // Answering No to the question must not clear the flag when the load then fails.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_STREQ(doc->GetPathName(), saved.c_str());
    EXPECT_EQ(native->OpenDocumentFile(folder.file("missing.mrv").c_str()), nullptr);
    EXPECT_EQ(doc->getCount(), 3);

    // The project: read into the same document, which gets a frame.
    EXPECT_EQ(native->OpenDocumentFile(saved.c_str()), doc);
    // The unsaved third point is gone: loading replaces the contents instead of adding to them,
    // which would give five.
    EXPECT_EQ(doc->getCount(), 2);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_STREQ(doc->GetPathName(), saved.c_str());
    EXPECT_EQ(doc->Views().size(), 1u);
    EXPECT_EQ(native->Documents().size(), 1u);

    // A new scene empties the same document and keeps its frame.
    EXPECT_EQ(native->OpenDocumentFile(nullptr), doc);
    EXPECT_EQ(doc->getCount(), 0);
    EXPECT_EQ(doc->Views().size(), 1u);
    // A lower bound over the whole test, so further boxes do not fail it.
    EXPECT_GE(boxes.count(), 2u);
}
