/*
 * Moves an object's bulky data out to a swap file and back on demand, plain or deflated. swapOut
 * writes the data through write_data and then frees it; swapIn reads it back through read_data.
 * The base versions of freeDynamicData and read_data set and clear swapped_out, so an override has
 * to call them or keep that flag itself. A process-wide list of the files made here decides which
 * ones may be overwritten or deleted.
 */
#include "scene3d/vegetation/Overlayable.h"

#include "base/FileSystem.h"
#include "base/pstream.h"
#include "base/zpstream.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/fileapi.h"
#include "platform/windef.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace
{
// Stream modes of a swap file.
constexpr int kReadMode = IO_Read;
constexpr int kWriteMode = IO_Write;
constexpr int kOpenExisting = IO_OpenExisting;
constexpr int kCreateAlways = IO_CreateAlways;
constexpr int kShareRead = 1;
// The deflate level of a compressed swap file.
constexpr int kDeflateLevel = 3;

// The swap files this process made.
struct SwapFiles
{
    std::mutex lock;
    std::set<std::string> made;
};

SwapFiles& Files()
{
    // Allocated once and never deleted, so the list can still be used by objects destroyed late at
    // program exit.
    static SwapFiles* files = new SwapFiles;
    return *files;
}

std::string Absolute(const GFile& file)
{
    // Expands a copy, leaving the caller's file name as it was.
    GFile copy(file);
    copy.expand();
    return std::string(copy.c_str());
}

// A new, empty file of this process's own, made exclusively in the
// temporary folder and readable by its owner only; empty when none can be
// made.
std::string MakeSwapFile()
{
    char name[MAX_PATH];
    if (GetTempFileNameA(FileSystem::GetTemporaryDirectory().c_str(), "pla", 0, name) == 0)
        return {};
    SwapFiles& files = Files();
    std::lock_guard<std::mutex> guard(files.lock);
    files.made.insert(name);
    return name;
}
} // namespace

Overlayable::~Overlayable() = default;

// False for a file named by a loaded project, which keeps swapOut from overwriting it and
// shut_down from deleting it.
bool Overlayable::IsOwnSwapFile(const GFile& file)
{
    if (file.is_empty())
        return false;
    SwapFiles& files = Files();
    std::lock_guard<std::mutex> guard(files.lock);
    return files.made.count(Absolute(file)) != 0;
}

void Overlayable::overlay(unsigned char on)
{
    // The wish is kept even when the swap below fails, so a later putOut tries again.
    overlayed = on;
    if (on)
        swapOut();
    else
        swapIn();
}

// Sends the data out again after a swapIn, but only for an object marked by overlay.
void Overlayable::putOut()
{
    if (resident() && overlayed)
        swapOut();
}

// Returns 1 when the data is in memory, whether just read or there already, and 0 when paging is
// disabled or the read fails. The swap file stays in place afterwards.
unsigned char Overlayable::swapIn()
{
    if (!swap_enabled)
        return 0;
    if (!swapped_out)
        return 1;
    std::unique_ptr<ipstream> stream;
    if (compression == Plain)
        stream =
            std::make_unique<ifpstream>(swap_file.c_str(), kReadMode, kOpenExisting, kShareRead);
    else if (compression == Deflate)
        stream = std::make_unique<izpstream>(swap_file.c_str(), kReadMode, kOpenExisting,
                                             kShareRead, int(Deflate));
    else
    {
        // Reachable from a stored record, because read_state casts the byte to the type without
        // checking it.
        swapError("Invalid compression type!");
        swap_enabled = 0;
        return 0;
    }
    if (stream->fail())
    {
        MsgBox::message_box(MsgBox::ErrorFlags, "Object data corrupted.\nFile:%s",
                            swap_file.c_str());
        swap_enabled = 0;
        return 0;
    }
    try
    {
        read_data(*stream);
        // A file that ends early may only show in the stream state, so it is checked before the
        // data is accepted.
        stream->check();
    }
    catch (const std::exception&)
    {
        // A damaged swap file: what was read goes, and paging stops.
        freeDynamicData();
        MsgBox::message_box(MsgBox::ErrorFlags, "Object data corrupted.\nFile:%s",
                            swap_file.c_str());
        swap_enabled = 0;
        return 0;
    }
    return 1;
}

// Frees the data only after a complete write. Each failure returns earlier, leaving the object
// resident and usable.
void Overlayable::swapOut()
{
    if (!swap_enabled || !resident())
        return;
    // A file named by an old project is only read: new data goes to a
    // file of our own.
    if (swap_file.is_empty() || !IsOwnSwapFile(swap_file))
    {
        const std::string name = MakeSwapFile();
        if (name.empty())
        {
            swapError("The swap file could not be made.");
            return;
        }
        // Kept from here on, so later calls write over this same file instead of making another.
        swap_file = name.c_str();
    }
    bool written = false;
    if (compression == Plain)
    {
        ofpstream os(swap_file.c_str(), kWriteMode, kCreateAlways, kShareRead);
        if (!os.fail())
        {
            write_data(os);
            // Flushed before the state is asked, so that errors in writing buffered data count
            // too.
            os.flush();
            written = !os.fail();
            os.close();
        }
    }
    else if (compression == Deflate)
    {
        ozpstream os(swap_file.c_str(), kWriteMode, kCreateAlways, kShareRead, kDeflateLevel);
        if (!os.fail())
        {
            write_data(os);
            os.flush();
            written = !os.fail();
            os.close();
        }
    }
    else
    {
        swapError("Invalid compression type!");
        return;
    }
    if (!written)
    {
        swapError("The swap file could not be written.");
        return;
    }
    freeDynamicData();
}

void Overlayable::shut_down()
{
    if (IsOwnSwapFile(swap_file))
    {
        // Taken first, because swap_file is cleared before the method ends.
        const std::string name = Absolute(swap_file);
        std::remove(name.c_str());
        SwapFiles& files = Files();
        // Locked only now: IsOwnSwapFile takes the same mutex, which isn't recursive, so holding
        // it during that call would deadlock.
        std::lock_guard<std::mutex> guard(files.lock);
        files.made.erase(name);
        swap_file = GFile();
    }
    freeDynamicData();
}

bool Overlayable::isValid()
{
    // A failed swapIn clears this flag. A failed swapOut doesn't, as the data is still in memory
    // and a later attempt may succeed.
    return swap_enabled != 0;
}

void Overlayable::freeDynamicData()
{
    swapped_out = 1;
}

void Overlayable::read_data(ipstream&)
{
    swapped_out = 0;
}

void Overlayable::write_state(opstream& os)
{
    os.writeByte(overlayed);
    os.writeByte(uint8_t(compression));
    os.writeByte(swapped_out);
    // The name is written only for data that is out, and read_state must test the same flag to
    // stay in step. Resident data isn't part of this record.
    if (swapped_out)
        os << GString(swap_file.c_str());
}

void Overlayable::read_state(ipstream& is)
{
    overlayed = is.readByte();
    compression = TCompression(is.readByte());
    swapped_out = is.readByte();
    GString name;
    if (swapped_out)
        is >> name;
    is.check();
    swap_file = name;
    // Loading a state turns paging on again after an earlier failure. The data itself comes in
    // with the next swapIn.
    swap_enabled = 1;
}

char* Overlayable::getSwapFileNameCopy() const
{
    const std::string name = Absolute(swap_file);
    // The caller owns the copy and must release it with delete[]; the extra byte holds the
    // terminating zero.
    char* copy = new char[name.size() + 1];
    std::memcpy(copy, name.c_str(), name.size() + 1);
    return copy;
}

void Overlayable::swapError(const char* text)
{
    MsgBox::message_box(text, MsgBox::ErrorFlags);
}
