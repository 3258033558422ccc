// Object databases: storing, listing, reading back in another process,
// removing, packing, renaming, copying, clients sharing a file, conversions,
// attributes (an unknown class kept as it came) and old stream versions.
#include "ODBTestSupport.h"

#include "GuiTestSupport.h"

#include "gui/objectdb/ODBAttributes.h"
#include "gui/objectdb/ODBPlacement.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "platform/program/TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace odbtest;

namespace
{
// Tells the two roles of this program apart. The parent test passes the variable to the process it
// starts; a variable that is set but empty counts as not set.
bool IsChild()
{
    const char* c = std::getenv("ODB_CHILD_FILE");
    return c && *c;
}

// The library of the cross-process test: object i lies in folder
// "f<i%7>/s<i%3>" (every fifth in the root), every fourth is external, all
// have a description, every tenth an icon.
GResourceFullName ObjectName(int i)
{
    // Object 38 is f3/s2/object 0038, since 38 % 7 is 3 and 38 % 3 is 2, while object 35 lies in
    // the root. Writer and reader compute the names from the number alone, so nothing but the file
    // passes between the processes.
    GResourcePath folder;
    if (i % 5 != 0)
    {
        folder.append(GString().format("f%d", i % 7));
        folder.append(GString().format("s%d", i % 3));
    }
    return GResourceFullName(folder, GString().format("object %04d", i),
                             ObjectDatabase::MediatorResourceType);
}

// A multiple of 4, so that the external objects, every fourth from 0 on, number exactly kObjects /
// 4.
const int kObjects = 1000;

// Compares the library with what the numbers predict. It runs on the database that has just been
// written and again in the child process on the reopened file.
void CheckLibrary(ObjectDatabase& db)
{
    ODB_MediatorsArray all;
    db.get_contents(GResourcePath(), all, true);
    // In a helper, ASSERT leaves only the helper. The calling test goes on, although it is marked
    // as failed.
    ASSERT_EQ(all.getCount(), kObjects);
    for (int i = 0; i < kObjects; ++i)
    {
        const GResourceFullName n = ObjectName(i);
        ODB_Mediator* m = db.get_mediator(n);
        ASSERT_NE(m, nullptr) << i;
        EXPECT_EQ(m->get_DB(), &db);
        EXPECT_EQ(m->get_object_class_identifier(), &GText::gMetaClass_);
        EXPECT_EQ(g_cast<ODB_ExternalObject>(m) != nullptr, i % 4 == 0) << i;
        EXPECT_EQ(TextOf(db.get_object(n)), GString().format("text of %d", i).str()) << i;
        // get_attribute() gives a new object that the caller owns, whereas the icon below belongs
        // to the mediator and is not deleted here.
        Owned<ODB_ObjectAttribute> a(m->get_attribute(&ODB_TextDescriptionAttribute::gMetaClass_));
        auto* d = g_cast<ODB_TextDescriptionAttribute>(a.get());
        ASSERT_NE(d, nullptr) << i;
        EXPECT_EQ(d->get_text().str(), GString().format("about %d", i).str());
        PixelMap* icon = m->get_icon();
        EXPECT_EQ(icon != nullptr, i % 10 == 0) << i;
        if (icon)
        {
            Owned<PixelMap> expected(Picture(i % 200));
            EXPECT_EQ(icon->get_pixel(2, 1), expected->get_pixel(2, 1));
        }
    }
}
} // namespace

// Run as a separate process by ThousandObjectsReadBackInAnotherProcess.
TEST(ObjectDatabaseChild, ReadsLibraryReadOnly)
{
    // The test is listed with all the others, so in an ordinary run, where there is no library to
    // read, it has to step aside.
    if (!IsChild())
        GTEST_SKIP() << "runs as a child process only";
    const char* file = std::getenv("ODB_CHILD_FILE");
    ObjectDatabase db(file, IO_Read);
    ASSERT_TRUE(db.is_open());
    EXPECT_FALSE(db.is_writable());
    CheckLibrary(db);
    // Nothing changes a read-only library.
    ODB_ExternalObject* external = g_cast<ODB_ExternalObject>(db.get_mediator(ObjectName(4)));
    ASSERT_NE(external, nullptr);
    // The name is taken before the removal is tried, so that the file can be checked afterwards
    // whatever happens to the mediator.
    const GFile lob = external->get_filename();
    // Object 4 is external, so its removal would also delete a file; object 5 is internal and lies
    // in the root. 1006 is beyond the last number 999, so the renaming is refused for the
    // read-only library and not for a name already taken.
    db.remove_object(ObjectName(4));
    db.remove_object(ObjectName(5));
    db.rename_object(ObjectName(6), ObjectName(1006));
    db.empty();
    EXPECT_TRUE(db.object_exists(ObjectName(4)));
    EXPECT_TRUE(db.object_exists(ObjectName(5)));
    EXPECT_TRUE(db.object_exists(ObjectName(6)));
    EXPECT_TRUE(lob.exists());
}

TEST(ObjectDatabaseFile, ThousandObjectsReadBackInAnotherProcess)
{
    // Stops a process that was itself started as a child from filling a library and starting
    // another child.
    if (IsChild())
        GTEST_SKIP();
    mrvtest::ScratchFolder dir("odb-big-");
    const std::string file = dir.file("library.odb");
    {
        ObjectDatabase db(file.c_str(), IO_ReadWrite);
        ASSERT_TRUE(db.is_writable());
        for (int i = 0; i < kObjects; ++i)
        {
            GText text(GString().format("text of %d", i));
            // A null mediator leaves it to append_object() to make one, which gives an internal
            // object.
            ODB_Mediator* m = i % 4 == 0 ? new ODB_ExternalObject(nullptr) : nullptr;
            db.append_object(&text, ObjectName(i), m);
            // The mediator is looked up again instead of using m, which is null for three objects
            // out of four.
            ODB_Mediator* stored = db.get_mediator(ObjectName(i));
            ASSERT_NE(stored, nullptr);
            stored->set_attribute(new ODB_TextDescriptionAttribute(GString().format("about %d", i)),
                                  true);
            if (i % 10 == 0)
                stored->set_icon(Picture(i % 200));
            // Checked after each object, so a failure names the first one that went wrong instead
            // of the last.
            ASSERT_EQ(db.error(), 0) << i;
        }
        // A check while the library is still open separates errors in storing from errors in
        // reading back. The scope then closes the file before the child opens it.
        CheckLibrary(db);
    }
    // The external objects are files of their own in LOBJS beside it.
    int lobs = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("LOBJS")))
        lobs += e.path().extension() == ".lob";
    // 1000 / 4 gives 250 files: one for each external object, and none left over or shared.
    EXPECT_EQ(lobs, kObjects / 4);

    // The child runs this one test by its full name and finds the library through the variable. A
    // result of 0 means that the test passed there.
    EXPECT_EQ(
        guitest::RunChild("ObjectDatabaseChild.ReadsLibraryReadOnly", {"ODB_CHILD_FILE=" + file}),
        0);
}

namespace
{
// data is the pointer given at registration, here the vector of the test. The notice is copied, so
// it can be examined after the call that sent it.
void RecordNotice(GCallBackReason, void* info, void* data)
{
    static_cast<std::vector<ObjectDatabase::MediatorNotice>*>(data)->push_back(
        *static_cast<ObjectDatabase::MediatorNotice*>(info));
}
} // namespace

// One library goes through a series of edits, and each step starts from what the last one left.
// Keep the order: the counts further down depend on which objects are still there.
TEST(ObjectDatabaseFile, RemovePackRenameAndCopy)
{
    mrvtest::ScratchFolder dir("odb-edit-");
    ObjectDatabase db(dir.file("edit.odb").c_str(), IO_ReadWrite);
    const GResourcePath trees("trees");
    GText oak("oak"), pine("pine"), fir("fir");
    db.append_object(&oak, trees, "oak", nullptr);
    db.append_object(&pine, trees, "pine", nullptr);
    db.append_object(&fir, trees, "fir", nullptr);

    // A new icon is a change of the mediator: listeners hear of it.
    std::vector<ObjectDatabase::MediatorNotice> notices;
    ResourceFile::RegisterCallback(ObjectDatabase::Reason_MediatorModified, &RecordNotice,
                                   &notices);
    db.get_mediator(trees, "oak")->set_icon(Picture(1));
    ResourceFile::UnRegisterCallback(ObjectDatabase::Reason_MediatorModified, &RecordNotice,
                                     &notices);
    // One icon was set while listening, so there is one notice. The callback was removed with the
    // same function and data before pine got its icon, which would otherwise be counted, and
    // before the vector goes out of scope.
    ASSERT_EQ(notices.size(), 1u);
    // The notice names the server, the part that clients of one file share, and not the client
    // through which the change was made.
    EXPECT_EQ(notices[0].server, db.get_server());
    EXPECT_EQ(notices[0].mediator, db.get_mediator(trees, "oak"));
    db.get_mediator(trees, "pine")->set_icon(Picture(2));
    db.get_mediator(trees, "pine")->set_attribute(new ODB_TextDescriptionAttribute("tall"), true);
    // An icon is a resource of its own, with the folder and key of its object and a different
    // type. It can therefore outlive the object, and exist() can ask for it directly.
    const GResourceFullName oakIcon(trees, "oak", ObjectDatabase::ODB_IconResourceType);

    // Removing leaves the icon until pack; pack keeps the icons of objects.
    db.remove_object(trees, "oak");
    EXPECT_FALSE(db.object_exists(trees, "oak"));
    EXPECT_EQ(db.get_object(trees, "oak"), nullptr);
    EXPECT_TRUE(db.exist(oakIcon));
    EXPECT_TRUE(db.pack());
    EXPECT_FALSE(db.exist(oakIcon));
    // pack() keeps an icon as long as a mediator of the same folder and key exists: pine has one,
    // oak no longer.
    EXPECT_NE(db.get_mediator(trees, "pine")->get_icon(), nullptr);

    // Renaming onto a free name moves everything; onto a taken one nothing.
    db.rename_object(trees, "pine", GResourcePath("conifers"), "pine");
    EXPECT_FALSE(db.object_exists(trees, "pine"));
    ODB_Mediator* moved = db.get_mediator(GResourcePath("conifers"), "pine");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->get_DB_resname(), Name("conifers", "pine"));
    EXPECT_EQ(TextOf(db.get_object(GResourcePath("conifers"), "pine")), "pine");
    EXPECT_NE(moved->get_icon(), nullptr);
    // Asks for the attribute by the name of its class. The result has to be there under the new
    // name, as attributes are stored under the object's name and must be moved with it.
    Owned<ODB_ObjectAttribute> tall(moved->get_attribute(GString("ODB_TextDescriptionAttribute")));
    ASSERT_NE(tall, nullptr);
    db.rename_object(trees, "fir", GResourcePath("conifers"), "pine");
    EXPECT_EQ(TextOf(db.get_object(trees, "fir")), "fir");
    EXPECT_EQ(TextOf(db.get_object(GResourcePath("conifers"), "pine")), "pine");

    // Copies: the same name in the same file is nothing, another name a
    // whole second object with its icon and attributes.
    db.copy_object_to(Name("conifers", "pine"), db, Name("conifers", "pine"));
    // The copy gets a mediator of its own, and the icon set on pine has to arrive with it.
    db.copy_object_to(Name("conifers", "pine"), db, Name("copies", "pine 2"));
    ODB_Mediator* copy = db.get_mediator(Name("copies", "pine 2"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, moved);
    EXPECT_EQ(TextOf(db.get_object(Name("copies", "pine 2"))), "pine");
    EXPECT_NE(copy->get_icon(), nullptr);

    GStringCollection names;
    db.get_names(GResourcePath(), names, true);
    // Left are trees/fir, conifers/pine and copies/pine 2. The names come without folders and fir
    // is first, although its folder is the last in the alphabet.
    ASSERT_EQ(names.getCount(), 3);
    EXPECT_STREQ(names.at(0)->c_str(), "fir");

    // Another file gets everything; empty leaves nothing.
    ObjectDatabase other(dir.file("other.odb").c_str(), IO_ReadWrite);
    db.copy_to(other);
    ODB_MediatorsArray all;
    other.get_contents(GResourcePath(), all, true);
    EXPECT_EQ(all.getCount(), 3);
    // find() answers with a position, or -1 if there is no such name. oak was removed before the
    // copying and must not turn up again.
    EXPECT_GE(all.find("pine"), 0);
    EXPECT_EQ(all.find("oak"), -1);
    db.empty();
    ODB_MediatorsArray none;
    db.get_contents(GResourcePath(), none, true);
    EXPECT_EQ(none.getCount(), 0);
    // The other library was filled before db was emptied and must not depend on it.
    EXPECT_EQ(TextOf(other.get_object(Name("copies", "pine 2"))), "pine");
}

TEST(ObjectDatabaseFile, OptionsAndReplacingByAnotherKindOfMediator)
{
    mrvtest::ScratchFolder dir("odb-options-");
    const std::string file = dir.file("opt.odb");
    {
        ObjectDatabase db(file.c_str(), IO_ReadWrite);
        EXPECT_EQ(db.get_default_mediator(), &ODB_InternalObject::gMetaClass_);
        // The default kind is an option stored in the file. It does not steer append_object(): the
        // null mediator given for "x" below still makes an internal object.
        db.set_default_mediator(&ODB_ExternalObject::gMetaClass_);
        // An external object replaced by an internal one loses its file.
        GText first("first"), second("second");
        db.append_object(&first, "x", new ODB_ExternalObject(nullptr));
        // The name is copied now because the mediator it comes from is about to be replaced.
        GFile lob = g_cast<ODB_ExternalObject>(db.get_mediator("x"))->get_filename();
        ASSERT_TRUE(lob.exists());
        db.append_object(&second, "x", nullptr);
        EXPECT_FALSE(lob.exists());
        EXPECT_TRUE(g_cast<ODB_InternalObject>(db.get_mediator("x")));
        EXPECT_EQ(TextOf(db.get_object("x")), "second");
    }
    // Opened anew and read-only, so the default kind found here was read from the file.
    ObjectDatabase db(file.c_str(), IO_Read);
    EXPECT_EQ(db.get_default_mediator(), &ODB_ExternalObject::gMetaClass_);
    db.set_default_mediator(&ODB_InternalObject::gMetaClass_); // read-only: kept in memory only
    // Nor does a read-only library take objects, or make their files.
    GText third("third");
    db.append_object(&third, "y", new ODB_ExternalObject(nullptr));
    EXPECT_NE(db.error(), 0);
    EXPECT_EQ(db.get_mediator("y"), nullptr);
    db.copy_object_to("x", db, "z");
    EXPECT_NE(db.error(), 0);
    EXPECT_EQ(db.get_mediator("z"), nullptr);
    // The folder is still there but holds nothing: the file of the first object went when it was
    // replaced, and the refused objects left none behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("LOBJS")));
}

TEST(ObjectDatabaseFile, ClientsOfOneFileShareTheirMediators)
{
    mrvtest::ScratchFolder dir("odb-clients-");
    const std::string file = dir.file("shared.odb");
    // Not opened yet, and declared outside the scope so that it outlives the client that stores
    // the object.
    ObjectDatabase second(nullptr);
    ODB_Mediator* m;
    {
        ObjectDatabase first(file.c_str(), IO_ReadWrite);
        GText t("t");
        first.append_object(&t, GResourcePath("a/b"), "t", nullptr);
        // Written out before another client opens the same path.
        first.flush();
        second.open(file.c_str(), IO_ReadWrite);
        // Opening a path that is already open joins the server in use. That is what makes the two
        // clients see the same mediators.
        ASSERT_EQ(second.get_server(), first.get_server());
        m = second.get_mediator(GResourcePath("a/b"), "t");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->get_DB(), &first); // attached by the client that stored it
        // A folder moved by one client: the other's names follow.
        ObjectDatabase third(file.c_str(), IO_ReadWrite);
        // The renaming is done by a third client, while m came from the second. As the mediator is
        // shared, its name changes from a/b/t to c/b/t for all of them.
        ASSERT_TRUE(third.rename_directory(GResourcePath("a"), GResourcePath("c")));
        EXPECT_EQ(m->get_DB_resname(), Name("c/b", "t"));
    }
    // The closed client handed its mediators over.
    EXPECT_EQ(second.get_mediator(GResourcePath("c/b"), "t"), m);
    // The pointer m is still valid, but the client it was attached to is gone. The mediator must
    // now name one that is still open, or get_DB() would lead to a destroyed object.
    EXPECT_EQ(m->get_DB(), &second);
    EXPECT_EQ(TextOf(second.get_object(GResourcePath("c/b"), "t")), "t");
    second.close();
}

namespace
{
// Conversions stay registered for the rest of the process and see the objects that other tests
// load. The flag keeps them idle except in the part of one test that needs them.
std::atomic<bool> gConverting{false};
std::vector<std::string> gCalls;

class TagConversion : public ObjectDatabase::ConversionObject
{
public:
    // Keeps the pointer and not a copy of the text, which is enough for the string literals passed
    // in here.
    explicit TagConversion(const char* tag) : m_tag(tag) {}
    void prepare_to_loading(ObjectDatabase&, const GResourceFullName&) override
    {
        if (gConverting)
            gCalls.push_back(std::string("prepare ") + m_tag);
    }
    // What is returned takes the place of the loaded object. A conversion may change it, hand it
    // on, or destroy it and return null, in which case the caller gets no object.
    GStreamable* convert_loaded_object(GStreamable* object, ObjectDatabase&,
                                       const GResourceFullName& name) override
    {
        if (!gConverting)
            return object;
        gCalls.push_back(std::string("convert ") + m_tag);
        GText* text = g_cast<GText>(object);
        if (text && text->getText() == "drop" && m_tag == std::string("B"))
        {
            // Whoever drops the object must destroy it too: with null returned, nobody else has a
            // pointer to it.
            GStreamable::destroy(object);
            return nullptr;
        }
        if (text)
            text->setText(text->getText() + m_tag);
        return object;
    }

private:
    const char* m_tag;
};
} // namespace

TEST(ObjectDatabaseFile, ConversionsRunLastRegisteredFirst)
{
    // A static local is set up once in a process, so repeating the test does not register the two
    // conversions again, which would add more letters to the texts. The null given first is
    // ignored.
    static const bool registered = []
    {
        ObjectDatabase::AddConversion(nullptr);
        ObjectDatabase::AddConversion(new TagConversion("A"));
        ObjectDatabase::AddConversion(new TagConversion("B"));
        return true;
    }();
    ASSERT_TRUE(registered);
    mrvtest::ScratchFolder dir("odb-conv-");
    ObjectDatabase db(dir.file("c.odb").c_str(), IO_ReadWrite);
    GText keep("x"), drop("drop");
    db.append_object(&keep, "keep", nullptr);
    db.append_object(&drop, "drop", nullptr);
    // The log is emptied and the flag set only after storing, so that it contains nothing but the
    // loads below.
    gCalls.clear();
    gConverting = true;
    // B was registered last and runs first: "x" becomes "xB" and then "xBA".
    EXPECT_EQ(TextOf(db.get_object("keep")), "xBA");
    EXPECT_EQ(gCalls,
              (std::vector<std::string>{"prepare B", "prepare A", "convert B", "convert A"}));
    EXPECT_EQ(db.get_object("drop"), nullptr);
    // Conversions work on the loaded copy. Dropping it gives the caller nothing, but the stored
    // object stays.
    EXPECT_TRUE(db.object_exists("drop"));
    gConverting = false;
    // With the flag off the text is "x" again, so the added letters never reached the file.
    EXPECT_EQ(TextOf(db.get_object("keep")), "x");
}

// --- attributes -------------------------------------------------------------------------------

namespace
{
// An attribute class that exists only while its meta-class does.
GMetaClass* gTransientMeta = nullptr;

class TransientAttribute : public ODB_ObjectAttribute
{
public:
    GString note;
    // Writes a version byte, the base part and the note. read() must take them in the same order.
    void write(opstream& os) override
    {
        os.writeByte(0);
        ODB_ObjectAttribute::write(os);
        os << note;
    }
    void read(ipstream& is) override
    {
        is.readByte();
        ODB_ObjectAttribute::read(is);
        is >> note;
    }
    // Answers with the global pointer, so the class can be written only while the test keeps its
    // meta-class alive.
    const GMetaClass* getMetaClass() const override { return gTransientMeta; }
    G_DECLARE_RTTI()
};
G_IMPLEMENT_RTTI(TransientAttribute, ODB_ObjectAttribute)

std::string Bytes(const ompstream& os)
{
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

TEST(ObjectAttributes, UnknownClassIsKeptByteForByte)
{
    mrvtest::ScratchFolder dir("odb-unknown-");
    ObjectDatabase db(dir.file("u.odb").c_str(), IO_ReadWrite);
    GText t("t");
    db.append_object(&t, "thing", nullptr);
    ODB_Mediator* m = db.get_mediator("thing");

    // Must exist before an object of the class is written, since getMetaClass() hands out this
    // pointer.
    gTransientMeta =
        new GMetaClass(nullptr, TransientAttribute::gTypeInfo_, "OdbTransientAttribute",
                       &GDefaultBuilder<TransientAttribute>, &GDefaultDestroyer<TransientAttribute>,
                       &ODB_ObjectAttribute::gMetaClass_);
    ompstream written;
    {
        // The attributes live in a scope of their own, so all objects of the class are destroyed
        // before its meta-class is deleted below.
        ODB_AttributesArray array;
        array.setOwner(true);
        auto* transient = new TransientAttribute;
        transient->note = "kept as it came";
        array.at_insert(0, transient);
        array.at_insert(1, new ODB_TextDescriptionAttribute("known"));
        array.write(written);
        TransientAttribute stored;
        stored.note = "in the file";
        // false leaves the attribute with the caller, which is needed here as it lies on the
        // stack. The calls that pass true hand over an object made with new.
        m->set_attribute(&stored, false);
        EXPECT_EQ(stored.get_mediator(), m);
    }
    const GResourceFullName transientName(GResourcePath(), "thing", "OdbTransientAttribute");
    ompstream original;
    // Takes the stored bytes before the class disappears, to compare with those of the copy at the
    // end.
    ASSERT_TRUE(db.extract_to(original, transientName));
    delete gTransientMeta; // the class is gone, as with an unloaded plug-in
    gTransientMeta = nullptr;

    ODB_AttributesArray back;
    back.setOwner(true);
    impstream in(written.buffer(), written.length());
    back.read(in);
    // In the stream each item has its size in front of it. read() can therefore keep the bytes of
    // a class it cannot build as an ODB_UnknownAttribute and still find the known item after it.
    ASSERT_EQ(back.getCount(), 2);
    auto* unknown = g_cast<ODB_UnknownAttribute>(back.at(0));
    ASSERT_NE(unknown, nullptr);
    EXPECT_GT(unknown->get_size(), 0);
    EXPECT_TRUE(g_cast<ODB_TextDescriptionAttribute>(back.at(1)));
    ompstream again;
    back.write(again);
    // The unknown item is written out with its old bytes, so a program that has the class can
    // still read it afterwards.
    EXPECT_EQ(Bytes(again), Bytes(written));

    // In the database the resource is not read as an attribute, and it
    // travels unchanged with copies and packs.
    ODB_AttributesArray listed;
    m->get_attributes(listed);
    EXPECT_EQ(listed.getCount(), 0);
    EXPECT_EQ(m->get_attribute(GString("OdbTransientAttribute")), nullptr);
    // The copying works on resources and not on attributes that have been read, so the one without
    // a class goes along too.
    db.copy_object_to("thing", db, "copy");
    EXPECT_TRUE(db.pack());
    ompstream copied;
    ASSERT_TRUE(
        db.extract_to(copied, GResourceFullName(GResourcePath(), "copy", "OdbTransientAttribute")));
    EXPECT_EQ(Bytes(copied), Bytes(original));
}

TEST(ObjectAttributes, TextAndNamedPictures)
{
    mrvtest::ScratchFolder dir("odb-attr-");
    ObjectDatabase db(dir.file("a.odb").c_str(), IO_ReadWrite);
    GText a("a"), b("b");
    db.append_object(&a, "a", nullptr);
    db.append_object(&b, "b", nullptr);
    ODB_Mediator* ma = db.get_mediator("a");
    ODB_Mediator* mb = db.get_mediator("b");

    Owned<ODB_TextDescriptionAttribute> text(new ODB_TextDescriptionAttribute("first"));
    ma->set_attribute(text.get(), false);
    // The attribute has known its mediator since the call above, so a new text goes into the
    // library without another set_attribute().
    text->set_text("second"); // stored again at once
    Owned<ODB_ObjectAttribute> back(ma->get_attribute(&ODB_TextDescriptionAttribute::gMetaClass_));
    ASSERT_TRUE(g_cast<ODB_TextDescriptionAttribute>(back.get()));
    EXPECT_EQ(g_cast<ODB_TextDescriptionAttribute>(back.get())->get_text().str(), "second");
    // GText is a class the library knows but no attribute of this object, so the answer is null.
    EXPECT_EQ(ma->get_attribute(&GText::gMetaClass_), nullptr);

    // Two objects each get a picture called "front". Names need to be unique only within one
    // object.
    ODB_PixelMapAttribute pictures, others;
    pictures.set_mediator(ma);
    others.set_mediator(mb);
    Owned<PixelMap> p1(Picture(10)), p2(Picture(20));
    pictures.add_map("front", p1.get());
    pictures.add_map("side", p2.get());
    others.add_map("front", p2.get());
    GStringCollection names;
    pictures.get_names(names);
    ASSERT_EQ(names.getCount(), 2);
    // The collection held two names and holds one afterwards, so get_names() replaces what was
    // there and does not add to it.
    others.get_names(names);
    ASSERT_EQ(names.getCount(), 1);
    Owned<PixelMap> side(pictures.get_map("side"));
    ASSERT_TRUE(side);
    EXPECT_EQ(side->get_pixel(1, 1), p2->get_pixel(1, 1));
    pictures.remove_map("side");
    EXPECT_EQ(pictures.get_map("side"), nullptr);

    ODB_AttributesArray all;
    ma->get_attributes(all);
    // Only the text description is listed. The picture "front" is still stored for this object but
    // does not count as one of its attributes.
    EXPECT_EQ(all.getCount(), 1);
    // get_attributes() makes the array the owner of the objects it reads, so the caller has
    // nothing to delete.
    EXPECT_TRUE(all.isOwner());
    ma->remove_attribute(&ODB_TextDescriptionAttribute::gMetaClass_);
    ma->get_attributes(all);
    EXPECT_EQ(all.getCount(), 0);
}

// --- stream versions and damaged counts ---------------------------------------------------------

namespace
{
// The base part of a GStreamable without unit information.
void Base(opstream& os)
{
    os.writeByte(0);
}

// A text attribute in the form in which it stands inside an attribute array, without the size that
// goes in front of it there.
std::string TextAttributeRecord(const char* text)
{
    ompstream os;
    ODB_TextDescriptionAttribute a(text);
    os.writeStreamablePointer(&a, false);
    return Bytes(os);
}

// Calls read() on an existing object, so the stream begins with the version byte and has no class
// name in front.
void ReadInternal(ODB_InternalObject& m, const ompstream& os)
{
    impstream is(os.buffer(), os.length());
    m.read(is);
}
} // namespace

TEST(MediatorStreams, OldVersionsReadAndNewOnesWriteOnlyTheClass)
{
    // Version 0: a file name and an attribute array, both dropped; the
    // data then lies in the mediator's folder under the stored name.
    {
        ompstream os;
        os.writeByte(0); // internal object
        os.writeByte(0); // mediator
        Base(os);
        os << GString("GText") << GString("C:\\old\\thing.obj");
        os.writeByte(1);
        // The attribute array begins here: its version, the number of items, then the size and the
        // bytes of the single item. All of it must be read, though nothing is kept, or the two
        // names after it would be read from the wrong place.
        os.writeByte(0);
        os.writeDWord(1);
        std::string record = TextAttributeRecord("old");
        os.writeDWord(uint32_t(record.size()));
        os.writeBytes(record.data(), record.size());
        os << GString("data") << GString("type");
        ODB_InternalObject m;
        ReadInternal(m, os);
        EXPECT_EQ(m.get_object_class_identifier(), &GText::gMetaClass_);
        EXPECT_EQ(m.get_placement_mode(), 1);
        // The name is given after reading, as the record has only a key and a type. The folder
        // comes from the mediator, so x/thing leads to x/data of the type "type".
        m.set_DB_resname(Name("x", "thing"));
        EXPECT_EQ(m.get_resource_name(), GResourceFullName(GResourcePath("x"), "data", "type"));
    }
    // Versions 1 and 2 (with a zero and a non-zero byte).
    struct Case
    {
        // flag is the last byte of the record, and -1 means that none is written, as in version 1.
        // The expected modes show how the old flag is taken over: none or 0 gives mode 0, and 1
        // gives mode 2.
        int version, flag, mode;
    } cases[] = {{1, -1, 0}, {2, 0, 0}, {2, 1, 2}};
    for (const Case& c : cases)
    {
        ompstream os;
        os.writeByte(uint8_t(c.version));
        os.writeByte(2);
        Base(os);
        // A class that is not loaded must not stop the mediator from being read. The identifier is
        // null, but the name survives and can be shown or written again.
        os << GString("NoSuchClass");
        os.writeByte(0);
        os << GResourceFullName(GResourcePath("d"), "n", "t");
        if (c.flag >= 0)
            os.writeByte(uint8_t(c.flag));
        ODB_InternalObject m;
        ReadInternal(m, os);
        EXPECT_EQ(m.get_placement_mode(), c.mode) << c.version;
        EXPECT_EQ(m.get_object_class_identifier(), nullptr);
        EXPECT_EQ(m.get_object_class_name().str(), "NoSuchClass");
    }
    // What is written now: version 3 and the class name only.
    ODB_InternalObject fresh;
    GText t("x");
    // No database is involved: storing the object in the mediator is enough for it to take over
    // the class name.
    fresh.store_object(&t);
    ompstream os;
    // The qualified call writes the part of ODB_Mediator alone, without the fields that the
    // internal object adds.
    fresh.ODB_Mediator::write(os);
    impstream is(os.buffer(), os.length());
    EXPECT_EQ(is.readByte(), 3);
    GStreamable probe;
    probe.GStreamable::read(is);
    GString name;
    is >> name;
    EXPECT_EQ(name.str(), "GText");
    // Nothing may follow the class name. The file name and the attributes of the older versions
    // are no longer written.
    EXPECT_EQ(is.bytesLeft(), 0);
}

TEST(MediatorStreams, BogusCountsAreRefused)
{
    std::string record = TextAttributeRecord("x");
    struct Case
    {
        const char* what;
        // count and size are what the record claims, while the bytes behind them are always those
        // of one real text attribute. "size past the end" claims a single byte too many, and "cut
        // record" claims the right size but has half the bytes.
        uint32_t count, size;
        bool truncate;
    } cases[] = {
        {"huge count", 0xFFFFFFF0u, 4, false},
        {"huge item size", 1, 0x7FFFFFF0u, false},
        {"size past the end", 1, uint32_t(record.size() + 1), false},
        {"cut record", 1, uint32_t(record.size()), true},
    };
    for (const Case& c : cases)
    {
        ompstream os;
        os.writeByte(0);
        os.writeDWord(c.count);
        os.writeDWord(c.size);
        os.writeBytes(record.data(), c.truncate ? record.size() / 2 : record.size());
        ODB_AttributesArray array;
        array.setOwner(true);
        impstream is(os.buffer(), os.length());
        // Must be the library's own exception. Trusting the numbers and asking for that much
        // memory could end in another kind, which fails the check.
        EXPECT_THROW(array.read(is), GException) << c.what;
    }
    // An unknown placement mode.
    ompstream os;
    os.writeByte(3);
    os.writeByte(3);
    Base(os);
    os << GString("GText") << GResourceFullName();
    // The record is well formed up to this last byte. The older records above lead to the modes 0,
    // 1 and 2; 9 is none that is known and must be refused rather than kept.
    os.writeByte(9);
    ODB_InternalObject m;
    EXPECT_THROW(ReadInternal(m, os), GException);
}
