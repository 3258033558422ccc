// What is dropped on a world view port. A library object becomes a new
// object under the view port's root, named after its entry and set down on
// the scene under the drop point when landing on drop is on, one undo step
// each, in the order of the drag; a scene dropped on a scene is first asked
// about and then replaces it or is merged into it. While a mesh is selected
// a library object only goes over one of the mesh's areas, into the area's
// contents, as do dragged contents, areas and shaders over any mesh's area.
// Preview and locked view ports, a running rendering and a view port that
// passes no events take nothing. The area under the mouse is forgotten at
// every drag-over and when the drag leaves, so that a drop never goes into
// the area of an earlier drag.
//
// The drop context registered for `WorldViewPort` takes library objects as new objects under the
// root (named after the entry, landed when landing on drop is on, one `CreateObjectCommand` each),
// asks about a scene dropped on a scene (`GSceneOverwriteDialog` of `scene3d/actions/`; the
// question can be replaced for tests) and hands contents, areas, shaders, and objects while a mesh
// is selected, to the area under the mouse through `ContentsDragDrop`, whose additions are
// `AddRemoveContentsCommand`s. The view port tells the context manager when a drag leaves it
// (`ContextManager::onDragLeave`); the area under the mouse is forgotten then and at every
// drag-over.
#pragma once

#include "app/nature/ContentsDragDrop.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/module/Forward.h"

class DraggedObjectsIterator;

class WVPDragDropContext : public AbstractDragDropContext, public ContentsDragDrop
{
public:
    /// The answers of the question about a dropped scene.
    enum SceneAnswer
    {
        Cancel = 0,
        Overwrite = 1,
        Merge = 2,
    };
    /// Asks about a scene dropped on a scene.
    using AskAboutScene = SceneAnswer (*)();

    WVPDragDropContext();
    WVPDragDropContext(const WVPDragDropContext& other);
    WVPDragDropContext& operator=(const WVPDragDropContext& other);
    ~WVPDragDropContext() override;

    void make_current() override;
    int onDragOver(void* data, unsigned keyState, const GPoint& point, GObject* target) override;
    int onDrop(void* data, unsigned keyState, const GPoint& point, GObject* target) override;
    /// The drag has left the view port.
    void onDragLeave(GObject* target) override;

    /// The question shown; answers the one before. The default shows the
    /// "Confirmation" dialog.
    static AskAboutScene SetSceneQuestion(AskAboutScene ask);
    /// Asks the question set last (the scene tree asks it too).
    static SceneAnswer AskSceneQuestion();
    /// The dragged object, owned by the caller; null when it cannot be had.
    static GObject* TakeDragged(const DraggedObjectsIterator& it);

    G_DECLARE_META()

private:
    /// The view port when it may take drops now, else null.
    static WorldViewPort* UsablePort(GObject* target, bool check_events);
    int drop_into_area(void* data);
};
