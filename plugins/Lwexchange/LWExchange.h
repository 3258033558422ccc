// The LightWave entries of File > Import and File > Export: objects,
// scenes and motions each way, with the two "LightWave Scene" dialogs.
// Every operation asks for the unit ratio first and gives the input scale
// back as it found it when it ends; the dialogs' choices stay for the
// next import or export while the program runs, and are not saved.
#pragma once

#include "app/external/MenuBasedClasses.h"
#include "gui/dialogs/GDialog.h"

#include <string>
#include <vector>

namespace LightWave
{
/// "LightWave Scene" of an import: what the scene gives.
class LWSLoadDialog : public GDialog
{
public:
    struct Options
    {
        int objects = 1, bones = 1, lights = 1, cameras = 1;
        int ambient = 0, frame_range = 0, every_frame = 1;
    };
    LWSLoadDialog();
    /// The choices of the last OK of the run.
    static Options& Kept();
    Options m_options;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

/// "LightWave Scene" of an export: the file's version and its keys.
class LWSSaveDialog : public GDialog
{
public:
    struct Options
    {
        int version_1 = 0, every_frame = 1;
    };
    LWSSaveDialog();
    static Options& Kept();
    Options m_options;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

class LWOExporter : public G3D_Exporter
{
public:
    void file_filter(GString& filter) const override;
    /// One object file a mesh of the listed objects and of every object
    /// below them (ObjectFileNames); other files than the chosen one that
    /// would be replaced are asked for once.
    void export_objects_list(const char* file, const G3D_Object_List& objects) override;
    G_DECLARE_META()
};

class LWSExporter : public G3D_Exporter
{
public:
    void file_filter(GString& filter) const override;
    /// The scene with one object file a mesh beside it.
    void export_objects_list(const char* file, const G3D_Object_List& objects) override;
    G_DECLARE_META()
};

class MOTExporter : public G3D_Exporter
{
public:
    void file_filter(GString& filter) const override;
    /// One object only: more or none are refused, before a file is asked
    /// for, with "Only one object per motion file is allowed!".
    bool accepts_objects(const G3D_Object_List& objects) override;
    /// The motion of the one object of the list.
    void export_objects_list(const char* file, const G3D_Object_List& objects) override;
    G_DECLARE_META()
};

class LWOImporter : public G3D_Importer
{
public:
    void file_filter(GString& filter) const override;
    /// A mesh of every layer, labelled by the layer's name, or the file's
    /// name for a file of one mesh, when no object of the scene has it.
    void import_objects(const char* file, G3D_Object_List& objects) override;
    G_DECLARE_META()
};

class LWSImporter : public G3D_Importer
{
public:
    void file_filter(GString& filter) const override;
    void import_objects(const char* file, G3D_Object_List& objects) override;
    G_DECLARE_META()
};

class MOTImporter : public G3D_Importer
{
public:
    void file_filter(GString& filter) const override;
    /// Only with a scene object selected.
    void import_it() override;
    /// The motion onto the selected object; no object is added.
    void import_objects(const char* file, G3D_Object_List& objects) override;
    G_DECLARE_META()
};

/// The object files of meshes of these labels for the chosen file: the
/// chosen one for a single mesh; else each named after its label (the
/// chosen name for none), "_1", "_2"... after a name met before, in the
/// chosen file's folder with its extension.
std::vector<std::string> ObjectFileNames(const std::string& chosen,
                                         const std::vector<std::string>& labels);

/// The object the motion importer applies to: the selected scene object
/// other than the scene; null when none.
G3D_Object* MotionSubject();
} // namespace LightWave
