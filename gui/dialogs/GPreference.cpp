/*
 * Gathers the preference classes through their class metadata and loads, saves and edits them as
 * one list. GPreferencesList owns one object for each class it can build and passes load and save
 * on to them. Project data travels as blocks of length, class and bytes, which are read back
 * through temporary objects. The dialog takes pages from the preferences, copies data into them
 * before it opens and back after OK, then saves.
 */
#include "gui/dialogs/GPreference.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/GuiModule.h"
#include "gui/GuiResource.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/GDialog.h"

#include <memory>
#include <vector>

G_IMPLEMENT_ABSTRACT_META(GPreference, GRTTIObject, &g_hGuiModule)

const char* const GPreference::AdvancedUserTopic = "Advanced";

GPreference::~GPreference() = default;

void GPreference::ReadPrefLong(const char* section, const char* entry, long& value)
{
    // The current value goes in as the default, so callers should set it before reading.
    value = long(int(RegistryManager::get().GetProfileInt(section, entry, int(value))));
}

void GPreference::WritePrefLong(const char* section, const char* entry, long value)
{
    RegistryManager::get().WriteProfileInt(section, entry, int(value));
}

void GPreference::ReadPrefBool(const char* section, const char* entry, unsigned char& value)
{
    long v = value;
    ReadPrefLong(section, entry, v);
    // Any non-zero number reads as 1, though WritePrefBool stores the number itself: 2 is written
    // as 2 and comes back as 1.
    value = v != 0;
}

void GPreference::WritePrefBool(const char* section, const char* entry, unsigned char value)
{
    WritePrefLong(section, entry, value ? long(value) : 0);
}

GPreferencesList::GPreferencesList(bool collectNow) : GCollection(10, 10, true)
{
    if (collectNow)
        collect();
}

GPreferencesList::~GPreferencesList()
{
    empty();
}

void GPreferencesList::freeItem(void* item)
{
    // The cast is needed for the destructor to run; deleting a void pointer would not call it.
    delete static_cast<GPreference*>(item);
}

void GPreferencesList::collect()
{
    empty();
    GClassDictionary classes;
    GPreference::gMetaClass_.getDerivedClasses(classes, true);
    for (int i = 0; i < classes.getCount(); ++i)
    {
        GRTTIObject* object = classes.at(i)->buildObject();
        if (!object)
            continue;
        // A preference now belongs to the list; another object goes back to the class that built
        // it.
        if (GPreference* p = g_cast<GPreference>(object))
            insert(p);
        else
            classes.at(i)->destroyObject(object);
    }
}

void GPreferencesList::load()
{
    for (long i = 0; i < getCount(); ++i)
        at(i)->load();
}

void GPreferencesList::save()
{
    for (long i = 0; i < getCount(); ++i)
        at(i)->save();
}

void GPreferencesList::save_project_data(opstream& os)
{
    os.writeByte(0);
    for (long i = 0; i < getCount(); ++i)
    {
        ompstream memory;
        at(i)->save_project_data(memory);
        long n = memory.length();
        // A length of 0 marks the end of the list, so a preference that wrote nothing must not get
        // a block, or the reader would stop there.
        if (n == 0)
            continue;
        os.writeDWord(uint32_t(n));
        os << at(i)->getMetaClass();
        os.writeBytes(memory.buffer(), size_t(n));
    }
    os.writeDWord(0);
}

void GPreferencesList::load_project_data(ipstream& is, bool apply)
{
    is.readByte(); // version
    for (;;)
    {
        uint32_t n = is.readDWord();
        is.check();
        if (n == 0)
            break;
        const GMetaClass* meta = nullptr;
        is >> meta;
        // The length comes from the stream, so it is checked before memory is reserved for it. The
        // block is read even when it is not applied, which keeps the stream in step.
        is.checkCount(n);
        std::vector<char> block(n);
        is.readBytes(block.data(), n);
        is.check();
        if (!meta || !apply)
            continue; // a class of a library that is not loaded
        // This object lives for one call and is not the list's own, so its load_project_data must
        // pass on whatever should last.
        GRTTIObject* object = meta->buildObject();
        if (!object)
            continue;
        if (GPreference* p = g_cast<GPreference>(object))
        {
            // The block alone: whatever the preference reads, it cannot
            // read into the next block.
            impstream part(block.data(), long(n));
            try
            {
                p->load_project_data(part);
            }
            catch (...)
            {
                meta->destroyObject(object);
                throw;
            }
        }
        meta->destroyObject(object);
    }
}

bool GPreferencesList::show_dialog()
{
    RegistryManager& registry = RegistryManager::get();
    CString last =
        registry.GetProfileString(GPreference::AdvancedUserTopic, "Last preference page", "");
    // The pages are owned here and freed on return, so get_page must hand out a new one each time.
    // Preferences without a page are left out, so both vectors share an index that can differ from
    // the list's.
    std::vector<std::unique_ptr<CPropertyPage>> pages;
    std::vector<GPreference*> owners;
    unsigned start = 0;
    for (long i = 0; i < getCount(); ++i)
    {
        CPropertyPage* page = at(i)->get_page();
        if (!page)
            continue;
        if (last == at(i)->getClassName())
            start = unsigned(pages.size());
        pages.emplace_back(page);
        owners.push_back(at(i));
    }
    // Without a page there is nothing to show and no page to remember.
    if (pages.empty())
        return false;

    char caption[256] = {0};
    ::LoadStringA(g_hGuiModule, IDS_GV_PREFERENCES, caption, int(sizeof caption));
    GPropertySheet sheet(caption, nullptr, start);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    for (size_t i = 0; i < pages.size(); ++i)
    {
        owners[i]->data_to_page(*pages[i]);
        sheet.AddPage(pages[i].get());
    }
    bool ok = sheet.DoModal() == IDOK;
    // The page is remembered after Cancel too; an index out of range falls back to the first page.
    size_t shown = sheet.m_psh.nStartPage < pages.size() ? sheet.m_psh.nStartPage : 0;
    registry.WriteProfileString(GPreference::AdvancedUserTopic, "Last preference page",
                                owners[shown]->getClassName());
    if (ok)
    {
        // The sheet's windows are gone by now, so data_from_page has to work from the page
        // objects, including pages the user never opened.
        for (size_t i = 0; i < pages.size(); ++i)
            owners[i]->data_from_page(*pages[i]);
        save();
    }
    return ok;
}
