// The variations of a script: one script text per sample, bred by the float
// channels of the pages under a `WIZARD` page, which rewrite the parameter
// values inside the texts; pictures are the built objects rendered in the
// preview window, and a dragged sample carries a script object or the
// object its script builds.
#pragma once

#include "plugins/Growscript/ParameterHandlers.h"
#include "plugins/Growscript/ScriptObjects.h"

#include "app/materials/Variator.h"
#include "base/GObject.h"
#include "base/TGVector.h"
#include "gui/dialogs/GDialog.h"

class Vector3D;
class WorldViewPort;
struct CameraParameters_Info;

class LSysVariator : public Variator
{
public:
    /// Both name lists at once; no focus.
    LSysVariator();
    /// Varies a copy of the script the page edits, through the copy's page
    /// of the same caption; without one the variator has no focus and does
    /// nothing.
    explicit LSysVariator(GEditorHandler* handler);
    /// Destroys the object of the last picture.
    ~LSysVariator() override;

    void collect_nodes() override;
    TGVector<GString>& get_view_names() override;
    TGVector<GString>& get_renderer_names() override;
    /// The sample's script run and its output rendered in the preview
    /// window; null when the script builds nothing or the window renders.
    PixelMap* get_picture(int slot, int renderer, int view, bool look) override;
    void run_mutation(int from, int to) override;
    void crossbreed(int* slots, int count, int to) override;
    void init_variants_storage(int count) override;
    void set_as_current(int slot) override;
    bool can_fit_into_view() override { return true; }
    /// A script object of the sample's text, or the object that text builds.
    GStreamable* get_draggable(int slot) override;
    DWORD OnDragOver(COleDataObject* data, DWORD keyState, int slot) override;
    /// A dragged script object's text becomes the sample's.
    BOOL OnDrop(COleDataObject* data, DWORD effect, int slot) override;
    void custom_options_dialog() override;

    /// The camera of the view (0 the preview window's, 1 to 6 the six
    /// sides at 10 from the centre, then the scene's cameras by label).
    void get_camera_info(CameraParameters_Info& info, int view, const Vector3D& centre);
    /// The preview window's view port while the property editor shows
    /// `focus` on a page; else null.
    WorldViewPort* get_preview_wvp();
    /// The text of a dropped or taken sample becomes the sample's.
    bool take_variant(LScriptComponent* script, int slot);
    /// The copy of the script object the variants run through.
    LScriptComponent* copy() const;

    TGVector<GString> variants{4};
    ResourceStrings view_names;
    ResourceStrings renderer_names;
    LSysWeakPointer<LSysParameterHandler, GEditorHandler> focus;
    GEditorHandler* clone_root = nullptr;
    GPointer preview_object;
    bool export_lsystem = true;

    G_DECLARE_META()

private:
    void load_names();
};

/// "LSystem Variator Options": what a dragged sample carries.
class LSysVariatorOptionsDialog : public GDialog
{
public:
    explicit LSysVariatorOptionsDialog(int choice, CWnd* parent = nullptr);
    /// 0 "export L-System", 1 "export 3D object".
    int choice;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};
