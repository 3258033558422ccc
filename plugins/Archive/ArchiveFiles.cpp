/*
 * Turns names from elsewhere into paths of one target folder, makes files there and empties the
 * folder. A namer's unique records each name it gives, and its create takes only a path that joins
 * back to the namer's folder. FilesToRemove decides what counts as the folder's content, both for
 * the warning and for the search for project files. EmptyTargetFolder does not look for projects
 * itself, so RefusedTargetFolder has to be asked before it.
 */
#include "plugins/Archive/ArchiveFiles.h"

#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/fileapi.h"
#include "platform/windows_ui.h"
#include "plugins/Archive/ArchiveModule.h"
#include "plugins/Archive/ArchiveResource.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <strings.h>

namespace ArchiveExportImportModule
{
namespace
{
namespace fs = std::filesystem;

/// The warning's buttons and icon.
constexpr unsigned long kWarningFlags = 3075;
/// The extension of project files.
const std::string kProjectExtension = ".mrv";
/// Proposed folders are numbered up to this.
constexpr int kMostProposals = 1000;

bool Refused(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return true;
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from comparing as negative and being
    // taken for control characters.
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return (unsigned char)c < 0x20 || c == 0x7F; });
}
} // namespace

ArchiveFileNamer::ArchiveFileNamer(const char* folder) : m_folder(folder ? folder : "") {}

GString ArchiveFileNamer::SafeName(const char* source)
{
    std::string name = source ? source : "";
    // Both separators count on any platform: "C:\\work\\a.b" and "/work/a.b" both give "a.b", and
    // a name that ends in a separator gives "", which is refused.
    const size_t separator = name.find_last_of("/\\");
    if (separator != std::string::npos)
        name = name.substr(separator + 1);
    // Catches a drive letter with no separator after it: "C:a.b" gives "a.b". The refusal test
    // comes last because this step can leave "" or "..".
    if (name.size() >= 2 && name[1] == ':' && std::isalpha((unsigned char)name[0]))
        name = name.substr(2);
    return Refused(name) ? GString() : GString(name.c_str());
}

bool ArchiveFileNamer::used(const std::string& name) const
{
    return std::binary_search(m_used.begin(), m_used.end(), name);
}

void ArchiveFileNamer::use(const std::string& name)
{
    const auto at = std::lower_bound(m_used.begin(), m_used.end(), name);
    // Inserting at the lower bound keeps the order that the binary search in used() depends on.
    if (at == m_used.end() || *at != name)
        m_used.insert(at, name);
}

GString ArchiveFileNamer::unique(const char* file)
{
    const GString safe = SafeName(file);
    if (safe.isEmpty())
        return GString();
    const std::string name = safe.c_str();
    const size_t dot = name.rfind('.');
    // Only the last dot splits, and a leading dot does not: "a.tar.gz" is numbered "a.tar(0).gz"
    // and ".cfg" becomes ".cfg(0)".
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = stem.size() == name.size() ? "" : name.substr(dot);
    std::string candidate = name;
    // Numbered names are tested too, as one may have come in as a real name: after "a(0).b" and
    // "a.b", a second "a.b" gets "a(1).b". Only names given by this namer are compared, not the
    // files on disk.
    for (int count = 0; used(candidate); ++count)
        candidate = stem + "(" + std::to_string(count) + ")" + extension;
    use(candidate);
    return joined(candidate).c_str();
}

std::string ArchiveFileNamer::joined(const std::string& name) const
{
    std::string folder = m_folder.c_str();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + name;
}

std::unique_ptr<GFileIO> ArchiveFileNamer::create(const char* path) const
{
    // Only a name of this folder: its last component, made with the folder
    // as the base.
    const std::string whole = path ? path : "";
    const size_t separator = whole.rfind('/');
    const std::string name = separator == std::string::npos ? whole : whole.substr(separator + 1);
    // For the folder "/t", "/t/a.b" joins back to itself, while "/t/sub/a.b" joins to "/t/a.b" and
    // is turned down.
    if (joined(name) != whole)
        return nullptr;
    return CreateNewFile(whole.c_str());
}

std::unique_ptr<GFileIO> CreateNewFile(const char* path)
{
    const std::string whole = path ? path : "";
    const size_t separator = whole.rfind('/');
    // The separator stays in the folder part, so "/a.b" is made in "/" and not in an empty path.
    const std::string folder =
        separator == std::string::npos ? "." : whole.substr(0, separator + 1);
    const std::string name = separator == std::string::npos ? whole : whole.substr(separator + 1);
    HANDLE handle = CreateNewFileInFolderA(folder.c_str(), name.c_str());
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    auto file = std::make_unique<GFileIO>();
    if (!file->attach(handle, IO_Write, true))
        return nullptr;
    return file;
}

std::vector<std::string> FilesToRemove(const char* folder)
{
    std::vector<std::string> files;
    std::error_code error;
    // With the error code nothing is thrown here: a folder that cannot be opened gives an empty
    // list.
    for (fs::directory_iterator entry(folder ? folder : "", error), end; !error && entry != end;
         entry.increment(error))
    {
        // The link itself is examined, not what it points to, so a link to a folder is listed
        // while a real folder is not.
        const fs::file_status status = entry->symlink_status(error);
        if (!error && (fs::is_regular_file(status) || fs::is_symlink(status)))
            files.push_back(entry->path().filename().string());
    }
    // Directory order is unspecified; sorting makes the project file named in a refusal the same
    // each time.
    std::sort(files.begin(), files.end());
    return files;
}

bool EmptyTargetFolder(const char* folder)
{
    const size_t count = FilesToRemove(folder).size();
    if (count == 0)
        return true;
    const GString warning(g_hArchiveModule, IDS_ARCHIVE_EMPTY_WARNING);
    const GString text = GString::Format(warning.c_str(), folder, int(count));
    if (MsgBox::message_box(text.c_str(), kWarningFlags) != IDOK)
        return false;
    RemoveFilesOfFolderA(folder);
    return true;
}

GString RefusedTargetFolder(const char* folder, const char* project, FolderUse use)
{
    const bool exporting = use == FolderUse::Export;
    std::error_code error;
    // Resolving links and ".." on both sides lets two spellings of one folder compare equal, and
    // the folder need not exist yet.
    const fs::path chosen = fs::weakly_canonical(folder ? folder : "", error);
    if (project && *project)
    {
        const fs::path open = fs::weakly_canonical(fs::path(project).parent_path(), error);
        if (!error && open == chosen)
            return GString::Format(ArchiveText(exporting ? IDS_ARCHIVE_EXPORT_HOLDS_OPEN_PROJECT
                                                         : IDS_ARCHIVE_HOLDS_OPEN_PROJECT)
                                       .c_str(),
                                   folder);
    }
    // The ending is compared without regard to case, so "Scene.MRV" counts; a file named just
    // ".mrv" does not, as something must precede the extension.
    for (const std::string& name : FilesToRemove(folder))
        if (name.size() > kProjectExtension.size() &&
            strcasecmp(name.c_str() + name.size() - kProjectExtension.size(),
                       kProjectExtension.c_str()) == 0)
            return GString::Format(ArchiveText(exporting ? IDS_ARCHIVE_EXPORT_HOLDS_PROJECT
                                                         : IDS_ARCHIVE_HOLDS_PROJECT)
                                       .c_str(),
                                   folder, name.c_str());
    return GString();
}

std::string ProposedExtractionFolder(const char* archive)
{
    const fs::path path(archive ? archive : "");
    const std::string stem = path.stem().string();
    if (stem.empty())
        return std::string();
    std::error_code error;
    // For "/d/a.mrp" this tries "/d/a", then "/d/a (2)" and so on up to "/d/a (999)".
    for (int n = 1; n < kMostProposals; ++n)
    {
        const fs::path folder =
            path.parent_path() / (n == 1 ? stem : stem + " (" + std::to_string(n) + ")");
        if (fs::is_directory(folder, error) && fs::is_empty(folder, error) && !error)
            return folder.string();
        // The link status makes a dangling link count as a taken name. create_directory returns
        // false when the folder has appeared meanwhile, and the next number is tried.
        if (!fs::exists(fs::symlink_status(folder, error)) && fs::create_directory(folder, error))
            return folder.string();
    }
    return std::string();
}
} // namespace ArchiveExportImportModule
