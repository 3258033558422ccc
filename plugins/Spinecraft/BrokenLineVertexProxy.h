// The stand-in of one animated vertex of a skeleton line: a small scene
// object below the line whose location track mirrors the vertex's position
// track, so that the trajectory editor shows and edits it like any
// object's. Every key change of its track is copied into the vertex; a
// change of its line rebuilds the trajectory line that shows it. Once its
// vertex record is gone it stops mirroring for good.
#pragma once

#include "base/CallBack.h"
#include "base/GObject.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/module/Forward.h"

class BrokenLineVertex;
class GResponder;

class BrokenLineVertexProxy : public G3D_Object
{
public:
    /// With both a line and a vertex: below the line, the vertex's track
    /// copied, listening. Otherwise unlinked and deaf.
    BrokenLineVertexProxy(GResponder* line = nullptr, BrokenLineVertex* vertex = nullptr);
    ~BrokenLineVertexProxy() override;

    GResponder* get_line() const { return line.get(); }
    BrokenLineVertex* get_vertex() const { return vertex.get(); }
    /// Listening to its line and its track: linked and the vertex alive.
    bool is_mirroring() const { return listening && vertex.get(); }

    G_DECLARE_META()

private:
    static void LineCommanded(GCallBackReason reason, void* info, void* data);
    static void LineChanged(GCallBackReason reason, void* info, void* data);
    static void TrackChanged(GCallBackReason reason, void* info, void* data);
    /// The line named by a notice of either list is ours.
    void line_changed(GResponder* named);
    void stop_listening();

    TGPointer<GResponder> line;
    TGPointer<BrokenLineVertex> vertex;
    bool listening = false;
};
