// The 3DS exchange plug-in's entries of File > Import and File > Export:
// the 3DS exporter and importer, with the import's options dialog and its
// warning about meshes without mapping. Each operation asks for the unit
// ratio first and gives the input scale back as it found it when it ends.
#pragma once

#include "app/external/MenuBasedClasses.h"
#include "gui/dialogs/GDialog.h"
#include "platform/mfc/afxctrl.h"

#include <vector>

class Emulated3DSMesh;
class G3D_Object;

namespace _3DSExportImport
{
/// "Load 3DS file": what an import reads. The choices of the last OK stay
/// for the next import while the program runs.
class Load3DSDialog : public GDialog
{
public:
    /// The options, in the order of ExchangeResource.h's boxes.
    struct Options
    {
        int meshes = 1, materials = 1, lights = 1, cameras = 1, keyframes = 1;
        int frame_count = 0, ambient = 0, place_on_surface = 0;
    };
    Load3DSDialog();

    /// The kept options (those the next dialog starts with).
    static Options& Kept();
    /// The reader's flags of the options.
    static uint32_t ReaderFlags(const Options& options);

    Options m_options;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

/// "Warning!": the labels of the meshes, sorted.
class NoMappingWarningDialog : public GDialog
{
public:
    NoMappingWarningDialog();

    /// Not owned.
    const std::vector<Emulated3DSMesh*>* m_meshes = nullptr;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    CListBox m_list;
};

class _3DSExporter : public G3D_Exporter
{
public:
    /// "3DS...|3DStudio 3DS file (*.3ds)|*.3ds".
    void file_filter(GString& filter) const override;
    /// Asks whether materials are written and the unit ratio, then writes
    /// the objects (cameras as camera records) into a file beside the
    /// target that replaces it only once it is whole; the writer's
    /// warnings are shown in the log dialog.
    void export_objects_list(const char* file, const G3D_Object_List& objects) override;

    G_DECLARE_META()
};

class _3DSImporter : public G3D_Importer
{
public:
    void file_filter(GString& filter) const override;
    /// Asks for the unit ratio and the options, reads the file and hands
    /// its meshes, lights and cameras back, children inside their
    /// key-framer parents.
    void import_objects(const char* file, G3D_Object_List& objects) override;

    G_DECLARE_META()
};

class VSQImporter : public G3D_Importer
{
public:
    /// "VSQ...|3DStudio VSQ file (*.vsq)|*.vsq".
    void file_filter(GString& filter) const override;
    /// Asks for the unit ratio, makes the file's animation the scene's
    /// auxiliary animation (replacing an earlier one) and reads it; it adds
    /// no object. The animation keeps the ratio it was read with.
    void import_objects(const char* file, G3D_Object_List& objects) override;

    G_DECLARE_META()
};
} // namespace _3DSExportImport
