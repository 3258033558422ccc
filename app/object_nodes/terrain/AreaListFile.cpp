/*
 * Saves lists of areas to files and reads them back, with the dialogs around both. Writing reports
 * success as a bool, and reading gives a collection the caller owns or null, with standard
 * exceptions turned into those same results. What is read passes a size limit and a check of its
 * classes before anyone sees it, and TakeOver then moves the usable areas into the caller's
 * collection.
 */
#include "app/object_nodes/terrain/AreaListFile.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "base/GException.h"
#include "base/GFile.h"
#include "base/GSUSInfo.h"
#include "base/GString.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/pickers/GStandardDialog.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreasToSaveDlg.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/lines/GPolyline.h"

#include <exception>

namespace
{
/// The open, create and share modes of the list files.
constexpr int kListWriteMode = IO_Write, kListCreate = IO_CreateAlways, kListWriteShare = 0;
constexpr int kListReadMode = IO_Read, kListOpen = IO_OpenExisting, kListReadShare = 1;
constexpr const char* kListFilter = "*.arl|*.arl||";

// The pointers come out of a stream, so their declared types prove nothing and the metaclasses are
// asked. A missing outline passes here and is dropped later by TakeOver; a null contents fails the
// area.
bool ListAreaSound(const Area* area)
{
    if (!area || !area->getMetaClass()->isKindOf(Area::gMetaClass_))
        return false;
    const Polyangle* region = area->get_region();
    if (region && !region->getMetaClass()->isKindOf(Polyangle::gMetaClass_))
        return false;
    for (long c = 0; c < area->get_contents_count(); ++c)
    {
        const Contents* contents = area->get_contents(int(c));
        if (!contents || !contents->getMetaClass()->isKindOf(Contents::gMetaClass_))
            return false;
    }
    return true;
}

bool ListSound(const AreaCollection& areas)
{
    // The list must be exactly an AreaCollection, while its areas may be of derived classes. One
    // unsound area refuses the whole list.
    if (areas.getMetaClass() != &AreaCollection::gMetaClass_ ||
        areas.getCount() > arealist::kMaxAreas)
        return false;
    for (long i = 0; i < areas.getCount(); ++i)
        if (!ListAreaSound(areas.area_at(int(i))))
            return false;
    return true;
}
} // namespace

namespace arealist
{
bool Write(opstream& os, AreaCollection& areas)
{
    os.writeStreamablePointer(&areas, false);
    return !os.fail();
}

bool Write(const char* path, AreaCollection& areas)
{
    if (!path || !*path)
        return false;
    try
    {
        ofpstream os(path, kListWriteMode, kListCreate, kListWriteShare);
        if (os.fail() || !os.is_open())
            return false;
        // A closed stream reads as failed: the flush tells.
        const bool written = Write(os, areas) && !os.flush().fail();
        os.close();
        return written;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool WriteOne(const char* path, Area& area)
{
    // A borrowed area sits in this temporary list just for the write. Write answers false instead
    // of letting a standard exception out, so the removal below is still reached.
    AreaCollection one;
    one.insert_area(&area);
    const bool written = Write(path, one);
    // The area goes back to its owner untouched.
    one.remove(&area);
    return written;
}

AreaCollection* Read(ipstream& is)
{
    // A list declares no unit: its lengths are the system's, whatever the
    // file read before declared.
    GInputScaleScope unit(GSUSInfo::Scale());
    GStreamable* read = nullptr;
    try
    {
        const long left = is.bytesLeft();
        // The length is tested before the first object is built, so an oversized file costs no
        // reading.
        if (is.fail() || left > kMaxBytes)
            return nullptr;
        read = is.readOwnedPointer();
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
    auto* areas = g_cast<AreaCollection>(read);
    if (areas && ListSound(*areas))
        return areas;
    // An object of another class or an unsound list is owned here by now and has to be destroyed
    // before null is returned.
    if (read)
        GStreamable::destroy(read);
    return nullptr;
}

AreaCollection* Read(const char* path)
{
    if (!path || !*path)
        return nullptr;
    try
    {
        ifpstream is(path, kListReadMode, kListOpen, kListReadShare);
        if (is.fail() || !is.is_open())
            return nullptr;
        return Read(is);
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

bool AskPath(bool open, GFile& file)
{
    const GString title(g_hAppModule, open ? IDS_AREA_LOAD_LIST : IDS_AREA_SAVE_LIST);
    return GStandardDialog::ChooseFile(title.c_str(), kListFilter, open, file);
}

// Null means either that the user cancelled or that the file was refused; the message appears in
// the second case alone.
AreaCollection* AskAndRead()
{
    GFile file;
    if (!AskPath(true, file))
        return nullptr;
    AreaCollection* read = Read(file.c_str());
    if (!read)
        MsgBox::message_box(1, GString(g_hAppModule, IDS_AREA_LIST_REFUSED).c_str(), file.c_str());
    return read;
}

bool AskAndSave(const AreaCollection& areas, CWnd* parent)
{
    // The dialog works on a clone, so what the user changes there does not reach the caller's
    // areas.
    auto* copy = g_cast<AreaCollection>(areas.clone(true));
    if (!copy)
        return false;
    AreasToSaveDlg dialog(parent, copy);
    bool written = false;
    if (dialog.DoModal() == IDOK)
    {
        AreaCollection* chosen = dialog.get_areas_list();
        GFile file;
        if (chosen && AskPath(false, file))
            written = Write(file.c_str(), *chosen);
        // The dialog may hand back the clone itself or another list. The test keeps the clone from
        // being destroyed twice.
        if (chosen && chosen != copy)
            GStreamable::destroy(chosen);
    }
    GStreamable::destroy(copy);
    return written;
}

Area* TakeOver(AreaCollection* loaded, AreaCollection& into)
{
    if (!loaded)
        return nullptr;
    Area* first = nullptr;
    // The index i moves on only past a dropped area, since a removal shifts the next one into its
    // place, while read counts both. With three areas and the second too short, i runs 0, 0, 1 and
    // read 0, 1, 2.
    for (long i = 0, read = 0; i < loaded->getCount(); ++read)
    {
        Area* area = loaded->area_at(int(i));
        const Polyangle* region = area ? area->get_region() : nullptr;
        if (!region || region->count() < kMinPoints)
        {
            ++i;
            continue;
        }
        // Taken out before it is inserted, so that destroying the loaded list does not take the
        // area with it.
        loaded->at_remove(i);
        into.insert_area(area);
        if (read == 0)
            first = area;
    }
    // Whatever is left was dropped.
    GStreamable::destroy(loaded);
    // This is the area that stood first in the file, or null if that one was dropped, even when
    // later ones were taken.
    return first;
}
} // namespace arealist
