// File helpers of the registry and the profile files.
#pragma once

#include <string>

namespace mrv
{
/// The folder of the settings: the registry file's folder.
std::string SettingsFolder();
/// The registry file.
std::string RegistryPath();
/// The user's folder of the program's state (logs), made when missing;
/// empty when it is not a folder of this user closed to everybody else.
std::string StateFolder();
/// Makes a folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::string& folder);
/// Reads a whole file; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string* content);
/// Writes a temporary file beside path, syncs it and renames it over path.
bool WriteFileAtomically(const std::string& path, const std::string& content);
/// An identity of the file's present version (inode, size, change time);
/// empty when it does not exist.
std::string FileStamp(const std::string& path);

/// An exclusive lock shared by all processes, held while the object lives.
class FileLock
{
public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};
} // namespace mrv
