// What the view ports ask of the scene documents, a room above them: the
// document as a scene document, a fresh scene document of its own, and the
// template of native scene documents that view-port frames open on. The
// documents install their answers when the library loads.
#pragma once

#include "base/InstalledHook.h"
#include "scene3d/module/Forward.h"

class CDocTemplate;
class CDocument;

class ViewPortDocuments : public GInstalledHook<ViewPortDocuments>
{
public:
    /// The document when it is a scene document, else null.
    virtual CScene* scene_document(CDocument* document) = 0;
    /// A new, empty scene document that deletes itself with its last view.
    virtual CDocument* new_scene_document() = 0;
    /// The template of the program's own scene documents; null without one.
    virtual CDocTemplate* native_template() = 0;

protected:
    ~ViewPortDocuments() = default;
};
