// What the property editor shows a person: every node it builds for the
// demo's objects and for the lights, camera, landscape, flip board and
// vista point the Create menu makes reads as the program's names, never as
// a class identifier; the camera's modifiers are offered by their names.
#include "app/demo/tests/fixtures/DemoFixtures.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PropertiesEditor.h"
#include "app/object_nodes/ExternalModifierHandlers.h"
#include "app/shell/CMrv20App.h"

#include "app/AppResource.h"
#include "gui/NamesMapper.h"
#include "gui/tests/ClassPickerUser.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/DialogUser.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/CScene.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
/// The program's names tables read while it lives; the tables as they were
/// after it, so that tests after this one see the names they saw before.
struct ProgramNamesRead
{
    ProgramNamesRead() { CMrv20App::ReadNamesTables(); }
    ~ProgramNamesRead() { NamesMapper::Restore(before); }
    const NamesMapper::Tables before = NamesMapper::Current();
};

struct CaptionHost : CWnd
{
    CaptionHost()
    {
        EXPECT_TRUE(CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 10, 10, 480, 420, nullptr,
                             nullptr));
    }
    ~CaptionHost() override { DestroyWindow(); }
};

struct Shown
{
    PropertiesEditor* editor;
    std::vector<std::string>* texts;
};

/// The texts of every node of the editor's tree, the tree expanded.
std::vector<std::string> NodeTexts(PropertiesEditor& editor, GObject& object)
{
    editor.set_new_object(&object, false, true);
    std::vector<std::string> texts;
    Shown shown{&editor, &texts};
    editor.traverse_handlers_tree(
        [](GEditorHandler& handler, void* data)
        {
            auto* s = static_cast<Shown*>(data);
            if (HTREEITEM item = handler.get_tree_item())
                s->texts->emplace_back(LPCSTR(s->editor->handler_tree().GetItemText(item)));
            return true;
        },
        &shown);
    return texts;
}

/// A class name as code writes it: the name of a registered class with a
/// capital inside a word or an underscore ("WaterSurface", "G3D_Object"),
/// not a plain word that a class happens to share ("Material").
bool ReadsAsIdentifier(const std::string& text)
{
    if (!GMetaClass::FindByName(text.c_str()))
        return false;
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i] == '_' ||
            (std::isupper((unsigned char)text[i]) && std::isalnum((unsigned char)text[i - 1])))
            return true;
    return false;
}
} // namespace

TEST(NodeCaptions, NoNodeOfTheDemoOrOfACreatedObjectShowsAClassIdentifier)
{
    const ProgramNamesRead names;
    demotest::DemoProject demo;
    ASSERT_EQ(demo.failure(), "");
    mrvtest::MessageBoxAnswer boxes(IDOK);
    CaptionHost host;
    PropertiesEditor editor;
    ASSERT_TRUE(editor.CreateEditorWindow(&host));

    std::vector<GObject*> objects;
    CScene& scene = demo.document();
    objects.push_back(&scene);
    for (long i = 0; i < scene.getCount(); ++i)
        objects.push_back(scene.at(i));
    // What the Create menu makes, out of the scene.
    std::vector<std::unique_ptr<G3D_Object, void (*)(G3D_Object*)>> made;
    const auto keep = [&made](G3D_Object* object)
    { made.emplace_back(object, [](G3D_Object* o) { GStreamable::destroy(o); }); };
    for (int type :
         {UniformLightSource3D::Parallel, UniformLightSource3D::Point, UniformLightSource3D::Spot})
        keep(CMrv20App::MakeLight(type));
    keep(CMrv20App::MakeLandscape());
    keep(new Camera);
    for (const char* name : {"FlipBoard", "TessinVistaPoint"})
        if (auto* object = g_cast<G3D_Object>(GMetaClass::BuildByName(name)))
            keep(object);
    for (auto& object : made)
        objects.push_back(object.get());

    std::set<std::string> seen;
    for (GObject* object : objects)
    {
        const std::vector<std::string> texts = NodeTexts(editor, *object);
        EXPECT_FALSE(texts.empty()) << object->getMetaClass()->getName();
        for (const std::string& text : texts)
            if (seen.insert(text).second)
                EXPECT_FALSE(ReadsAsIdentifier(text))
                    << "a node of " << object->getMetaClass()->getName() << " reads \"" << text
                    << "\"";
    }
    // A display name of the table, and a class without one read as words.
    EXPECT_EQ(seen.count("Location & Direction"), 1u);
    EXPECT_EQ(seen.count("Object Color"), 1u) << "GObjectColorHandler";
    editor.set_new_object(nullptr, false, true);
    editor.DestroyWindow();
}

TEST(NodeCaptions, TheCamerasModifierPickerOffersFollowRoadAndCollisionDetector)
{
    const ProgramNamesRead names;
    UndoBuffer undo;
    UndoBuffer* before = UndoBuffer::Set(&undo);
    CaptionHost host;
    PropertiesEditor editor;
    ASSERT_TRUE(editor.CreateEditorWindow(&host));
    Camera camera;
    editor.set_new_object(&camera, false, true);
    GEditorHandler* list = editor.traverse_handlers_tree(
        [](GEditorHandler& h, void*)
        { return h.getMetaClass() != &ExternalModifiersHandler::gMetaClass_; },
        nullptr);
    ASSERT_NE(list, nullptr);
    editor.make_current(list);
    const auto run = mrvtest::ActInDialog(
        [](HWND box) {
            mrvtest::TickClassesAndConfirm(box, {"Follow Road", "Collision Detector"});
        },
        [&]
        {
            editor.SendMessage(WM_COMMAND, ID_PE_ADD, 0);
            return true;
        });
    EXPECT_TRUE(run.opened);
    std::set<std::string> added;
    for (long i = 0; i < camera.get_modifiers().getCount(); ++i)
        added.insert(camera.get_modifiers().at(i)->getMetaClass()->getName());
    EXPECT_EQ(added, (std::set<std::string>{"CameraAlongRoadAnimator", "CameraCollisionDetector"}));
    editor.set_new_object(nullptr, false, true);
    editor.DestroyWindow();
    undo.flush();
    UndoBuffer::Set(before);
}
