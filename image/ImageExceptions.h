// Exceptions of image input.
#pragma once

#include "base/GException.h"

/// A file that must exist cannot be opened (base message 16 with its name).
class FileIsAbsent_Exception : public GLibraryException
{
public:
    explicit FileIsAbsent_Exception(const char* file);
    FileIsAbsent_Exception(const FileIsAbsent_Exception&) = default;
    FileIsAbsent_Exception& operator=(const FileIsAbsent_Exception&) = default;
    ~FileIsAbsent_Exception() override;
};

/// Data that is not an image of a readable format (base message 17), or a
/// text of the caller's.
class InvalidFileFormat_Exception : public GLibraryException
{
public:
    InvalidFileFormat_Exception();
    explicit InvalidFileFormat_Exception(const char* text);
    InvalidFileFormat_Exception(const InvalidFileFormat_Exception&) = default;
    InvalidFileFormat_Exception& operator=(const InvalidFileFormat_Exception&) = default;
    ~InvalidFileFormat_Exception() override;
};

/// A picture with more pixels than a reader may decode (the pixel budget of
/// AbstractImageReaderWriter, or the format's own limit); the text tells its
/// size and the limit.
class PictureTooLarge_Exception : public InvalidFileFormat_Exception
{
public:
    explicit PictureTooLarge_Exception(const char* text);
    PictureTooLarge_Exception(const PictureTooLarge_Exception&) = default;
    PictureTooLarge_Exception& operator=(const PictureTooLarge_Exception&) = default;
    ~PictureTooLarge_Exception() override;
};
