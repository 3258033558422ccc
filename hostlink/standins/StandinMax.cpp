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
//       list, image);
//   standin_max serve
//       is the plug-in's end answering the application until it lets the
//       link go: its scene is the camera "Camera01", the light "Omni01" and
//       the mesh "Box01"; an animation request gets one record per frame
//       (the light and camera at x = the frame, the mesh a unit box moved
//       to x = the frame), a render request its own object, a pixel of
//       depth 1 in every second column, composed into the image where it is
//       nearer. It prints "connect <answer>", then one line per request it
//       served ("list <type>", "anim <name> <first> <last>", "render <width>
//       <height>", "light <name> <size>"), and "done" at the end. An
//       A-buffer request ("abuffer <width> <height> <globals>") asks for
//       the lines 0, the last and one past the last, printing "line <row>
//       <bytes>" for each, then answers with its own object at depth 1 in
//       every second column of the composed image;
//   standin_max ask <width> <height> <file>
//       is the plug-in's end asking the application to render for it:
//       first into a depth image of its own, whose records it writes to
//       <file>, then into a mapping that does not exist; it prints "after
//       <result>" for each answer.
//
// It ends with 0 when it did what it was asked, 1 when a mapping or a
// record was refused (with a line on standard error), 2 for a wrong
// command line.
#include "hostlink/mix/ImageStreams.h"
#include "hostlink/mix/MRV_Interface.h"
#include "hostlink/mix/MixCodes.h"
#include "hostlink/mix/MixObjects.h"

#include "platform/kernel.h"
#include "platform/messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

/// Puts the stand-in's own object into a depth image where it is nearer.
bool ComposeInto(ZBF_ImageStream& image)
{
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 1; x < image.Width(); x += 2)
        {
            ZBF_Pixel p;
            if (!image.SeekToPixel(x, y) || !image.ReadRecord(p))
                return false;
            if (p.depth > 1.0f)
            {
                const ZBF_Pixel mine{1.0f, 255, 0, 0, 0};
                if (!image.SeekToPixel(x, y) || !image.WriteRecord(mine))
                    return false;
            }
        }
    return true;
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
    if (!ComposeInto(image))
        return Refused("the image cannot be read or written");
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

/// The plug-in's end serving the application's requests.
class Server : public Host
{
public:
    int OnGetObjectList(int type) override
    {
        std::printf("list %X\n", unsigned(type));
        MIX_ObjectList list;
        std::unique_ptr<MIX_Object> record = MIX_Object::Make(type);
        const char* name = type == kTypeCamera     ? "Camera01"
                           : type == kTypeUniLight ? "Omni01"
                           : type == kTypeMesh     ? "Box01"
                                                   : nullptr;
        if (record && name)
            list.m_ObjPtrArr.push_back(std::make_unique<MIX_ObjectEntry>(std::move(record), name));
        FileMapStream* s = DataStream();
        if (!s)
            return 1;
        s->Seek(kAnswerOffset, 0);
        list.WriteTo(*s);
        s->Seek(0, 0);
        return 0;
    }
    int OnGetObjectAnim(FileMapStream& s) override
    {
        MIX_ObjectEntry request;
        if (!request.ExtractFrom(s) || !request.m_Object || !request.m_Name)
            return 1;
        const MIX_Object& asked = *request.m_Object;
        std::printf("anim %s %d %d\n", request.m_Name.get(), asked.m_FirstFrame, asked.m_LastFrame);
        MIX_ObjectList list;
        for (int f = asked.m_FirstFrame; f <= asked.m_LastFrame && f - asked.m_FirstFrame < 1000;
             ++f)
        {
            std::unique_ptr<MIX_Object> r = asked.Clone();
            r->m_FirstFrame = r->m_LastFrame = f;
            if (auto* light = dynamic_cast<MIX_UniLight*>(r.get()))
            {
                light->m_Position = Vector3D(f, 0, 10);
                light->m_Direction = Vector3D(0, 0, -1);
                light->m_Color = Vector3D(1, 1, 1);
            }
            else if (auto* camera = dynamic_cast<MIX_Camera*>(r.get()))
            {
                camera->m_Eye = Vector3D(f, -10, 2);
                camera->m_Direction = Vector3D(0, 1, 0);
                camera->m_Up = Vector3D(0, 0, 1);
                camera->m_FOV = 0.8f;
            }
            else if (auto* mesh = dynamic_cast<MIX_Mesh*>(r.get()))
            {
                mesh->m_Point2 = Vector3D(1, 1, 1);
                mesh->m_Matrix[0] = Vector3D(1, 0, 0);
                mesh->m_Matrix[1] = Vector3D(0, 1, 0);
                mesh->m_Matrix[2] = Vector3D(0, 0, 1);
                mesh->m_Matrix[3] = Vector3D(f, 0, 0);
            }
            list.m_ObjPtrArr.push_back(
                std::make_unique<MIX_ObjectEntry>(std::move(r), request.m_Name.get()));
        }
        auto frames = std::make_unique<FileMapStream>(nullptr, FileMapStream::CreateShared,
                                                      kDataExchangeSize, kAnimStreamName);
        if (frames->Create() != FileMapStream::NoError || !list.WriteTo(*frames))
            return 1;
        KeepAnimStream(std::move(frames));
        s.Seek(kAnswerOffset, 0);
        s.WriteInt32(std::int32_t(kDataExchangeSize));
        s.WriteString(kAnimStreamName);
        return 0;
    }
    int OnBeforeRender(FileMapStream& s) override
    {
        MXC_RenderData data;
        if (!data.ExtractFrom(s))
            return 1;
        if (data.m_MapFormat == MXC_RenderData::kABufferFormat)
            return AskForLines(data, s);
        ZBuffer_Info info;
        if (!info.ExtractFrom(s))
            return 1;
        std::printf("render %d %d\n", info.m_Info.m_Width, info.m_Info.m_Height);
        bool composed = false;
        {
            ZBF_ImageStream image(info.m_Info, FileMapStream::OpenShared);
            composed = image.Create() == 0 && ComposeInto(image);
        }
        AfterRender(composed ? 0 : 1);
        return 0;
    }
    void OnExportLight(FileMapStream& s) override
    {
        std::int32_t size = 0;
        MIX_UniLight light;
        CString mapping, name;
        if (s.ReadInt32(size) && light.ExtractFrom(s) && s.ReadString(mapping) &&
            s.ReadString(name))
            std::printf("light %s %d\n", name ? name.get() : "", size);
    }
    void OnCancelConnection() override
    {
        MRV_Interface::OnCancelConnection();
        PostQuitMessage(0);
    }
    void OnSetABufferLine(FileMapStream&) override
    {
        std::int32_t n = -1;
        m_Lines->Seek(0, 0);
        m_Lines->ReadInt32(n);
        std::printf("line %d %d\n", m_Rows[m_Next], n);
        // The application waits for this handler: the rest goes on after it.
        PostThreadMessageA(GetCurrentThreadId(), kContinue, 0, 0);
    }
    /// The next line, or the answer after the last.
    void Continue()
    {
        if (++m_Next < m_Rows.size())
            AskLine();
        else
            Compose();
    }
    static constexpr UINT kContinue = WM_APP + 1;

private:
    /// The lines of an A-buffer request are asked one at a time.
    int AskForLines(const MXC_RenderData& data, FileMapStream& s)
    {
        ABuffer_Info info;
        if (!info.ExtractFrom(s) || data.m_ABufferLineSize <= 4)
            return 1;
        std::printf("abuffer %d %d %d\n", info.m_Info.m_Width, info.m_Info.m_Height,
                    info.m_Info.m_ExtraBlockSize);
        m_Data = data;
        m_Lines = std::make_unique<FileMapStream>(nullptr, FileMapStream::CreateShared,
                                                  std::uint32_t(data.m_ABufferLineSize),
                                                  kABufferLineStreamName);
        if (m_Lines->Create() != FileMapStream::NoError)
            return 1;
        m_Rows = {0, data.m_Height - 1, data.m_Height};
        m_Next = 0;
        AskLine();
        return 0;
    }
    void AskLine()
    {
        m_Lines->Seek(0, 0);
        m_Lines->WriteInt32(0);
        Post(MIX_GET_ABUFFER_LINE, LPARAM(m_Rows[m_Next]));
    }
    /// Its object at depth 1 from the view plane in every second column;
    /// the rest empty. Written as 3ds Max's plug-in writes it: the file
    /// header only, its camera's depths, negative before the eye, and
    /// -1e30 where nothing was rendered.
    void Compose()
    {
        Image_Info described;
        described.m_Width = m_Data.m_Width;
        described.m_Height = m_Data.m_Height;
        described.m_MappingName = CopyOf(kExchangeStreamName);
        const float d = float((m_Data.m_ViewPlaneCentre - m_Data.m_Eye).length());
        bool written = false;
        {
            ZBF_ImageStream image(described, FileMapStream::CreateShared);
            written = image.Create() == 0 && image.WriteFileHeader();
            for (int y = 0; written && y < image.Height(); ++y)
                for (int x = 0; written && x < image.Width(); ++x)
                {
                    const ZBF_Pixel mine = x % 2 ? ZBF_Pixel{-(1.0f + d), 255, 0, 0, 0}
                                                 : ZBF_Pixel{-1.0e30f, 0, 0, 0, 255};
                    written = image.SeekToPixel(x, y) && image.WriteRecord(mine);
                }
            AfterRender(written ? 0 : 1);
        }
        m_Lines.reset();
    }

    MXC_RenderData m_Data;
    std::unique_ptr<FileMapStream> m_Lines;
    std::vector<int> m_Rows;
    std::size_t m_Next = 0;
};

/// The plug-in's end asking the application to render for it.
class Asker : public Host
{
public:
    void OnAfterRender(FileMapStream& s) override
    {
        std::int32_t result = -1;
        s.ReadInt32(result);
        std::printf("after %d\n", result);
        std::fflush(stdout);
        answered = true;
    }
    bool answered = false;
};

/// Waits for the application's answer, running this end's messages, no
/// longer than the link's deadline.
bool AwaitAnswer(Asker& host)
{
    constexpr DWORD kSlice = 50;
    host.answered = false;
    for (DWORD waited = 0; !host.answered && waited < host.Deadline(); waited += kSlice)
    {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kSlice, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    return host.answered;
}

int Ask(int width, int height, const char* file)
{
    Asker host;
    if (!host.CreateLinkWindow() || host.Connect() != 0 ||
        !host.PrepareDataExchange(kDataExchangeName))
        return Refused("no application to ask");
    host.SendOK();
    MXC_RenderData data;
    data.m_Width = width;
    data.m_Height = height;
    data.m_Eye = Vector3D(0, -100, 0);
    data.m_ViewPlaneCentre = Vector3D(0, -99, 0);
    data.m_ViewDirection = Vector3D(0, 1, 0);
    data.m_Up = Vector3D(0, 0, 1);
    data.m_PlaneWidth = 1.0f;
    data.m_PlaneHeight = 0.75f;
    ZBuffer_Info info;
    info.m_Info.m_Width = width;
    info.m_Info.m_Height = height;
    info.m_Info.m_MappingName = CopyOf("MrvMaxHostRender");
    ZBF_ImageStream image(info.m_Info, FileMapStream::CreateShared);
    if (image.Create() != 0 || !image.WriteFileHeader() || !image.WriteInfoHeader())
        return Refused("the image cannot be made");
    if (!host.BeforeRender(data, &info) || !AwaitAnswer(host))
        return Refused("no answer");
    FILE* out = std::fopen(file, "wb");
    if (!out)
        return Refused("the file cannot be written");
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            ZBF_Pixel p;
            if (!image.SeekToPixel(x, y) || !image.ReadRecord(p))
                break;
            std::fwrite(&p.depth, 4, 1, out);
            const unsigned char rgbt[4] = {p.red, p.green, p.blue, p.transparency};
            std::fwrite(rgbt, 1, 4, out);
        }
    std::fclose(out);
    info.m_Info.m_MappingName = CopyOf("MrvMaxMissing");
    if (!host.BeforeRender(data, &info) || !AwaitAnswer(host))
        return Refused("no answer");
    host.CancelConnection();
    return 0;
}

int Serve()
{
    Server host;
    if (!host.CreateLinkWindow())
        return Refused("the link window cannot be made");
    const int connected = host.Connect();
    std::printf("connect %d\n", connected);
    std::fflush(stdout);
    if (connected != 0)
        return 0;
    if (!host.PrepareDataExchange(kDataExchangeName))
        return Refused("the data exchange was not opened");
    host.SendOK();
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
    {
        if (!msg.hwnd && msg.message == Server::kContinue)
            host.Continue();
        else
            DispatchMessageA(&msg);
        std::fflush(stdout);
    }
    std::printf("done\n");
    return 0;
}

/// Asks for a list of a type and prints it; the entries stay in `list`.
void PrintList(Host& host, int type, MIX_ObjectList& list)
{
    const bool asked = host.GetObjectList(type);
    std::printf("list %X %d", unsigned(type), asked ? 0 : 1);
    host.DataStream()->Seek(kAnswerOffset, 0);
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
    if (command == "serve" && argc == 2)
        return Serve();
    if (command == "ask" && argc == 5)
        return Ask(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    std::fprintf(stderr, "usage: standin_max link|anim|compose|list|damage|serve|ask ...\n");
    return 2;
}
