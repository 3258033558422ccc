// The stored forms of L-system sources: library items that hold a source
// text, and the ".l" file format that loads and saves them.
#pragma once

#include "base/GObject.h"
#include "base/GString.h"

/// The common base of the stored items.
class LSystemComponent : public GStreamable
{
public:
    virtual GString get_string() const { return GString(); }
    /// Writes (reads) the version byte 0 only.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()
};

/// A source text.
class RawLSource : public LSystemComponent
{
public:
    RawLSource() = default;
    explicit RawLSource(const GString& text) : source(text) {}

    GString get_string() const override { return source; }
    virtual void set_string(const GString& text) { source = text; }
    /// Version byte, the component part, the source.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    GString source;

    G_DECLARE_META()
};

/// The item an object library keeps for an L-system object; the scanner
/// accepts it as a source.
class LObject : public RawLSource
{
public:
    LObject() = default;
    explicit LObject(const GString& text) : RawLSource(text) {}

    /// Version byte, the whole raw-source form, the source once more (the
    /// second copy is the one kept on reading).
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()
};
