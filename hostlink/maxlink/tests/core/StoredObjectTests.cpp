// Stored forms of the link's objects: older versions read as the versions
// they were, older class names load as the present classes, and a link part
// without a name lets its object go.
#include "hostlink/maxlink/MaxComFilter.h"
#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MaxObjects.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/maxlink/MrvMaxModule.h"

#include "animation/GVector3DAnimation.h"
#include "base/pstream.h"
#include "platform/module.h"
#include "platform/program/Headless.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/G3D_Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

/// Carries fields as a test writes them, inside a record of the stream as
/// objects are stored.
class StoredCarrier : public GStreamable
{
public:
    std::function<void(opstream&)> writer;
    std::function<void(ipstream&)> reader;
    void write(opstream& os) override { writer(os); }
    void read(ipstream& is) override { reader(is); }
    G_DECLARE_META()
};
G_IMPLEMENT_META(StoredCarrier, GStreamable, nullptr)

namespace
{
/// What `write` puts in a record, read back by `read`, which is to take
/// all of it.
void RoundTrip(const std::function<void(opstream&)>& write,
               const std::function<void(ipstream&)>& read)
{
    StoredCarrier out;
    out.writer = write;
    ompstream os;
    os.writeStreamable(&out);
    StoredCarrier in;
    in.reader = [&](ipstream& is)
    {
        read(is);
        EXPECT_EQ(is.bytesLeft(), 0);
    };
    impstream is(os.buffer(), os.length());
    is.readStreamable(&in);
}

/// A light that stores itself under the older spot light's class name.
class OldSpot : public MRV_MAX::UniformLightFromMAX
{
public:
    OldSpot() : UniformLightFromMAX(Spot, true) {}
    const GMetaClass* getMetaClass() const override
    {
        return GMetaClass::FindRecordByName("MRV_MAX::SpotLightFromMAX");
    }
};

TEST(StoredMaxObjects, AnOlderSpotLightClassLoadsAsTheLightAndIsSavedUnderItsName)
{
    auto* old = new OldSpot();
    old->set_max_name("Spot01");
    ompstream os;
    os.writeStreamablePointer(static_cast<Projector_Manager*>(old), true);
    const std::string bytes(os.buffer(), std::size_t(os.length()));
    ASSERT_NE(bytes.find("MRV_MAX::SpotLightFromMAX"), std::string::npos);

    impstream is(bytes.data(), long(bytes.size()));
    auto* back = is.readOwnedPointer<UniformLightSource3D>();
    auto* light = dynamic_cast<MRV_MAX::UniformLightFromMAX*>(back);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getLightType(), UniformLightSource3D::Spot);
    EXPECT_EQ(light->max_name(), "Spot01");
    EXPECT_STREQ(light->getMetaClass()->getName(), "MRV_MAX::UniformLightFromMAX");
    GStreamable::Destroy(static_cast<Projector_Manager*>(light));
    GStreamable::Destroy(static_cast<Projector_Manager*>(old));
}

/// A mesh as version 1 stored it: no mesh data, no animation type.
class MeshOfVersionOne : public MRV_MAX::MeshFromMAX
{
public:
    void write(opstream& os) override
    {
        os.writeByte(1);
        G3D_Object::write(os);
        write_link(os);
        os << Vector3D(0, 0, 0) << Vector3D(1, 1, 1) << first << second;
    }
    GVector3DAnimationTrack first, second;
};

/// A light whose link part is of version 0, without a name.
class LightWithoutName : public MRV_MAX::UniformLightFromMAX
{
public:
    void write(opstream& os) override
    {
        os.writeByte(1);
        UniformLightSource3D::write(os);
        os.writeByte(0);
        os.writeWord(MaxObject::kLight);
        os.writeDWord(std::uint32_t(-1));
        os.writeStreamablePointer(nullptr, false);
    }
};

/// The object stored and read back.
template <class T> T* StoredAndRead(GStreamable* object)
{
    ompstream os;
    os.writeStreamablePointer(object, true);
    impstream is(os.buffer(), os.length());
    return dynamic_cast<T*>(is.readOwnedPointer<GStreamable>());
}

TEST(StoredMaxObjects, AMeshOfVersionOneIsABoundingBoxAndALinkPartOfVersionZeroLetsItsObjectGo)
{
    auto* mesh = new MeshOfVersionOne();
    mesh->set_max_name("Box01");
    auto* back = StoredAndRead<MRV_MAX::MeshFromMAX>(mesh);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->animation_type(), MRV_MAX::MeshFromMAX::kBoundingBox);
    EXPECT_EQ(back->corner2().x, 1.0);
    EXPECT_EQ(back->max_name(), "Box01");

    auto* light = new LightWithoutName();
    SuspendedDestruction::Enable(true);
    auto* nameless =
        StoredAndRead<MRV_MAX::UniformLightFromMAX>(static_cast<Projector_Manager*>(light));
    ASSERT_NE(nameless, nullptr);
    EXPECT_TRUE(nameless->isCondemned());
    SuspendedDestruction::DestroyAll();
    SuspendedDestruction::Enable(false);

    GStreamable::Destroy(static_cast<Projector_Manager*>(light));
    GStreamable::Destroy(back);
    GStreamable::Destroy(mesh);
}

/// A camera that stores itself as version 2 did, with an up track.
class CameraOfVersionTwo : public MRV_MAX::CameraFromMAX
{
public:
    CameraOfVersionTwo()
    {
        up.insert_key(new GVector3DAnimatableParameter(0, Vector3D(0, 0, 1)));
        up.insert_key(new GVector3DAnimatableParameter(5, Vector3D(0, 1, 0)));
    }
    void write(opstream& os) override
    {
        os.writeByte(2);
        Camera::write(os);
        write_link(os);
        os << up << Vector3D(0, 0, 1);
    }
    GVector3DAnimationTrack up;
};

TEST(StoredMaxObjects, ACameraOfVersionTwoKeepsItsUpTrackAndIsSavedAgainWithoutIt)
{
    auto* old = new CameraOfVersionTwo();
    old->set_max_name("Camera01");
    ompstream os;
    os.writeStreamablePointer(static_cast<Projector_Manager*>(old), true);
    impstream is(os.buffer(), os.length());
    auto* back = dynamic_cast<MRV_MAX::CameraFromMAX*>(is.readOwnedPointer<Projector_Manager>());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->max_up_track().getCount(), 2);
    EXPECT_EQ(back->max_name(), "Camera01");
    EXPECT_TRUE(back->targeted_known());

    // Saved again: version 3, the camera and the link part, nothing more.
    ompstream again;
    back->write(again);
    EXPECT_EQ(std::uint8_t(again.buffer()[0]), 3);
    ompstream base;
    back->Camera::write(base);
    back->write_link(base);
    EXPECT_EQ(again.length(), 1 + base.length());
    for (Projector_Manager* c :
         {static_cast<Projector_Manager*>(old), static_cast<Projector_Manager*>(back)})
        GStreamable::Destroy(c);
}

/// The composition filters in the scene's list.
int CompositionFilters(G3D_Scene& scene)
{
    int n = 0;
    for (long i = 0; i < scene.get_filters().getCount(); ++i)
        n += dynamic_cast<MaxComFilter*>(scene.get_filters().at(i)) != nullptr;
    return n;
}

TEST(StoredMaxObjects, AnInterfaceObjectOfVersionSixLoadsWithExportOffAndGainsTheFilterOnce)
{
    G3D_Scene scene;
    G3D_Object::SetScene(&scene);
    mrvtest::MessageBoxAnswer boxes;
    ASSERT_TRUE(MrvMaxModule::StartModule(GetModuleHandleA(nullptr)));
    MrvMaxInterface* link = MrvMaxInterface::GetInterface();
    ASSERT_NE(link, nullptr);
    auto* active = new MRV_MAX::MaxInterfaceObject();
    auto* stored = new MRV_MAX::MaxInterfaceObject();
    stored->set_export_switch(true);
    stored->set_shadow_bias(3.0);
    // Version 6 holds a word and a double word where version 8 holds two
    // double words.
    MRV_MAX::MaxObjectCollection none;
    const auto v6 = [&](opstream& os)
    {
        os.writeByte(6);
        stored->RenderableObject::write(os);
        os.writeWord(0);
        os.writeDWord(0);
        none.write(os);
        os.writeDWord(1);
        os.writeDWord(0);
        os << 3.0;
    };
    const std::function<void(opstream&)> v8 = [&](opstream& os) { stored->write(os); };
    struct Case
    {
        const char* what;
        std::function<void(opstream&)> write;
        bool exportOn;
        int filters;
    } cases[] = {
        {"version 8", v8, true, 0}, {"version 6", v6, false, 1}, {"version 6 again", v6, false, 1}};
    link->SetLinkObject(active);
    for (const Case& c : cases)
    {
        auto* back = new MRV_MAX::MaxInterfaceObject();
        RoundTrip(c.write, [&](ipstream& is) { back->read(is); });
        EXPECT_EQ(back->export_switch(), c.exportOn) << c.what;
        EXPECT_EQ(back->shadow_bias(), 3.0) << c.what;
        EXPECT_EQ(link->GetLinkObject(), active) << c.what;
        // A project saved before the interface object carried the filter
        // gains it, once.
        EXPECT_EQ(CompositionFilters(scene), c.filters) << c.what;
        GStreamable::Destroy(back);
    }
    // With none active, the one read becomes it.
    GStreamable::Destroy(active);
    EXPECT_EQ(link->GetLinkObject(), nullptr);
    auto* back = new MRV_MAX::MaxInterfaceObject();
    RoundTrip(v8, [&](ipstream& is) { back->read(is); });
    EXPECT_EQ(link->GetLinkObject(), back);
    GStreamable::Destroy(back);
    GStreamable::Destroy(stored);
    MrvMaxModule::StopModule();
    G3D_Object::SetScene(nullptr);
}
} // namespace
