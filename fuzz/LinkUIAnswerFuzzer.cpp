// The answers LinkUI's session reads, as a host or the server could send
// them: the first byte picks the reader (the session's clients, a host's
// object list, an object node, a depth or a coverage rendering of 1 to 16
// pixels a side, the second byte), the rest is the items of the relayed
// message. Whatever comes, the reader answers in words and throws
// nothing; what it accepts holds together (every listed object named by
// its path, a picture of the size asked for).
#include "base/Check.h"
#include "hostlink/comm/protocol/Framing.h"
#include "tools/linkui/session/LinkSession.h"

#include <cstdint>
#include <vector>

namespace
{
/// The items as one received message of one chunk.
comm::CReceivedMessages Received(const std::uint8_t* data, std::size_t size)
{
    comm::CMemoryTransport wire;
    comm::WriteCodeWord(wire, 1);
    comm::WriteCodeWord(wire, std::int32_t(size));
    comm::WriteCodeWord(wire, std::int32_t(size));
    wire.WriteAll(data, size);
    wire.TurnAround();
    comm::CReceivedMessages messages;
    if (auto message = comm::ReadMessage(wire))
        messages.push_back(std::move(message));
    return messages;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    constexpr int kMostSide = 16;
    const int choice = data[0] % 5;
    const std::int32_t side = 1 + data[1] % kMostSide;
    const comm::CReceivedMessages reply = Received(data + 2, size - 2);
    linkui::Outcome read;
    switch (choice)
    {
    case 0:
    {
        std::vector<linkui::SessionClient> clients;
        read = linkui::ReadClientList(reply, clients);
        for (const linkui::SessionClient& c : clients)
            MRV_CHECK(!read.ok || !c.name.empty() || c.application.empty());
        break;
    }
    case 1:
    {
        std::vector<linkui::ListedObject> objects;
        read = linkui::ReadObjectList(reply, "host", objects);
        for (const linkui::ListedObject& o : objects)
            MRV_CHECK(!o.path.empty() && o.path.back() == o.name);
        break;
    }
    case 2:
    {
        comm::CSceneObjectNode node;
        read = linkui::ReadObjectNode(reply, "host", node);
        break;
    }
    default:
    {
        linkui::RenderedPicture picture;
        read = linkui::ReadRendering(reply, choice == 4, side, side, picture);
        if (read.ok)
        {
            MRV_CHECK_EQ(picture.width, side);
            MRV_CHECK_EQ(picture.pixels.size(), std::size_t(side) * std::size_t(side));
        }
        break;
    }
    }
    // A failure is always said.
    MRV_CHECK(read.ok || !read.text.empty());
    return 0;
}
