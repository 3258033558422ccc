// The scene window: its fourteen layouts show as many view ports as their
// kinds have panes, the layout commands cycle through them without undo
// steps, one view is shown alone and put back exactly, and the frame's
// block of a project and its registry value come back as written (and are
// refused, changing nothing, when they are not ours); the main frame's
// properties bar sits in its pane while it lives; dragged bars stop at the
// properties and track cells' limits, and the library window fills a
// library cell and goes back to its container after. A project whose
// scene a view cannot frame opens with that view at its default, and says
// so.
#include "app/AppResource.h"
#include "app/browsers/ContainerDialog.h"
#include "app/browsers/PropertiesDockBar.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/frame/LayoutStruct.h"
#include "app/frame/MainFrame.h"
#include "app/frame/SplitterFrame.h"
#include "app/keyframes/GKeyFrameBar.h"
#include "app/shell/CMRVScene.h"
#include "app/shell/LayoutCommands.h"
#include "app/viewports/MainSplitter.h"
#include "app/viewports/SplitterViewPort.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "platform/mfc/afximpl.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using commandtest::SceneFixture;
using commandtest::TestScene;

namespace
{
void PumpFrame()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE))
        AfxPumpMessage(&m);
}

bool Activate(const char* name, unsigned long info = 0)
{
    if (info)
        return AbstractCommand::Execute(GString(name), info, false);
    const GMetaClass* meta = GMetaClass::FindByName(GString(name));
    auto* action = meta ? dynamic_cast<AbstractCommand*>(meta->buildObject()) : nullptr;
    if (!action)
        return false;
    const bool done = action->activate();
    meta->destroyObject(action);
    return done;
}

/// The application's main window with the scene window of a scene (a
/// document of the class given).
struct SceneWindow : SceneFixture
{
    explicit SceneWindow(CRuntimeClass* documentClass = RUNTIME_CLASS(TestScene))
        : SceneFixture(documentClass)
    {
        frame = new CMainFrame;
        EXPECT_TRUE(frame->LoadFrameAndMenu(IDR_MAINFRAME, IDR_MRVTYPE));
        frame->MoveWindow(0, 0, 480, 360);
        frame->ShowWindow(SW_SHOW);
        app.m_pMainWnd = frame;
        tmpl->SetFrameClass(RUNTIME_CLASS(GSplitterFrame));
        scene = dynamic_cast<GSplitterFrame*>(tmpl->CreateNewFrame(doc, nullptr));
        if (scene)
            tmpl->InitialUpdateFrame(scene, doc, TRUE);
        PumpFrame();
    }
    ~SceneWindow() override
    {
        undo.flush();
        frame->DestroyWindow();
        PumpFrame();
        app.m_pMainWnd = main;
    }
    int VisibleViewPorts()
    {
        int n = 0;
        for (int i = 0; i < GSplitterFrame::kViewPorts; ++i)
            n += scene->getViewPort(i)->IsWindowVisible() ? 1 : 0;
        return n;
    }
    CRect Place(CWnd* w)
    {
        CRect r;
        w->GetWindowRect(&r);
        return r;
    }
    CMainFrame* frame = nullptr;
    GSplitterFrame* scene = nullptr;
};
} // namespace

TEST_F(SceneWindow, EveryLayoutShowsTheViewPortsOfItsKindAndTheCommandsCycle)
{
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(frame->GetSplitterFrame(), scene);
    ASSERT_EQ(scene->getLayoutCount(), LayoutStruct::kKinds);
    // The frame fills the MDI client.
    CRect client, own;
    ::GetClientRect(frame->m_hWndMDIClient, &client);
    scene->GetClientRect(&own);
    EXPECT_EQ(own.Width(), client.Width());
    EXPECT_EQ(own.Height(), client.Height());
    for (int kind = 0; kind < LayoutStruct::kKinds; ++kind)
    {
        SCOPED_TRACE(scene->getLayout(kind)->getName());
        ASSERT_TRUE(scene->AttachLayout(kind));
        PumpFrame();
        EXPECT_EQ(scene->getActiveLayoutIndex(), kind);
        EXPECT_EQ(VisibleViewPorts(), LayoutStruct::get_pane_count(kind));
        // The layout sits in the view-port area of the top layout.
        EXPECT_EQ(scene->getLayoutSplitter()->GetParent(), scene->getTopSplitter()->GetPane(0, 0));
    }
    // Next from the last goes to the first, previous from the first to the
    // last, and a number chooses a layout; none of it is undone.
    EXPECT_TRUE(Activate("NextLayoutSplitterCommand"));
    EXPECT_EQ(scene->getActiveLayoutIndex(), 0);
    EXPECT_TRUE(Activate("PrevLayoutSplitterCommand"));
    EXPECT_EQ(scene->getActiveLayoutIndex(), 13);
    EXPECT_TRUE(Activate("SetLayoutSplitterCommand", 3));
    EXPECT_EQ(scene->getActiveLayoutIndex(), 2);
    EXPECT_EQ(undo.get_current(), -1);
    EXPECT_EQ(VisibleViewPorts(), 2);
}

TEST_F(SceneWindow, TheMDIClientTakesTheBorderItPaints)
{
    ASSERT_NE(scene, nullptr);
    GMRVMDIClient& client = frame->GetMDIClient();
    auto inset = [&]
    {
        CRect outside, inside;
        client.GetWindowRect(&outside);
        client.GetClientRect(&inside);
        return (outside.Width() - inside.Width()) / 2;
    };
    // The scene window asks for a thin raised border.
    EXPECT_EQ(client.GetBorderType(), GMRVMDIClient::Raised);
    EXPECT_EQ(inset(), 1);
    struct Row
    {
        int type;
        bool thin;
        int inset;
    } rows[] = {{GMRVMDIClient::Sunken, false, 2},
                {GMRVMDIClient::NoBorder, false, 0},
                {7, true, 1},
                {7, false, 2},
                {GMRVMDIClient::Raised, true, 1}};
    for (const Row& row : rows)
    {
        client.SetBorderStyle(row.type, row.thin, RGB(255, 0, 0));
        EXPECT_EQ(inset(), row.inset) << row.type << " " << row.thin;
    }
    // Without the scene window the system's border comes back.
    scene->DestroyWindow();
    PumpFrame();
    scene = nullptr;
    EXPECT_EQ(frame->GetSplitterFrame(), nullptr);
    EXPECT_EQ(client.GetBorderType(), GMRVMDIClient::SystemBorder);
}

TEST_F(SceneWindow, AViewShownAloneGoesBackToItsPlace)
{
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->AttachLayout(LayoutStruct::kQuad));
    PumpFrame();
    SplitterViewPort* port = scene->getViewPort(1);
    CWnd* parent = port->GetParent();
    const int id = port->GetDlgCtrlID();
    const CRect before = Place(port);

    scene->SendMessage(WM_MRV_TOGGLE_SINGLE, WPARAM(port), 0);
    PumpFrame();
    EXPECT_TRUE(scene->IsSingleMode());
    EXPECT_TRUE(Activate("ToggleSingleModeSplitterCommand"));
    EXPECT_FALSE(scene->IsSingleMode());
    scene->SendMessage(WM_MRV_TOGGLE_SINGLE, WPARAM(port), 0);
    PumpFrame();
    ASSERT_TRUE(scene->IsSingleMode());
    EXPECT_EQ(VisibleViewPorts(), 1);
    EXPECT_TRUE(port->IsWindowVisible());
    EXPECT_GT(Place(port).Width(), before.Width());
    EXPECT_GT(Place(port).Height(), before.Height());

    scene->ToggleSingleMode(nullptr, false);
    PumpFrame();
    EXPECT_FALSE(scene->IsSingleMode());
    EXPECT_EQ(port->GetParent(), parent);
    EXPECT_EQ(port->GetDlgCtrlID(), id);
    EXPECT_EQ(Place(port), before);
    EXPECT_EQ(VisibleViewPorts(), 4);

    // In the single layout there is nothing to show alone.
    ASSERT_TRUE(scene->AttachLayout(GSplitterFrame::kSingle));
    scene->ToggleSingleMode(nullptr, false);
    EXPECT_FALSE(scene->IsSingleMode());
}

TEST_F(SceneWindow, ItsBlockOfAProjectComesBackAsWritten)
{
    ASSERT_NE(scene, nullptr);
    constexpr int kOneLeftThreeRight = 10;
    ASSERT_TRUE(scene->AttachLayout(kOneLeftThreeRight));
    // Custom splits, views and an attachment.
    scene->getLayout(kOneLeftThreeRight)->getWinInfo(0).width = 0.25f;
    scene->getLayout(5)->getWinInfo(2).height = 0.75f;
    scene->setViewPortType(3, WorldViewPort::WVP_Bottom);
    scene->setViewType(2, GSplitterFrame::Library);
    auto* camera = new Camera;
    scene->getViewPort(2)->AttachToObject(camera);
    CameraParameters_Info view = scene->getViewPort(0)->getCameraInfo();
    view.position = view.position + Vector3D(12, 34, 56);
    scene->getViewPort(0)->setCameraInfo(view);
    view = scene->getViewPort(0)->getCameraInfo();

    ompstream os;
    os.writeStreamablePointer(camera, true);
    scene->save(os);
    const std::string bytes(os.buffer(), size_t(os.length()));
    const float saved = scene->getLayout(kOneLeftThreeRight)->getWinInfo(0).width;

    // Changed, then read back.
    scene->AttachLayout(0);
    scene->getLayout(5)->getWinInfo(2).height = 0.5f;
    scene->setViewPortType(3, WorldViewPort::WVP_Top);
    scene->setViewType(2, 0);
    scene->getViewPort(2)->AttachToObject(nullptr);
    scene->getViewPort(0)->setCameraInfo(CameraParameters_Info());
    GStreamable* read = nullptr;
    {
        impstream is(bytes.data(), long(bytes.size()));
        read = is.readPointer();
        scene->load(is);
    }
    PumpFrame();
    EXPECT_EQ(scene->getActiveLayoutIndex(), kOneLeftThreeRight);
    // Window 2 shows the library now: an empty pane until it exists.
    EXPECT_EQ(VisibleViewPorts(), 3);
    EXPECT_EQ(scene->getLayout(kOneLeftThreeRight)->getWinInfo(0).width, saved);
    EXPECT_EQ(scene->getLayout(5)->getWinInfo(2).height, 0.75f);
    EXPECT_EQ(scene->getViewPortType(3), WorldViewPort::WVP_Bottom);
    EXPECT_EQ(scene->getViewType(2), GSplitterFrame::Library);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(scene->getViewPort(2)->get_owner(), dynamic_cast<GObject*>(read));
    const CameraParameters_Info back = scene->getViewPort(0)->getCameraInfo();
    EXPECT_EQ(back.position, view.position);
    scene->getViewPort(2)->AttachToObject(nullptr);
    GStreamable::destroy(read);
    GStreamable::destroy(camera);

    // Blocks that are not ours are refused and change nothing. The
    // camera's record comes first; the frame's block follows it.
    size_t start = 0;
    {
        impstream probe(bytes.data(), long(bytes.size()));
        GStreamable::destroy(probe.readPointer());
        start = size_t(probe.tellg());
    }
    struct Damage
    {
        const char* what;
        size_t at;
        uint32_t value;
        bool word; ///< else one byte
    } damages[] = {
        {"a version of none", 0, 7, false},
        {"an active layout of none", 1, 20, true},
        {"more layouts than the block holds", 5, 0x10000000u, true},
    };
    for (const Damage& d : damages)
    {
        SCOPED_TRACE(d.what);
        std::string bad = bytes.substr(start);
        if (d.word)
            for (int b = 0; b < 4; ++b)
                bad[d.at + size_t(b)] = char((d.value >> (8 * b)) & 0xFF);
        else
            bad[d.at] = char(d.value);
        scene->AttachLayout(3);
        impstream is(bad.data(), long(bad.size()));
        EXPECT_THROW(scene->load(is), InvalidPStream_Exception);
        EXPECT_EQ(scene->getActiveLayoutIndex(), 3);
        EXPECT_EQ(scene->getLayout(5)->getWinInfo(2).height, 0.75f);
    }

    // Cut short in its last record, the block changes no view port's
    // state either: the states are taken once all of it is read.
    {
        scene->getViewPort(1)->disable_viewport(true); // enabled as written
        const std::string cut = bytes.substr(0, bytes.size() - 1);
        impstream is(cut.data(), long(cut.size()));
        GStreamable* camera = is.readPointer();
        EXPECT_THROW(scene->load(is), InvalidPStream_Exception);
        EXPECT_TRUE(scene->getViewPort(1)->viewport_disabled());
        scene->getViewPort(1)->disable_viewport(false);
        GStreamable::destroy(camera);
    }

    // Without a scene window the block is read all the same, to its last
    // byte, and what follows it reads back as written.
    {
        const std::string stored = bytes + "after";
        impstream is(stored.data(), long(stored.size()));
        GStreamable* camera = is.readPointer();
        GSplitterFrame::Skip(is);
        char after[5] = {};
        is.readBytes(after, 5);
        EXPECT_EQ(std::string(after, 5), "after");
        EXPECT_EQ(is.bytesLeft(), 0);
        GStreamable::destroy(camera);
    }
}

namespace
{
/// The scene window of a project document.
struct ProjectWindow : SceneWindow
{
    ProjectWindow() : SceneWindow(RUNTIME_CLASS(CMRVScene)) {}
};

/// A project of one triangle with a corner this far along y.
std::string FarProject(double far, CMRVScene& writer)
{
    auto* mesh = new Emulated3DSMesh;
    mesh->set_vertex_count(3);
    mesh->set_face_count(1);
    mesh->ivector(0) = Vector3D(0, 0, 0);
    mesh->ivector(1) = Vector3D(1, 0, 0);
    mesh->ivector(2) = Vector3D(0, far, 0);
    for (short k = 0; k < 3; ++k)
        mesh->ivertex(0, k, k);
    mesh->calculate_bounding_box();
    writer.insert(mesh);
    mesh->set_state(GResponder::sfShown, true);
    ompstream os;
    writer.save_desktop(os);
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

// A project written without the scene window's block (by a program
// without windows) has its views framed on its scene as it opens. A scene
// too far apart to frame opens all the same: the views that cannot frame
// it keep their default view, and the load's one message says so.
TEST_F(ProjectWindow, AProjectWhoseSceneAViewCannotFrameOpensWithThatViewAtItsDefault)
{
    ASSERT_NE(scene, nullptr);
    CameraParameters_Info before[GSplitterFrame::kViewPorts];
    for (int i = 0; i < GSplitterFrame::kViewPorts; ++i)
        before[i] = scene->getViewPort(i)->getCameraInfo();
    // Written to a file and opened as File > Open opens it.
    const mrvtest::ScratchFolder folder("mrv-far-project-");
    CMRVScene writer;
    const std::string path = folder.file("far.mrv");
    mrvtest::WriteText(path, FarProject(1e18, writer));
    mrvtest::MessageBoxAnswer boxes(IDOK);
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str())) << doc->get_load_error().c_str();
    EXPECT_EQ(doc->getCount(), 1);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "A view could not be framed on the scene (The normal to the plane "
                                "has zero length.); it shows its default view instead.\n");
    int kept = 0;
    for (int i = 0; i < GSplitterFrame::kViewPorts; ++i)
        kept += scene->getViewPort(i)->getCameraInfo().position == before[i].position ? 1 : 0;
    EXPECT_GE(kept, 1);
    EXPECT_LT(kept, GSplitterFrame::kViewPorts) << "the views that can frame it do";
    EXPECT_EQ(doc->get_load_notes(), boxes.texts()[0].c_str());

    // A scene that every view frames opens without a message.
    CMRVScene near;
    const std::string plain = folder.file("near.mrv");
    mrvtest::WriteText(plain, FarProject(1e3, near));
    ASSERT_TRUE(doc->OnOpenDocument(plain.c_str())) << doc->get_load_error().c_str();
    EXPECT_EQ(boxes.texts().size(), 1u);
    EXPECT_TRUE(doc->get_load_notes().isEmpty());
}

TEST_F(SceneWindow, ItsRegistryValueComesBackAndForeignOnesChangeNothing)
{
    ASSERT_NE(scene, nullptr);
    scene->setViewPortType(0, WorldViewPort::WVP_Perspective);
    scene->setViewType(7, GSplitterFrame::Library);
    scene->setTopStyle(GSplitterFrame::NoTrackEditor | GSplitterFrame::PropertiesLeft);
    const std::string value = scene->Serialize();
    // Byte 2, then the active layout, four view-port types, ten view types
    // and the top style as little-endian words.
    ASSERT_EQ(value.size(), 1u + 4u * (1 + 4 + 10 + 1));
    EXPECT_EQ(value[0], 2);

    scene->setViewPortType(0, WorldViewPort::WVP_Top);
    scene->setViewType(7, 0);
    scene->setTopStyle(0);
    std::string foreign = value;
    foreign[0] = 3;
    EXPECT_FALSE(scene->Deserialize(foreign));
    foreign = value;
    foreign[1 + 4] = 9; // view-port type 9
    EXPECT_FALSE(scene->Deserialize(foreign));
    EXPECT_FALSE(scene->Deserialize(value.substr(0, value.size() - 1)));
    EXPECT_EQ(scene->getViewPortType(0), WorldViewPort::WVP_Top);

    ASSERT_TRUE(scene->Deserialize(value));
    EXPECT_EQ(scene->getViewPortType(0), WorldViewPort::WVP_Perspective);
    EXPECT_EQ(scene->getViewType(7), GSplitterFrame::Library);
    EXPECT_EQ(scene->getTopStyle(), GSplitterFrame::NoTrackEditor | GSplitterFrame::PropertiesLeft);
}

TEST(LayoutKinds, PanesOfEveryKindSplitARectangle)
{
    struct Row
    {
        int kind;
        int count;
        RECT panes[4];
    } rows[] = {
        {0, 1, {{0, 0, 100, 100}}},
        {1, 2, {{0, 0, 50, 100}, {51, 0, 100, 100}}},
        {2, 2, {{0, 0, 100, 50}, {0, 51, 100, 100}}},
        {3, 2, {{0, 0, 100, 33}, {0, 34, 100, 100}}},
        {4, 2, {{0, 0, 100, 66}, {0, 67, 100, 100}}},
        {5, 3, {{0, 0, 50, 50}, {0, 51, 50, 100}, {51, 0, 100, 100}}},
        {6, 3, {{0, 0, 50, 100}, {51, 0, 100, 50}, {51, 51, 100, 100}}},
        {7, 3, {{0, 0, 50, 50}, {51, 0, 100, 50}, {0, 51, 100, 100}}},
        {8, 3, {{0, 0, 100, 50}, {0, 51, 50, 100}, {51, 51, 100, 100}}},
        {9, 4, {{0, 0, 33, 33}, {0, 34, 33, 66}, {0, 67, 33, 100}, {34, 0, 100, 100}}},
        {10, 4, {{0, 0, 66, 100}, {67, 0, 100, 33}, {67, 34, 100, 66}, {67, 67, 100, 100}}},
        {11, 4, {{0, 0, 33, 33}, {34, 0, 66, 33}, {67, 0, 100, 33}, {0, 34, 100, 100}}},
        {12, 4, {{0, 0, 100, 66}, {0, 67, 33, 100}, {34, 67, 66, 100}, {67, 67, 100, 100}}},
        {13, 4, {{0, 0, 50, 50}, {51, 0, 100, 50}, {0, 51, 50, 100}, {51, 51, 100, 100}}},
        {14, 0, {}},
        {-1, 0, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.kind);
        RECT panes[4] = {};
        ASSERT_EQ(LayoutStruct::get_pane_rects(row.kind, RECT{0, 0, 100, 100}, panes), row.count);
        EXPECT_EQ(LayoutStruct::get_pane_count(row.kind), row.count);
        for (int i = 0; i < row.count; ++i)
            EXPECT_TRUE(std::memcmp(&panes[i], &row.panes[i], sizeof(RECT)) == 0) << "pane " << i;
    }
    // Away from the origin the split keeps to the rectangle.
    RECT panes[4] = {};
    LayoutStruct::get_pane_rects(13, RECT{10, 20, 110, 220}, panes);
    EXPECT_EQ(panes[3].left, 61);
    EXPECT_EQ(panes[3].top, 121);
    EXPECT_EQ(panes[3].right, 110);
    EXPECT_EQ(panes[3].bottom, 220);
}

TEST_F(SceneWindow, ItHoldsThePropertiesBarInItsPaneAndGivesItBackWhenItGoes)
{
    ASSERT_NE(scene, nullptr);
    scene->DestroyWindow();
    PumpFrame();
    ASSERT_TRUE(frame->CreatePropertiesBar());
    GPropertiesDockBar* bar = frame->GetPropertiesBar();
    ASSERT_NE(bar, nullptr);
    auto clientWidth = [&]
    {
        CRect r;
        ::GetWindowRect(frame->m_hWndMDIClient, &r);
        return r.Width();
    };
    const int withBar = clientWidth();

    scene = dynamic_cast<GSplitterFrame*>(tmpl->CreateNewFrame(doc, nullptr));
    ASSERT_NE(scene, nullptr);
    tmpl->InitialUpdateFrame(scene, doc, TRUE);
    ASSERT_TRUE(scene->AttachLayout(0));
    PumpFrame();
    // The bar leaves the frame's edge for the scene window's pane.
    EXPECT_FALSE(bar->isDocked());
    EXPECT_TRUE(::IsChild(scene->GetSafeHwnd(), bar->GetSafeHwnd()));
    EXPECT_TRUE(bar->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(clientWidth(), withBar + bar->getWidth() + 1);

    scene->DestroyWindow();
    PumpFrame();
    scene = nullptr;
    ASSERT_TRUE(::IsWindow(bar->GetSafeHwnd())) << "given back, not destroyed";
    EXPECT_EQ(bar->GetParent(), frame);
    EXPECT_TRUE(bar->isDocked());
    EXPECT_FALSE(bar->GetStyle() & WS_VISIBLE);
}

TEST_F(SceneWindow, DraggedBarsStopAtTheBarsLimitsAndTheLibraryFillsItsCell)
{
    ASSERT_NE(scene, nullptr);
    scene->DestroyWindow();
    PumpFrame();
    frame->MoveWindow(0, 0, 1200, 800);
    ASSERT_TRUE(frame->CreateContainers());
    ASSERT_TRUE(frame->CreatePropertiesBar());
    ASSERT_TRUE(frame->CreateTrackBar());
    GContainerDialog* container = frame->GetContainer(CMainFrame::LibraryContainer);
    CWnd* library = container ? container->GetChild() : nullptr;
    ASSERT_NE(library, nullptr);
    scene = dynamic_cast<GSplitterFrame*>(tmpl->CreateNewFrame(doc, nullptr));
    ASSERT_NE(scene, nullptr);
    tmpl->InitialUpdateFrame(scene, doc, TRUE);
    scene->setViewType(1, GSplitterFrame::Library);
    ASSERT_TRUE(scene->AttachLayout(1));
    PumpFrame();

    // Window 1 of "Double Vertical" is the library.
    GMainSplitter* layout = scene->getLayoutSplitter();
    EXPECT_EQ(library->GetParent(), layout);
    EXPECT_TRUE(library->IsWindowVisible());
    EXPECT_FALSE(container->IsWindowVisible());
    EXPECT_EQ(VisibleViewPorts(), 1);

    // The top layout: [view area over the track bar] beside the properties.
    GMainSplitter* top = scene->getTopSplitter();
    ASSERT_NE(top, nullptr);
    GMainSplitter* left = top->GetNext();
    ASSERT_NE(left, nullptr);
    const int editor = int(frame->GetPropertiesBar()->get_editor_size().cx);
    const int trackHeight = frame->GetTrackBar()->getHeight() - 6;
    auto width = [&](GMainSplitter* s, int col)
    {
        int cur = 0, min = 0;
        s->GetColumnInfo(col, cur, min);
        return cur;
    };
    auto height = [&](GMainSplitter* s, int row)
    {
        int cur = 0, min = 0;
        s->GetRowInfo(row, cur, min);
        return cur;
    };
    auto drag = [&](GMainSplitter* s, CPoint from, CPoint to)
    { mrvtest::DragInWindow(s->m_hWnd, from, to, PumpFrame); };
    auto columnBar = [&]
    { return CPoint(top->GetXBorder() + width(top, 0) + top->GetColumnGap() / 2, 200); };
    EXPECT_EQ(height(left, 1), trackHeight);
    // The bar let go where the properties would be this wide.
    struct Row
    {
        int wanted;
        int properties;
    } rows[] = {{1000, int(editor * 2.2)}, {editor - 100, editor}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.wanted);
        const CPoint bar = columnBar();
        drag(top, bar, CPoint(bar.x + width(top, 1) - row.wanted, 200));
        EXPECT_EQ(width(top, 1), row.properties);
    }
    // The track bar's cell keeps its height.
    const CPoint rowBar(100, left->GetYBorder() + height(left, 0) + left->GetRowGap() / 2);
    drag(left, rowBar, CPoint(100, rowBar.y - 150));
    EXPECT_EQ(height(left, 1), trackHeight);

    // A layout without it gives the library back to its container.
    scene->setViewType(1, 0);
    ASSERT_TRUE(scene->AttachLayout(LayoutStruct::kQuad));
    PumpFrame();
    EXPECT_EQ(library->GetParent(), container);
    EXPECT_EQ(library->GetDlgCtrlID(), int(GContainerDialog::kChildId));
    EXPECT_EQ(VisibleViewPorts(), 4);
}
