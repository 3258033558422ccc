/*
 * Reads the bytes of a stored file with the reader its extension selects, writes them out again,
 * and keeps new fixtures together with what that cycle makes of them. A table pairs an extension
 * with a kind and a write-back function; these functions throw on refused or unread input, and
 * WriteBack turns the exception into false and a message. Keep runs the cycle twice to learn
 * whether the bytes change and whether they then settle. KeepRecord builds a record and hands it
 * to Keep. An environment variable names the target folder, and without it both keeping functions
 * return at once.
 */
#include "scene3d/tests/StoredFiles.h"

#include "scene3d/tests/SceneTestSupport.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "render/Pyramidal_Z_Buffer.h"
#include "render/Z_Buffer.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/JobFile.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace storedfiles
{
namespace
{
std::string Extension(const std::string& name)
{
    // The dot is part of the result: "farm.job" gives ".job". A name without a dot gives an empty
    // string, which no row of the table matches.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot);
}

std::string Bytes(const ompstream& os)
{
    return std::string(os.buffer(), size_t(os.length()));
}

/// Throws unless the reader took the bytes whole.
void ExpectAllRead(ipstream& is)
{
    // Without this check a reader that stopped early would lose the rest of the data and the write
    // would still look like a success.
    if (is.bytesLeft() != 0)
        throw std::runtime_error("the reader left " + std::to_string(is.bytesLeft()) +
                                 " bytes unread");
}

std::string Record(const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    GStreamable* object = is.readPointer();
    if (!object)
        throw std::runtime_error("the record was read as nothing");
    // Destroys the object on every way out, including the throws below.
    struct Destroy
    {
        GStreamable* o;
        ~Destroy() { GStreamable::destroy(o); }
    } destroy{object};
    // Checked before the leftover bytes, so that a failed read is reported as such and not as
    // unread data.
    if (!is.good())
        throw std::runtime_error("the reader failed");
    ExpectAllRead(is);
    ompstream os;
    os.writeStreamablePointer(object, true);
    return Bytes(os);
}

std::string Project(const std::string& bytes)
{
    // A refused project asks nothing here: its message is kept.
    mrvtest::MessageBoxAnswer boxes(IDOK);
    CScene doc;
    impstream is(bytes.data(), long(bytes.size()));
    // The reason given is the last message box shown during the load, or nothing when none
    // appeared.
    if (!doc.loadProjectFromStream(is))
        throw std::runtime_error("the project was refused: " +
                                 (boxes.count() ? boxes.texts().back() : std::string()));
    ExpectAllRead(is);
    ompstream os;
    doc.save_desktop(os);
    return Bytes(os);
}

std::string Job(const std::string& bytes)
{
    mrvtest::ScratchFolder folder("mrv-stored-job-");
    const std::string path = folder.file("stored.job");
    // JobFile works on a path and not on a stream, so the bytes pass through a scratch file.
    mrvtest::WriteBytes(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    {
        JobFile job;
        if (!job.open(path.c_str(), false))
            throw std::runtime_error("the job file did not open");
        // A load that returns true but names an error line counts as refused, and a refused job is
        // not saved. Both results are stored so that the file is closed before either throw.
        const bool loaded = job.load() && job.get_error_line() == 0;
        const bool saved = loaded && job.save();
        job.close();
        if (!loaded)
            throw std::runtime_error("the job file was refused");
        if (!saved)
            throw std::runtime_error("the job file was not written");
    }
    const std::vector<unsigned char> written = mrvtest::ReadBytes(path);
    return std::string(written.begin(), written.end());
}

std::string DepthStream(const std::string& bytes, bool pyramidal)
{
    std::unique_ptr<Z_Buffer> z(pyramidal ? new Pyramidal_Z_Buffer : new Z_Buffer);
    impstream is(bytes.data(), long(bytes.size()));
    z->read(is);
    ExpectAllRead(is);
    ompstream os;
    z->write(os);
    return Bytes(os);
}

std::string DepthPacked(const std::string& bytes)
{
    Z_Buffer z;
    // Unpack returns how many bytes it took; any count other than the full size is an error.
    if (z.Unpack(bytes.data(), long(bytes.size())) != long(bytes.size()))
        throw std::runtime_error("the packed depth buffer was not taken whole");
    // SizeOf gives the room to reserve and Pack returns the length really used, to which the
    // string is then cut.
    std::string out(size_t(z.SizeOf()), '\0');
    out.resize(size_t(z.Pack(out.data())));
    return out;
}

// One row for each kind of stored file. The lambdas capture nothing, so they convert to plain
// function pointers while fixing the pyramidal flag.
const struct Kind
{
    const char* extension;
    const char* kind;
    std::string (*writeBack)(const std::string&);
} kKinds[] = {
    {".rec", "object record", &Record},
    {".mrv", "project", &Project},
    {".job", "job file", &Job},
    {".zbuf", "depth-buffer stream", [](const std::string& b) { return DepthStream(b, false); }},
    {".pzbuf", "pyramidal depth-buffer stream",
     [](const std::string& b) { return DepthStream(b, true); }},
    {".zpack", "packed depth buffer", &DepthPacked},
};

// The comparison is exact, so ".MRV" finds nothing.
const Kind* Find(const std::string& name)
{
    const std::string extension = Extension(name);
    for (const Kind& k : kKinds)
        if (extension == k.extension)
            return &k;
    return nullptr;
}
} // namespace

const char* const kDriftingList = "drifting.txt";

std::string FolderToWrite()
{
    const char* folder = std::getenv("MRV_WRITE_STORED");
    // A variable set to an empty text counts as unset, since callers only test for an empty
    // folder.
    return folder ? folder : "";
}

const char* KindOf(const std::string& name)
{
    const Kind* k = Find(name);
    return k ? k->kind : nullptr;
}

bool WriteBack(const std::string& name, const std::string& bytes, std::string& written,
               std::string& error)
{
    const Kind* k = Find(name);
    if (!k)
    {
        error = "no reader takes " + name;
        return false;
    }
    // Cameras name the JPEG writer of the codec plug-in.
    scenetest::JpegCodec();
    try
    {
        // Assigned only once the whole cycle has succeeded, so a refusal leaves `written` as it
        // was.
        written = k->writeBack(bytes);
        return true;
    }
    catch (const GException& e)
    {
        error = e.what();
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }
    return false;
}

void Keep(const std::string& name, const std::string& bytes)
{
    const std::string folder = FolderToWrite();
    if (folder.empty())
        return;
    // The temporary stream closes at the end of the statement. The input is thus on disk before it
    // is tried, and stays there if the checks below throw.
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    std::string written, error;
    if (!WriteBack(name, bytes, written, error))
        throw std::runtime_error(name + ": " + error);
    // The extension is replaced, not extended: "job-farm.job" gets "job-farm.out".
    if (written != bytes)
        std::ofstream(folder + "/" + name.substr(0, name.rfind('.')) + ".out", std::ios::binary)
            << written;
    std::string again;
    if (!WriteBack(name, written, again, error))
        throw std::runtime_error(name + " written back: " + error);
    // Opened for appending, since each call adds at most one name and earlier names must stay.
    if (again != written)
        std::ofstream(folder + "/" + kDriftingList, std::ios::app) << name + "\n" << std::flush;
}

void KeepRecord(const std::string& stem, const char* className,
                const std::function<void(opstream&)>& body)
{
    // Ordinary test runs leave here, before the class is looked up and without calling `body`.
    if (FolderToWrite().empty())
        return;
    scenetest::FixtureRecord record(className, body);
    ompstream os;
    os.writeStreamablePointer(&record, true);
    Keep(stem + ".rec", Bytes(os));
}
} // namespace storedfiles
