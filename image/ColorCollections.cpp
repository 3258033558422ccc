/*
 * Implements four sorted collections of heap-allocated colour items that supply the hooks
 * GSortedCollection works through: compare() sets the order, freeItem() deletes, and write_item()
 * and read_item() carry one item to and from an object stream. Lookups in the palette and named
 * lists build a key item on the stack and search for it; their add_entry() changes a match in
 * place and inserts only when there is none. The named list also has a text form: load() splits
 * lines and feeds them to add_entry(), while save() checks all items, builds the whole text in
 * memory and then writes it.
 */
#include "image/ColorCollections.h"

#include "base/FileSystem.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "image/GrphModule.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel.h"

namespace
{
// Gives each class a plain function that makes an empty object through its default constructor, so
// that the macro below can pass on its address.
template <class T> GRTTIObject* BuildCollection()
{
    return new T;
}
} // namespace

// The base class is fixed as GSortedCollection, so only classes derived directly from it belong
// here; each also carries G_DECLARE_META() in its declaration.
#define MRV_IMPLEMENT_COLLECTION(Class)                                                            \
    G_IMPLEMENT_META_BUILDER(Class, GSortedCollection, &g_hGrphModule, &BuildCollection<Class>)

MRV_IMPLEMENT_COLLECTION(PaletteCollection)
MRV_IMPLEMENT_COLLECTION(NamedColorCollection)
MRV_IMPLEMENT_COLLECTION(ColorCollection)
MRV_IMPLEMENT_COLLECTION(OrderedColorCollection)

// ---------------------------------------------------------------- PaletteCollection

PaletteCollection::PaletteCollection() : GSortedCollection(0, 4, true) {}

PaletteCollection::PaletteCollection(StreamableInit s) : GSortedCollection(s) {}

// Starts from an empty base and lets the assignment clone the items, so the two collections own
// separate objects.
PaletteCollection::PaletteCollection(const PaletteCollection& o) : GSortedCollection(0, 4, true)
{
    *this = o;
}

PaletteCollection& PaletteCollection::operator=(const PaletteCollection& o)
{
    // Without this test a self-assignment would empty the list it is about to copy.
    if (this == &o)
        return *this;
    // The items of o are already in order, so each clone goes in at the same index without a
    // search.
    empty();
    for (long i = 0; i < o.getCount(); ++i)
        at_insert(i, new Palette_Item(*o.at(i)));
    return *this;
}

PaletteCollection::~PaletteCollection()
{
    // Has to happen in this destructor: a virtual call made here still reaches this class's
    // freeItem(), but once the base destructor runs it no longer would.
    shut_down();
}

// keyOf() returns the item itself, so both arguments are whole Palette_Items; the colour takes no
// part in the order.
int PaletteCollection::compare(const void* a, const void* b) const
{
    const long d =
        static_cast<const Palette_Item*>(a)->number - static_cast<const Palette_Item*>(b)->number;
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

long PaletteCollection::find_color(long n) const
{
    // Only the number needs filling in, as compare() reads nothing else of the key.
    Palette_Item key;
    key.number = n;
    long i;
    return search(&key, i) ? i : -1;
}

RGB_Color PaletteCollection::get_color(long n, const RGB_Color& dflt) const
{
    const long i = find_color(n);
    return i < 0 ? dflt : at(i)->color;
}

void PaletteCollection::add_entry(long n, const RGB_Color& c)
{
    const long i = find_color(n);
    // Changing the colour leaves the sort key alone, so the item can stay where it is. This also
    // keeps a number from being entered twice.
    if (i >= 0)
    {
        at(i)->color = c;
        return;
    }
    Palette_Item* item = new Palette_Item;
    item->number = n;
    item->color = c;
    // The collection owns the item from here on and deletes it through freeItem().
    insert(item);
}

void PaletteCollection::freeItem(void* item)
{
    // The cast gives delete the type the item was created with, which a void pointer cannot.
    delete static_cast<Palette_Item*>(item);
}

void PaletteCollection::write_item(opstream& os, void* item)
{
    const Palette_Item* p = static_cast<const Palette_Item*>(item);
    // Stored as 32 bits whatever the width of long. A negative number survives: -1 goes out as
    // 0xFFFFFFFF and the int32_t cast in read_item() makes it -1 again.
    os.writeDWord(uint32_t(int32_t(p->number)));
    os << p->color;
}

void* PaletteCollection::read_item(ipstream& is)
{
    // The unique_ptr frees the half-read item if the stream throws; release() hands the finished
    // one to the caller.
    auto p = std::make_unique<Palette_Item>();
    p->number = int32_t(is.readDWord());
    is >> p->color;
    return p.release();
}

void PaletteCollection::write(opstream& os)
{
    // A zero byte precedes the base class's data, and read() must consume it. ColorCollection and
    // OrderedColorCollection have no such byte.
    os.writeByte(0);
    GSortedCollection::write(os);
}

void PaletteCollection::read(ipstream& is)
{
    // The value is dropped unchecked; reading it only brings the stream to where the base class's
    // data starts.
    is.readByte();
    GSortedCollection::read(is);
}

// ---------------------------------------------------------------- NamedColorCollection

NamedColorCollection::NamedColorCollection() : GSortedCollection(0, 4, true) {}

NamedColorCollection::NamedColorCollection(StreamableInit s) : GSortedCollection(s) {}

NamedColorCollection::NamedColorCollection(const NamedColorCollection& o)
    : GSortedCollection(0, 4, true)
{
    *this = o;
}

NamedColorCollection& NamedColorCollection::operator=(const NamedColorCollection& o)
{
    if (this == &o)
        return *this;
    // Comes after the self-test, since the clones below are made from items that o must still
    // hold.
    empty();
    for (long i = 0; i < o.getCount(); ++i)
        at_insert(i, new NamedColorItem(*o.at(i)));
    return *this;
}

NamedColorCollection::~NamedColorCollection()
{
    shut_down();
}

// Orders by name first and by number only within one name: ("Blue", 9) comes before ("Red", 1),
// which comes before ("Red", 2). Labels and colours do not count, so add_entry() may change them
// in place.
int NamedColorCollection::compare(const void* a, const void* b) const
{
    const NamedColorItem* x = static_cast<const NamedColorItem*>(a);
    const NamedColorItem* y = static_cast<const NamedColorItem*>(b);
    const int c = x->name.compare(y->name);
    if (c)
        return c < 0 ? -1 : 1;
    return x->number < y->number ? -1 : x->number > y->number ? 1 : 0;
}

long NamedColorCollection::find_color(const char* name, long n) const
{
    // Label and colour stay at their defaults, because compare() ignores them.
    NamedColorItem key;
    key.name = name;
    key.number = n;
    long i;
    return search(&key, i) ? i : -1;
}

RGB_Color NamedColorCollection::get_color(const char* name, long n, const RGB_Color& dflt) const
{
    const long i = find_color(name, n);
    return i < 0 ? dflt : at(i)->color;
}

GString NamedColorCollection::get_label(const char* name, long n, const char* dflt) const
{
    const long i = find_color(name, n);
    // The result is a GString of its own, so it stays valid when the item is later changed or
    // removed.
    return i < 0 ? GString(dflt) : at(i)->label;
}

long NamedColorCollection::add_entry(const char* name, long n, const char* label,
                                     const RGB_Color& c)
{
    const long i = find_color(name, n);
    if (i >= 0)
    {
        at(i)->label = label;
        at(i)->color = c;
        // The position holds only until an insertion or removal shifts the items.
        return i;
    }
    NamedColorItem* item = new NamedColorItem;
    item->name = name;
    item->number = n;
    item->label = label;
    item->color = c;
    return insert(item);
}

// Merges o into this list. The flags work independently: add_missing alone leaves existing entries
// as they are, the two replace flags touch only entries found here, and with all three false
// nothing changes.
void NamedColorCollection::add_collection(const NamedColorCollection& o, bool add_missing,
                                          bool replace_labels, bool replace_colours)
{
    for (long k = 0; k < o.getCount(); ++k)
    {
        const NamedColorItem* item = o.at(k);
        // Matches by name and number, the same pair that compare() sorts by.
        const long i = find_color(item->name, item->number);
        if (i >= 0)
        {
            if (replace_labels)
                at(i)->label = item->label;
            if (replace_colours)
                at(i)->color = item->color;
        }
        else if (add_missing)
            insert(new NamedColorItem(*item));
    }
}

namespace
{
bool EndOfLine(char c)
{
    return c == 0 || c == '\r' || c == '\n';
}

// The fields of one line: separators ",=,,," in that order, none after
// the fifth; the line ends at NUL, CR or LF.
std::vector<std::string> SplitNamedColorLine(const char* line)
{
    // Only the separator due next splits the line, any other is ordinary text. "Ink,3=Dark,1,2,3"
    // gives Ink, 3, Dark, 1, 2 and 3, and a label such as "a=b" stays whole because a comma is due
    // there.
    static const char kSeparators[] = ",=,,,";
    std::vector<std::string> fields;
    std::string field;
    bool inField = !EndOfLine(*line);
    int separator = 0;
    for (const char* p = line; !EndOfLine(*p); ++p)
    {
        // After the fifth separator the rest of the line, commas included, goes into the last
        // field.
        if (separator < 5 && *p == kSeparators[separator])
        {
            fields.push_back(field);
            field.clear();
            ++separator;
            // A separator at the very end of the line starts no further field: "Ink,3=Dark,1,2,"
            // gives five fields, which load() skips. An empty field in the middle is kept, so a
            // label may be empty.
            inField = !EndOfLine(p[1]);
            continue;
        }
        field += *p;
    }
    if (inField)
        fields.push_back(field);
    return fields;
}

// An equals sign is allowed, as the splitter waits for a comma in both the name and the label.
bool FitsTextField(const GString& s)
{
    return std::strpbrk(s.c_str(), ",\r\n") == nullptr;
}
} // namespace

bool NamedColorCollection::load(const char* path, bool append)
{
    // Opened before the collection is emptied, so a file that cannot be opened leaves the items as
    // they were.
    FILE* f = std::fopen(path, "r");
    if (!f)
        return false;
    if (!append)
        empty();
    char line[2048];
    while (std::fgets(line, sizeof line, f))
    {
        // A line is a remark only if the # is its very first character.
        if (line[0] == '#')
            continue;
        const std::vector<std::string> fields = SplitNamedColorLine(line);
        if (fields.size() < 6)
            continue;
        // A pair that occurs again replaces the earlier entry, so the last line wins. Text that is
        // not a number counts as 0, and a channel keeps its low eight bits: 300 becomes 44.
        add_entry(fields[0].c_str(), std::atoi(fields[1].c_str()), fields[2].c_str(),
                  RGB_Color(static_cast<unsigned char>(std::atoi(fields[3].c_str())),
                            static_cast<unsigned char>(std::atoi(fields[4].c_str())),
                            static_cast<unsigned char>(std::atoi(fields[5].c_str()))));
    }
    std::fclose(f);
    return true;
}

bool NamedColorCollection::save(const char* path, bool append)
{
    // All items are checked before any file is opened, so the exception cannot leave a partly
    // written file.
    for (long i = 0; i < getCount(); ++i)
    {
        const NamedColorItem* item = at(i);
        if (!FitsTextField(item->name) || !FitsTextField(item->label))
            throw GLibraryException(GString::Format(
                "The colour \"%s\" (%ld, \"%s\") cannot be saved: names and labels of the "
                "colours file may not hold commas or line breaks.",
                item->name.c_str(), item->number, item->label.c_str()));
    }
    std::string text;
    for (long i = 0; i < getCount(); ++i)
    {
        const NamedColorItem* item = at(i);
        // The separators have to match kSeparators in SplitNamedColorLine(), or load() would not
        // read the line back.
        text += GString::Format("%s,%ld=%s,%d,%d,%d\n", item->name.c_str(), item->number,
                                item->label.c_str(), item->color.red, item->color.green,
                                item->color.blue)
                    .str();
    }
    // A new file is written beside the old one and put in its place only
    // when it is whole.
    std::string target = path;
    // The temporary name extends the target's own path, so both lie in the same directory, and the
    // process id keeps two processes from writing to the same temporary file. Appending writes to
    // the target directly.
    std::string written =
        append ? target : target + ".~tmp" + std::to_string(GetCurrentProcessId());
    FILE* f = std::fopen(written.c_str(), append ? "a" : "w");
    if (!f)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Closing flushes buffered data and can fail even when fwrite() succeeded, so its result
    // counts too. It stands first in the condition so that the file is closed after a failed write
    // as well.
    ok = std::fclose(f) == 0 && ok;
    if (!append)
    {
        if (ok)
            ok = FileSystem::Rename(written.c_str(), target.c_str());
        // Reached after a failed write or a failed rename; only the temporary file is removed.
        if (!ok)
            FileSystem::Remove(written.c_str());
    }
    return ok;
}

void NamedColorCollection::freeItem(void* item)
{
    // Deleting through the real type also runs the destructors of the two strings.
    delete static_cast<NamedColorItem*>(item);
}

void NamedColorCollection::write_item(opstream& os, void* item)
{
    const NamedColorItem* p = static_cast<const NamedColorItem*>(item);
    // Name, number, label, colour: read_item() takes them in the same order.
    os << p->name;
    os.writeDWord(uint32_t(int32_t(p->number)));
    os << p->label << p->color;
}

void* NamedColorCollection::read_item(ipstream& is)
{
    auto p = std::make_unique<NamedColorItem>();
    is >> p->name;
    p->number = int32_t(is.readDWord());
    is >> p->label >> p->color;
    return p.release();
}

void NamedColorCollection::write(opstream& os)
{
    os.writeByte(0);
    GSortedCollection::write(os);
}

void NamedColorCollection::read(ipstream& is)
{
    is.readByte();
    GSortedCollection::read(is);
}

// ---------------------------------------------------------------- ColorCollection

ColorCollection::ColorCollection() : GSortedCollection(0, 4, true) {}

ColorCollection::ColorCollection(StreamableInit s) : GSortedCollection(s) {}

ColorCollection::~ColorCollection()
{
    shut_down();
}

// Red decides first, then green, then blue: (10, 200, 0) comes before (11, 0, 0). Zero means that
// all three channels agree.
int ColorCollection::compare(const void* a, const void* b) const
{
    const RGB_Color* x = static_cast<const RGB_Color*>(a);
    const RGB_Color* y = static_cast<const RGB_Color*>(b);
    if (x->red != y->red)
        return x->red < y->red ? -1 : 1;
    if (x->green != y->green)
        return x->green < y->green ? -1 : 1;
    if (x->blue != y->blue)
        return x->blue < y->blue ? -1 : 1;
    return 0;
}

void ColorCollection::freeItem(void* item)
{
    delete static_cast<RGB_Color*>(item);
}

void ColorCollection::write_item(opstream& os, void* item)
{
    os << *static_cast<const RGB_Color*>(item);
}

void* ColorCollection::read_item(ipstream& is)
{
    // Owned by the unique_ptr until the three bytes have been read.
    auto c = std::make_unique<RGB_Color>();
    is >> *c;
    return c.release();
}

// ---------------------------------------------------------------- OrderedColorCollection

void OrderedColor::save(opstream& os) const
{
    // load() must read the two in this same order, as nothing in the stream marks them.
    os << color << position;
}

void OrderedColor::load(ipstream& is)
{
    is >> color >> position;
}

OrderedColorCollection::OrderedColorCollection() : GSortedCollection(0, 4, true) {}

OrderedColorCollection::OrderedColorCollection(StreamableInit s) : GSortedCollection(s) {}

OrderedColorCollection::OrderedColorCollection(const OrderedColorCollection& o)
    : GSortedCollection(0, 4, true)
{
    copy(o);
}

OrderedColorCollection& OrderedColorCollection::operator=(const OrderedColorCollection& o)
{
    copy(o);
    return *this;
}

OrderedColorCollection::~OrderedColorCollection()
{
    shut_down();
}

void OrderedColorCollection::copy(const OrderedColorCollection& o)
{
    if (this == &o)
        return;
    // The shared leading items are overwritten and keep their objects; after that at most one of
    // the two loops below runs. Going from five items to three overwrites 0 to 2 and frees 4, then
    // 3; going from two to four overwrites 0 and 1 and appends two.
    const long common = std::min(getCount(), o.getCount());
    for (long i = 0; i < common; ++i)
        *at(i) = *o.at(i);
    for (long i = common; i < o.getCount(); ++i)
        at_insert(getCount(), new OrderedColor(*o.at(i)));
    // Runs from the end, so that freeing an item does not shift those still to be freed.
    for (long i = getCount() - 1; i >= o.getCount(); --i)
        at_free(i);
}

bool OrderedColorCollection::operator==(const OrderedColorCollection& o) const
{
    if (getCount() != o.getCount())
        return false;
    // Compares index by index, so the same colours in another order count as different.
    for (long i = 0; i < getCount(); ++i)
        if (at(i)->color != o.at(i)->color || at(i)->position != o.at(i)->position)
            return false;
    return true;
}

// The key is the position inside the item, not the item. compare() therefore receives pointers to
// double, and a search in this collection needs one as well; the two methods must change together.
const void* OrderedColorCollection::keyOf(const void* item) const
{
    return &static_cast<const OrderedColor*>(item)->position;
}

int OrderedColorCollection::compare(const void* a, const void* b) const
{
    const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
    return x > y ? 1 : x >= y ? 0 : -1;
}

void OrderedColorCollection::freeItem(void* item)
{
    delete static_cast<OrderedColor*>(item);
}

void OrderedColorCollection::write_item(opstream& os, void* item)
{
    static_cast<const OrderedColor*>(item)->save(os);
}

void* OrderedColorCollection::read_item(ipstream& is)
{
    auto c = std::make_unique<OrderedColor>();
    c->load(is);
    return c.release();
}
