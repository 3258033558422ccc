// The files of an archive's target folder: unique names for the files
// copied into it, names from an archive kept inside it, files made there
// exclusively and never through a link, and the emptying of the folder:
// an extraction proposes a new empty folder, an extraction and a folder
// export refuse one that holds a project, and the warning names the folder
// and its number of files.
#pragma once

#include "base/GString.h"

#include <memory>
#include <string>
#include <vector>

class GFileIO;

namespace ArchiveExportImportModule
{
class ArchiveFileNamer
{
public:
    explicit ArchiveFileNamer(const char* folder);

    /// The last component of a name from anywhere: after the last "/" or
    /// "\\", a drive letter dropped; empty for "", ".", "..", a name with a
    /// control character or one that would leave the folder.
    static GString SafeName(const char* source);
    /// The folder joined with the file's safe name, made unique among the
    /// names given before ("a.b", then "a(0).b", "a(1).b", ...); empty
    /// when the name is refused.
    GString unique(const char* file);
    /// Makes a file `unique` gave, in the folder: exclusive, never through
    /// a link. Null when it cannot, or for a path of another folder.
    std::unique_ptr<GFileIO> create(const char* path) const;

    const GString& folder() const { return m_folder; }

private:
    bool used(const std::string& name) const;
    std::string joined(const std::string& name) const;
    void use(const std::string& name);

    GString m_folder;
    /// Kept sorted by bytes.
    std::vector<std::string> m_used;
};

/// Makes the file of the path new, its folder opened as the base of its
/// last component: exclusive, never through a link. Null when it cannot.
std::unique_ptr<GFileIO> CreateNewFile(const char* path);

/// The regular files and links directly in the folder: what emptying it
/// removes.
std::vector<std::string> FilesToRemove(const char* folder);
/// After the warning that names the folder and the number of its files
/// (none when it holds none), removes the regular files and links directly
/// in it (links as links); folders stay. False when the user did not
/// answer OK.
bool EmptyTargetFolder(const char* folder);
/// What empties a target folder.
enum class FolderUse
{
    Extraction,
    Export
};
/// Why the folder may not be emptied for an extraction or an export, the
/// message said (naming the use): it holds the open project (`project`, a
/// path, or empty for none) or any other project file. Empty when it may.
GString RefusedTargetFolder(const char* folder, const char* project, FolderUse use);
/// A new empty folder beside the archive, named as the archive without its
/// extension ("a (2)", "a (3)"... after one that is there and not empty),
/// made now; empty when none could be made.
std::string ProposedExtractionFolder(const char* archive);
} // namespace ArchiveExportImportModule
