/*
 * Two commands that prepare a road in the scene. The first turns the topmost skeleton line into a
 * template line, or starts a fresh template when the topmost object is something else. The second
 * lays a road on the selected template, so it depends on a template being there and selected.
 */
#include "scene3d/vegetation/RoadCommands.h"

#include "gui/dialogs/MsgBox.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/terrain/RoadTemplateLine.h"
#include "scene3d/vegetation/Road.h"

namespace
{
constexpr const char* kConvertQuestion = "Convert the skeleton line\nto road template?";
constexpr const char* kSelectTemplate = "Select a road template\nand repeat the command.";
// Message-box flags: a warning (kind 0) with an OK button (0x400) and a
// Cancel button (0x800); the answer of OK.
constexpr unsigned long kOkButton = 0x0400, kCancelButton = 0x0800;
constexpr unsigned long kQuestionStyle = kOkButton | kCancelButton;
constexpr unsigned long kWarningStyle = kOkButton;
constexpr unsigned long kAnswerOk = 1;
const RGB_Color kTemplateSelected(255, 255, 255);
} // namespace

void CreateNewRoadTemplate()
{
    G3D_Scene* scene = G3D_Object::Scene();
    if (!scene)
        return;
    // Scene objects keep no current child, so the topmost child is the
    // first: the one inserted last.
    GResponder* top = scene->topmost();
    if (top == scene)
        top = scene->first();
    // Without a top object the command ends here, so even the fresh template below needs an object
    // in the scene.
    if (!top)
        return;
    auto* skeleton = g_cast<ProjectableBrokenLine3D>(static_cast<GObject*>(top));
    // The exact class is compared because the cast also accepts derived lines; those fall through
    // to a fresh template.
    if (skeleton && skeleton->getMetaClass() == &ProjectableBrokenLine3D::gMetaClass_)
    {
        if (MsgBox::message_box(kConvertQuestion, kQuestionStyle) != kAnswerOk)
            return;
        auto* line = new RoadTemplateLine(skeleton);
        scene->insert(line);
        line->collect_meshes();
        // Condemned last, since the new line is constructed from it.
        skeleton->condemn();
        return;
    }
    auto* line =
        new RoadTemplateLine(false, ProjectableBrokenLine3D::normal_color, kTemplateSelected);
    scene->insert(line);
    line->collect_meshes();
    if (G3D_Object* cursor = line->get_cursor())
        cursor->select();
}

void CreateNewRoad()
{
    ObjectSelector* selector = ObjectSelector::Get();
    GObject* selected = selector ? selector->get_selected_object(true) : nullptr;
    if (!selected)
        return;
    if (auto* line = g_cast<RoadTemplateLine>(selected))
    {
        // The road becomes a child of its template line, not of the scene.
        line->insert(new Road(line));
        return;
    }
    MsgBox::message_box(kWarningStyle, kSelectTemplate);
}
