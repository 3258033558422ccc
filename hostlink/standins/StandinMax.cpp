// standin_max: a stand-in of our own for the 3ds Max utility plug-in's side
// of the MIX link, for the tests. It opens the mappings that the
// application made, as the plug-in does, and reads and writes MIX records
// and images in them:
//
//   standin_max link
//       is the plug-in's end of the link: makes its link window, finds the
//       application's by broadcast, makes the data exchange and its mutex,
//       sends the commands and prints what came back, one line each:
//       "connect <answer>" (and "again <answer>" for a second connect; the
//       rest only when connected), "range <first> <last>", "units <unit>
//       <scale>", "list <type> <answer> <count> <names>..." for cameras,
//       lights and type 0x20003, and "anim <answer> <first>..." for frames
//       3 to 5 of the first light;
//   standin_max anim <size> <mapping>
//       reads the animation list and prints one line per entry:
//       "<type id> <first> <last> <name>";
//   standin_max compose <width> <height> <mapping>
//       puts its own object, a pixel of depth 1 in every second column,
//       into the depth image where it is nearer, as 3ds Max composes;
//   standin_max list <mapping>
//       answers an object-list request: writes a list of one camera and one
//       light at offset 0;
//   standin_max damage <case> <mapping>
//       writes a damaged record at offset 0 (cases: string, vertices,
//       list, image).
//
// It ends with 0 when it did what it was asked, 1 when a mapping or a
// record was refused (with a line on standard error), 2 for a wrong
// command line.
#include "hostlink/mix/ImageStreams.h"
#include "hostlink/mix/MRV_Interface.h"
#include "hostlink/mix/MixCodes.h"
#include "hostlink/mix/MixObjects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{
using namespace mix;

int Refused(const char* what)
{
    std::fprintf(stderr, "standin_max: %s\n", what);
    return 1;
}

std::unique_ptr<FileMapStream> Open(const char* name, std::uint32_t size)
{
    if (!IsLinkMappingName(name))
        return nullptr;
    auto s = std::make_unique<FileMapStream>(nullptr, FileMapStream::OpenShared, size, name);
    return s->Create() == FileMapStream::NoError ? std::move(s) : nullptr;
}

int Anim(std::uint32_t size, const char* name)
{
    auto s = Open(name, size);
    if (!s)
        return Refused("the animation mapping cannot be opened");
    MIX_ObjectList list;
    if (!list.ExtractFrom(*s))
        return Refused("the animation list is damaged");
    for (const auto& entry : list.m_ObjPtrArr)
        std::printf("%X %d %d %s\n", unsigned(entry->m_Object->m_TypeId),
                    entry->m_Object->m_FirstFrame, entry->m_Object->m_LastFrame,
                    entry->m_Name ? entry->m_Name.get() : "");
    return 0;
}

int Compose(int width, int height, const char* name)
{
    Image_Info info;
    info.m_Width = width;
    info.m_Height = height;
    info.m_MappingName = CopyOf(name);
    ZBF_ImageStream image(info, FileMapStream::OpenShared);
    const int error = image.Create();
    if (error != 0)
        return Refused(image.ErrorText(error));
    for (int y = 0; y < height; ++y)
        for (int x = 1; x < width; x += 2)
        {
            ZBF_Pixel p;
            if (!image.SeekToPixel(x, y) || !image.ReadRecord(p))
                return Refused("the image cannot be read");
            if (p.depth > 1.0f)
            {
                const ZBF_Pixel mine{1.0f, 255, 0, 0, 0};
                if (!image.SeekToPixel(x, y) || !image.WriteRecord(mine))
                    return Refused("the image cannot be written");
            }
        }
    return 0;
}

int List(const char* name)
{
    auto s = Open(name, kDataExchangeSize);
    if (!s)
        return Refused("the data exchange cannot be opened");
    MIX_ObjectList list;
    auto camera = std::make_unique<MIX_Camera>();
    camera->m_ObjectId = 1;
    camera->m_Eye = Vector3D(0, -10, 2);
    list.m_ObjPtrArr.push_back(std::make_unique<MIX_ObjectEntry>(std::move(camera), "Camera01"));
    auto light = std::make_unique<MIX_UniLight>();
    light->m_ObjectId = 2;
    light->m_Color = Vector3D(1, 1, 0.5);
    list.m_ObjPtrArr.push_back(std::make_unique<MIX_ObjectEntry>(std::move(light), "Omni01"));
    return list.WriteTo(*s) ? 0 : Refused("the list does not fit");
}

int Damage(const char* what, const char* name)
{
    auto s = Open(name, kDataExchangeSize);
    if (!s)
        return Refused("the data exchange cannot be opened");
    MIX_ObjectList list;
    if (std::strcmp(what, "string") == 0)
    {
        // An entry whose name claims far more bytes than the mapping holds.
        list.m_ObjPtrArr.push_back(
            std::make_unique<MIX_ObjectEntry>(std::make_unique<MIX_Object>(), "x"));
        list.WriteTo(*s);
        s->Seek(4 + 24, 0);
        s->WriteInt32(0x7FFFFFF0);
    }
    else if (std::strcmp(what, "vertices") == 0)
    {
        list.m_ObjPtrArr.push_back(
            std::make_unique<MIX_ObjectEntry>(std::make_unique<MIX_ExtendedMesh>(), "mesh"));
        list.WriteTo(*s);
        s->Seek(4 + 96, 0);
        s->WriteInt32(-1);
    }
    else if (std::strcmp(what, "list") == 0)
        s->WriteInt32(0x7FFFFFFF);
    else if (std::strcmp(what, "image") == 0)
    {
        auto info = std::make_unique<ZBuffer_Info>();
        info->m_Info.m_Width = 100000;
        info->m_Info.m_Height = 100000;
        info->m_Info.m_MappingName = CopyOf(kRenderStreamName);
        list.m_ObjPtrArr.push_back(std::make_unique<MIX_ObjectEntry>(std::move(info), "image"));
        list.WriteTo(*s);
    }
    else
        return 2;
    return s->Failed() ? Refused("the damage does not fit") : 0;
}
/// The plug-in's end of the link.
class Host : public MRV_Interface
{
public:
    using MRV_Interface::Send;
};

/// Asks for a list of a type and prints it; the entries stay in `list`.
void PrintList(Host& host, int type, MIX_ObjectList& list)
{
    const bool asked = host.GetObjectList(type);
    std::printf("list %X %d", unsigned(type), asked ? 0 : 1);
    host.DataStream()->Seek(0, 0);
    if (asked && list.ExtractFrom(*host.DataStream()))
    {
        std::printf(" %zu", list.m_ObjPtrArr.size());
        for (const auto& entry : list.m_ObjPtrArr)
            std::printf(" %s", entry->m_Name ? entry->m_Name.get() : "");
    }
    std::printf("\n");
}

int Link()
{
    Host host;
    if (!host.CreateLinkWindow())
        return Refused("the link window cannot be made");
    const int connected = host.Connect();
    std::printf("connect %d\n", connected);
    if (connected != 0)
        return 0;
    std::printf("again %d\n", host.Connect());
    if (!host.PrepareDataExchange(kDataExchangeName))
        return Refused("the data exchange was not opened");
    host.SendOK();
    int first = 0, last = 0;
    host.GetPartnerTimeSegment(first, last);
    std::printf("range %d %d\n", first, last);
    int unit = 0;
    float scale = 0;
    host.GetPartnerSUS(unit, scale);
    std::printf("units %d %g\n", unit, double(scale));
    MIX_ObjectList cameras, lights, others;
    PrintList(host, kTypeCamera, cameras);
    PrintList(host, kTypeUniLight, lights);
    PrintList(host, kTypeMesh, others);
    if (!lights.m_ObjPtrArr.empty())
    {
        MIX_ObjectEntry& light = *lights.m_ObjPtrArr.front();
        light.m_Object->m_FirstFrame = 3;
        light.m_Object->m_LastFrame = 5;
        const bool asked = host.GetObjectAnim(light);
        std::printf("anim %d", asked ? 0 : 1);
        MIX_ObjectList frames;
        if (asked && frames.ExtractFrom(*host.AnimStream()))
            for (const auto& entry : frames.m_ObjPtrArr)
                std::printf(" %X:%d", unsigned(entry->m_Object->m_TypeId),
                            entry->m_Object->m_FirstFrame);
        std::printf("\n");
    }
    host.CancelConnection();
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "link" && argc == 2)
        return Link();
    if (command == "anim" && argc == 4)
        return Anim(std::uint32_t(std::strtoul(argv[2], nullptr, 10)), argv[3]);
    if (command == "compose" && argc == 5)
        return Compose(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    if (command == "list" && argc == 3)
        return List(argv[2]);
    if (command == "damage" && argc == 4)
        return Damage(argv[2], argv[3]);
    std::fprintf(stderr, "usage: standin_max link|anim|compose|list|damage ...\n");
    return 2;
}
