// Vista-point ports: their record with and without a camera, the weak link
// to the camera and their database lines.
#include "base/pstream.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/VistaPointPort.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Bytes(const ompstream& os)
{
    // The length is given because a record holds zero bytes, and a string made from the pointer
    // alone would end at the first of them.
    return std::string(os.buffer(), size_t(os.length()));
}

// Ports with equal state give equal strings, which lets a test compare whole records instead of
// single fields.
std::string PortRecord(VistaPointPort& port)
{
    ompstream os;
    os.writeStreamablePointer(&port, true);
    return Bytes(os);
}

// The caller owns the port that comes back and releases it with GStreamable::destroy. A record
// that ends too early throws a GException out of this function.
VistaPointPort* ReadPort(const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    return is.readPointer<VistaPointPort>();
}
} // namespace

TEST(VistaPointPort, RecordWithoutCamera)
{
    VistaPointPort fresh;
    EXPECT_EQ(fresh.get_sector(), 0);
    EXPECT_FALSE(fresh.is_entry());
    EXPECT_EQ(fresh.get_camera(), nullptr);

    // The sectors cover a small positive value, a negative one and the largest short, so a sign or
    // byte lost on the way shows up.
    const struct
    {
        short sector;
        bool entry;
        const char* line;
    } cases[] = {{3, true, "  /PortType=IN /Sector=3"},
                 {-2, false, "  /PortType=OUT /Sector=-2"},
                 {32767, true, "  /PortType=IN /Sector=32767"}};
    for (const auto& c : cases)
    {
        VistaPointPort port;
        port.set_sector(c.sector);
        port.set_entry(c.entry);
        EXPECT_EQ(std::string(port.database_line().c_str()), c.line);
        // The port's own part: version, sector, entry and three null pointers.
        ompstream os;
        port.write(os);
        const std::string body = Bytes(os);
        // Writing the nulls to a stream of their own gives their bytes without spelling out here
        // how a null pointer is encoded.
        ompstream nulls;
        for (int i = 0; i < 3; ++i)
            nulls.writeStreamablePointer(nullptr, false);
        // The sector goes low byte first: -2 is 0xFFFE, so the OUT case starts 00 FE FF 00, and
        // sector 3 with IN starts 00 03 00 01.
        const std::string expected =
            std::string(1, '\0') +
            std::string{char(c.sector & 0xFF), char((c.sector >> 8) & 0xFF)} +
            std::string(1, char(c.entry)) + Bytes(nulls);
        EXPECT_EQ(body, expected);

        VistaPointPort* back = ReadPort(PortRecord(port));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->get_sector(), c.sector);
        EXPECT_EQ(back->is_entry(), c.entry);
        EXPECT_EQ(back->get_camera(), nullptr);
        GStreamable::destroy(back);
    }
}

TEST(VistaPointPort, RecordWithCamera)
{
    auto* camera = new Camera;
    VistaPointPort port;
    port.set_sector(7);
    port.set_entry(true);
    port.set_camera(camera);

    // The camera's owner writes it first; the port refers to it.
    ompstream os;
    os.writeStreamablePointer(camera, true);
    // Both objects share one stream, so the port's link has to come back as the very camera read
    // before it, not as a second copy.
    os.writeStreamablePointer(&port, true);
    const std::string bytes = Bytes(os);
    impstream is(bytes.data(), long(bytes.size()));
    Camera* cameraBack = is.readPointer<Camera>();
    VistaPointPort* back = is.readPointer<VistaPointPort>();
    ASSERT_NE(cameraBack, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->get_camera(), cameraBack);
    EXPECT_EQ(back->get_sector(), 7);
    EXPECT_TRUE(back->is_entry());

    // A destroyed camera is a null camera, and is written so.
    GStreamable::destroy(cameraBack);
    EXPECT_EQ(back->get_camera(), nullptr);
    VistaPointPort same;
    same.set_sector(7);
    same.set_entry(true);
    EXPECT_EQ(PortRecord(*back), PortRecord(same));
    GStreamable::destroy(back);
    GStreamable::destroy(camera);
    // The port outlives its camera here and does not own it; the link must have turned null by
    // itself.
    EXPECT_EQ(port.get_camera(), nullptr);
}

// Records cut short are refused, not misread.
TEST(VistaPointPort, TruncatedRecordsAreRefused)
{
    VistaPointPort port;
    port.set_sector(5);
    const std::string bytes = PortRecord(port);
    // The loop stops one byte short of the full record, so it tries each shorter length, the empty
    // record included.
    for (size_t n = 0; n < bytes.size(); ++n)
    {
        try
        {
            VistaPointPort* p = ReadPort(bytes.substr(0, n));
            if (p)
                GStreamable::destroy(p);
            // Reached whenever nothing was thrown, for a null result too. The failure is not
            // fatal, so the remaining lengths are still tried.
            ADD_FAILURE() << "a record of " << n << " bytes was accepted";
        }
        catch (const GException&)
        {
        }
    }
}
