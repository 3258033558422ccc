// The demo project (the file named on the command line, whose camera names
// the JPEG codec beside the program) in a top view in wire frame, with the ground and the sun made
// into a group and the group selected by a selection command, and three boxes
// of their own colours added outside it. Once drawn it answers "READY", then
// "VIEW l t r b" (the view port's client in screen coordinates) and
// "SHOWN"; "close" ends the program.
#include "app/shell/CMRVScene.h"
#include "app/shell/tests/app/SceneProgram.h"
#include "app/viewports/SelectionCommands.h"

#include "gui/application/GWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/document/CScene.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>
#include <cstring>

namespace
{
const char* gProject = nullptr;

G3D_Object* FindByLabel(const char* label)
{
    for (Scene_Iterator it(true); it(); ++it)
        if (G3D_Object* o = it.object();
            o && o->get_label() && std::strcmp(o->get_label(), label) == 0)
            return o;
    return nullptr;
}

class SelectionApp : public mrvtest::SceneProgramApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        CScene* doc = mrvtest::OpenProjectScene(*this, "Selection", CRect(20, 20, 700, 600), 0x7800,
                                                gProject);
        if (!doc)
            return FALSE;

        // Three boxes outside the group, in colours of their own, away from
        // the demo's blocks (which have line colours of their own too).
        const struct
        {
            double x, y, w, h;
            RGB_Color color;
        } boxes[] = {{-35, 25, 8, 14, RGB_Color(200, 60, 40)},
                     {35, -30, 6, 9, RGB_Color(60, 160, 70)},
                     {-30, -40, 10, 6, RGB_Color(50, 90, 200)}};
        for (const auto& b : boxes)
            doc->insert(new Box3D(Vector3D(b.x - b.w / 2, b.y - b.w / 2, 0), Vector3D(b.w, 0, 0),
                                  Vector3D(0, b.w, 0), Vector3D(0, 0, b.h), b.color));

        // The ground and the sun in one group, selected.
        G3D_Object* ground = FindByLabel("Ground");
        G3D_Object* sun = FindByLabel("Sun");
        if (!ground || !sun)
            return FALSE;
        G3D_Object* group = new G3D_Group;
        group->set_label("Ground and sun");
        doc->insert(group);
        G3D_Object_List members;
        members.insert(ground);
        members.insert(sun);
        G3DTools::MergeListIntoGroup(group, members);
        auto* select = new SelectionCommand;
        select->Set(group, SelectionCommand::NewSelection);
        if (!select->Do())
            return FALSE;

        WorldViewPort* port = OpenWireframeView(WorldViewPort::WVP_Top);
        if (!port)
            return FALSE;
        port->look_at_scene(false, false);
        new GWinThread(&mrvtest::CloseOnCommand, m_pMainWnd->m_hWnd);
        return TRUE;
    }

private:
    ContextManager m_contexts;
};

SelectionApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    gProject = argc > 1 ? argv[1] : nullptr;
    return AfxWinMain(argc, argv);
}
