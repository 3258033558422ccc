// The selections the whole system asks of its user, one call each: image
// files, view files and sequences, loading and saving pictures, renaming a
// list of names and choosing a colour.
//
// `GStandardDialog` loads a chosen picture through the codecs and builds an object file's object
// only when the file's record names a `PixelMap` class.
#pragma once

#include "base/GFile.h"
#include "base/GString.h"
#include "image/Colors.h"

class GStringCollection;
class PixelMap;
class PixelMapLocation;

class GStandardDialog
{
public:
    GStandardDialog() = delete;

    static bool SelectPixelMapFile(const char* title, GFile& file, bool open);
    static bool SelectViewFile(const char* title, GFile& file);
    static bool SelectPixelMapSequence(const char* title, PixelMapLocation& location);
    /// The caller owns the result; null after Cancel or a failure (shown).
    static PixelMap* LoadPixelMap(const char* title, GFile* name);
    static bool SavePixelMap(const char* title, const PixelMap* map, GFile& file);
    static bool RenameList(const char* title, GStringCollection& names);
    static bool SelectColor(RGB_Color& colour);

    /// The chooser's filter: every codec that reads (open) or writes, then
    /// the view files when asked, closed by "|".
    static GString ImageFilter(bool open, bool withViewFiles);
    /// Loads a chosen file: pictures through the codecs, object files only
    /// when their record names a PixelMap class (checked before anything is
    /// built). Failures are shown; null then.
    static PixelMap* LoadPixelMapFile(const char* path, GFile* name);
    /// The file chooser (replaceable by tests): true and the path on OK.
    static bool (*ChooseFile)(const char* title, const char* filter, bool open, GFile& file);
};
