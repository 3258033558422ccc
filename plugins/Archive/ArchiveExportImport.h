// File > Export "Archive..." and File > Import "Archive...": the project
// packed with every object file and library object it refers to into one
// archive file (`*.mrp`, an object database) or a folder with a project
// file, a database and copies; and an archive file unpacked into a folder
// the user chooses and opened as the current project.
#pragma once

#include "app/external/MenuBasedClasses.h"
#include "gui/dialogs/GDialog.h"

namespace ArchiveExportImportModule
{
/// "Archive exporting": archive or folder, and whether objects of the
/// standard libraries go in too.
class ArchiveExportDialog : public GDialog
{
public:
    explicit ArchiveExportDialog(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;

    int m_include = 1;
    int m_mode = 0;
};

class ArchiveExporter : public G3D_Exporter
{
public:
    /// "Archive...|Archive file (*.mrp)|*.mrp".
    void file_filter(GString& filter) const override;
    /// Asks to save a modified project, runs "Archive exporting", then asks
    /// for the archive file or the folder; a folder that holds the open
    /// project or another project file is refused, and the box asks again.
    void export_it() override;
    /// Packs the project into the archive file, or the folder in folder
    /// mode (refused with a message when it holds a project, else emptied
    /// after the warning); the running project is unchanged afterwards.
    void export_objects(const char* path) override;

    G_DECLARE_META()
};

class ArchiveImporter : public G3D_Importer
{
public:
    void file_filter(GString& filter) const override;
    /// Asks to save a modified project, then for the archive file.
    void import_it() override;
    /// Asks for the folder, starting at a new empty folder beside the
    /// archive and refusing one that holds a project, empties it after the
    /// warning and extracts the archive into it (ExtractArchive); adds
    /// nothing to the list.
    void import_objects(const char* file, G3D_Object_List& objects) override;

    G_DECLARE_META()
};

/// Registers the archive's extension for movies kept inside archives.
void RegisterArchiveExtension();
/// Extracts the archive into the folder (emptied before) and makes its
/// scene the current project's, its values put right as an import's are
/// (ImportReport::check); false when the archive does not open (message 4
/// says so). A scene that does not read leaves the project as it was.
bool ExtractArchive(const char* archive, const char* folder);
} // namespace ArchiveExportImportModule
