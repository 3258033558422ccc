// Contents filters, database placements, external objects, references,
// stored movies and hostile library files.
#include "ODBTestSupport.h"

#include "gui/objectdb/ODBAttributes.h"
#include "gui/objectdb/ODBFilters.h"
#include "gui/objectdb/ODBPlacement.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/AVIFile.h"
#include "platform/mmio.h"
#include "platform/program/TestSupport.h"

#include <filesystem>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

using namespace odbtest;
namespace fs = std::filesystem;

// --- filters --------------------------------------------------------------------------------

class OdbTestA : public GStreamable
{
public:
    G_DECLARE_META()
};
class OdbTestB : public OdbTestA
{
public:
    G_DECLARE_META()
};
class OdbTestC : public OdbTestB
{
public:
    G_DECLARE_META()
};
// The second argument names the base class, so the meta-classes form the chain OdbTestA, OdbTestB,
// OdbTestC that the class filters walk. Changing a base here changes which names the filter cases
// below must keep.
G_IMPLEMENT_META(OdbTestA, GStreamable, nullptr)
G_IMPLEMENT_META(OdbTestB, OdbTestA, nullptr)
G_IMPLEMENT_META(OdbTestC, OdbTestB, nullptr)

namespace
{
// A mediator of any class name, as one read from a file.
class NamedMediator : public ODB_InternalObject
{
public:
    // Sets the class name as plain text, with no object and no loaded class behind it. That is how
    // a mediator such as "dogwood" can carry "NotLoadedClass", as one read from a library whose
    // classes are not all present.
    NamedMediator(const char* name, const char* className)
    {
        // Folder and type stay empty, so the mediators differ in the key alone, and Kept() reads
        // just that part back through get_DB_key().
        set_DB_resname(GResourceFullName(GResourcePath(), name, ""));
        set_object_class_name(className);
    }
};

// Writes the object in pointer form and reads a new one back. The class built is the one the
// stream names; T only sets the type of the returned pointer. The caller owns the result, and the
// source object stays as it was.
template <class T> Owned<T> RoundTrip(T& object)
{
    ompstream os;
    os.writeStreamablePointer(&object, true);
    impstream is(os.buffer(), os.length());
    return Owned<T>(is.readPointer<T>());
}

// Builds a new array for each call, because apply_filter() takes the refused mediators out of the
// array it works on. The vector passed in stays whole, so one set of mediators serves all cases.
// The names come back in the order of the array.
std::vector<std::string> Kept(const std::vector<NamedMediator*>& all, const ODB_ContentsFilter& f)
{
    // setOwner() is not called here: the mediators are locals of the test, and an array that owned
    // them would destroy objects on the stack.
    ODB_MediatorsArray array;
    for (NamedMediator* m : all)
        array.insert(m);
    array.apply_filter(f);
    std::vector<std::string> names;
    for (long i = 0; i < array.getCount(); ++i)
        names.push_back(array.at(i).get_DB_key().str());
    return names;
}
} // namespace

// Each kind of filter is applied to the same five mediators, as built and again after a trip
// through a stream, so a field lost in writing or reading shows up as a different list of names.
// The container is also cloned, which has to copy the filters inside it.
TEST(ContentsFilters, ClassNameAndCombinedFiltersRoundTrip)
{
    // OdbTestB stands in the middle of the class chain and is carried by two mediators. alder has
    // its base class, cedar a derived one, and dogwood a class without a meta-class, so each rule
    // of the class filter keeps a different list.
    NamedMediator a("alder", "OdbTestA"), b("birch", "OdbTestB"), c("cedar", "OdbTestC"),
        d("dogwood", "NotLoadedClass"), o("oak", "OdbTestB");
    std::vector<NamedMediator*> all{&a, &b, &c, &d, &o};
    typedef std::vector<std::string> Names;

    struct Case
    {
        const char* what;
        // A second argument of 1 keeps the bases of the class too, 0 just the class itself. For
        // OdbTestB, 1 keeps alder, birch and oak, and 0 drops alder; cedar is of a derived class
        // and falls out both times. A class that is not loaded has no bases to walk and is matched
        // by its name, and a null class keeps nothing.
        ODB_ClassFilter filter;
        Names kept;
    } cases[] = {
        {"the class and its bases", ODB_ClassFilter(&OdbTestB::gMetaClass_, 1),
         Names{"alder", "birch", "oak"}},
        {"exactly the class", ODB_ClassFilter("OdbTestB", 0), Names{"birch", "oak"}},
        {"a class not loaded, by name", ODB_ClassFilter("NotLoadedClass", 1), Names{"dogwood"}},
        {"no class", ODB_ClassFilter(static_cast<const GMetaClass*>(nullptr), 0), Names{}},
    };
    for (Case& c : cases)
    {
        EXPECT_EQ(Kept(all, c.filter), c.kept) << c.what;
        EXPECT_EQ(Kept(all, *RoundTrip(c.filter)), c.kept) << c.what << " read back";
    }

    // A semicolon separates alternative wildcard patterns, and a name is kept if one of them fits:
    // birch by "b*", oak by "o*".
    ODB_RegularExpressionFilter names("b*;o*");
    EXPECT_EQ(Kept(all, names), (Names{"birch", "oak"}));
    ODB_FiltersContainer both;
    EXPECT_EQ(Kept(all, both).size(), all.size()); // empty: keeps all
    // Slashes around the text make it a regular expression instead of wildcards. It lets alder,
    // birch and cedar through.
    both.insert(new ODB_RegularExpressionFilter("/^[a-c]/"));
    // Filters in a container must all agree. The expression above leaves alder, birch and cedar;
    // this one refuses cedar, whose class OdbTestC is derived from OdbTestB, so alder and birch
    // remain.
    both.insert(new ODB_ClassFilter(&OdbTestB::gMetaClass_, 1));
    EXPECT_EQ(Kept(all, both), (Names{"alder", "birch"}));
    // The template argument is the base class on purpose: the test then learns from the cast below
    // that the stream brought back a container and not just some filter.
    Owned<ODB_ContentsFilter> back = RoundTrip<ODB_ContentsFilter>(both);
    auto* container = g_cast<ODB_FiltersContainer>(back.get());
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getCount(), 2);
    EXPECT_EQ(Kept(all, *back), (Names{"alder", "birch"}));
    Owned<GStreamable> copy(both.clone());
    EXPECT_EQ(Kept(all, *g_cast<ODB_ContentsFilter>(copy.get())), (Names{"alder", "birch"}));
}

// --- placements ----------------------------------------------------------------------------

TEST(DatabasePlacement, ObjectsPlacedInADatabase)
{
    mrvtest::ScratchFolder dir("odb-place-");
    const std::string file = dir.file("p.odb");
    GObjectPlace place(new ODB_ObjectPlacement(file.c_str(), GResourcePath("x"), "tree"));
    EXPECT_FALSE(place.exists()); // no file: nothing opened or made
    EXPECT_FALSE(fs::exists(file));
    GText tree("tree");
    {
        // The database must exist to take objects.
        ObjectDatabase make(file.c_str(), IO_ReadWrite);
    }
    // The scope above made the file and closed it again, so put() has to open the library for
    // itself.
    ASSERT_TRUE(place.put(&tree));
    EXPECT_TRUE(place.exists());
    EXPECT_EQ(place.get_class(), &GText::gMetaClass_);
    EXPECT_EQ(TextOf(g_cast<GStreamable>(place.get())), "tree");
    // The text form is the full file name followed by folder and key in angle brackets, here
    // "<x/tree>". The resource type does not appear in it.
    EXPECT_EQ(place.get_string().str(), GFile(file).str() + "<x/tree>");

    // Through a stream the place stays equal; version 0 kept only a name.
    ompstream os;
    os.writeStreamablePointer(&place, true);
    impstream is(os.buffer(), os.length());
    Owned<GObjectPlace> back(is.readPointer<GObjectPlace>());
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == place);
    {
        // An old record built by hand, in the order read() expects: the version byte 0, the base
        // class part, the file, then a single string. That string becomes the key and the folder
        // stays empty, so "root thing" is read as an object in the root.
        ompstream old;
        old.writeByte(0);
        GObjectPlacement base;
        base.GObjectPlacement::write(old);
        old << GFile(file) << GString("root thing");
        // The object is built through its meta-class, as when a stream is read, and is therefore
        // given back through GStreamable::destroy() further down and not with delete.
        ODB_ObjectPlacement* p =
            g_cast<ODB_ObjectPlacement>(GMetaClass::BuildByName("ODB_ObjectPlacement"));
        ASSERT_NE(p, nullptr);
        impstream in(old.buffer(), old.length());
        p->read(in);
        EXPECT_EQ(p->get_object_resource_name(), Name("", "root thing"));
        GStreamable::destroy(p);
    }

    // Copies between database places; not to a plain file place.
    GObjectPlace other(new ODB_ObjectPlacement(dir.file("q.odb").c_str(), GResourcePath(), "t"));
    {
        ObjectDatabase make(dir.file("q.odb").c_str(), IO_ReadWrite);
    }
    // Source and target have names of their own: x/tree in p.odb arrives as t in the root of
    // q.odb.
    EXPECT_TRUE(place.copy_to(other));
    EXPECT_EQ(TextOf(g_cast<GStreamable>(other.get())), "tree");
    ODB_ObjectPlacement probe(file.c_str(), GResourcePath(), "t");
    GObjectFilePlacement plain(dir.file("plain.obj").c_str());
    bool ok = true;
    EXPECT_FALSE(probe.copy_object_from_to(probe, plain, ok));

    // An external object keeps its kind of mediator when replaced.
    {
        // The scope closes this client before the placement below works on the same file.
        ObjectDatabase db(file.c_str(), IO_ReadWrite);
        GText first("first");
        // A null place leaves the choice of the file to the library; what matters here is just
        // that the stored mediator is an external one.
        db.append_object(&first, "ext", new ODB_ExternalObject(nullptr));
    }
    GObjectPlace ext(new ODB_ObjectPlacement(file.c_str(), GResourcePath(), "ext"));
    GText second("second");
    // put() is given an object and no mediator, so the kind has to come from the one already
    // stored under "ext". If it were replaced by a default one, the cast below would give null.
    ASSERT_TRUE(ext.put(&second));
    {
        ObjectDatabase db(file.c_str(), IO_Read);
        EXPECT_TRUE(g_cast<ODB_ExternalObject>(db.get_mediator("ext")));
        EXPECT_EQ(TextOf(db.get_object("ext")), "second");
    }
    EXPECT_TRUE(place.remove());
    EXPECT_FALSE(place.exists());

    // A whole database opens as one object through its file format.
    GObjectPlace whole(file.c_str(), 1);
    // This place names the file alone, with no object inside it, so the class reported is that of
    // the database. get() then hands out an ObjectDatabase that the test owns and has to destroy.
    EXPECT_EQ(whole.get_class(), &ObjectDatabase::gMetaClass_);
    Owned<GStreamable> db(g_cast<GStreamable>(whole.get()));
    ASSERT_TRUE(g_cast<ObjectDatabase>(db.get()));
    EXPECT_TRUE(g_cast<ObjectDatabase>(db.get())->object_exists("ext"));
}

// --- external objects and references -----------------------------------------------------------

TEST(ExternalObjects, FilesMadeMovedReplacedAndCopied)
{
    mrvtest::ScratchFolder dir("odb-ext-");
    // The library gets a folder of its own because the whole folder is renamed later. Files in it
    // must move along, and files beside it count as outside.
    fs::create_directories(dir.file("lib"));
    const std::string file = dir.file("lib/e.odb");
    // Declared outside the scope so that the names outlast the mediators they are taken from,
    // which go when the database is closed.
    GFile firstFile, secondFile;
    {
        ObjectDatabase db(file.c_str(), IO_ReadWrite);
        GText one("one"), two("two");
        db.append_object(&one, "one", new ODB_ExternalObject(nullptr));
        db.append_object(&two, "two", new ODB_ExternalObject(nullptr));
        firstFile = g_cast<ODB_ExternalObject>(db.get_mediator("one"))->get_filename();
        secondFile = g_cast<ODB_ExternalObject>(db.get_mediator("two"))->get_filename();
        // With a null place the library picks a new file in the folder LOBJS beside itself, with
        // the extension .lob. The names of two objects have to differ, or the second would
        // overwrite the data of the first.
        EXPECT_EQ(GFile(firstFile.get_directory()), GFile(dir.file("lib/LOBJS/")));
        EXPECT_EQ(firstFile.get_extension().str(), ".lob");
        EXPECT_NE(firstFile, secondFile);
        // A place naming a usable file keeps it.
        GText three("three");
        db.append_object(&three, "three",
                         new ODB_ExternalObject(GObjectPlace(dir.file("lib/mine.lob").c_str(), 1)));
        EXPECT_TRUE(fs::exists(dir.file("lib/mine.lob")));
        // One outside the library's folder would not be found again.
        GText four("four");
        db.append_object(&four, "four",
                         new ODB_ExternalObject(GObjectPlace(dir.file("outside.lob").c_str(), 1)));
        EXPECT_FALSE(fs::exists(dir.file("outside.lob")));
        // The place asked for is not an error; it is replaced by a generated one. The object is
        // stored all the same, in LOBJS like those made with a null place, and it is read back
        // under its key after the move.
        GFile inside = g_cast<ODB_ExternalObject>(db.get_mediator("four"))->get_filename();
        EXPECT_EQ(GFile(inside.get_directory()), GFile(dir.file("lib/LOBJS/")));
        // Nor does an object overwrite the library file.
        GText five("five");
        // The place given is e.odb, the very library that is open. Writing the object there would
        // replace the library by one text.
        db.append_object(&five, "five", new ODB_ExternalObject(GObjectPlace(file.c_str(), 1)));
        inside = g_cast<ODB_ExternalObject>(db.get_mediator("five"))->get_filename();
        EXPECT_EQ(GFile(inside.get_directory()), GFile(dir.file("lib/LOBJS/")));
    }
    // The library folder moves: the relative names follow it.
    fs::rename(dir.file("lib"), dir.file("moved"));
    // The scope above has closed the database by now. On Windows a folder with an open file in it
    // cannot be renamed.
    const std::string moved = dir.file("moved/e.odb");
    {
        ObjectDatabase db(moved.c_str(), IO_ReadWrite);
        EXPECT_EQ(TextOf(db.get_object("one")), "one");
        EXPECT_EQ(TextOf(db.get_object("three")), "three");
        EXPECT_EQ(TextOf(db.get_object("four")), "four");
        EXPECT_EQ(TextOf(db.get_object("five")), "five");
        GFile now = g_cast<ODB_ExternalObject>(db.get_mediator("one"))->get_filename();
        // The name part is the one chosen at the start and only the folder differs, so the stored
        // name is resolved against where the library lies now and not where it was made.
        EXPECT_EQ(now, GFile(dir.file("moved/LOBJS/") + firstFile.get_name().str()));

        // Replacing through a placement rewrites the same file.
        GObjectPlace place(new ODB_ObjectPlacement(db, GResourcePath(), "one"));
        GText newer("newer");
        // Written out first, so that the file holds what db knows before the placement works on
        // the same library.
        db.flush();
        ASSERT_TRUE(place.put(&newer));
        // The new text is seen through db without reopening it, so the placement and db work on
        // one shared state and not on two views of the file.
        EXPECT_EQ(TextOf(db.get_object("one")), "newer");
        EXPECT_EQ(g_cast<ODB_ExternalObject>(db.get_mediator("one"))->get_filename(), now);

        // Copies into another library get a file of their own there.
        fs::create_directories(dir.file("target"));
        // The target lies in another folder, where a relative name copied unchanged would point at
        // nothing.
        ObjectDatabase target(dir.file("target/t.odb").c_str(), IO_ReadWrite);
        db.copy_object_to("one", target, "one");
        GFile copied = g_cast<ODB_ExternalObject>(target.get_mediator("one"))->get_filename();
        EXPECT_EQ(GFile(copied.get_directory()), GFile(dir.file("target/LOBJS/")));
        // The source file must still be there: a copy duplicates the data and does not take the
        // file over.
        EXPECT_TRUE(now.exists());
        EXPECT_EQ(TextOf(target.get_object("one")), "newer");

        // Two objects on one file: removing one keeps the file.
        GText shared("shared");
        GObjectPlace same(dir.file("moved/shared.lob").c_str(), 1);
        db.append_object(&shared, "s1", new ODB_ExternalObject(same));
        db.append_object(&shared, "s2", new ODB_ExternalObject(same));
        // s1 and s2 were given the same place and both name shared.lob. Removing an object
        // therefore has to look for other users of its file before deleting it.
        db.remove_object("s1");
        EXPECT_TRUE(fs::exists(dir.file("moved/shared.lob")));
        EXPECT_EQ(TextOf(db.get_object("s2")), "shared");
        // With s1 already gone this was the last user of shared.lob, so now the file goes as well.
        db.remove_object("s2");
        EXPECT_FALSE(fs::exists(dir.file("moved/shared.lob")));
        // The ordinary case for comparison: nobody else names this file, so it is deleted together
        // with its object.
        db.remove_object("one");
        EXPECT_FALSE(now.exists());
        // Emptying the library removes a shared file too.
        db.append_object(&shared, "s3", new ODB_ExternalObject(same));
        db.append_object(&shared, "s4", new ODB_ExternalObject(same));
        // s3 and s4 name one file. Each is still a user of it while the other is removed, so a
        // check that counts users before all are gone would leave the file behind.
        db.empty();
        EXPECT_FALSE(fs::exists(dir.file("moved/shared.lob")));
    }
}

// Follows references inside one file, through a chain of three files, around a loop and to a file
// that does not exist. A reference holds no data of its own; object, class and icon all come from
// the host it leads to.
TEST(ExternalObjects, ReferencesFindTheirHosts)
{
    mrvtest::ScratchFolder dir("odb-ref-");
    // a.odb refers to b.odb, which refers on to c.odb, where the real object lies.
    const std::string a = dir.file("a.odb"), b = dir.file("b.odb"), c = dir.file("c.odb");
    {
        ObjectDatabase dc(c.c_str(), IO_ReadWrite);
        GText t("in c");
        dc.append_object(&t, "target", nullptr);
        // The icon is given to the object's own mediator in c.odb. The reference made later in
        // a.odb gets none of its own, so the icon it shows has to be this one.
        dc.get_mediator("target")->set_icon(Picture(5));
    }
    {
        ObjectDatabase db(b.c_str(), IO_ReadWrite);
        // The object passed is null because a reference stores just a file and a name. The scopes
        // close c.odb and b.odb, so da has to open them itself when it follows the chain.
        db.append_object(nullptr, "to c", new ODB_ReferenceToObject(c.c_str(), Name("", "target")));
    }
    ObjectDatabase da(a.c_str(), IO_ReadWrite);
    GText own("own");
    da.append_object(&own, "own", nullptr);
    // Same file: the flag is set and no file name kept.
    da.append_object(nullptr, "same", new ODB_ReferenceToObject(da, Name("", "own")));
    auto* same = g_cast<ODB_ReferenceToObject>(da.get_mediator("same"));
    ASSERT_NE(same, nullptr);
    EXPECT_TRUE(same->is_in_same_DB());
    EXPECT_TRUE(same->is_reference());
    EXPECT_EQ(TextOf(da.get_object("same")), "own");
    // The class is asked from the host, so the reference reports GText although it was stored with
    // no object.
    EXPECT_EQ(same->get_object_class_identifier(), &GText::gMetaClass_);

    // A reference to a reference in a third file points at the object.
    da.append_object(nullptr, "via b", new ODB_ReferenceToObject(b.c_str(), Name("", "to c")));
    auto* via = g_cast<ODB_ReferenceToObject>(da.get_mediator("via b"));
    ASSERT_NE(via, nullptr);
    // The reference was created for b.odb and "to c", yet it names c.odb and "target" here. The
    // step through b.odb has been taken out, so it no longer depends on that file.
    EXPECT_EQ(via->get_referenced_DB_filename(), GFile(c));
    EXPECT_EQ(via->get_referenced_object_resname(), Name("", "target"));
    EXPECT_EQ(TextOf(da.get_object("via b")), "in c");
    EXPECT_NE(via->get_icon(), nullptr);

    // A loop has no host; a missing file is never made.
    da.append_object(nullptr, "loop 1", new ODB_ReferenceToObject(da, Name("", "loop 2")));
    // "loop 1" was stored before "loop 2" existed, so storing a reference must not demand that its
    // host can be found. This line closes the ring.
    da.append_object(nullptr, "loop 2", new ODB_ReferenceToObject(da, Name("", "loop 1")));
    EXPECT_EQ(da.get_object("loop 1"), nullptr);
    auto* loop = g_cast<ODB_ReferenceToObject>(da.get_mediator("loop 1"));
    // Following the chain from "loop 1" leads back to "loop 1". The search has to notice that and
    // give null instead of running round for ever.
    EXPECT_EQ(loop->get_host_mediator(), nullptr);
    loop->set_icon(Picture(1)); // deleted: nobody to take it
    da.append_object(nullptr, "nowhere",
                     new ODB_ReferenceToObject(dir.file("absent.odb").c_str(), Name("", "x")));
    EXPECT_EQ(da.get_object("nowhere"), nullptr);
    EXPECT_FALSE(fs::exists(dir.file("absent.odb")));
}

// --- movies -------------------------------------------------------------------------------------

namespace
{
/// Writes a small uncompressed movie; returns its first frame.
Owned<PixelMap> WriteMovie(const std::string& path, int frames)
{
    Owned<PixelMap> first;
    GOutputAVIFile out;
    GAVICompressionOptions o;
    o.set_frame_rate(10);
    out.set_options(o);
    EXPECT_TRUE(out.open(path.c_str()));
    for (int n = 0; n < frames; ++n)
    {
        Owned<PixelMap> map(new PixelMap(16, 8, AbstractImage::RGB));
        // The colours encode the position: x * 15 reaches 225 and y * 30 reaches 210, so neither
        // wraps in a byte, and n * 50 stays below 256 for up to six frames. Swapped rows, shifted
        // columns or a wrong frame give other pixels.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                map->set_pixel(x, y,
                               RGB_Color((unsigned char)(x * 15), (unsigned char)(y * 30),
                                         (unsigned char)(n * 50)));
        EXPECT_TRUE(out.put_map(map->get_handle()));
        // The first picture is kept for comparing and is moved out only after put_map() has used
        // its handle. map is not touched again in this round.
        if (n == 0)
            first = std::move(map);
    }
    return first;
}
} // namespace

// Takes a movie through all its ways: stored in a library, copied out again, named by a text,
// played by the AVI reader and read with plain mmio calls. The last part checks the table of mmio
// procedures itself.
TEST(StoredMovies, PlayFromInsideALibraryInAFolderWithPlus)
{
    mrvtest::ScratchFolder dir("odb-movie-");
    // A movie name joins file and resource with a plus after the extension. This folder has both a
    // plus and ".odb" in its own name, so a parser that stopped at the first of either would cut
    // the path in the wrong place.
    fs::create_directories(dir.file("my+films.odb"));
    const std::string file = dir.file("my+films.odb/lib.odb");
    const std::string avi = dir.file("clip.avi");
    Owned<PixelMap> first = WriteMovie(avi, 3);
    ObjectDatabase db(file.c_str(), IO_ReadWrite);
    GText t("t");
    db.append_object(&t, GResourcePath("films"), "clip", nullptr);
    // The attribute is made by itself and works on the object whose mediator it is given. Before a
    // movie is set it has an empty name and no reader.
    ODB_MovieAttribute movie;
    movie.set_mediator(db.get_mediator(GResourcePath("films"), "clip"));
    EXPECT_TRUE(movie.get_movie_name(true).isEmpty());
    EXPECT_EQ(movie.get_movie(), nullptr);
    movie.set_movie(dir.file("missing.avi").c_str()); // nothing changes
    // Since the missing file stored nothing, there is still no movie to extract.
    EXPECT_FALSE(movie.extract_movie(dir.file("x.avi").c_str()));
    movie.set_movie(avi.c_str());
    // Everything is written to the file before the movie is reached by its name, which leads to
    // the library by way of its path.
    db.flush();

    EXPECT_TRUE(movie.extract_movie(dir.file("back.avi").c_str()));
    EXPECT_EQ(ReadFile(dir.file("back.avi")), ReadFile(avi));

    const GString name = movie.get_movie_name(true);
    GFile parsedFile;
    GResourceFullName parsedName;
    ASSERT_TRUE(ODB_MovieAttribute::ParseMovieName(name, parsedFile, parsedName));
    EXPECT_EQ(parsedFile, GFile(file));
    EXPECT_EQ(parsedName, GResourceFullName(GResourcePath("films"), "clip",
                                            ODB_MovieAttribute::GetMovieResourceType()));
    // The literals are split after the escapes because f and a are hex digits: "\x01folder" in one
    // piece would begin with the character 0x1F. One text has no plus, the other two have one but
    // no complete resource name after it.
    for (const char* bad : {"no plus",
                            "x.odb+\x01"
                            "folder",
                            "x.odb+\x05"
                            "a\x04"})
        EXPECT_FALSE(ODB_MovieAttribute::ParseMovieName(bad, parsedFile, parsedName)) << bad;

    {
        // get_movie() hands out a new reader that the caller deletes. The frames pass through the
        // mmio procedure, as the AVI lies inside the library and not in a file of its own.
        GInputAVIFile* reader = movie.get_movie();
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->get_frame_count(), 3);
        Owned<PixelMap> frame(reader->get_map(0));
        ASSERT_TRUE(frame);
        // The frames are stored uncompressed, so pixels must agree exactly. ASSERT_EQ stops at the
        // first mismatch instead of reporting up to 128 of them.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(frame->get_pixel(x, y), first->get_pixel(x, y)) << x << "," << y;
        delete reader;
    }

    // The procedure's own answers.
    const long length = long(ReadFile(avi).size());
    std::string text = name.str();
    // mmioOpenA takes a writable buffer, so it gets a copy of the name with 300 zero bytes of room
    // behind it. The name still ends at the first zero.
    text.resize(text.size() + 300, '\0');
    // No MMIOINFO is passed, so mmio chooses the procedure by the extension in front of the plus,
    // here the one registered for ODB.
    HMMIO h = mmioOpenA(text.data(), nullptr, MMIO_READ);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_END), length);
    EXPECT_EQ(mmioSeek(h, -10, SEEK_END), length - 10);
    // A position must lie between 0 and the length, both included. One past the end and one before
    // the start are refused with -1, and the position stays where it was.
    EXPECT_EQ(mmioSeek(h, 1, SEEK_END), -1);
    EXPECT_EQ(mmioSeek(h, -1, SEEK_SET), -1);
    char buffer[32];
    // The refused seeks left the position at length - 10, so 32 bytes are asked for and 10 come.
    // The next read starts at the end and gives 0, not an error.
    EXPECT_EQ(mmioRead(h, buffer, 32), 10); // only up to the end
    EXPECT_EQ(mmioRead(h, buffer, 32), 0);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_SET), 0);
    EXPECT_EQ(mmioRead(h, buffer, 4), 4);
    // The first four bytes of an AVI file. They show that position 0 is the start of the movie and
    // not that of the library around it.
    EXPECT_EQ(std::string(buffer, 4), "RIFF");
    EXPECT_EQ(mmioClose(h, 0), 0u);
    // Movies can only be read through mmio: a name opened for writing is refused, so a player
    // cannot change the library.
    EXPECT_EQ(mmioOpenA(text.data(), nullptr, MMIO_WRITE | MMIO_CREATE), nullptr);
    // MMIO_EXIST only asks whether the name leads to something. The answer is not an open file, so
    // nothing is closed for it.
    EXPECT_NE(mmioOpenA(text.data(), nullptr, MMIO_EXIST), nullptr);

    // Registering a code twice installs it once.
    ODB_MovieAttribute::RegisterIOProc("odb");
    // The extension becomes a code of four capital letters filled up with blanks, so "odb" is
    // looked up as "ODB ". MMIO_FINDPROC changes nothing in the table.
    LPMMIOPROC proc = mmioInstallIOProcA(mmioFOURCC('O', 'D', 'B', ' '), nullptr, MMIO_FINDPROC);
    ASSERT_NE(proc, nullptr);
    ODB_MovieAttribute::RegisterIOProc("odbase");
    // Just the first four letters count, so "odbase" is registered as "ODBA". The same procedure
    // serves both codes.
    EXPECT_EQ(mmioInstallIOProcA(mmioFOURCC('O', 'D', 'B', 'A'), nullptr, MMIO_FINDPROC), proc);
    // One removal must empty the entry, as the next line checks. Had the second registration added
    // another entry, the procedure would still be found.
    EXPECT_EQ(mmioInstallIOProcA(mmioFOURCC('O', 'D', 'B', ' '), proc, MMIO_REMOVEPROC), proc);
    EXPECT_EQ(mmioInstallIOProcA(mmioFOURCC('O', 'D', 'B', ' '), nullptr, MMIO_FINDPROC), nullptr);
    // The entry comes back after the removal, which shows that registering asks the mmio table and
    // does not rely on having done it once. It also leaves the code usable for later tests in this
    // process.
    ODB_MovieAttribute::RegisterIOProc("odb");
    EXPECT_EQ(mmioInstallIOProcA(mmioFOURCC('O', 'D', 'B', ' '), nullptr, MMIO_FINDPROC), proc);

    // A null name takes the stored movie away, and the attribute is as empty as at the start.
    movie.set_movie(nullptr);
    EXPECT_TRUE(movie.get_movie_name(true).isEmpty());
}

// Two players read one movie through the file's single stream while the
// library loads objects: every read holds the file's lock, so no player
// gets bytes of another position.
TEST(StoredMovieThreads, PlayersAndLoadsNeverInterleave)
{
    mrvtest::ScratchFolder dir("odb-movie-threads-");
    std::string bytes(48 * 1024, '\0');
    // Scattered values rather than a counter: with i % 256 a chunk taken 256 bytes away would
    // compare equal, and a mixed-up position could pass unseen.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 2654435761u) >> 13);
    WriteFile(dir.file("movie.bin"), bytes);
    ObjectDatabase db(dir.file("lib.odb").c_str(), IO_ReadWrite);
    // Eight small objects give the main thread something to load from the same file; o0 also
    // carries the movie.
    for (int i = 0; i < 8; ++i)
    {
        GText t(GString().format("object %d", i));
        db.append_object(&t, GString().format("o%d", i), nullptr);
    }
    ODB_MovieAttribute movie;
    movie.set_mediator(db.get_mediator("o0"));
    // The bytes are stored as they are, and movie.bin is no AVI at all. That is enough here, as
    // the players use raw mmio reads.
    movie.set_movie(dir.file("movie.bin").c_str());
    db.flush();
    std::string name = movie.get_movie_name(true).str();
    ASSERT_FALSE(name.empty());
    name.resize(name.size() + 300, '\0');

    // One player: opens the movie with a handle of its own and reads it to the end six times,
    // comparing each chunk with the bytes at the same place. It counts failures instead of
    // asserting, so a thread simply ends and the test judges after joining.
    auto play = [&](int offset, int& wrong)
    {
        // mmioOpenA gets a writable buffer, so the two threads must not share one.
        std::string copy = name;
        HMMIO h = mmioOpenA(copy.data(), nullptr, MMIO_READ);
        if (!h)
        {
            ++wrong;
            return;
        }
        char buffer[100];
        for (int round = 0; round < 6; ++round)
        {
            // The starting points differ between the players: offset 0 gives 0, 997, 1994, 2991,
            // 3988 and 889, offset 555 gives 555, 1552, 2549, 3546, 447 and 1444. The single
            // stream under them is therefore wanted at different places all the time.
            const LONG from = LONG((offset + round * 997) % 4096);
            mmioSeek(h, from, SEEK_SET);
            for (LONG at = from; at < LONG(bytes.size());)
            {
                LONG n = mmioRead(h, buffer, sizeof buffer);
                // The last chunk may be short: from 0, 491 reads give 100 bytes and the last one
                // 52. An answer of 0 or less must end the loop, since at would no longer grow.
                if (n <= 0 || bytes.compare(size_t(at), size_t(n), buffer, size_t(n)) != 0)
                {
                    ++wrong;
                    // Leaves this round only. The next one seeks afresh, so a player adds at most
                    // one failure for each of its six rounds.
                    break;
                }
                at += n;
            }
        }
        mmioClose(h, 0);
    };
    int wrong1 = 0, wrong2 = 0, wrongLoads = 0;
    // Each thread writes to its own counter, so no lock is needed. std::ref is required because
    // std::thread copies its arguments.
    std::thread first(play, 0, std::ref(wrong1)), second(play, 555, std::ref(wrong2));
    // 320 loads run here while the players read. Each text has its number in it, so data of
    // another object is noticed as well as damaged data.
    for (int round = 0; round < 40; ++round)
        for (int i = 0; i < 8; ++i)
            wrongLoads += TextOf(db.get_object(GString().format("o%d", i))) !=
                          GString().format("object %d", i).str();
    // Both threads must have ended before their counters are read, and before the database and the
    // strings they use are destroyed.
    first.join();
    second.join();
    EXPECT_EQ(wrong1, 0);
    EXPECT_EQ(wrong2, 0);
    EXPECT_EQ(wrongLoads, 0);
}

// --- hostile files -------------------------------------------------------------------------------

namespace
{
// A record of any class with bytes written as they come, as a damaged or
// hostile library holds them.
class OdbRawRecord : public GStreamable
{
public:
    // The meta-class passed in is the one the record claims to be of. A stream stores that class's
    // name in front of the bytes, and on reading the real class is built and has to cope with
    // them.
    OdbRawRecord(const GMetaClass* meta, std::string bytes)
        : m_meta(meta), m_bytes(std::move(bytes))
    {
    }
    void write(opstream& os) override { os.writeBytes(m_bytes.data(), m_bytes.size()); }
    const GMetaClass* getMetaClass() const override { return m_meta; }
    // Type information only, with no meta-class of its own, as getMetaClass() always answers with
    // the borrowed one.
    G_DECLARE_RTTI()

private:
    const GMetaClass* m_meta;
    std::string m_bytes;
};
G_IMPLEMENT_RTTI(OdbRawRecord, GStreamable)

std::string Written(const std::function<void(opstream&)>& write)
{
    ompstream os;
    write(os);
    // The length is given explicitly because the records contain zero bytes, at which a plain C
    // string would end.
    return std::string(os.buffer(), size_t(os.length()));
}

// A mediator of version 1 with the given inline attribute array after it.
std::string OldMediator(const std::string& attributes)
{
    // The attribute array lies in the middle of such a record, so its counts are read while the
    // mediator is being read. A false count is met by anyone who merely lists the library.
    return Written(
        [&](opstream& os)
        {
            os.writeByte(3); // internal object
            os.writeByte(1); // mediator
            os.writeByte(0);
            os << GString("GText");
            os.writeByte(0); // no file name
            os.writeByte(1);
            os.writeBytes(attributes.data(), attributes.size());
            os << GResourceFullName();
            os.writeByte(0);
        });
}

// Opens a library and does everything a browser would with it.
void UseLibrary(const std::string& file, const std::string& copyTo)
{
    // The read-only pass comes first and sees the file as it was given. The second pass may change
    // it.
    for (int mode : {IO_Read, IO_ReadWrite})
    {
        ObjectDatabase db(file.c_str(), mode);
        // Refusing to open a damaged file is a valid outcome, so this is no failure.
        if (!db.is_open())
            continue;
        db.get_default_mediator();
        ODB_MediatorsArray all;
        db.get_contents(GResourcePath(), all, true);
        // The names are copied because objects are removed by name further down, when the
        // mediators listed here may be gone.
        std::vector<GResourceFullName> names;
        for (long i = 0; i < all.getCount(); ++i)
            names.push_back(all.at(i).get_DB_resname());
        for (const GResourceFullName& n : names)
        {
            // An exception of the library's own kind is accepted, and the next object is tried.
            // One of another kind leaves the function and fails the test.
            try
            {
                Owned<GStreamable> object(db.get_object(n));
                if (ODB_Mediator* m = db.get_mediator(n))
                {
                    m->get_icon();
                    ODB_AttributesArray attributes;
                    m->get_attributes(attributes);
                }
            }
            catch (const GException&)
            {
            }
        }
        if (mode == IO_ReadWrite)
        {
            // Copying, removing and packing are the steps that write or delete files, so these
            // would reach a file that a stored name should not lead to.
            ObjectDatabase target(copyTo.c_str(), IO_ReadWrite);
            db.copy_to(target);
            for (const GResourceFullName& n : names)
                db.remove_object(n);
            db.pack();
        }
    }
}
} // namespace

TEST(HostileLibraries, RefusedCleanly)
{
    mrvtest::ScratchFolder dir("odb-hostile-");
    fs::create_directories(dir.file("lib"));
    // Lies beside the folder lib and not in it. From lib/good.odb it is reached as
    // "../victim.lob", and by way of LOBJS as "LOBJS/../../victim.lob".
    const std::string victim = dir.file("victim.lob");
    const std::string good = dir.file("lib/good.odb");
    {
        GText v("victim");
        ASSERT_TRUE(GObjectPlace(victim.c_str(), 1).put(&v));
    }
    // Compared again after each library is used, so a changed or deleted victim is noticed with
    // the number of the variant.
    const std::string victimBytes = ReadFile(victim);
    {
        ObjectDatabase db(good.c_str(), IO_ReadWrite);
        GText t("t");
        // The library holds an internal and an external object, an icon and an attribute, so the
        // cuts and flips made later can hit records of several kinds.
        db.append_object(&t, GResourcePath("a"), "internal", nullptr);
        db.append_object(&t, GResourcePath("a"), "external", new ODB_ExternalObject(nullptr));
        db.get_mediator(GResourcePath("a"), "internal")->set_icon(Picture(3));
        db.get_mediator(GResourcePath("a"), "internal")
            ->set_attribute(new ODB_TextDescriptionAttribute("d"), true);
        // Names written as they came: absolute and climbing out.
        struct Case
        {
            const char* name;
            std::string file;
        } cases[] = {{"absolute", victim},
                     {"climbing", "../victim.lob"},
                     {"climbing 2", "LOBJS/../../victim.lob"},
                     {"the library itself", "good.odb"},
                     {"the library itself 2", "LOBJS/../good.odb"}};
        for (const Case& c : cases)
        {
            // The mediator is stored with put() as a bare resource. append_object() would have
            // replaced such a file name by one in LOBJS, and the bad name would never reach the
            // file.
            Owned<ODB_ExternalObject> hostile(new ODB_ExternalObject(c.file.c_str()));
            db.put(hostile.get(), Name("", c.name), false);
        }
        // A well-formed record of a class that is no mediator, stored under a name where a
        // mediator is looked for. The class has to be checked after reading.
        GText text("not a mediator");
        db.put(&text, Name("", "impostor"), false);
        // Counts that promise more than the record holds.
        const std::string counts[] = {
            Written([](opstream& os) { os.writeByte(0), os.writeDWord(0xFFFFFFF0u); }),
            Written([](opstream& os)
                    { os.writeByte(0), os.writeDWord(1), os.writeDWord(0x7FFFFFF0u); }),
        };
        // The first array announces 0xFFFFFFF0 items, the second one item of 0x7FFFFFF0 bytes, and
        // in both the real data ends soon after. They are stored as ODB_InternalObject, so the
        // mediator's own reader meets them.
        for (size_t i = 0; i < std::size(counts); ++i)
        {
            OdbRawRecord bogus(&ODB_InternalObject::gMetaClass_, OldMediator(counts[i]));
            db.put(&bogus, Name("", ("bogus count " + std::to_string(i)).c_str()), false);
        }
        // The same idea for a reference: the record breaks off after a number of folders that it
        // does not hold.
        OdbRawRecord folders(&ODB_ReferenceToObject::gMetaClass_,
                             Written(
                                 [](opstream& os)
                                 {
                                     os.writeByte(2);
                                     os.writeByte(3);
                                     os.writeByte(0);
                                     os << GString("GText");
                                     os.writeByte(0);
                                     os << GFile("other.odb");
                                     os.writeDWord(0xFFFFFFF0u); // folders of the name
                                 }));
        db.put(&folders, Name("", "bogus folders"), false);
    }
    {
        ObjectDatabase db(good.c_str(), IO_ReadWrite);
        for (const char* n :
             {"absolute", "climbing", "climbing 2", "the library itself", "the library itself 2"})
        {
            auto* m = g_cast<ODB_ExternalObject>(db.get_mediator(Name("", n)));
            ASSERT_NE(m, nullptr) << n;
            // The mediator itself can be read and stays listed, but its file name has been
            // dropped, so there is nothing to load and nothing to delete.
            EXPECT_TRUE(m->get_filename().isEmpty()) << n;
            EXPECT_EQ(db.get_object(Name("", n)), nullptr) << n;
        }
        for (const char* n : {"impostor", "bogus count 0", "bogus count 1", "bogus folders"})
            EXPECT_EQ(db.get_mediator(Name("", n)), nullptr) << n;
        EXPECT_NE(db.error(), 0); // damaged records are told
        // Removing an external object normally deletes its file. This one was stored with the
        // library's own name, so the library must survive the removal.
        db.remove_object(Name("", "the library itself"));
        EXPECT_TRUE(fs::exists(good));
    }
    const std::string bytes = ReadFile(good);
    // Makes sure that the fixed cuts at 10 and 79 really shorten the file and do not fall beyond
    // its end.
    ASSERT_GT(bytes.size(), 200u);

    // Truncated and flipped copies: refused or read without harm.
    std::vector<std::string> variants;
    for (size_t cut : {size_t(0), size_t(10), size_t(79), bytes.size() / 3, bytes.size() - 1})
        variants.push_back(bytes.substr(0, cut));
    // The step is a little more than a 23rd of the size, so at most 23 bytes spread over the file
    // are tried. With 2300 bytes it is 101, and the positions run from 0 to 2222.
    for (size_t at = 0; at < bytes.size(); at += bytes.size() / 23 + 1)
    {
        std::string flipped = bytes;
        // Exclusive or with a value other than zero always changes the byte, so no variant equals
        // the original.
        flipped[at] = char(flipped[at] ^ 0x5A);
        variants.push_back(flipped);
    }
    for (size_t i = 0; i < variants.size(); ++i)
    {
        // The variants lie in lib beside the good library, so the relative names in them lead to
        // the same places as in the original.
        const std::string file = dir.file("lib/v" + std::to_string(i) + ".odb");
        WriteFile(file, variants[i]);
        // Each copy goes to a library of its own, numbered from 1; number 0 is left for the good
        // library at the end.
        UseLibrary(file, dir.file("copy" + std::to_string(i + 1) + ".odb"));
        EXPECT_EQ(ReadFile(victim), victimBytes) << i;
    }
    // The undamaged library comes last because UseLibrary() removes the objects it lists.
    UseLibrary(good, dir.file("copy0.odb"));
    EXPECT_EQ(ReadFile(victim), victimBytes);
}
