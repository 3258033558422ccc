// The output formats of a camera: an image writer and a target file each.
#pragma once

#include "base/GCollection.h"
#include "base/GFile.h"

class AbstractImageReaderWriter;
class opstream;
class ipstream;

class CameraOutputFormat
{
public:
    /// Takes the writer over (may be null).
    explicit CameraOutputFormat(AbstractImageReaderWriter* writer = nullptr);
    CameraOutputFormat(const CameraOutputFormat& other);
    CameraOutputFormat& operator=(const CameraOutputFormat& other);
    ~CameraOutputFormat();

    AbstractImageReaderWriter* get_writer() const { return m_writer; }
    const GFile& get_filename() const { return m_file; }
    void set_filename(const GFile& f, bool convert);
    /// The writer's default extension replaces the file's.
    void convert_extension_to_default();
    /// The writer's default extension with its dot (".bmp"), or empty.
    GString default_extension() const;
    /// The writer's filter display string, or empty.
    GString display_string() const;

    friend opstream& operator<<(opstream& os, const CameraOutputFormat& f);
    friend ipstream& operator>>(ipstream& is, CameraOutputFormat& f);

    /// While one lives, the folder of the project being written or read:
    /// a target inside it is written relative to it, and a relative target
    /// read is taken in it, so that a moved or copied project renders
    /// beside itself. Targets elsewhere stay as they are.
    class ProjectFolder
    {
    public:
        explicit ProjectFolder(const char* folder);
        ~ProjectFolder();
        ProjectFolder(const ProjectFolder&) = delete;
        ProjectFolder& operator=(const ProjectFolder&) = delete;

    private:
        GString m_previous;
    };

private:
    AbstractImageReaderWriter* m_writer = nullptr;
    GFile m_file;
};

/// Owns its formats.
class CameraOutputFormatList : public GCollection
{
public:
    CameraOutputFormatList() : GCollection(4, 4, true) {}
    explicit CameraOutputFormatList(StreamableInit init) : GCollection(init) {}
    CameraOutputFormatList(const CameraOutputFormatList& other);
    CameraOutputFormatList& operator=(const CameraOutputFormatList& other);
    ~CameraOutputFormatList() override;

    CameraOutputFormat* item(long i) const { return static_cast<CameraOutputFormat*>(at(i)); }

    void write(opstream& os) override;
    void read(ipstream& is) override;
    void write_item(opstream& os, void* item) override;
    void* read_item(ipstream& is) override;
    void freeItem(void* item) override;

    G_DECLARE_META()
};
