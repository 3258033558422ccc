// Preferences: every library and plug-in adds settings by deriving a class
// from GPreference; GPreferencesList finds them all through the meta-classes,
// loads and saves them, and keeps their blocks in the project file.
#pragma once

#include "base/GCollection.h"
#include "base/GRTTIObject.h"

class CPropertyPage;
class ipstream;
class opstream;

class GPreference : public GRTTIObject
{
public:
    GPreference() = default;
    ~GPreference() override;

    /// The preference's property page (the caller frees it); none here.
    virtual CPropertyPage* get_page() { return nullptr; }
    virtual void data_to_page(CPropertyPage&) {}
    virtual void data_from_page(CPropertyPage&) {}
    /// Writes (reads) the settings to (from) the registry.
    virtual void save() = 0;
    virtual void load() = 0;
    /// The preference's part of the project file; nothing here.
    virtual void save_project_data(opstream&) {}
    virtual void load_project_data(ipstream&) {}

    /// The registry section "Advanced".
    static const char* const AdvancedUserTopic;

    /// value = the stored value, the current value when none is stored.
    static void ReadPrefLong(const char* section, const char* entry, long& value);
    static void WritePrefLong(const char* section, const char* entry, long value);
    /// value = 1 when a non-zero value is stored, 0 for a stored 0,
    /// unchanged when none is stored.
    static void ReadPrefBool(const char* section, const char* entry, unsigned char& value);
    static void WritePrefBool(const char* section, const char* entry, unsigned char value);

    G_DECLARE_META()
};

/// The preferences of every loaded library, one object per class.
class GPreferencesList : public GCollection
{
public:
    explicit GPreferencesList(bool collectNow = false);
    ~GPreferencesList() override;

    GPreference* at(long i) const { return static_cast<GPreference*>(GCollection::at(i)); }

    /// Empties the list and builds one object of every class derived from
    /// GPreference, in the order the classes were registered.
    void collect();
    void load();
    void save();
    /// The pages of all preferences in one sheet, opened on the page shown
    /// last; true when the user pressed OK (the values are then taken from
    /// the pages and saved). False without showing anything when no
    /// preference has a page.
    bool show_dialog();

    /// Version byte 0; per preference with project data: its size (32-bit),
    /// its meta-class and the bytes; a 32-bit 0 at the end.
    void save_project_data(opstream& os);
    /// Each block is read by a temporary object of its class through a
    /// stream that ends with the block; blocks of classes this process does
    /// not know are skipped. With `apply` false the blocks are only read
    /// past, as a trial read that must change no setting does.
    static void load_project_data(ipstream& is, bool apply = true);

protected:
    void freeItem(void* item) override;
};
