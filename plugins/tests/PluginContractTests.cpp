// What every plug-in of the program folder promises, checked over all of
// them: it loads, built against this version of the libraries; each class
// it registers is made by name, and a record is written, read back and
// written again to the same bytes, and a fuzz target reads the records of
// the plug-in's classes; each picture codec reads back through a
// file the picture it wrote, within the loss it states, and refuses that
// file cut in half, saying why. The living examples of the map's kinds
// (plugins/tests/examples/) keep the same contract from the test folder,
// never from the program folder, and each does the work of its kind.
#include "app/commands/tests/CommandTestScene.h"
#include "app/controls/TablePages.h"
#include "app/editor/GEditorHandler.h"
#include "app/external/MenuBasedClasses.h"
#include "base/CLog.h"
#include "base/GException.h"
#include "base/GObject.h"
#include "base/GRTTIObject.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/application/GWinApp.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "platform/loadcheck.h"
#include "platform/module.h"
#include "platform/program/TestSupport.h"
#include "render/GRenderer.h"
#include "render/GRenderingFilter.h"
#include "render/SurfaceParameters.h"
#include "render/Z_Buffer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/shaders/Shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr DWORD kLoadCheckMs = 120000;

/// Classes whose record does not come back as it was written, and why.
const std::map<std::string, std::string> kNoRoundTrip = {
    {"DirArrow", "a waterfall's arrow is made again by its waterfall and never stored"},
    {"Camera_for_Panorama", "a face camera is read only inside its panorama's record"},
    {"LandscapeErosion", "the obsolete erosion is read from old projects and not stored again"},
    {"Streamcourse", "an old river's record is read from old projects, turned into shores at "
                     "idle time and not stored again"},
    {"TrackSkeleton", "a trajectory line is made by the trajectory editor and never stored"},
    {"BrokenLineOnMesh", "a line on a mesh is stored with its area, and a record without one is "
                         "refused"},
    // Found by this test and not mended yet.
    {"RTLSystem::RenderingTimeLSystem",
     "a new plant's box is the unit box, and reading makes it again from the cells: "
     "without any, the empty box"},
    {"Ziva", "a new rain keeps the z scale 1 in its matrix, and reading applies the rain's rule "
             "that raises it to the longer side"},
};

/// Codecs whose pictures come back changed: the largest change of a colour
/// channel, and why.
struct Loss
{
    int channel;
    const char* reason;
};
const std::map<std::string, Loss> kCodecLoss = {
    {"JPGReaderWriter", {16, "JPEG keeps a picture's frequencies, not its pixels"}},
};

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

/// The plug-in files of a folder, by the masks the program loads.
std::vector<std::string> PluginsIn(const std::string& folder)
{
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() &&
            (extension == ".mxm" || extension == ".mxi" || extension == ".abe"))
            files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

/// The plug-in files of the program folder.
std::vector<std::string> ProgramPlugins()
{
    return PluginsIn(MRV_BIN_DIR);
}

/// The paths of the plug-in files of the program folder.
std::vector<std::string> ProgramPluginPaths()
{
    std::vector<std::string> paths;
    for (const std::string& file : ProgramPlugins())
        paths.push_back(std::string(MRV_BIN_DIR) + "/" + file);
    return paths;
}

/// The paths of the living examples, in the test folder.
std::vector<std::string> ExamplePluginPaths()
{
    std::vector<std::string> paths;
    for (const std::string& file : Split(MRV_EXAMPLE_PLUGIN_FILES, ','))
        paths.push_back(std::string(MRV_EXAMPLES_DIR) + "/" + file);
    return paths;
}

/// Plug-ins loaded as the program loads them: the program folder's, and
/// the living examples.
class LoadedPlugins
{
public:
    explicit LoadedPlugins(const std::vector<std::string>& paths)
    {
        // Tried apart first, as the program does: many at once.
        std::vector<std::future<std::string>> trials;
        for (const std::string& path : paths)
            trials.push_back(
                std::async(std::launch::async,
                           [path]()
                           {
                               const std::string file = fs::path(path).filename().string();
                               char answer[512] = {0};
                               if (!MrvTryLoadLibraryApart(path.c_str(), MRV_PLUGIN_VERSION_SYMBOL,
                                                           kLoadCheckMs, answer, sizeof answer))
                                   return file + ": does not load: " + answer;
                               if (std::string(answer) != GWinApp::library_version())
                                   return file + ": built against version \"" + answer +
                                          "\", not \"" + GWinApp::library_version() + "\"";
                               return std::string();
                           }));
        for (size_t i = 0; i < paths.size(); ++i)
        {
            const std::string file = fs::path(paths[i]).filename().string();
            const std::string refusal = trials[i].get();
            if (!refusal.empty())
            {
                failures.push_back(refusal);
                continue;
            }
            HMODULE module = LoadLibraryA(paths[i].c_str());
            if (!module)
            {
                failures.push_back(file + ": " + MrvGetLoadError());
                continue;
            }
            modules.emplace_back(file, module);
        }
    }
    ~LoadedPlugins()
    {
        for (auto it = modules.rbegin(); it != modules.rend(); ++it)
            FreeLibrary(it->second);
    }
    LoadedPlugins(const LoadedPlugins&) = delete;
    LoadedPlugins& operator=(const LoadedPlugins&) = delete;

    /// The plug-in file a module was loaded from, or empty.
    std::string fileOf(HINSTANCE module) const
    {
        for (const auto& loaded : modules)
            if (loaded.second == module)
                return loaded.first;
        return std::string();
    }
    /// The real classes (no aliases) that the plug-ins register, with their
    /// plug-in file, in the order of registration.
    std::vector<std::pair<const GMetaClass*, std::string>> classes() const
    {
        struct Visit
        {
            const LoadedPlugins* self;
            std::vector<std::pair<const GMetaClass*, std::string>> found;
        } visit{this, {}};
        GMetaClass::ForEach(
            [](const GMetaClass& meta, void* data)
            {
                Visit& v = *static_cast<Visit*>(data);
                const std::string file = v.self->fileOf(meta.getModule());
                if (!meta.isAlias() && !file.empty())
                    v.found.emplace_back(&meta, file);
            },
            &visit);
        return visit.found;
    }

    std::vector<std::pair<std::string, HMODULE>> modules;
    std::vector<std::string> failures;
};

std::string RecordOf(const GStreamable* object)
{
    ompstream os;
    os.writeStreamablePointer(object, true);
    return std::string(os.buffer(), size_t(os.length()));
}

/// Why the record of a new object of the class does not come back the same
/// (empty when it does).
std::string RoundTripFault(const GStreamable& object)
{
    try
    {
        const std::string first = RecordOf(&object);
        GSUSInfo::InputScale(GSUSInfo::Scale());
        impstream is(first.data(), long(first.size()));
        GOwned<GStreamable> back(is.readPointer());
        if (!back)
            return "its record reads back as nothing";
        if (back->getMetaClass() != object.getMetaClass())
            return std::string("its record reads back as a ") + back->getMetaClass()->getName();
        if (is.tellg() != long(first.size()))
            return "its record reads back short of its end";
        if (RecordOf(back.get()) != first)
            return "the copy read back writes another record";
        return std::string();
    }
    catch (const GException& e)
    {
        return std::string("its record does not read back: ") + e.what();
    }
}

/// A picture of smooth gradients with a few sharp edges.
PixelMap TestPicture()
{
    constexpr int kWidth = 48, kHeight = 32;
    PixelMap picture(kWidth, kHeight, AbstractImage::RGB, nullptr);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture.set_pixel(x, y,
                              RGB_Color(static_cast<unsigned char>(x * 5),
                                        static_cast<unsigned char>(y * 7),
                                        static_cast<unsigned char>(x < kWidth / 2 ? 40 : 200)));
    return picture;
}

int LargestChange(const PixelMap& a, const PixelMap& b)
{
    int largest = 0;
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x)
        {
            const RGB_Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
            largest = std::max({largest, std::abs(p.red - q.red), std::abs(p.green - q.green),
                                std::abs(p.blue - q.blue)});
        }
    return largest;
}

/// What a codec read from a file: false when it refused it, with the
/// reason it gave: its exception's, or what it wrote to the program's log.
struct Reading
{
    bool read = false;
    bool thrown = false;
    std::string reason;
};

Reading ReadFile(AbstractImageReaderWriter& codec, const std::string& path, PixelMap& picture)
{
    const std::string log = path + ".log";
    CLog::setPath(log.c_str());
    CLog::setEnabled(true);
    Reading reading;
    try
    {
        ifpstream is(path.c_str(), IO_Read | IO_MustExist);
        reading.read = codec.read_image(is, picture);
    }
    catch (const GException& e)
    {
        reading.thrown = true;
        reading.reason = e.what();
    }
    CLog::setEnabled(false);
    CLog::close();
    CLog::setPath("");
    if (reading.reason.empty())
    {
        std::ifstream in(log);
        std::getline(in, reading.reason);
    }
    return reading;
}

/// Why a codec fails its round trip through a file (empty when it keeps it).
std::string CodecFault(AbstractImageReaderWriter& codec, const std::string& folder)
{
    ImageFileFilter filter;
    codec.file_name_filter(filter);
    std::string extension = filter.get_default_extension().c_str();
    extension =
        extension.substr(extension.find('.') == std::string::npos ? 0 : extension.find('.'));
    const std::string name = codec.getMetaClass()->getName();
    const std::string path = folder + "/" + name + extension;
    const PixelMap written = TestPicture();
    {
        ofpstream os(path.c_str(), IO_Write | IO_Create);
        if (!codec.write_image(os, written))
            return "it does not write the picture";
    }
    PixelMap read(0, 0, AbstractImage::RGB, nullptr);
    const Reading whole = ReadFile(codec, path, read);
    if (!whole.read)
        return "it does not read the picture it wrote " + whole.reason;
    if (read.get_width() != written.get_width() || read.get_height() != written.get_height())
        return "the picture comes back " + std::to_string(read.get_width()) + " x " +
               std::to_string(read.get_height());
    const auto loss = kCodecLoss.find(name);
    const int allowed = loss == kCodecLoss.end() ? 0 : loss->second.channel;
    const int change = LargestChange(written, read);
    if (change > allowed)
        return "a colour channel comes back changed by " + std::to_string(change) +
               ", not at most " + std::to_string(allowed);

    const std::string cutPath = folder + "/" + name + ".cut" + extension;
    {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        std::ofstream out(cutPath, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size() / 2));
    }
    PixelMap cut(0, 0, AbstractImage::RGB, nullptr);
    const Reading half = ReadFile(codec, cutPath, cut);
    if (half.read)
        return "it takes the file cut in half";
    if (half.reason.empty())
        return "it refuses the file cut in half without saying why";
    return std::string();
}

/// The plug-ins of the program folder: each target's file name.
std::map<std::string, std::string> ProgramPluginFiles()
{
    std::map<std::string, std::string> files;
    for (const std::string& pair : Split(MRV_PROGRAM_PLUGIN_TARGETS, ','))
    {
        const size_t equals = pair.find('=');
        if (equals != std::string::npos)
            files[pair.substr(0, equals)] = pair.substr(equals + 1);
    }
    return files;
}

/// The calls of a CMake file: each command's name and its arguments,
/// comments and quotes left out.
std::vector<std::vector<std::string>> CMakeCalls(const std::string& text)
{
    std::vector<std::vector<std::string>> calls;
    std::vector<std::string> words;
    std::string word;
    int depth = 0;
    bool quoted = false, comment = false;
    const auto end_word = [&]
    {
        if (!word.empty())
            words.push_back(std::exchange(word, std::string()));
    };
    for (char c : text)
    {
        if (comment)
        {
            comment = c != '\n';
            continue;
        }
        if (quoted)
        {
            if (c == '"')
                quoted = false;
            else
                word += c;
            continue;
        }
        if (c == '#')
            comment = true;
        else if (c == '"')
            quoted = true;
        else if (c == '(' && depth++ == 0)
        {
            end_word();
            if (!words.empty())
                words = {words.back()};
        }
        else if (c == ')' && depth > 0 && --depth == 0)
        {
            end_word();
            calls.push_back(std::exchange(words, {}));
        }
        else if (std::isspace(static_cast<unsigned char>(c)))
            end_word();
        else
            word += c;
    }
    return calls;
}

/// The plug-in targets whose class records a fuzz target reads, as the
/// fuzz targets' declarations in the source name them: the plug-in of
/// mrv_plugin_record_fuzzer, the plug-ins of mrv_plugins_record_fuzzer and
/// the RECORDS of mrv_fuzzer and mrv_plugin_fuzzer.
std::set<std::string> RecordFuzzedPlugins(const fs::path& root)
{
    const std::set<std::string> keywords = {"SOURCES", "DEPS", "PLUGINS", "DEFINES", "RECORDS"};
    std::set<std::string> fuzzed;
    for (const char* folder : {"plugins", "fuzz"})
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
        {
            if (entry.path().filename() != "CMakeLists.txt")
                continue;
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            for (const std::vector<std::string>& call : CMakeCalls(text))
            {
                const std::string& name = call[0];
                if (name == "mrv_plugin_record_fuzzer" && call.size() > 1)
                    fuzzed.insert(call[1]);
                else if (name == "mrv_plugins_record_fuzzer")
                    fuzzed.insert(call.begin() + std::min<size_t>(2, call.size()), call.end());
                else if (name == "mrv_fuzzer" || name == "mrv_plugin_fuzzer")
                {
                    bool records = false;
                    for (const std::string& word : call)
                    {
                        if (keywords.count(word))
                            records = word == "RECORDS";
                        else if (records)
                            fuzzed.insert(word);
                    }
                }
            }
        }
    return fuzzed;
}

/// The command tests' application scene, in which the classes are made.
struct ContractScene : commandtest::SceneFixture
{
    void TestBody() override {}
};
} // namespace

TEST(PluginContract, EveryPluginLoadsMakesItsClassesAndKeepsItsRecordsAndPictures)
{
    // Unloaded last, after the scene that may hold their objects.
    std::vector<std::string> paths = ProgramPluginPaths();
    const std::vector<std::string> examplePaths = ExamplePluginPaths();
    paths.insert(paths.end(), examplePaths.begin(), examplePaths.end());
    LoadedPlugins plugins(paths);
    ContractScene scene;
    for (const std::string& failure : plugins.failures)
        ADD_FAILURE() << failure;
    // Every plug-in the build makes is there.
    const std::vector<std::string> present = ProgramPlugins();
    const std::map<std::string, std::string> files = ProgramPluginFiles();
    ASSERT_FALSE(files.empty());
    for (const auto& [target, file] : files)
        EXPECT_TRUE(std::find(present.begin(), present.end(), file) != present.end())
            << file << " is not in the program folder";
    // The examples are built, and never where the program looks for modules.
    const std::vector<std::string> examples = Split(MRV_EXAMPLE_PLUGIN_FILES, ',');
    for (const std::string& example : examples)
    {
        EXPECT_TRUE(fs::exists(std::string(MRV_EXAMPLES_DIR) + "/" + example)) << example;
        EXPECT_TRUE(std::find(present.begin(), present.end(), example) == present.end())
            << example << " is in the program folder";
    }
    EXPECT_NE(fs::canonical(MRV_EXAMPLES_DIR), fs::canonical(MRV_BIN_DIR));

    // A plug-in whose classes write records has a fuzz target reading them,
    // as the source declares the fuzz targets (in every build).
    std::set<std::string> fuzzed;
    for (const std::string& target : RecordFuzzedPlugins(MRV_SOURCE_ROOT))
        if (const auto found = files.find(target); found != files.end())
            fuzzed.insert(found->second);
    EXPECT_FALSE(fuzzed.empty()) << "the fuzz targets' declarations were not read";
    std::map<std::string, std::string> unfuzzed;

    mrvtest::ScratchFolder folder("mrv-contract-");
    std::set<std::string> excused;
    int records = 0, codecs = 0;
    for (const auto& [meta, file] : plugins.classes())
    {
        const std::string name = meta->getName();
        if (!meta->getBuilder())
            continue; // abstract: nothing to make
        SCOPED_TRACE(file + ": " + name);
        GRTTIObject* made = GMetaClass::BuildByName(name.c_str());
        ASSERT_NE(made, nullptr) << "not made by name";
        if (made->getMetaClass() != meta &&
            &made->getMetaClass()->getTypeInfo() == &meta->getTypeInfo())
        {
            // An older name that builds its class with a setting of its
            // own (a light's kind): the class is checked under its name.
            made->getMetaClass()->destroyObject(made);
            continue;
        }
        EXPECT_EQ(made->getMetaClass(), meta);
        if (auto* codec = g_cast<AbstractImageReaderWriter>(made))
        {
            if (codec->can_read() && codec->can_write())
            {
                ++codecs;
                const std::string fault = CodecFault(*codec, folder.path());
                EXPECT_EQ(fault, "") << "codec " << name;
            }
        }
        if (const auto* record = g_cast<GStreamable>(made))
        {
            // The examples never read outside bytes: they are never installed.
            if (!fuzzed.count(file) &&
                std::find(examples.begin(), examples.end(), file) == examples.end())
                unfuzzed.emplace(file, name);
            const std::string fault = RoundTripFault(*record);
            const auto reason = kNoRoundTrip.find(name);
            if (reason != kNoRoundTrip.end())
            {
                excused.insert(name);
                EXPECT_NE(fault, "") << "keeps its record, though listed: " << reason->second;
            }
            else
            {
                ++records;
                EXPECT_EQ(fault, "") << "record of " << name;
            }
        }
        meta->destroyObject(made);
    }
    for (const auto& [file, name] : unfuzzed)
        ADD_FAILURE() << file << " registers classes with records (" << name
                      << ") that no fuzz target reads (mrv_plugin_record_fuzzer, "
                         "mrv_plugins_record_fuzzer, or RECORDS of mrv_plugin_fuzzer)";
    EXPECT_EQ(excused.size(), kNoRoundTrip.size()) << "a listed class is registered no more";
    EXPECT_GT(records, 0);
    EXPECT_GT(codecs, 0);
}

namespace
{
/// Destroys an object through its meta-class, as it was made.
struct ByItsClass
{
    void operator()(GRTTIObject* object) const { object->getMetaClass()->destroyObject(object); }
};
template <class T> using Made = std::unique_ptr<T, ByItsClass>;

/// A new object of a class by its name, seen as T (null when it is none).
template <class T> Made<T> Make(const char* className)
{
    GRTTIObject* made = GMetaClass::BuildByName(className);
    T* object = g_cast<T>(made);
    if (!object && made)
        made->getMetaClass()->destroyObject(made);
    return Made<T>(object);
}

/// The table side of the handler registered for an object's class: the
/// class registered and the handler made, its page's one field of `kind`,
/// the dialog of that page in the object's module; null when any is not.
PageTableBinder* OneFieldTableOf(const GObject& object, const char* handlerName,
                                 PageField::Kind kind, std::unique_ptr<GEditorHandler>& handler)
{
    const GMetaClass* served = GEditorHandler::Registrations().select(object.getMetaClass());
    EXPECT_NE(served, nullptr) << "no node registered for " << object.getMetaClass()->getName();
    if (!served)
        return nullptr;
    EXPECT_STREQ(served->getName(), handlerName);
    handler.reset(GEditorHandler::CreateEditorHandlerFor(&object));
    auto* binder = dynamic_cast<PageTableBinder*>(handler.get());
    EXPECT_NE(binder, nullptr) << handlerName << " has no table page";
    if (!binder)
        return nullptr;
    const PageTable& table = binder->page_table();
    EXPECT_EQ(table.fields.size(), 1u) << table.name;
    EXPECT_EQ(binder->bindings().size(), 1u) << table.name;
    if (table.fields.size() != 1 || binder->bindings().size() != 1 || !table.module)
        return nullptr;
    EXPECT_EQ(table.fields[0].kind, kind) << table.name;
    EXPECT_NE(FindResourceA(*table.module, MAKEINTRESOURCE(table.dialogId), RT_DIALOG), nullptr)
        << table.name << ": its dialog " << table.dialogId << " is not in its module";
    return binder;
}
} // namespace

TEST(PluginContract, EachKindsLivingExampleDoesItsKindsWork)
{
    LoadedPlugins plugins(ExamplePluginPaths());
    ContractScene scene;
    for (const std::string& failure : plugins.failures)
        ADD_FAILURE() << failure;
    ASSERT_EQ(plugins.modules.size(), Split(MRV_EXAMPLE_PLUGIN_FILES, ',').size());
    mrvtest::ScratchFolder folder("mrv-examples-");

    // The one-format exporter writes a line for each object, in order.
    {
        Made<G3D_Exporter> exporter = Make<G3D_Exporter>("ExampleObjectListExporter");
        ASSERT_TRUE(exporter);
        GString filter;
        exporter->file_filter(filter);
        EXPECT_STREQ(filter.c_str(), "Object list...|Object list (*.txt)|*.txt");
        Made<G3D_Object> first = Make<G3D_Object>("Point3D"), second = Make<G3D_Object>("Box3D");
        ASSERT_TRUE(first && second);
        first->set_label("well");
        second->set_label("shed");
        G3D_Object_List objects;
        objects.insert(first.get());
        objects.insert(second.get());
        const std::string path = folder.path() + "/objects.txt";
        exporter->export_objects_list(path.c_str(), objects);
        std::ifstream in(path);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "well\tPoint3D\nshed\tBox3D\n");
    }

    // The one-slider shader, set through its node's slider, scales a
    // sample's colour and keeps it within the unit.
    {
        Made<Shader> shader = Make<Shader>("ExampleBrightnessShader");
        ASSERT_TRUE(shader);
        std::unique_ptr<GEditorHandler> node;
        PageTableBinder* table =
            OneFieldTableOf(*shader, "ExampleBrightnessNode", PageField::Slider, node);
        ASSERT_NE(table, nullptr);
        const PageBinding& slider = table->bindings()[0];
        slider.set(*shader, 0.5);
        EXPECT_DOUBLE_EQ(slider.get(*shader), 0.5);
        ASSERT_NE(slider.track(*shader), nullptr);
        SurfaceLocalParameters sample;
        sample.output.color = GFColor(0.8f, 0.4f, 0.2f);
        GRenderer renderer;
        ASSERT_TRUE(shader->doit(sample, renderer));
        EXPECT_FLOAT_EQ(sample.output.color.red, 0.4f);
        EXPECT_FLOAT_EQ(sample.output.color.green, 0.2f);
        EXPECT_FLOAT_EQ(sample.output.color.blue, 0.1f);
        slider.set(*shader, 2.0);
        sample.output.color = GFColor(0.8f, 0.4f, 0.2f);
        shader->doit(sample, renderer);
        EXPECT_FLOAT_EQ(sample.output.color.red, 1.0f);
        EXPECT_FLOAT_EQ(sample.output.color.green, 0.8f);
    }

    // The post filter, set through its editor's number, darkens every pixel
    // of a finished picture by that share.
    {
        Made<GRenderingFilter> filter = Make<GRenderingFilter>("ExampleDarkenFilter");
        ASSERT_TRUE(filter);
        std::unique_ptr<GEditorHandler> editor;
        PageTableBinder* table =
            OneFieldTableOf(*filter, "ExampleDarkenEditor", PageField::Number, editor);
        ASSERT_NE(table, nullptr);
        table->bindings()[0].set(*filter, 0.5);
        constexpr int kSide = 4;
        Z_Buffer picture(kSide, kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                picture.set_pixel(x, y, RGB_Color(200, static_cast<unsigned char>(40 * x), 10));
        filter->postprocess(picture, RFilterInfo{});
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                const RGB_Color c = picture.get_pixel(x, y);
                EXPECT_EQ(int(c.red), 100) << x << ", " << y;
                EXPECT_EQ(int(c.green), 20 * x) << x << ", " << y;
                EXPECT_EQ(int(c.blue), 5) << x << ", " << y;
            }
    }
}
