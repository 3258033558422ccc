#include "gui/pickers/GStandardDialog.h"

#include "base/BaseStrings.h"
#include "base/GCollection.h"
#include "base/GObjectPlace.h"
#include "base/GRTTIObject.h"
#include "gui/GuiModule.h"
#include "gui/GuiResource.h"
#include "gui/dialogs/GCommonDialogs.h"
#include "gui/dialogs/GFileDialog.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/pickers/GColorPicker.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapTools.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxdlgs.h"

#include <cstring>

namespace
{
bool RunChooser(const char* title, const char* filter, bool open, GFile& file)
{
    unsigned long flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_LONGNAMES |
                          (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
    GImageFileDialog dialog(open ? 1 : 0, nullptr, nullptr, flags, filter, nullptr);
    dialog.SetTitle(title);
    if (dialog.DoModal() != IDOK)
        return false;
    file = GFile(static_cast<const char*>(dialog.GetPathName()));
    return true;
}

bool Choose(const char* title, GFile& file, bool open, bool withViewFiles)
{
    GString filter = GStandardDialog::ImageFilter(open, withViewFiles);
    return GStandardDialog::ChooseFile(title, filter, open, file);
}

void ShowFailure(unsigned id, const char* path)
{
    GString format(g_hGuiModule, id);
    MsgBox::message_box(1, format.c_str(), path); // an error with OK
}

/// The object-file format that reads the file (null: none) and the class it names.
const GObjectFileFormat* ObjectFileClass(const char* path, GString& className)
{
    const GObjectFileFormat* format = GObjectFileFormat::FindFormatFor(path);
    if (format)
        className = format->read_object_class_name(path);
    return format;
}
} // namespace

bool (*GStandardDialog::ChooseFile)(const char*, const char*, bool, GFile&) = &RunChooser;

GString GStandardDialog::ImageFilter(bool open, bool withViewFiles)
{
    GString filter;
    ImageReaderWriterList list;
    AbstractImageReaderWriter::GetAllInfo(
        list, open ? AbstractImageReaderWriter::CanRead : AbstractImageReaderWriter::CanWrite, 0);
    for (long i = 0; i < list.getCount(); ++i)
    {
        ImageFileFilter entry;
        list.at(i)->file_name_filter(entry);
        filter += entry;
    }
    if (withViewFiles)
    {
        GString text, patterns;
        text.loadString(BASE_MSG_VIEW_FILES);
        patterns.loadString(BASE_MSG_VIEW_PATTERNS);
        filter += text + "|" + patterns + "|";
    }
    if (!filter.isEmpty())
        filter += "|";
    return filter;
}

bool GStandardDialog::SelectPixelMapFile(const char* title, GFile& file, bool open)
{
    return Choose(title, file, open, false);
}

bool GStandardDialog::SelectViewFile(const char* title, GFile& file)
{
    return Choose(title, file, true, true);
}

bool GStandardDialog::SelectPixelMapSequence(const char* title, PixelMapLocation& location)
{
    GFile file;
    if (!Choose(title, file, true, true))
        return false;
    return PixelMapTools::GetSequence(file.c_str(), location, false);
}

PixelMap* GStandardDialog::LoadPixelMapFile(const char* path, GFile* name)
{
    CWinApp* app = AfxGetApp();
    if (app)
        app->BeginWaitCursor();
    PixelMap* map = nullptr;
    GString className;
    if (const GObjectFileFormat* format = ObjectFileClass(path, className))
    {
        // Only a picture class is ever built from an object file.
        const GMetaClass* meta = GMetaClass::FindByName(className);
        const GMetaClass* pixelMap = GMetaClass::FindByName("PixelMap");
        if (meta && pixelMap && meta->isKindOf(pixelMap))
        {
            GStreamable* object = nullptr;
            try
            {
                object = format->read_object(path);
            }
            catch (const GException&)
            {
                object = nullptr;
            }
            map = g_cast<PixelMap>(object);
            if (object && !map)
                GStreamable::destroy(object);
        }
    }
    else
        map = PixelMapTools::LoadFromFile(path);
    if (app)
        app->EndWaitCursor();
    if (!map)
    {
        ShowFailure(IDS_GV_CANT_LOAD_MAP, path);
        return nullptr;
    }
    if (name)
        *name = GFile(path);
    return map;
}

PixelMap* GStandardDialog::LoadPixelMap(const char* title, GFile* name)
{
    GFile file;
    if (!Choose(title, file, true, false))
        return nullptr;
    return LoadPixelMapFile(file.c_str(), name);
}

bool GStandardDialog::SavePixelMap(const char* title, const PixelMap* map, GFile& file)
{
    if (!map)
        return false;
    file = GFile();
    GFile chosen;
    if (!Choose(title, chosen, false, false))
        return false;
    file = chosen;
    if (PixelMapTools::SaveToFile(map, chosen.c_str(), true))
        return true;
    ShowFailure(IDS_GV_CANT_SAVE_MAP, chosen.c_str());
    return false;
}

bool GStandardDialog::RenameList(const char* title, GStringCollection& names)
{
    if (names.getCount() == 0)
        return true;
    if (names.getCount() == 1)
    {
        char buffer[255] = {};
        std::strncpy(buffer, names.at(0)->c_str(), 254);
        bool ok = MsgBox::input_box(title, nullptr, buffer, sizeof buffer) == 1;
        if (ok)
        {
            names.free_all();
            names.setOwner(true);
            names.add(buffer);
        }
        return ok;
    }
    GRenameListDialog dialog(nullptr);
    dialog.SetTitle(title);
    dialog.SetList(names);
    if (dialog.DoModal() != IDOK)
        return false;
    dialog.GetList(names);
    return true;
}

bool GStandardDialog::SelectColor(RGB_Color& colour)
{
    GColorPickerDialog dialog(AfxGetMainWnd());
    dialog.set_color(colour);
    if (dialog.DoModal() != IDOK)
        return false;
    colour = dialog.get_color();
    return true;
}
