// Overlayable: lets an object keep its bulky data in a swap file and hold
// it in memory only while it is needed. Swap files are made in a folder
// of the process's own; only files this process made are ever deleted, so
// a name read from an old project only ever serves for reading.
#pragma once

#include "base/GFile.h"

#include <cstdint>

class ipstream;
class opstream;

class Overlayable
{
public:
    /// How a swap file is written and read.
    enum TCompression : int32_t
    {
        Plain = 0,
        Deflate = 3,
    };

    Overlayable() = default;
    Overlayable(unsigned char overlayed, TCompression compression)
        : overlayed(overlayed), compression(compression)
    {
    }
    virtual ~Overlayable();
    Overlayable(const Overlayable&) = delete;
    Overlayable& operator=(const Overlayable&) = delete;

    /// Deletes a swap file this process made and drops the data (paging in
    /// first would only read what is dropped next).
    virtual void shut_down();
    virtual bool isValid();
    /// Pages out when the data is resident and the object pages.
    virtual void putOut();
    /// 1 when the data is (now) resident. 0 when it could not be read: the
    /// message shows, the data stays paged out and paging stops, so the
    /// message shows once and the file name is kept.
    virtual unsigned char swapIn();
    /// Marks the data as not in memory; owners drop it.
    virtual void freeDynamicData();
    virtual void write_data(opstream& os) = 0;
    virtual void read_data(ipstream& is);
    /// Stores the data in the swap file and drops it; nothing when paging
    /// is disabled or the data is not resident, or the file cannot be made
    /// (the data then stays, with a message).
    virtual void swapOut();

    /// Pages out (on) or in and keeps the data (off).
    void overlay(unsigned char on);
    unsigned char isOverlayed() const { return overlayed; }
    bool resident() const { return !swapped_out; }
    /// Paging bytes, then the swap-file name when the data is out.
    void write_state(opstream& os);
    void read_state(ipstream& is);
    /// The absolute swap-file name, a new string for the caller (delete[]).
    char* getSwapFileNameCopy() const;
    /// The text in a message box.
    static void swapError(const char* text);
    /// True when this process made the file (and may delete it).
    static bool IsOwnSwapFile(const GFile& file);

    GFile swap_file;
    unsigned char swapped_out = 0;
    unsigned char overlayed = 0;
    TCompression compression = Plain;
    unsigned char swap_enabled = 1;
};
