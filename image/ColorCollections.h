// Sorted, persistent colour lists: colours by number, named colours (with
// their text file), sets of colours and colour gradients (colours at
// positions along a line).
#pragma once

#include "base/GCollection.h"
#include "base/GString.h"
#include "image/Colors.h"

struct Palette_Item
{
    long number = 0;
    RGB_Color color;
};

/// Colours by number, ascending.
class PaletteCollection : public GSortedCollection
{
public:
    PaletteCollection();
    explicit PaletteCollection(StreamableInit s);
    PaletteCollection(const PaletteCollection& o);
    PaletteCollection& operator=(const PaletteCollection& o);
    ~PaletteCollection() override;

    Palette_Item* at(long i) const { return static_cast<Palette_Item*>(GCollection::at(i)); }
    /// Position of the item numbered n, -1 when none.
    long find_color(long n) const;
    RGB_Color get_color(long n, const RGB_Color& dflt) const;
    /// Replaces the colour of item n or inserts a new item.
    void add_entry(long n, const RGB_Color& c);

    const void* keyOf(const void* item) const override { return item; }
    int compare(const void* a, const void* b) const override;
    void freeItem(void* item) override;
    void write_item(opstream& os, void* item) override;
    void* read_item(ipstream& is) override;
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()
};

struct NamedColorItem
{
    GString name;
    long number = 0;
    GString label;
    RGB_Color color;
};

/// Colours by name (byte-wise) and number, with a label, loaded from and
/// saved to a text file of lines "name,number=label,red,green,blue".
class NamedColorCollection : public GSortedCollection
{
public:
    NamedColorCollection();
    explicit NamedColorCollection(StreamableInit s);
    NamedColorCollection(const NamedColorCollection& o);
    NamedColorCollection& operator=(const NamedColorCollection& o);
    ~NamedColorCollection() override;

    NamedColorItem* at(long i) const { return static_cast<NamedColorItem*>(GCollection::at(i)); }
    long find_color(const char* name, long n) const;
    RGB_Color get_color(const char* name, long n, const RGB_Color& dflt) const;
    GString get_label(const char* name, long n, const char* dflt) const;
    /// Replaces label and colour of an existing (name, number), else inserts;
    /// returns the position.
    long add_entry(const char* name, long n, const char* label, const RGB_Color& c);
    void add_collection(const NamedColorCollection& o, bool add_missing, bool replace_labels,
                        bool replace_colours);

    /// Reads the text file (emptying the collection first unless appending);
    /// false when it cannot be opened. Malformed lines are skipped.
    bool load(const char* path, bool append);
    /// Writes every item as a line; false when the file cannot be written.
    /// A name or label holding a comma, CR or LF would not read back:
    /// GLibraryException, and the file is left as it was. Without append
    /// the file is replaced only once it is written whole.
    bool save(const char* path, bool append);

    const void* keyOf(const void* item) const override { return item; }
    int compare(const void* a, const void* b) const override;
    void freeItem(void* item) override;
    void write_item(opstream& os, void* item) override;
    void* read_item(ipstream& is) override;
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()
};

/// A set of colours ordered by red, green, blue.
class ColorCollection : public GSortedCollection
{
public:
    ColorCollection();
    explicit ColorCollection(StreamableInit s);
    ~ColorCollection() override;

    RGB_Color* at(long i) const { return static_cast<RGB_Color*>(GCollection::at(i)); }

    const void* keyOf(const void* item) const override { return item; }
    int compare(const void* a, const void* b) const override;
    void freeItem(void* item) override;
    void write_item(opstream& os, void* item) override;
    void* read_item(ipstream& is) override;

    G_DECLARE_META()
};

class OrderedColor
{
public:
    RGB_Color color;
    double position = 0.0;

    OrderedColor() = default;
    OrderedColor(const RGB_Color& c, double p) : color(c), position(p) {}

    /// Colour (3 bytes), then the position (a double).
    void save(opstream& os) const;
    void load(ipstream& is);
};

/// Colours at positions along a line: a colour gradient.
class OrderedColorCollection : public GSortedCollection
{
public:
    OrderedColorCollection();
    explicit OrderedColorCollection(StreamableInit s);
    OrderedColorCollection(const OrderedColorCollection& o);
    OrderedColorCollection& operator=(const OrderedColorCollection& o);
    ~OrderedColorCollection() override;

    OrderedColor* at(long i) const { return static_cast<OrderedColor*>(GCollection::at(i)); }
    /// Item by item in place; o's further items appended, surplus freed.
    void copy(const OrderedColorCollection& o);
    /// Equal counts, colours and exactly equal positions.
    bool operator==(const OrderedColorCollection& o) const;
    bool operator!=(const OrderedColorCollection& o) const { return !(*this == o); }

    const void* keyOf(const void* item) const override;
    int compare(const void* a, const void* b) const override;
    void freeItem(void* item) override;
    void write_item(opstream& os, void* item) override;
    void* read_item(ipstream& is) override;

    G_DECLARE_META()
};
