// The shader tree, the scene-wide lists, the light walk and its cache, the
// stock shaders and the sphere preview.
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "render/SurfaceParameters.h"
#include "scene3d/lights/LightSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Drives the shader tree, the light walk and the stock shaders through this bare renderer. Logging
// shaders write their type words to a log that is compared with an expected list, and counting
// lights tell a fresh question from a colour kept in the cache. Stream tests write to an
// ompstream, read back through an impstream and compare the end position with the length. Row
// tests run the same samples singly and as a row and compare the results. The ambient colour, the
// old specular flag and the global shader lists are shared between tests, so a test that changes
// them must put them back.
class ShaderPlainRenderer : public GRenderer
{
};

/// Notes its type word in a shared log when it runs.
class LoggingShader : public Shader
{
public:
    // The log is held by reference, so it must be declared before the shader's owner and outlive
    // it. A null `destroyed` means that nobody counts this shader's end.
    LoggingShader(unsigned short type, std::vector<int>& log, int* destroyed = nullptr)
        : Shader(type), m_log(log), m_destroyed(destroyed)
    {
    }
    ~LoggingShader() override
    {
        // Runs while the owning material is torn down too, so the counter must still be alive
        // then; the tests declare it ahead of the material.
        if (m_destroyed)
            ++*m_destroyed;
    }
    // Leaves the sample and the renderer alone, so the order of calls is the one thing a test can
    // observe. Returning true lets the tests tell a tree that ran something from an empty one,
    // whose doit gives false.
    bool doit(SurfaceLocalParameters&, GRenderer&) override
    {
        m_log.push_back(getType());
        return true;
    }

private:
    std::vector<int>& m_log;
    int* m_destroyed;
};

/// Counts the colour questions a light is asked.
class CountingLight : public PositionalLight
{
public:
    using PositionalLight::PositionalLight;
    // Counts, then hands on to the real light, so colours stay those of a PositionalLight. A walk
    // that takes its colour from the cache does not come through here. The using declaration that
    // follows brings back the other overloads, which this override would hide by name.
    GFColor get_intensity(GRenderer& r, const Vector3D& p, const Vector3D& n) override
    {
        ++asked;
        return PositionalLight::get_intensity(r, p, n);
    }
    using LightSource::get_intensity;
    // Runs up over the light's whole life; a test that wants the questions of one stretch takes
    // the difference of two readings.
    int asked = 0;
};

/// Lights on for the test only; the ambient colour restored after.
struct LightScope
{
    // Read at construction, so the scope has to be declared before the test sets its own ambient
    // colour. Lights declared after it are destroyed before the colour is put back.
    GFColor saved = LightSource::Ambient();
    ~LightScope() { LightSource::Ambient(saved); }
};

// Calls write directly, so the bytes hold the shader's own layout with no class record around it;
// whoever reads them must already know the type. The bytes are copied out because the buffer goes
// away with the stream.
std::vector<uint8_t> ShaderBytes(Shader& s)
{
    ompstream os;
    s.write(os);
    return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(os.buffer()),
                                reinterpret_cast<const uint8_t*>(os.buffer()) + os.length());
}

// Counterpart of ShaderBytes: builds a default T and reads the plain layout into it, so T must be
// the class that wrote the bytes. Leftover or overrun bytes are reported by the position check,
// which does not stop the test, and the object is returned either way.
template <class T> std::unique_ptr<T> ReadInto(const std::vector<uint8_t>& bytes)
{
    auto s = std::make_unique<T>();
    impstream is(bytes.data(), long(bytes.size()));
    s->read(is);
    EXPECT_EQ(is.tellg(), long(bytes.size()));
    return s;
}

// Degrees to radians: 20 * kDeg is about 0.349.
constexpr double kDeg = M_PI / 180.0;
} // namespace

// Children run by rising type word whatever the order of insertion, and a child of a type already
// present takes the old one's place.
TEST(Shader, ChildrenRunInTypeOrderAndReplaceTheirLikes)
{
    // The same five types in three orders. 0x4000 and 0x4001 differ in the last bit alone, yet
    // count as different types, so both stay.
    const int orders[][5] = {{0x8000, 0x4001, 0x6000, 0x4000, 0x5000},
                             {0x4000, 0x5000, 0x8000, 0x4001, 0x6000},
                             {0x6000, 0x8000, 0x5000, 0x4000, 0x4001}};
    ShaderPlainRenderer r;
    for (const auto& order : orders)
    {
        std::vector<int> log;
        Shader material;
        for (int type : order)
            material.insert(new LoggingShader(type, log));
        SurfaceLocalParameters s;
        EXPECT_TRUE(material.doit(s, r));
        EXPECT_EQ(log, (std::vector<int>{0x4000, 0x4001, 0x5000, 0x6000, 0x8000}));
    }

    std::vector<int> log;
    // Counts the ends of the children that are given its address; the two displacement shaders
    // further down are not among them.
    int destroyed = 0;
    Shader material;
    auto* first = new LoggingShader(0x4000, log, &destroyed);
    material.insert(first);
    EXPECT_EQ(material.insert(first), 0); // the same child again: nothing changes
    auto* second = new LoggingShader(0x4000, log, &destroyed);
    // Same type word as `first`, so the tree destroys `first` and keeps its count at 1. The
    // pointer `first` must not be used from here on.
    material.insert(second);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(material.getCount(), 1);
    EXPECT_EQ(material.at(0), second);

    // Displacement shaders stay side by side and never run in doit; a
    // disabled child keeps its place but is skipped.
    material.insert(new LoggingShader(0x3000, log));
    material.insert(new LoggingShader(0x3000, log));
    auto* light = new LoggingShader(0x8000, log, &destroyed);
    light->Disable(1);
    material.insert(light);
    // The four are `second`, the two displacement shaders and `light`; equal types replace each
    // other except for displacement.
    EXPECT_EQ(material.getCount(), 4);
    // Children are stored with the highest type word in front while doit runs from the lowest up,
    // so the child that runs last stands at index 0. The index checks in the other tests rest on
    // this order.
    EXPECT_EQ(material.at(0), light);
    SurfaceLocalParameters s;
    material.doit(s, r);
    EXPECT_EQ(log, (std::vector<int>{0x4000}));
    // Without clearing, the 0x4000 of the doit call would stand in front of the displacement
    // entries.
    log.clear();
    EXPECT_TRUE(material.apply_displacement_shaders(s, r));
    EXPECT_EQ(log, (std::vector<int>{0x3000, 0x3000}));
    EXPECT_TRUE(material.displacement_shaders_exist());
    material.insert(new LoggingShader(0x8000, log, &destroyed)); // replaces the disabled one
    // One for `first` and one for the disabled light: being disabled does not protect a child from
    // being replaced.
    EXPECT_EQ(destroyed, 2);

    Shader empty;
    // False says that nothing ran. An empty shader still selects itself as the material rather
    // than giving null.
    EXPECT_FALSE(empty.doit(s, r));
    EXPECT_EQ(empty.select_material(r, s), &empty);
    EXPECT_FALSE(empty.isTranslucent());
}

TEST(Shader, CopiesLabelsAndDisabling)
{
    Shader material(0, "rock");
    material.insert(new ConstantColorShader(RGB_Color(1, 2, 3)));
    material.insert(new ConstantOpacityShader(0.5f));
    material.Disable(1);
    Shader copy(material);
    // The disabled flag is not taken over: the source was disabled just before the copy, and the
    // copy starts enabled.
    EXPECT_EQ(copy.isDisabled(), 0);
    ASSERT_EQ(copy.getCount(), 2);
    for (long i = 0; i < 2; ++i)
    {
        // Each tree owns and destroys its children, so a copy must hold children of its own;
        // shared pointers would be destroyed twice.
        EXPECT_NE(copy.at(i), material.at(i));
        EXPECT_EQ(copy.at(i)->getType(), material.at(i)->getType());
    }
    EXPECT_STREQ(copy.get_label().c_str(), "rock");
    // Opacity has type 0x5000 and so stands ahead of the colour shader, though it was inserted
    // after it.
    EXPECT_EQ(copy.search_by_type(0x5000), copy.at(0));
    // Found by the label it got by default, which is its class name, since the test gave it none.
    EXPECT_EQ(copy.search_by_name("ConstantColorShader"), copy.at(1));

    char buffer[64];
    Shader unnamed(0x2000);
    unnamed.copy_label(buffer);
    EXPECT_STREQ(buffer, "Shader");
    // An empty label counts as none: reading it gives the class name again, as for a shader that
    // was never labelled.
    unnamed.set_label("");
    EXPECT_STREQ(unnamed.get_label().c_str(), "Shader");
    EXPECT_TRUE(unnamed.isPreProcess());

    // Translucent leaves stay on unless forced; a shader with children
    // keeps its own flag.
    material.Disable(0);
    // The first argument is the wanted flag, the second forces it on translucent leaves. Here the
    // colour at index 1 goes off, the opacity at index 0 stays on, and the parent with its
    // children is left as it was.
    material.disable_itself(true, false);
    EXPECT_EQ(material.isDisabled(), 0);
    EXPECT_EQ(material.at(1)->isDisabled(), 1);
    EXPECT_EQ(material.at(0)->isDisabled(), 0);
    // Forced, the translucent leaf is switched off as well.
    material.disable_itself(true, true);
    EXPECT_EQ(material.at(0)->isDisabled(), 1);
}

// The type word chooses the list: 0xA000 goes to the postprocess shaders and 0x1000 to the
// preprocess shaders. Applying a material with globals runs the first list, the material, then the
// second.
TEST(Shader, GlobalListsRunLastInsertedFirstAndOnlyOnce)
{
    std::vector<int> log;
    auto* fog1 = new LoggingShader(0xA000, log);
    auto* fog2 = new LoggingShader(0xA000, log);
    auto* pre = new LoggingShader(0x1000, log);
    // Null is refused with -1. The other results count within the list concerned: the two fogs
    // give 0 and 1, and the first preprocess shader gives 0 again.
    EXPECT_EQ(Shader::InsertGlobalShader(nullptr), -1);
    EXPECT_EQ(Shader::InsertGlobalShader(fog1), 0);
    EXPECT_EQ(Shader::InsertGlobalShader(fog2), 1);
    EXPECT_EQ(Shader::InsertGlobalShader(pre), 0);
    fog1->Disable(0);
    ShaderPlainRenderer r;
    SurfaceLocalParameters s;
    Shader material;
    material.insert(new LoggingShader(0x4000, log));
    // The last argument asks for the global lists around the material's own children.
    material.apply(s, r, true);
    EXPECT_EQ(log, (std::vector<int>{0x1000, 0x4000, 0xA000, 0xA000}));
    log.clear();
    // The postprocess list is itself a shader, and applying it with globals could run its children
    // twice, once as the shader and once as the list. The expected log has each fog once.
    Shader::GetPostprocessShaders()->apply(s, r, true);
    EXPECT_EQ(log, (std::vector<int>{0x1000, 0xA000, 0xA000}));
    Shader::RemoveGlobalShader(fog2);
    EXPECT_EQ(Shader::GetPostprocessShaders()->getCount(), 1);
    // Removal takes the shader out of the list without destroying it, so the caller owns it again
    // and has to destroy it.
    GStreamable::destroy(fog2);
    // Both lists outlive the test, while their shaders refer to its local log. They are dropped
    // here so that no later test runs them.
    Shader::SetPreprocessShaders(nullptr);
    Shader::SetPostprocessShaders(nullptr);
}

// One sample and a row of samples must run the same chain, with the globals, without them, and
// with no shader at all.
TEST(Shader, ARowRunsEachSampleThroughTheListsInTurn)
{
    std::vector<int> log;
    Shader::InsertGlobalShader(new LoggingShader(0xA000, log));
    Shader::InsertGlobalShader(new LoggingShader(0x1000, log));
    Shader material;
    material.insert(new LoggingShader(0x4000, log));
    // Two shaders that do not shade samples apart: each sample through both.
    Shader pair;
    pair.insert(new LoggingShader(0x4000, log));
    pair.insert(new LoggingShader(0x5000, log));
    ShaderPlainRenderer r;
    SurfaceLocalParameters a, b, c;
    SurfaceLocalParameters* row[] = {&a, &b, &c};
    const std::vector<int> each = {0x1000, 0x4000, 0xA000};
    // A null shader with globals still runs both lists, and without them runs nothing. The last
    // case passes the postprocess list as the shader, where its child must still run once a
    // sample.
    const struct
    {
        Shader* shader;
        bool globals;
        std::vector<int> one; // what one sample runs
    } cases[] = {
        {&material, true, each},
        {&material, false, {0x4000}},
        {&pair, false, {0x4000, 0x5000}},
        {nullptr, true, {0x1000, 0xA000}},
        {nullptr, false, {}},
        {Shader::GetPostprocessShaders(), true, {0x1000, 0xA000}},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(testing::Message() << (k.shader ? k.shader->getType() : -1) << k.globals);
        ShaderRendererEvaluator evaluator(k.shader, k.globals);
        log.clear();
        evaluator.calculate_color(a, r);
        EXPECT_EQ(log, k.one);
        log.clear();
        evaluator.calculate_colors(row, 3, r);
        // The whole chain repeats sample by sample. For the material with globals that is 0x1000,
        // 0x4000, 0xA000 three times over; running one shader over the whole row first would give
        // 0x1000 three times in front and fail.
        std::vector<int> three;
        for (int i = 0; i < 3; ++i)
            three.insert(three.end(), k.one.begin(), k.one.end());
        EXPECT_EQ(log, three);
    }
    Shader::SetPreprocessShaders(nullptr);
    Shader::SetPostprocessShaders(nullptr);
}

// Old layouts are written by hand, byte by byte, and read by the present reader. The order of the
// writes is the format, so it must not be rearranged.
TEST(Shader, StreamFixturesAndRoundTrips)
{
    // Version 0: kind byte 4 is a bump shader; no children, label, nothing else.
    {
        ompstream os;
        os.writeByte(0);
        os.writeByte(4);
        os << GString("old bump");
        // Starts out with another type, so the 0x6000 checked below can only come from the kind
        // byte.
        Shader s(0x4000);
        impstream is(os.buffer(), os.length());
        s.read(is);
        EXPECT_EQ(s.getType(), 0x6000);
        EXPECT_STREQ(s.get_label().c_str(), "old bump");
        EXPECT_EQ(is.tellg(), os.length());
    }
    // Version 1: type word and label only; version 2: no disabled word.
    for (uint8_t v : {1, 2})
    {
        ompstream os;
        os.writeByte(v);
        if (v == 2)
        {
            Shader children;
            // The qualified call writes the collection alone, without the shader's own fields,
            // which are then written by hand.
            children.GSortedCollection::write(os);
        }
        os.writeWord(0x8000);
        os << GString("lit");
        Shader s;
        // Set before reading, so a reader that cleared the flag for want of a stored word would be
        // noticed.
        s.Disable(1);
        impstream is(os.buffer(), os.length());
        s.read(is);
        EXPECT_EQ(s.getType(), 0x8000);
        EXPECT_EQ(s.isDisabled(), 1); // no word: the flag is left as it was
        EXPECT_EQ(is.tellg(), os.length());
    }
    // Constant opacity of version 0: the mean of a colour.
    {
        ompstream os;
        // Here the class's version byte comes ahead of the base shader's part, while the Phong
        // layout below has it after that part.
        os.writeByte(0);
        ConstantOpacityShader base;
        // The qualified call writes just the base part; a plain write would put out the present
        // opacity layout instead.
        base.Shader::write(os);
        os << GFColor(0.3f, 0.6f, 0.9f);
        // Begins at 0.1 so that an opacity left unread cannot pass for the expected 0.6.
        ConstantOpacityShader s(0.1f);
        impstream is(os.buffer(), os.length());
        s.read(is);
        // An exact comparison: (0.9 + 0.6 + 0.3) / 3 is 0.6, but float sums depend on their order,
        // so the reader has to add in this order and multiply by this same constant.
        EXPECT_EQ(s.get_opacity(), (0.9f + 0.6f + 0.3f) * 0.33333334f);
        EXPECT_NEAR(s.get_opacity(), 0.6f, 1e-6);
    }
    // Phong of version 1: four floats, no tracks, the label is the class's
    // user-visible name whatever the stream held.
    {
        ompstream os;
        // "held" goes into the stream with the base part, and the checks below make sure that the
        // reader does not keep it.
        PhongPhotometricShader base(0.1f, 0.2f, 0.3f, 4.0f, "held");
        base.Shader::write(os);
        os.writeByte(1);
        os << 0.1f << 0.2f << 0.3f << 4.0f;
        PhongPhotometricShader s;
        impstream is(os.buffer(), os.length());
        s.read(is);
        EXPECT_EQ(is.tellg(), os.length());
        EXPECT_EQ(s.get_n(), 4.0f);
        EXPECT_STRNE(s.get_label().c_str(), "held");
        EXPECT_FALSE(s.get_label().isEmpty());
    }
    // Current versions round trip byte for byte, children included.
    Shader material(0, "stone");
    material.insert(new PhongPhotometricShader(0.5f, 0.6f, 0.3f, 20.0f, "shiny"));
    material.insert(new ConstantColorShader(RGB_Color(10, 20, 30)));
    material.insert(new TuneHSVShader(1.5f, 0.5f, 2.0f));
    material.insert(new ConstantOpacityShader(0.25f));
    // Disables one child so that the round trip carries a flag that is not the default.
    material.at(1)->Disable(1);
    const std::vector<uint8_t> bytes = ShaderBytes(material);
    auto copy = ReadInto<Shader>(bytes);
    // Writing the copy again and comparing bytes covers each field the stream holds without naming
    // it. The checks after it look at values directly, since bytes alone do not show that they
    // reached the right members.
    EXPECT_EQ(ShaderBytes(*copy), bytes);
    ASSERT_EQ(copy->getCount(), 4);
    EXPECT_EQ(copy->at(1)->isDisabled(), 1);
    // The cast succeeds only if the child came back as its own class and not as a plain Shader.
    auto* phong = dynamic_cast<PhongPhotometricShader*>(copy->at(0));
    ASSERT_TRUE(phong);
    EXPECT_EQ(phong->get_n(), 20.0f);
    EXPECT_STREQ(phong->get_label().c_str(), "shiny");
}

namespace
{
/// Writes the layouts of the old class names "ShaderCollection" and
/// "Material" under those names.
class OldNamedShader : public Shader
{
public:
    // Keeps the pointer and not the text, so the name must outlive the object; the test passes
    // string literals.
    OldNamedShader(const char* name, bool material) : m_name(name), m_material(material) {}
    // The class record found here supplies the name the object is written under, which is how a
    // present class can put out an old name. The lookup must succeed, so the test asserts that
    // first.
    const GMetaClass* getMetaClass() const override { return GMetaClass::FindRecordByName(m_name); }
    void write(opstream& os) override
    {
        if (m_material)
        {
            os.writeByte(0); // no type word: a kind byte follows
            // Kind 8 comes back as the type PhotometricShader, which the test checks for the
            // Material layout.
            os.writeByte(8);
            os << GString("old");
        }
        GSortedCollection::write(os);
        // Only the Material layout ends in this byte. A reader that left it would stop one byte
        // short of the length.
        if (m_material)
            os.writeByte(0);
    }

private:
    const char* m_name;
    bool m_material;
};
} // namespace

TEST(Shader, OldClassNamesReadTheirLayouts)
{
    for (bool material : {false, true})
    {
        const char* name = material ? "Material" : "ShaderCollection";
        SCOPED_TRACE(name);
        ASSERT_NE(GMetaClass::FindRecordByName(name), nullptr);
        OldNamedShader old(name, material);
        old.insert(new ConstantColorShader(RGB_Color(1, 2, 3)));
        old.insert(new PhongPhotometricShader());
        ompstream os;
        os.writeStreamablePointer(&old, true);
        impstream is(os.buffer(), os.length());
        // The reader creates the object from the class name in the stream, and the caller owns it.
        std::unique_ptr<Shader> back(is.readPointer<Shader>());
        ASSERT_TRUE(back);
        // Both old names yield a plain Shader, so writing it again uses the present name.
        EXPECT_EQ(back->getMetaClass(), &Shader::gMetaClass_);
        ASSERT_EQ(back->getCount(), 2);
        EXPECT_EQ(back->at(0)->getType(), Shader::PhotometricShader);
        // The Material layout carries its type as a kind byte. The ShaderCollection layout has
        // none, and its reader settles on MaterialShader.
        EXPECT_EQ(back->getType(), material ? Shader::PhotometricShader : Shader::MaterialShader);
        EXPECT_EQ(is.tellg(), os.length());
    }
}

namespace
{
/// Writes the record of a shader whose children are the listed objects in
/// their order, which it does not own (itself, one child twice, a child of
/// another shader). Recorded as a Phong shader it writes that layout after
/// the children, with its first `tracks` animated tracks only.
class ListedShader : public Shader
{
public:
    // Ownership is given up first, because the children are locals of the test or the shader
    // itself and must not be destroyed from here. Keys at frames 0 and 12 then give each track two
    // keys, the number looked for after reading.
    explicit ListedShader(const GMetaClass& as, int tracks = 4) : m_as(as), m_tracks(tracks)
    {
        setOwner(false);
        for (long i = 0; i < m_phong.track_list().getCount(); ++i)
            for (long frame : {0L, 12L})
                m_phong.track_list().at(i)->set_key_from_object(frame);
    }
    // Puts the child at the end by index, past the sorted insert that would reorder children or
    // replace one of the same type. That is what lets the same child be listed twice.
    ListedShader& add(Shader* child)
    {
        at_insert(getCount(), child);
        return *this;
    }
    // The stream records the object as this class, so the reader builds a Shader or a
    // PhongPhotometricShader and never meets this helper.
    const GMetaClass* getMetaClass() const override { return &m_as; }
    void write(opstream& os) override
    {
        Shader::write(os);
        // Class records are compared by address, one standing for each class. A plain shader's
        // record ends with the base part.
        if (&m_as != &PhongPhotometricShader::gMetaClass_)
            return;
        os.writeByte(2);
        os << 0.5f << 0.6f << 0.3f << 20.0f;
        // With fewer than the default four tracks the record breaks off inside the Phong part,
        // after the children have been read. The reader then fails with children already attached,
        // and must clean up without destroying one twice.
        for (long i = 0; i < m_tracks; ++i)
            os << *m_phong.track_list().at(i);
    }

private:
    const GMetaClass& m_as;
    int m_tracks;
    PhongPhotometricShader m_phong;
};
} // namespace

TEST(Shader, RecordsOfChildrenOwnedTwiceOrOwningTheirParentAreRefused)
{
    // A shader owns its children: a child that is the shader itself, an
    // enclosing shader, or a child some shader holds already would be
    // destroyed twice (or destroy itself) with the tree, whether the
    // record then reads to its end or fails in a later child's tracks.
    const GMetaClass& plain = Shader::gMetaClass_;
    const GMetaClass& phong = PhongPhotometricShader::gMetaClass_;
    // `write` builds its shaders as locals and streams them in the same call, so only the bytes
    // are left when the reading starts.
    struct Case
    {
        const char* name;
        std::function<void(opstream&)> write;
        bool reads;
    };
    const Case cases[] = {
        {"a Phong child with its animated tracks",
         [&](opstream& os)
         {
             ListedShader child(phong), top(plain);
             top.add(&child);
             os.writeStreamablePointer(&top, true);
         },
         true},
        {"its own child",
         [&](opstream& os)
         {
             ListedShader top(plain);
             top.add(&top);
             os.writeStreamablePointer(&top, true);
         },
         false},
        {"its own child, a later child's tracks cut",
         [&](opstream& os)
         {
             ListedShader cut(phong, 2), top(plain);
             top.add(&top).add(&cut);
             os.writeStreamablePointer(&top, true);
         },
         false},
        {"a child holding its parent",
         [&](opstream& os)
         {
             ListedShader child(phong), top(plain);
             child.add(&top);
             top.add(&child);
             os.writeStreamablePointer(&top, true);
         },
         false},
        {"a child holding its parent, its tracks cut",
         [&](opstream& os)
         {
             ListedShader child(phong, 1), top(plain);
             child.add(&top);
             top.add(&child);
             os.writeStreamablePointer(&top, true);
         },
         false},
        {"a grandchild holding the top",
         [&](opstream& os)
         {
             ListedShader grandchild(plain), child(phong, 3), top(plain);
             grandchild.add(&top);
             child.add(&grandchild);
             top.add(&child);
             os.writeStreamablePointer(&top, true);
         },
         false},
        {"one child twice",
         [&](opstream& os)
         {
             ListedShader child(phong), top(plain);
             top.add(&child).add(&child);
             os.writeStreamablePointer(&top, true);
         },
         false},
        {"a child of two shaders",
         [&](opstream& os)
         {
             ListedShader shared(phong), a(plain), b(plain), top(plain);
             a.add(&shared);
             b.add(&shared);
             top.add(&a).add(&b);
             os.writeStreamablePointer(&top, true);
         },
         false},
        {"a child of a shader read before",
         [&](opstream& os)
         {
             ListedShader shared(phong), a(plain), b(plain);
             a.add(&shared);
             b.add(&shared);
             os.writeStreamablePointer(&a, true);
             os.writeStreamablePointer(&b, true);
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ompstream os;
        c.write(os);
        impstream is(os.buffer(), os.length());
        // Lives outside the throwing block. Where the first record is good and the second is
        // refused, the first tree is still destroyed normally at the end of the round.
        std::unique_ptr<Shader> first;
        if (!c.reads)
        {
            // Two reads, because the last case writes two records and goes wrong only in the
            // second, which claims a child the first tree holds already. In the other cases the
            // first read throws and the second is not reached.
            EXPECT_THROW(
                {
                    first.reset(is.readPointer<Shader>());
                    std::unique_ptr<Shader> second(is.readPointer<Shader>());
                },
                InvalidPStream_Exception);
            continue;
        }
        first.reset(is.readPointer<Shader>());
        ASSERT_TRUE(first);
        ASSERT_EQ(first->getCount(), 1);
        auto* child = dynamic_cast<PhongPhotometricShader*>(first->at(0));
        ASSERT_TRUE(child);
        // Two keys a track, at frames 0 and 12, show that the tracks were read in full.
        for (long i = 0; i < child->track_list().getCount(); ++i)
            EXPECT_EQ(child->track_list().at(i)->getCount(), 2);
        EXPECT_EQ(is.tellg(), os.length());
    }
}

// The identifier has to be positive and fit in 31 bits, as samples use a negative one to mark a
// back face. A clone gets a number of its own, and no shader at all gives 1.
TEST(Shader, SurfaceIdentifiersAreStablePositiveAndDistinct)
{
    Shader a, b;
    ShaderRendererEvaluator ea(&a, false), eb(&b, false), none(nullptr, false);
    EXPECT_GT(ea.get_surface_ID(), 0);
    EXPECT_LE(ea.get_surface_ID(), 0x7FFFFFFF);
    EXPECT_NE(ea.get_surface_ID(), eb.get_surface_ID());
    EXPECT_EQ(ea.get_surface_ID(), ea.get_surface_ID());
    EXPECT_EQ(none.get_surface_ID(), 1);
    std::unique_ptr<Shader> c(static_cast<Shader*>(a.clone(true)));
    EXPECT_NE(c->surface_id(), a.surface_id());
}

TEST(Illuminance, CacheSharesLightsAndGrowsWithTheList)
{
    LightScope scope;
    ShaderPlainRenderer r;
    SurfaceLocalParameters s;
    s.position = Vector3D(1, 2, 3);
    s.normal = Vector3D(0, 0, 1);
    s.eye_direction = Vector3D(0, 0, 1);
    CountingLight one(Vector3D(0, 0, 10), GFColor(1, 1, 1), 1.0, false);
    // Only its address matters: it is handed to the walks as the owner under which colours are
    // kept.
    Shader owner;
    int seen = 0;
    for (Illuminance l(s, r, &owner); l; ++l)
        ++seen;
    for (Illuminance l(s, r, &owner); l; ++l)
        ++seen;
    // One light in each of two walks; the count of questions below tells them apart.
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(one.asked, 1); // the second walk took the cached colour

    // A light switched on at the same position and owner is walked too.
    CountingLight two(Vector3D(0, 10, 10), GFColor(1, 0, 0), 1.0, false);
    seen = 0;
    for (Illuminance l(s, r, &owner); l; ++l)
        ++seen;
    // Both lights are walked. The longer list also makes the cache ask `one` again, so its count
    // goes 1, 2 here and 3 after the move below.
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(two.asked, 1);

    // Another position: every light is asked again; a hidden light not at all.
    two.set_visibility(0);
    s.position = Vector3D(1, 2, 4);
    seen = 0;
    for (Illuminance l(s, r, &owner); l; ++l)
        ++seen;
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(one.asked, 3);
    EXPECT_EQ(two.asked, 1);
}

TEST(Illuminance, ARowGivesTheLightsOfEachSampleInTurnAndLeavesTheSameCache)
{
    // A light whose colour follows the normal, so a colour kept for a
    // position shows which normal it was asked with.
    struct NormalLight : CountingLight
    {
        using CountingLight::CountingLight;
        // Scales the colour by 0.5 + 0.25 * n.x: a normal with x 0.8 gives the factor 0.7, one
        // with x -0.6 gives 0.35. A colour taken from the cache thus betrays the normal it was
        // first asked with.
        GFColor get_intensity(GRenderer& r, const Vector3D& p, const Vector3D& n) override
        {
            const GFColor c = CountingLight::get_intensity(r, p, n);
            const float k = float(0.5 + 0.25 * n.x);
            return GFColor(c.red * k, c.green * k, c.blue * k);
        }
        using LightSource::get_intensity;
    };
    LightScope scope;
    NormalLight one(Vector3D(0, 0, 10), GFColor(1, 0.5f, 0.2f), 1.0, false);
    NormalLight hidden(Vector3D(0, 9, 9), GFColor(1, 1, 1), 1.0, false);
    NormalLight two(Vector3D(5, -3, 8), GFColor(0.3f, 0.9f, 1), 1.0, true);
    hidden.set_visibility(0);
    // The first sample stands where the cache was left; the next repeats
    // it with another normal, two more repeat in a row, one far apart.
    const Vector3D at[] = {{1, 2, 3}, {1, 2, 3},  {4, 0, 1}, {4, 0, 1}, {-2, 5, 0},
                           {3, 3, 3}, {-2, 5, 0}, {0, 1, 7}, {0, 1, 7}};
    constexpr long n = long(std::size(at));
    // One more than the row needs: the last sample stays out of the row and is used to look at the
    // cache afterwards.
    std::vector<SurfaceLocalParameters> samples(size_t(n + 1));
    std::vector<SurfaceLocalParameters*> row;
    for (long i = 0; i < n; ++i)
    {
        samples[size_t(i)].position = at[i];
        samples[size_t(i)].normal = Vector3D(0.1 * double(i) - 0.3, 0.2, 1).normalized();
        row.push_back(&samples[size_t(i)]);
    }
    SurfaceLocalParameters before;
    // Same position as the first sample but another normal, so the row's first colours must be the
    // ones kept from this walk.
    before.position = at[0];
    before.normal = Vector3D(0.8, 0, 0.6);
    // Same position as the end of the row with a new normal. If the row left its cache properly,
    // this sample gets the old normal's colours and asks nothing.
    samples[size_t(n)] = samples[size_t(n - 1)];
    samples[size_t(n)].normal = Vector3D(-0.6, 0, 0.8);

    struct Seen
    {
        std::vector<Vector3D> directions;
        std::vector<GFColor> colors;
        int asked = 0;
    };
    const auto run = [&](bool rows)
    {
        // A renderer for each run, so the second does not start from what the first left in its
        // cache.
        ShaderPlainRenderer r;
        Seen seen;
        // The counters go on over both runs, so each run reports its difference from this reading.
        const int asked = one.asked + two.asked + hidden.asked;
        // The empty body is enough: walking the lights is what fills the cache.
        for (Illuminance l(before, r, nullptr); l; ++l)
        {
        }
        const auto note = [&](const Vector3D& d, const GFColor& c)
        {
            seen.directions.push_back(d);
            seen.colors.push_back(c);
        };
        if (rows)
        {
            const IlluminanceRow lights(row.data(), n, r);
            // Two, since the hidden light takes no place in the row.
            EXPECT_EQ(lights.lights(), 2);
            for (long i = 0; i < n; ++i)
                for (int j = 0; j < lights.lights(); ++j)
                    note(lights.direction(j, i), lights.color(j, i));
        }
        else
            for (long i = 0; i < n; ++i)
                for (Illuminance l(*row[size_t(i)], r, nullptr); l; ++l)
                    note(l.direction, l.color);
        // What the cache holds after: the last position, its lights.
        for (Illuminance l(samples[size_t(n)], r, nullptr); l; ++l)
            note(l.direction, l.color);
        seen.asked = one.asked + two.asked + hidden.asked - asked;
        return seen;
    };
    const Seen each = run(false), rows = run(true);
    EXPECT_EQ(rows.asked, each.asked);
    // The positions form six runs: (1,2,3), (4,0,1), (-2,5,0), (3,3,3), (-2,5,0) again and
    // (0,1,7). Only the last position is kept, so the return to (-2,5,0) asks anew, while the
    // walks before and after the row join the first and last runs.
    EXPECT_EQ(each.asked, 2 * 6); // a light a distinct run of positions
    ASSERT_EQ(rows.colors.size(), each.colors.size());
    for (size_t i = 0; i < each.colors.size(); ++i)
    {
        // Compares bits and not values, so even a zero of the other sign would show.
        EXPECT_EQ(std::memcmp(&rows.colors[i], &each.colors[i], sizeof(GFColor)), 0) << i;
        EXPECT_EQ(rows.directions[i], each.directions[i]) << i;
    }
    // The first sample took the colour asked with the normal before the row
    // (the walk starts at the last light).
    ShaderPlainRenderer r;
    EXPECT_EQ(each.colors[0].red, two.get_intensity(r, at[0], before.normal).red);
    // Makes sure the check above means something: the sample's own normal would have given another
    // red.
    EXPECT_NE(each.colors[0].red, two.get_intensity(r, at[0], row[0]->normal).red);
}

TEST(Illuminance, RowsOfLightsTheSameEverywhereAreLitAsEachSampleInTurn)
{
    // Distant lights with no shadow in use give every point the same, and
    // a row of them asks each light once: rows of lights and Phong rows
    // against each sample in turn, bit for bit, with the world matrix
    // changing between rows, a light moved without a change counted, rows
    // starting where the cache was left, a light's maps in use with the
    // renderer's shadows off, and a point light among them.
    LightScope scope;
    LightSource::Ambient(GFColor(0.2f, 0.3f, 0.1f));
    PositionalLight sun(Vector3D(30, -40, 100), GFColor(1, 0.9f, 0.8f), 1.0, true);
    PositionalLight sky(Vector3D(-5, 8, 20), GFColor(0.3f, 0.4f, 0.9f), 0.5, true);
    CountingLight hidden(Vector3D(0, 9, 9), GFColor(1, 1, 1), 1.0, true);
    hidden.set_visibility(0);
    // A fixed seed, so a failing row can be reproduced.
    std::mt19937 rng(243);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    constexpr int kRows = 41;
    std::vector<std::vector<SurfaceLocalParameters>> made(kRows);
    for (int k = 0; k < kRows; ++k)
    {
        // Lengths go from 1 to 9 samples and round again.
        made[size_t(k)].resize(size_t(1 + k % 9));
        for (size_t i = 0; i < made[size_t(k)].size(); ++i)
        {
            SurfaceLocalParameters& s = made[size_t(k)][i];
            s.position = Vector3D(10 * u(rng), 10 * u(rng), 10 * u(rng));
            s.normal = Vector3D(u(rng), u(rng), 1).normalized();
            s.eye_direction = Vector3D(0.1 * u(rng), -0.2, 1);
            s.output.color = GFColor(0.8f, 0.5f, 0.3f);
            s.output.opacity = 0.7f;
            // Every third sample, from the first on, is a back face, marked by the negative
            // identifier.
            s.output.surface_id = i % 3 == 0 ? -2 : 2;
        }
        // The first sample stands where the last row left the cache.
        if (k % 5 == 4)
            made[size_t(k)][0].position = made[size_t(k - 1)].back().position;
    }
    const Matrix3D worlds[] = {Matrix3D(), Matrix3D::rot(Vector3D(0.3, 0.4, 0.8), 0.7),
                               Matrix3D::shift(Vector3D(3, -2, 1))};
    // Directions of the single runs at index 0 and of the row runs at index 1, indexed by the
    // `rows` flag.
    std::vector<Vector3D> toLights[2];
    const auto run = [&](bool rows, bool phong, int lights)
    {
        ShaderPlainRenderer r;
        PositionalLight lamp(Vector3D(-20, 30, 60), GFColor(0.6f, 0.3f, 0.2f), 1.0, false);
        // Shadows need both the light's switch and the renderer's. Case 1 turns on the light's
        // alone, cases 0 and 2 the renderer's alone, so the sun casts none in any case while both
        // switches get exercised.
        sun.shadowOn(lights == 1);
        sun.shadowOn(r, lights != 1);
        // Put back at each start, because row 24 moves the sun and the next run must begin from
        // the same place.
        sun.position = Vector3D(30, -40, 100);
        PhongPhotometricShader shader(0.6f, 0.7f, 0.4f, 8.0f);
        // A copy, because the Phong shader writes its result into the sample's colour, which is
        // also its input.
        std::vector<std::vector<SurfaceLocalParameters>> samples = made;
        // The point light takes part in case 2 only; it depends on the position, so the colours
        // are then no longer the same everywhere.
        lamp.set_visibility(lights == 2 ? 1 : 0);
        std::vector<GFColor> seen;
        std::vector<Vector3D>& directions = toLights[rows];
        directions.clear();
        const auto note = [&](const Vector3D& d, const GFColor& c)
        {
            seen.push_back(c);
            directions.push_back(d);
        };
        for (int k = 0; k < kRows; ++k)
        {
            // Another world matrix every five rows, each row 5m + 4 in
            // the world of the row before.
            r.setLocalCSMatrix(worlds[(k / 5) % 3]);
            // Moved at a row that starts where the cache was left.
            if (k == 24)
                sun.position = Vector3D(10, 20, 50);
            // Before the last row the hidden light, shown without a change
            // counted, leaves a colour in the cache.
            if (k == kRows - 1)
            {
                // Shows hidden lights for this block only. When the row is shaded the light is
                // hidden again, and its colour left in the cache must not be used.
                const ShadingLight::AllVisibleView all(r);
                for (Illuminance l(made[0][0], r, nullptr); l; ++l)
                {
                }
            }
            std::vector<SurfaceLocalParameters*> row;
            for (SurfaceLocalParameters& s : samples[size_t(k)])
                row.push_back(&s);
            const long n = long(row.size());
            // The row path under test; the branch after it shades the same samples one at a time
            // for comparison.
            if (phong && rows)
                shader.doit_row(row.data(), n, r);
            else if (phong)
                for (SurfaceLocalParameters* s : row)
                    shader.doit(*s, r);
            else if (rows)
            {
                const IlluminanceRow lit(row.data(), n, r);
                for (long i = 0; i < n; ++i)
                    for (int j = 0; j < lit.lights(); ++j)
                        note(lit.direction(j, i), lit.color(j, i));
            }
            else
                for (SurfaceLocalParameters* s : row)
                    for (Illuminance l(*s, r, nullptr); l; ++l)
                        note(l.direction, l.color);
            for (SurfaceLocalParameters* s : row)
                seen.push_back(s->output.color);
        }
        // The cache as left: a light shown again at the last position is
        // asked, the others are taken from it.
        const int asked = hidden.asked;
        const ShadingLight::AllVisibleView all(r);
        for (Illuminance l(samples.back().back(), r, nullptr); l; ++l)
            note(l.direction, l.color);
        // The number of questions travels as a red value, so it is compared along with the
        // colours. It must be 1: the hidden light alone was not in the cache.
        seen.push_back(GFColor(float(hidden.asked - asked), 0, 0));
        return seen;
    };
    for (int lights : {0, 1, 2})
        for (bool phong : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "lights " << lights << (phong ? ", Phong" : ""));
            const std::vector<GFColor> each = run(false, phong, lights);
            const std::vector<GFColor> rows = run(true, phong, lights);
            ASSERT_EQ(rows.size(), each.size());
            EXPECT_EQ(each.back().red, 1.0f);
            for (size_t i = 0; i < each.size(); ++i)
                ASSERT_EQ(std::memcmp(&rows[i], &each[i], sizeof(GFColor)), 0) << i;
            // The Phong runs record directions only from the final look at the cache, the light
            // runs from each row as well.
            ASSERT_EQ(toLights[1].size(), toLights[0].size());
            for (size_t i = 0; i < toLights[0].size(); ++i)
                ASSERT_EQ(std::memcmp(&toLights[1][i], &toLights[0][i], sizeof(Vector3D)), 0) << i;
        }
    sun.shadowOn(false);
}

TEST(PhongPhotometricShader, AgainstItsFormula)
{
    LightScope scope;
    LightSource::Ambient(GFColor(0.2f, 0.3f, 0.1f));
    ShaderPlainRenderer r;
    const float ka = 0.6f, kd = 0.7f, ks = 0.5f, nexp = 8.0f;
    PhongPhotometricShader phong(ka, kd, ks, nexp);
    const Vector3D n(0, 0, 1);
    // The eye leans 20 degrees to the side away from the light, so the highlight peaks when the
    // light stands at 20 degrees and its mirror image meets the eye.
    const Vector3D v(-std::sin(20 * kDeg), 0, std::cos(20 * kDeg));
    const GFColor surface(0.8f, 0.5f, 0.3f);
    const GFColor lightColor(0.9f, 1.0f, 0.7f);
    for (int deg = 0; deg < 90; ++deg)
    {
        SCOPED_TRACE(deg);
        const Vector3D l(std::sin(deg * kDeg), 0, std::cos(deg * kDeg));
        // Made anew for each angle and gone at the end of the round, so one light shines at a
        // time.
        PositionalLight light(l * 50.0, lightColor, 1.0, true);
        SurfaceLocalParameters s;
        s.normal = n;
        s.eye_direction = v;
        s.output.color = surface;
        s.output.surface_id = 5;
        ASSERT_TRUE(phong.doit(s, r));
        // Independent: mirror l about n, compare with v; fade below 0.15.
        const double c = std::cos(deg * kDeg);
        const Vector3D mirror = 2 * c * n - l;
        const double rv = mirror.x * v.x + mirror.y * v.y + mirror.z * v.z;
        // The fade is 1 up to 81 degrees, where the cosine is 0.156. At 85 degrees the cosine is
        // 0.087, g is 0.58 and g * g * (3 - 2 * g) leaves about 0.62 of the highlight.
        const double g = std::min(1.0, c / 0.15);
        const double h = rv > 0 ? ks * std::pow(rv, nexp) * g * g * (3 - 2 * g) : 0.0;
        // The surface colour multiplies the ambient and diffuse terms; the highlight takes the
        // light's colour alone, as old specular is off here.
        const double expect[3] = {
            surface.red * (0.2 * ka + kd * c * lightColor.red) + h * lightColor.red,
            surface.green * (0.3 * ka + kd * c * lightColor.green) + h * lightColor.green,
            surface.blue * (0.1 * ka + kd * c * lightColor.blue) + h * lightColor.blue};
        // One step of an 8-bit channel is allowed, since the shader works in float and this
        // formula in double.
        EXPECT_NEAR(s.output.color.red, expect[0], 1.0 / 255);
        EXPECT_NEAR(s.output.color.green, expect[1], 1.0 / 255);
        EXPECT_NEAR(s.output.color.blue, expect[2], 1.0 / 255);
    }

    // A back face of opacity 0.4 lit on the normal's side: 0.6 of the
    // diffuse term, no highlight, no ambient beyond its own.
    LightSource::Ambient(GFColor());
    {
        PositionalLight light(Vector3D(0, 0, 5), GFColor(1, 1, 1), 1.0, true);
        SurfaceLocalParameters s;
        s.normal = n;
        s.eye_direction = Vector3D(0, 0, 1);
        s.output.color = GFColor(1, 1, 1);
        s.output.opacity = 0.4f;
        // The negative identifier makes it a back face. Light falling on the normal's side then
        // comes through by 1 - 0.4 = 0.6, which gives 0.6 * 0.7 = 0.42.
        s.output.surface_id = -5;
        phong.doit(s, r);
        EXPECT_NEAR(s.output.color.red, 0.6 * kd, 1.0 / 255);
        EXPECT_NEAR(s.output.opacity, 0.4f, 0);
    }

    // Old specular tints the highlight with the surface colour.
    for (bool old : {false, true})
    {
        Shader::setOldSpecular(old);
        PositionalLight light(Vector3D(0, 0, 5), GFColor(1, 1, 1), 1.0, true);
        SurfaceLocalParameters s;
        s.normal = n;
        s.eye_direction = Vector3D(0, 0, 1);
        s.output.color = GFColor(1, 0, 0);
        s.output.surface_id = 5;
        phong.doit(s, r);
        // 0.7 + 0.5 = 1.2: the shader does not cap its result at 1.
        EXPECT_NEAR(s.output.color.red, kd + ks, 1.0 / 255);
        // The surface has no green, so whatever green appears is highlight: 0.5 with the light's
        // colour, nothing once the red surface tints it.
        EXPECT_NEAR(s.output.color.green, old ? 0.0 : ks, 1.0 / 255);
    }
    // The flag is shared by all shaders and must be off again for the tests that follow.
    Shader::setOldSpecular(false);

    PhongPhotometricShader::Enabled(false);
    SurfaceLocalParameters s;
    s.output.color = GFColor(0.5f, 0.5f, 0.5f);
    // The switch holds for the whole class. Switched off, doit reports that it did nothing and the
    // colour passes through untouched, so it has to be switched on again afterwards.
    EXPECT_FALSE(phong.doit(s, r));
    EXPECT_EQ(s.output.color.red, 0.5f);
    PhongPhotometricShader::Enabled(true);
}

TEST(PhongPhotometricShader, NoHighlightTermGivesTheBitsOfTheWholeFormula)
{
    // ks +0 skips the highlight's power where it cannot be other than
    // finite; ks -0 always works it out, and gives the same bits wherever
    // the power is finite (a negative exponent of a cosine below 1 is not).
    LightScope scope;
    LightSource::Ambient(GFColor(0.2f, 0.3f, 0.1f));
    ShaderPlainRenderer r;
    PositionalLight sun(Vector3D(30, -40, 100), GFColor(1, 0.9f, 0.8f), 1.0, true);
    PositionalLight lamp(Vector3D(-20, 30, 60), GFColor(0.6f, 0.3f, 0.2f), 1.0, false);
    constexpr int kSide = 24;
    std::vector<SurfaceLocalParameters> samples(kSide * kSide);
    std::vector<SurfaceLocalParameters*> row;
    // Run before each pass, since shading overwrites the colours it reads.
    const auto fill = [&]
    {
        for (int i = 0; i < kSide * kSide; ++i)
        {
            SurfaceLocalParameters& s = samples[size_t(i)];
            // a runs from -3.0 to 3.21 and b from -1.5 to 1.49, so the normals go round nearly the
            // whole sphere, towards the lights and away from them.
            const double a = (i % kSide) * 0.27 - 3.0, b = (i / kSide) * 0.13 - 1.5;
            s.position = Vector3D(a * 7, b * 5, 0);
            s.normal = Vector3D(std::sin(a) * std::cos(b), std::sin(b), std::cos(a) * std::cos(b));
            s.eye_direction = Vector3D(0.1, -0.2, 1);
            s.output.color = GFColor(0.8f, 0.5f, 0.3f);
            s.output.opacity = 0.7f;
            s.output.surface_id = i % 5 == 0 ? -3 : 3;
        }
    };
    row.clear();
    for (SurfaceLocalParameters& s : samples)
        row.push_back(&s);
    for (const float exponent : {0.0f, 1.0f, 10.0f, 64.0f, 64.5f, 2000.0f, -2.0f, -1e30f})
        for (const bool old : {false, true})
        {
            SCOPED_TRACE(testing::Message() << exponent << (old ? ", old" : ""));
            Shader::setOldSpecular(old);
            std::vector<GFColor> colors[2];
            for (const float ks : {0.0f, -0.0f})
            {
                fill();
                PhongPhotometricShader phong(0.6f, 0.7f, ks, exponent);
                phong.doit_row(row.data(), long(row.size()), r);
                // The two zeros compare equal, so the sign bit picks the list: +0 goes to index 0
                // and -0 to index 1.
                for (const SurfaceLocalParameters& s : samples)
                    colors[std::signbit(ks)].push_back(s.output.color);
            }
            ASSERT_EQ(colors[0].size(), colors[1].size());
            // Zero times an infinite power is not a number, which never equals itself; comparing
            // the bytes still works there.
            for (size_t i = 0; i < colors[0].size(); ++i)
                ASSERT_EQ(std::memcmp(&colors[0][i], &colors[1][i], sizeof(GFColor)), 0) << i;
        }
    Shader::setOldSpecular(false);
}

TEST(StockShaders, ColourOpacityAndHSV)
{
    ShaderPlainRenderer r;
    SurfaceLocalParameters s;
    ConstantColorShader colour(RGB_Color(255, 0, 51));
    EXPECT_STREQ(colour.get_label().c_str(), "ConstantColorShader");
    colour.doit(s, r);
    EXPECT_EQ(RGB_Color(s.output.color), RGB_Color(255, 0, 51));
    s.output.opacity = 0.8f;
    ConstantOpacityShader(0.5f).doit(s, r);
    // Opacity is multiplied and not replaced: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(s.output.opacity, 0.4f);
    EXPECT_TRUE(ConstantOpacityShader().isTranslucent());

    // Hue 200 × 2 wraps to 144; saturation and value cap at 255.
    const HSV_Color in(200, 255, 128);
    s.output.color = GFColor(RGB_Color(in));
    // Taken after the trip through float RGB, to make sure the hue is still 200 before the shader
    // works on it.
    const HSV_Color start(static_cast<RGB_Color>(s.output.color));
    TuneHSVShader(2.0f, 2.0f, 3.0f).doit(s, r);
    const HSV_Color out(static_cast<RGB_Color>(s.output.color));
    // Hue counts modulo 256, so 400 becomes 144. The value would be 128 * 3 = 384 and stops at
    // 255.
    EXPECT_EQ(start.hue, 200);
    EXPECT_EQ(out.hue, 144);
    EXPECT_EQ(out.saturation, 255);
    EXPECT_EQ(out.value, 255);
}

TEST(Shader, SpherePreviewMatchesAnAnalyticShading)
{
    LightScope scope;
    LightSource::Ambient(GFColor(0.1f, 0.1f, 0.1f));
    // A red light in the scene that must not reach the preview, whose expected colours are grey.
    // It has to be visible again afterwards.
    PositionalLight sceneLight(Vector3D(5, 5, 5), GFColor(1, 0, 0), 1.0, false);
    Shader material;
    material.insert(new ConstantColorShader(RGB_Color(255, 255, 255)));
    material.insert(new PhongPhotometricShader());
    const int w = 64, h = 64;
    PixelMap picture(w, h, AbstractImage::RGB);
    // A dark blue ground, to check that pixels outside the sphere keep what the picture held.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.set_pixel(x, y, RGB_Color(0, 0, 40));
    const float c = 1.0f;
    material.represent(picture, c);
    EXPECT_TRUE(sceneLight.isVisible());

    // The light of the preview: white, from (-2, -2, -2) towards the origin.
    const Vector3D l = Vector3D(-1, -1, -1) / std::sqrt(3.0);
    // 31.5 here, so columns 0 and 63 map to -1 and 1.
    const double half = (w - 1) / 2.0;
    int good = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            double expect[3] = {0, 0, 40 / 255.0};
            const double ox = (x - half) / half, oy = (y - half) / half;
            if (x < w - 1 && y < h - 1 && ox * ox + oy * oy <= 1.0)
            {
                // Negative because the eye looks from the -z side and sees the half of the sphere
                // turned to it.
                const double nz = -std::sqrt(1.0 - ox * ox - oy * oy);
                const double cl = ox * l.x + oy * l.y + nz * l.z;
                // Ambient 0.1 times the default coefficient 0.7. Near the centre, where the normal
                // is about (0, 0, -1), the cosine is 0.577, so the shade comes to 0.07 + 0.404
                // plus a highlight below 0.001, about 0.474.
                double shade = 0.1 * 0.7;
                if (cl >= 0)
                {
                    // Eye along -z: mirror of l about n against (0, 0, -1).
                    const double rv = -(2 * cl * nz - l.z);
                    const double g = std::min(1.0, cl / 0.15);
                    shade += 0.7 * cl;
                    if (rv > 0)
                        shade += 0.1 * std::pow(rv, 10.0) * g * g * (3 - 2 * g);
                }
                expect[0] = expect[1] = expect[2] = std::min(1.0, shade);
            }
            const RGB_Color got = picture.get_pixel(x, y);
            const double gv[3] = {got.red / 255.0, got.green / 255.0, got.blue / 255.0};
            bool ok = true;
            // Each channel may be off by two 8-bit steps; one channel beyond that fails the pixel.
            for (int k = 0; k < 3; ++k)
                ok = ok && std::fabs(gv[k] - expect[k]) <= 2.0 / 255 + 1e-9;
            good += ok;
        }
    // 4055 of the 4096 pixels must agree, so up to 41 may miss.
    EXPECT_GE(good, int(0.99 * w * h));
}
