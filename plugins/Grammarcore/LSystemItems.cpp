/*
 * Keeps L-system sources in two forms, as nested version-tagged records in a stream and as plain
 * text in ".l" files. Each write puts its own version byte before its base's part and each read
 * takes them back in the same order, so the two sides must change together. The file format
 * object, made and freed through the module hooks, turns a file into a new LObject and back.
 */
#include "plugins/Grammarcore/LSystemItems.h"

#include "plugins/Grammarcore/GrammarcoreModule.h"

#include "base/GObjectPlace.h"
#include "base/pstream.h"

#include <cstdio>
#include <cstring>
#include <string>

G_IMPLEMENT_META(LSystemComponent, GStreamable, &g_hGrammarcoreModule)
G_IMPLEMENT_META(RawLSource, LSystemComponent, &g_hGrammarcoreModule)
G_IMPLEMENT_META(LObject, RawLSource, &g_hGrammarcoreModule)

namespace
{
const uint8_t kVersion = 0;
} // namespace

void LSystemComponent::write(opstream& os)
{
    os.writeByte(kVersion);
}

void LSystemComponent::read(ipstream& is)
{
    is.readByte();
}

void RawLSource::write(opstream& os)
{
    os.writeByte(kVersion);
    LSystemComponent::write(os);
    os << source;
}

void RawLSource::read(ipstream& is)
{
    // The byte is taken only to keep the stream in step; its value is not looked at.
    is.readByte();
    LSystemComponent::read(is);
    is >> source;
}

void LObject::write(opstream& os)
{
    os.writeByte(kVersion);
    RawLSource::write(os);
    // An LObject is thus stored as three version bytes, one for each class, followed by two copies
    // of the source.
    os << source;
}

void LObject::read(ipstream& is)
{
    is.readByte();
    // Fills `source` with the first copy. The second must still be read after it, or the stream
    // would stop short of the record's end.
    RawLSource::read(is);
    is >> source;
}

namespace
{
/// ".l" files: the source text as it is.
class LSourceFileFormat : public GObjectFileFormat
{
public:
    unsigned char write_object(const char* file, GStreamable* object) const override
    {
        LObject* lobject = g_cast<LObject>(object);
        if (!lobject || !file)
            return 0;
        // Written beside the file first, so that a failed write keeps it.
        const std::string temporary = std::string(file) + ".part";
        FILE* f = std::fopen(temporary.c_str(), "wb");
        if (!f)
            return 0;
        const std::string& text = lobject->source.str();
        const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // The file is closed even after a short write, and the result of closing counts too, since
        // buffered bytes may fail to reach the disk only then.
        if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), file) != 0)
        {
            std::remove(temporary.c_str());
            return 0;
        }
        return 1;
    }

    GStreamable* read_object(const char* file) const override
    {
        FILE* f = file ? std::fopen(file, "rb") : nullptr;
        if (!f)
            return nullptr;
        std::string text;
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        const bool failed = std::ferror(f) != 0;
        std::fclose(f);
        // An empty file is treated like a failed read.
        if (failed || text.empty())
            return nullptr;
        return new LObject(GString(text));
    }

    GString read_object_class_name(const char* file) const override
    {
        const char* dot = file ? std::strrchr(file, '.') : nullptr;
        const char* slash = file ? std::strrchr(file, '/') : nullptr;
        // The dot must come after the last slash: "x/tree.l" matches, "x.l/tree" does not.
        if (dot && (!slash || dot > slash) && std::strcmp(dot + 1, "l") == 0)
            return GString(LObject::gMetaClass_.getName());
        return GString();
    }
};

LSourceFileFormat* gFormat = nullptr;
void MakeFormat()
{
    gFormat = new LSourceFileFormat;
}
void FreeFormat()
{
    delete gFormat;
    gFormat = nullptr;
}
GModuleCtor gMakeFormat(&MakeFormat);
GModuleDtor gFreeFormat(&FreeFormat);
} // namespace
