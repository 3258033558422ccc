// The VSQ exporter in the stand-in 3ds Max: its four builds in maxsim's
// Export command, the example scene's exact file, the question and the
// failures, what goes into a file and what does not, the camera's roll and
// lens, the numbers against glibc's printf, and the application's own VSQ
// reader reading the files back. Every file written passes the strict
// checker vsq_check.py.
#include "hostsdk/max/src/MaxHost.h"

#include "platform/controls.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// 45 degrees. The lens number in a file is 2400 divided by the field of view in degrees, so this
// angle gives 2400 / 45, which in single precision prints as 53.333332.
constexpr float kQuarterPi = 0.785398163397448f;
constexpr TimeValue kFrame = kTicksPerFrame;

/// The lines of a text whose lines end with CR LF (false when one does not).
bool CrLfLines(const std::string& text, std::vector<std::string>& lines)
{
    // The list is emptied first because callers pass the same vector for one file after another.
    // An empty text is accepted and gives no lines.
    lines.clear();
    size_t from = 0;
    while (from < text.size())
    {
        const size_t end = text.find("\r\n", from);
        // Text after the last CR LF means an unfinished line. The lines found before it stay in
        // the list.
        if (end == std::string::npos)
            return false;
        lines.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    return text.find('\n') == std::string::npos || text.find("\r\n") != std::string::npos;
}

/// The words of a record line after its kind and name.
std::vector<std::string> Numbers(const std::string& line)
{
    std::string rest = line;
    const size_t quote = rest.rfind('"');
    // The last quote ends the name, and two characters on, past the quote and the blank, the
    // numbers start. A camera record has no name, so there the cut comes after the first blank.
    rest = quote == std::string::npos ? rest.substr(rest.find(' ') + 1) : rest.substr(quote + 2);
    std::vector<std::string> words;
    std::istringstream in(rest);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

/// The record lines' kinds and names ("camera", "light \"Lamp\"") of the
/// first frame block.
std::vector<std::string> RecordsOfFirstFrame(const std::vector<std::string>& lines)
{
    std::vector<std::string> records;
    for (size_t i = 3; i < lines.size() && !lines[i].empty(); ++i)
    {
        // Taking the name up to its last quote keeps blanks inside it, as in transform "two rows".
        const size_t quote = lines[i].rfind('"');
        records.push_back(quote == std::string::npos ? lines[i].substr(0, lines[i].find(' '))
                                                     : lines[i].substr(0, quote + 1));
    }
    return records;
}

/// A file name for a case.
std::string FileName(std::string what)
{
    // ExpectChecked puts the path into a command line without quotes, so blanks must go, and
    // Export takes a name with a slash for a whole path. The cast is needed because isalnum is
    // undefined for negative char values.
    for (char& c : what)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '-';
    return what + ".vsq";
}

// The expected text of a number: the float widens to double exactly, so %f rounds the
// single-precision value itself. The longest result, near -3.4e38, has 47 characters, so 64 bytes
// hold any float.
std::string Printf(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", double(value));
    return text;
}

/// The strict checker passes the file.
void ExpectChecked(const std::string& path)
{
    std::string output;
    // Starts as a failure, so an exit code that was never filled in cannot pass for success.
    DWORD code = 1;
    ASSERT_TRUE(
        mrvtest::RunProgram(std::string(PYTHON) + " " VSQ_CHECK " " + path, &output, &code));
    EXPECT_EQ(code, 0u) << output;
}

/// A light whose state cannot be told.
class UnknownLight : public GenLight
{
public:
    // Used in the "lights" case, which expects no record for this light and the records of its
    // neighbours unharmed.
    RefResult EvalLightState(TimeValue, Interval&, LightState*) override { return REF_FAIL; }
};

// Shared ground of the exporter tests. Each test starts on a new host; Export runs the exporter,
// keeps the file's text and lines for the test to look at and notes its path in `written`.
// TearDown then passes the noted files to the checker, so a test that calls host->Export directly
// has to add its path itself.
class VsqExport : public ::testing::Test
{
protected:
    void SetUp() override { Fresh(); }
    /// A new 3ds Max with the exporter loaded and the range of frame 0.
    void Fresh()
    {
        // The old host goes first: make_unique would otherwise build the new one while the old
        // still lives, and two would exist at once.
        host.reset();
        host = std::make_unique<maxsim::Host>();
        std::string error;
        // Load also fills `info`, from which the last test takes the exporter's class description.
        ASSERT_TRUE(host->Load(VSQEXPORT_4X, info, error)) << error;
        // One frame keeps the files short. Tests that need more set their own range after this.
        host->SetAnimRange(Interval(0, 0));
    }
    void TearDown() override
    {
        // A file exported several times under one name is listed as often but checked only as it
        // stands at the end, with its last contents.
        for (const std::string& file : written)
            ExpectChecked(file);
    }

    /// Exports the scene into `name` of the scratch folder (or the path
    /// given); the exporter's answer.
    int Export(const std::string& name, bool quiet = true)
    {
        // A name with a slash is used as it is; a plain name lands in the scratch folder.
        path = name.find('/') == std::string::npos ? folder.file(name) : name;
        const int result = host->Export(path, quiet);
        // Nothing is noted when the exporter made no file, or when the path leads to a device.
        if (std::filesystem::is_regular_file(path))
            written.push_back(path);
        // Read back straight away, so `text` and `lines` always belong to the latest Export.
        text = mrvtest::ReadText(path);
        EXPECT_TRUE(CrLfLines(text, lines)) << text;
        return result;
    }

    /// The example scene: a target camera at (0, -100, 0) aimed at the
    /// origin, a white omni light "Lamp" at (0, 0, 100), a mesh "Box" at
    /// (10, 0, 0).
    INode* Camera(const char* name = "Camera", const Point3& at = Point3(0, -100, 0),
                  const Point3& target = Point3(0, 0, 0))
    {
        INode* camera = maxsim::AddCamera(host->Root(), name, at, TARGET_CAMERA_CLASS_ID);
        // The field of view belongs to the camera object, not to its node, hence the evaluation at
        // time 0 and the cast. A test that needs another angle sets it again afterwards.
        static_cast<GenCamera*>(camera->EvalWorldState(0).obj)->SetFOV(0, kQuarterPi);
        // Having the target camera class is not enough to be written: a camera without a target
        // node gets no record.
        maxsim::AddTarget(host->Root(), *camera, target);
        return camera;
    }
    void ExampleScene()
    {
        Camera();
        maxsim::AddLight(host->Root(), "Lamp", OMNI_LIGHT_CLASS_ID, Point3(0, 0, 100));
        maxsim::AddBox(host->Root(), "Box", Point3(10, 0, 0), 10.0f);
    }

    std::unique_ptr<maxsim::Host> host;
    maxsim::PluginInfo info;
    mrvtest::ScratchFolder folder;
    // The button that the next message box gets. Tests change it between exports.
    int answer = IDYES;
    // The lambda reads `answer` through `this` when a box appears, so a later change counts
    // without making a new object. The boxes seen are kept for the tests to inspect.
    mrvtest::MessageBoxAnswer boxes{[this](const mrvtest::MessageBoxSeen&) { return answer; }};
    std::string path, text;
    std::vector<std::string> lines;
    std::vector<std::string> written;
};

TEST_F(VsqExport, TheExampleSceneGivesItsSixLinesAfterAskingWhatToSave)
{
    ExampleScene();
    // Not quiet, because the question is asked only with prompts.
    EXPECT_EQ(Export("example.vsq", false), 1);
    // The camera has position, aim point, roll and lens; the light position and colour; the
    // transform three matrix rows and then the translation. The host's white light of full
    // strength gives 1 for each colour.
    EXPECT_EQ(text, "VERSION 201\r\n"
                    "\r\n"
                    "frame 0\r\n"
                    "camera 0.000000 -100.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "
                    "53.333332\r\n"
                    "light \"Lamp\" 0.000000 0.000000 100.000000 1.000000 1.000000 1.000000\r\n"
                    "transform \"Box\" 1.000000 0.000000 0.000000 0.000000 1.000000 0.000000 "
                    "0.000000 0.000000 1.000000 10.000000 0.000000 0.000000\r\n");
    ASSERT_EQ(boxes.count(), 1u);
    const mrvtest::MessageBoxSeen box = boxes.boxes()[0];
    EXPECT_EQ(box.caption, "VSQ Export");
    EXPECT_EQ(box.text, "Would You like to save animation for all objects(Press 'Yes')\n"
                        "or only selected objects(Press 'No')?");
    // The type word also carries icon and modality bits, so the button set is masked out before it
    // is compared.
    EXPECT_EQ(box.type & MB_TYPEMASK, UINT(MB_YESNOCANCEL));
    EXPECT_NE(box.type & MB_SYSTEMMODAL, 0u);
}

TEST_F(VsqExport, CancelEmptyRangesAndFilesThatCannotBeWrittenAnswerAsTheyShould)
{
    ExampleScene();
    struct Case
    {
        const char* what;
        int answer;
        Interval range;
        std::string file;
        // Export's answer: 1 also for a cancelled export and for an empty range, 0 when the file
        // cannot be opened or written.
        int result;
        // Whether the path exists afterwards. The check follows the link to /dev/full, so the
        // full-device cases count as created although no data is kept.
        bool created;
        /// The error box's text with prompts ("" for none).
        std::string error;
    };
    const std::string missing = folder.file("no-folder/scene.vsq");
    // A range from frame 5 back to frame 2 holds no frame, yet the export succeeds and leaves the
    // version line alone. Cancelling succeeds too but must not leave a file behind.
    const Case cases[] = {
        {"cancel", IDCANCEL, Interval(0, 0), "cancelled.vsq", 1, false, ""},
        {"start after end", IDYES, Interval(5 * kFrame, 2 * kFrame), "empty.vsq", 1, true, ""},
        {"no folder", IDYES, Interval(0, 0), missing, 0, false,
         "Can't open file:\n" + missing + "\nfor export"},
        // A full device takes the first lines and loses them at the close,
        // and a long range while the frames are written.
        {"full, short", IDYES, Interval(0, 0), "full.vsq", 0, true, "Error write to file"},
        {"full, long", IDYES, Interval(0, 200 * kFrame), "full.vsq", 0, true,
         "Error write to file"},
    };
    // A file on a full device.
    std::filesystem::create_symlink("/dev/full", folder.file("full.vsq"));
    for (const Case& c : cases)
        for (bool quiet : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (quiet ? ", quiet" : ""));
            host->SetAnimRange(c.range);
            answer = c.answer;
            // Each run counts its own boxes, so those of the run before must go.
            boxes.clear();
            // Without prompts nothing asks, so nothing can be cancelled.
            if (quiet && c.answer == IDCANCEL)
                continue;
            const bool full = c.file == "full.vsq";
            // The run with prompts comes first and gets a name of its own, so that a file it made
            // cannot satisfy the existence check of the quiet run. The link to the full device and
            // the whole path keep their names, since their place is the point of the case.
            const std::string file =
                (quiet || c.file[0] == '/' || full ? "" : "prompted-") + c.file;
            const std::string at = file[0] == '/' ? file : folder.file(file);
            EXPECT_EQ(host->Export(at, quiet), c.result);
            EXPECT_EQ(std::filesystem::exists(at), c.created);
            std::vector<std::string> seen;
            // Picking boxes by caption leaves the question out, so `seen` holds only error texts.
            for (const mrvtest::MessageBoxSeen& box : boxes.boxes())
                if (box.caption == "VSQ Export Error")
                    seen.push_back(box.text);
            EXPECT_EQ(seen, quiet || c.error.empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{c.error});
            // With prompts the question comes first; without, nothing asks.
            EXPECT_EQ(boxes.count(), quiet ? 0u : 1u + seen.size());
            // The full device keeps nothing to read back. The others must hold exactly the version
            // line, which also shows that both empty-range runs wrote no frame block.
            if (c.created && !full)
            {
                EXPECT_EQ(mrvtest::ReadText(at), "VERSION 201\r\n");
                written.push_back(at);
            }
        }
}

TEST_F(VsqExport, OnlyTargetCamerasWithTargetsOmniAndTargetedSpotLightsAndMeshesAreWritten)
{
    struct Case
    {
        const char* what;
        // Builds the case's nodes in a host that Fresh has just made, so no case sees the nodes of
        // another.
        std::function<void(maxsim::Host&)> scene;
        /// Answer to the question: all or only the selected nodes.
        int answer;
        std::vector<std::string> records;
    };
    // Hands back the target node, because the "selected only" case selects a target by itself.
    auto target = [](maxsim::Host& h, INode* node, const Point3& at)
    { return maxsim::AddTarget(h.Root(), *node, at); };
    const Case cases[] = {
        {"free cameras only",
         [&](maxsim::Host& h)
         {
             // "Aimed" has a target but not the target camera class and is still left out, so the
             // class decides and not the presence of a target.
             maxsim::AddCamera(h.Root(), "Free", Point3(0, -10, 0));
             target(h, maxsim::AddCamera(h.Root(), "Aimed", Point3(0, -10, 0)), Point3());
             maxsim::AddBox(h.Root(), "Box", Point3(), 1);
         },
         IDYES,
         {"transform \"Box\""}},
        {"a target camera without its target, then two with",
         [&](maxsim::Host& h)
         {
             // "Lost" is passed over without ending the search. "First" is then written and
             // "Second" is not, since a frame holds one camera at most.
             maxsim::AddCamera(h.Root(), "Lost", Point3(0, -10, 0), TARGET_CAMERA_CLASS_ID);
             target(h,
                    maxsim::AddCamera(h.Root(), "First", Point3(0, -10, 0), TARGET_CAMERA_CLASS_ID),
                    Point3());
             target(
                 h,
                 maxsim::AddCamera(h.Root(), "Second", Point3(0, -20, 0), TARGET_CAMERA_CLASS_ID),
                 Point3());
         },
         IDYES,
         {"camera"}},
        {"lights",
         [&](maxsim::Host& h)
         {
             // Omni lights are written with or without a target, spotlights only in the targeted
             // class, and directional lights not at all. "Spot" is added before both omni lights
             // but expected after them: the records go by kind first and by the walk's order
             // within a kind.
             maxsim::AddLight(h.Root(), "FreeSpot", FSPOT_LIGHT_CLASS_ID, Point3(1, 0, 0));
             target(h, maxsim::AddLight(h.Root(), "Spot", SPOT_LIGHT_CLASS_ID, Point3(2, 0, 0)),
                    Point3());
             maxsim::AddLight(h.Root(), "Dir", DIR_LIGHT_CLASS_ID, Point3(3, 0, 0));
             target(h, maxsim::AddLight(h.Root(), "TDir", TDIR_LIGHT_CLASS_ID, Point3(4, 0, 0)),
                    Point3());
             target(h, maxsim::AddLight(h.Root(), "Aimed", OMNI_LIGHT_CLASS_ID, Point3(5, 0, 0)),
                    Point3());
             maxsim::AddLight(h.Root(), "Omni", OMNI_LIGHT_CLASS_ID, Point3(6, 0, 0));
             h.Root().AddChild("Unknown", std::make_unique<UnknownLight>());
             maxsim::AddHelper(h.Root(), "Helper", Point3(), 1);
         },
         IDYES,
         {"light \"Aimed\"", "light \"Omni\"", "spotlight \"Spot\""}},
        {"names cut to ten bytes, quotes made single, line breaks blank, in the walk's order",
         [&](maxsim::Host& h)
         {
             // Both names shorten to "Twelve cha" and both records stay: equal names are neither
             // merged nor numbered. The child follows its parent directly, before the parent's
             // next sibling.
             INode* parent = maxsim::AddBox(h.Root(), "Twelve chars", Point3(), 1);
             maxsim::AddBox(*parent, "Twelve charm", Point3(), 1);
             maxsim::AddBox(h.Root(), "say \"hi\"", Point3(), 1);
             maxsim::AddBox(h.Root(), "two\nrows", Point3(), 1);
         },
         IDYES,
         {"transform \"Twelve cha\"", "transform \"Twelve cha\"", "transform \"say 'hi'\"",
          "transform \"two rows\""}},
        {"selected only",
         [&](maxsim::Host& h)
         {
             // "Kept" is selected and its target is not, yet it is written with its aim. "Skipped"
             // has only its target selected, which does not bring the camera in.
             INode* kept =
                 maxsim::AddCamera(h.Root(), "Kept", Point3(0, -10, 0), TARGET_CAMERA_CLASS_ID);
             kept->Select(true);
             target(h, kept, Point3());
             INode* skipped =
                 maxsim::AddCamera(h.Root(), "Skipped", Point3(0, -20, 0), TARGET_CAMERA_CLASS_ID);
             target(h, skipped, Point3())->Select(true);
             maxsim::AddBox(h.Root(), "Unselected", Point3(), 1);
             maxsim::AddBox(h.Root(), "Selected", Point3(), 1)->Select(true);
             maxsim::AddLight(h.Root(), "Lamp", OMNI_LIGHT_CLASS_ID, Point3());
         },
         IDNO,
         {"camera", "transform \"Selected\""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Fresh();
        c.scene(*host);
        answer = c.answer;
        // With prompts, so that the question is asked and the case's answer decides which nodes
        // are written.
        ASSERT_EQ(Export(FileName(c.what), false), 1);
        EXPECT_EQ(RecordsOfFirstFrame(lines), c.records);
        // Camera records carry no name, so the position tells which one was written: y is -10 for
        // the expected camera and -20 for the other. Forty characters reach just past the
        // position.
        if (std::string(c.what).find("two with") != std::string::npos)
            EXPECT_EQ(lines.at(3).substr(0, 40), "camera 0.000000 -10.000000 0.000000 0.00");
        if (c.answer == IDNO)
            EXPECT_EQ(lines.at(3).substr(0, 40), "camera 0.000000 -10.000000 0.000000 0.00");
    }
}

TEST_F(VsqExport, TheHostsExportOfTheSelectedNodesWalksThoseAlone)
{
    ExampleScene();
    // The camera is selected without its target. Under the question's "No" such a camera is still
    // written, because there the whole scene is walked; here the host walks the selected nodes
    // only.
    GetCOREInterface()->GetINodeByName("Box")->Select(true);
    GetCOREInterface()->GetINodeByName("Camera")->Select(true);
    path = folder.file("selected.vsq");
    // The third argument asks the host for the selected nodes alone. The fixture's Export does not
    // offer it, so the path is noted by hand below.
    ASSERT_EQ(host->Export(path, true, true), 1);
    written.push_back(path);
    ASSERT_TRUE(CrLfLines(mrvtest::ReadText(path), lines));
    // The camera's target is not walked, so the camera has none.
    EXPECT_EQ(RecordsOfFirstFrame(lines), std::vector<std::string>{"transform \"Box\""});
}

TEST_F(VsqExport, TheRollTurnsWithTheCameraAndIsZeroLookingStraightDown)
{
    struct Case
    {
        const char* what;
        Point3 at, target;
        /// The roll controller's value, radians.
        float roll;
        // Radians. The expected lens follows from it: 1.0 is 57.29578 degrees, and 2400 / 57.29578
        // gives 41.887901.
        float fov;
        std::string rollText, lensText;
    };
    // 0.5235988 radians are 30 degrees, and the file holds them with the sign turned, as -30.
    // Looking straight up or down, the view runs along the Z axis, so no level direction is left
    // to measure a roll from; "straight down" therefore expects 0 in spite of its roll of 0.3.
    const Case cases[] = {
        {"level", Point3(0, -100, 0), Point3(), 0.0f, kQuarterPi, "0.000000", "53.333332"},
        // Turned about its own view, against the right-hand rule about it.
        {"turned", Point3(0, -100, 0), Point3(), 0.5235988f, 1.0f, Printf(-30.0f), "41.887901"},
        {"turned back", Point3(-50, -50, 20), Point3(), -0.5235988f, 0.5f, Printf(30.0f),
         "83.775803"},
        {"straight down", Point3(0, 0, 100), Point3(), 0.3f, kQuarterPi, "0.000000", "53.333332"},
        {"straight up", Point3(0, 0, -100), Point3(), 0.0f, kQuarterPi, "0.000000", "53.333332"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Fresh();
        INode* camera = Camera("Camera", c.at, c.target);
        // Replaces the 45 degrees that Camera has just set.
        static_cast<GenCamera*>(camera->EvalWorldState(0).obj)->SetFOV(0, c.fov);
        // SetValue takes the value through a pointer that is not const, so the case's constant is
        // copied first.
        float roll = c.roll;
        camera->GetTMController()->AddRollController()->SetValue(0, &roll);
        ASSERT_EQ(Export(FileName(c.what)), 1);
        const std::vector<std::string> numbers = Numbers(lines.at(3));
        // Three numbers for the position, three for the aim point, then the roll at index 6 and
        // the lens at index 7.
        ASSERT_EQ(numbers.size(), 8u);
        // Rounded in single precision on the way: within a few of its steps.
        EXPECT_NEAR(std::stod(numbers[6]), std::stod(c.rollText), 2e-5) << lines[3];
        EXPECT_EQ(numbers[7], c.lensText) << lines[3];
    }
}

TEST_F(VsqExport, NumbersAreGlibcsPrintfOfTheSinglePrecisionValueInEveryFrame)
{
    // Values that round to zero on either side, tiny and huge ones, ones
    // that need the rounding to single precision.
    const double values[] = {0.0,     -1e-7,   -4.9e-7, 5e-7,        -5e-7,    0.1,
                             1.0 / 3, -2.5e10, 1e20,    -3e37,       16777217, 123456.789,
                             -5.1e-7, 1e-30,   -1e-30,  999.9999999, 1.5e-6,   -0.0000025};
    INode* box = maxsim::AddBox(host->Root(), "Box", Point3(), 1);
    // Frames -2.5 (rounded half up to -2) to -0.5 (to 0).
    host->SetAnimRange(Interval(-5 * kFrame / 2, -kFrame / 2));
    // With animation on, SetNodeTM sets a key at its time, so the box can stand elsewhere in each
    // frame. It is switched off around each export.
    host->SetAnimate(true);
    // Takes the 18 values three at a time as x, y and z, which makes six exports.
    for (size_t i = 0; i + 2 < std::size(values); i += 3)
    {
        SCOPED_TRACE(i);
        const Point3 p{float(values[i]), float(values[i + 1]), float(values[i + 2])};
        // The factor is 1 at frame -2, 2 at frame -1 and 3 at frame 0. Each frame thus has numbers
        // of its own, and a matrix taken from the wrong frame shows.
        for (TimeValue t : {-2 * kFrame, -kFrame, TimeValue(0)})
            box->SetNodeTM(t, maxsim::At(p * float(1 + t / kFrame + 2)));
        host->SetAnimate(false);
        ASSERT_EQ(Export("numbers.vsq"), 1);
        host->SetAnimate(true);
        // The version line and three blocks of three lines each: empty, frame and transform.
        ASSERT_EQ(lines.size(), 10u);
        for (int frame = -2; frame <= 0; ++frame)
        {
            const size_t at = size_t(1 + 3 * (frame + 2));
            EXPECT_EQ(lines[at], "");
            EXPECT_EQ(lines[at + 1], "frame " + std::to_string(frame));
            const std::vector<std::string> numbers = Numbers(lines[at + 2]);
            ASSERT_EQ(numbers.size(), 12u);
            // The same single-precision product as the one keyed above, since frame + 3 equals
            // that factor. This is why the texts can be compared exactly.
            const Point3 moved = p * float(frame + 3);
            // The translation follows the nine numbers of the matrix rows, at indices 9 to 11.
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(numbers[size_t(9 + k)], Printf(moved[k]));
        }
    }
}

/// What the application's VSQ reader holds of a file: one line a key.
std::vector<std::vector<std::string>> ReadBack(const std::string& path)
{
    std::string output;
    DWORD code = 1;
    EXPECT_TRUE(mrvtest::RunProgram(std::string(VSQ_READ) + " " + path, &output, &code));
    EXPECT_EQ(code, 0u);
    std::vector<std::vector<std::string>> keys;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
    {
        std::vector<std::string> words;
        // The name may hold blanks, so it is cut out between the first and the last quote before
        // the rest is split at blanks.
        const size_t open = line.find('"'), close = line.rfind('"');
        // A key comes out as kind, name, frame and then the numbers. The kind ends one character
        // before the quote, which drops the blank.
        words.push_back(line.substr(0, open - 1));
        words.push_back(line.substr(open + 1, close - open - 1));
        std::istringstream rest(line.substr(close + 1));
        for (std::string w; rest >> w;)
            words.push_back(w);
        keys.push_back(words);
    }
    return keys;
}

TEST_F(VsqExport, TheApplicationsReaderReadsBackTheCameraAndEveryObjectsMatrix)
{
    // Nothing lies on an axis and no two coordinates of a point are equal, so swapped or negated
    // numbers cannot match by chance.
    INode* camera = Camera("Camera", Point3(30, -80, 25), Point3(5, 10, -5));
    float roll = 0.4f;
    camera->GetTMController()->AddRollController()->SetValue(0, &roll);
    static_cast<GenCamera*>(camera->EvalWorldState(0).obj)->SetFOV(0, 0.9f);
    INode* box = maxsim::AddBox(host->Root(), "A long box name", Point3(), 1);
    // Never keyed itself: it moves only through its parent, so its matrices show that the file
    // holds world and not local transforms.
    INode* child = maxsim::AddBox(*box, "Child", Point3(1, 2, 3), 1);
    INode* lamp = maxsim::AddLight(host->Root(), "Lamp", OMNI_LIGHT_CLASS_ID, Point3(1, 2, 30));
    // Three different channels, so that a change in their order would show.
    static_cast<GenLight*>(lamp->EvalWorldState(0).obj)->SetRGBColor(0, Point3(0.25f, 0.5f, 1));
    INode* spot = maxsim::AddLight(host->Root(), "Spot", SPOT_LIGHT_CLASS_ID, Point3(0, 0, 50));
    maxsim::AddTarget(host->Root(), *spot, Point3(10, -4, 0));
    auto* cone = static_cast<GenLight*>(spot->EvalWorldState(0).obj);
    // Both cone angles are exact in single precision and in six decimals, so the file adds no
    // rounding to them.
    cone->SetHotspot(0, 30.5f);
    cone->SetFallsize(0, 40.25f);
    host->SetAnimRange(Interval(0, 2 * kFrame));
    host->SetAnimate(true);
    for (int frame = 0; frame <= 2; ++frame)
    {
        // Turned about Z, scaled unevenly, moved.
        Matrix3 tm;
        // 0.3, 0.6 and 0.9 radians for the three frames. A different scale for each row tells rows
        // from columns when the matrix is read back.
        const float a = 0.3f * float(frame + 1);
        tm.SetRow(0, Point3(std::cos(a), std::sin(a), 0) * 2.0f);
        tm.SetRow(1, Point3(-std::sin(a), std::cos(a), 0) * 0.5f);
        tm.SetRow(2, Point3(0, 0, 1.5f));
        tm.SetTrans(Point3(float(frame) * 7.25f, -3.5f, 12.0f));
        box->SetNodeTM(frame * kFrame, tm);
        camera->SetNodeTM(frame * kFrame, maxsim::At(Point3(30, -80 + 10.0f * float(frame), 25)));
    }
    host->SetAnimate(false);
    ASSERT_EQ(Export("back.vsq"), 1);
    const auto keys = ReadBack(path);
    // Five objects, namely the camera, two boxes and two lights, with one key for each of three
    // frames.
    ASSERT_EQ(keys.size(), 15u);
    int cameras = 0, transforms = 0, lights = 0;
    // Six decimals put a printed number at most 5e-7 off, and the tolerance leaves some room above
    // that.
    constexpr double kSix = 1.5e-6;
    for (const auto& key : keys)
    {
        const TimeValue t = std::stoi(key.at(2)) * kFrame;
        // Numbers start at index 3 of a key, after kind, name and frame, so number(0) is the first
        // of them.
        auto number = [&](size_t i) { return std::stod(key.at(3 + i)); };
        if (key[0] == "camera")
        {
            ++cameras;
            const Matrix3 tm = camera->GetNodeTM(t);
            const Point3 eye = tm.GetTrans();
            const Point3 aim = camera->GetTMController()->GetTarget()->GetNodeTM(t).GetTrans();
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_NEAR(number(size_t(k)), eye[k], kSix);
                EXPECT_NEAR(number(size_t(3 + k)), aim[k], kSix);
            }
            // The roll as the stand-in turned the camera, against the
            // right-hand rule about the view.
            EXPECT_NEAR(number(6), -roll, 1e-5);
            // The reader turns the file's lens back into the field of view in radians: 0.9 goes
            // out as about 46.54 and returns as 0.9.
            EXPECT_NEAR(number(7), 0.9, 1e-5);
        }
        else if (key[0] == "light" || key[0] == "spotlight")
        {
            ++lights;
            INode* node = key[0] == "light" ? lamp : spot;
            EXPECT_EQ(key[1], node->GetName());
            auto* light = static_cast<GenLight*>(node->EvalWorldState(t).obj);
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_NEAR(number(size_t(k)), node->GetNodeTM(t).GetTrans()[k], kSix);
                EXPECT_NEAR(number(size_t(3 + k)), light->GetRGBColor(t)[k], kSix);
            }
            if (node == spot)
            {
                // Kind, name and frame, then eleven numbers: position, colour, aim point, hotspot
                // and falloff.
                ASSERT_EQ(key.size(), 14u);
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(number(size_t(6 + k)),
                                node->GetTMController()->GetTarget()->GetNodeTM(t).GetTrans()[k],
                                kSix);
                EXPECT_NEAR(number(9), 30.5, kSix);
                EXPECT_NEAR(number(10), 40.25, kSix);
            }
        }
        else
        {
            ASSERT_EQ(key[0], "transform");
            ++transforms;
            // Any name but "Child" is taken for the box, and the check below then demands the
            // box's name cut to ten bytes.
            INode* node = key[1] == "Child" ? child : box;
            if (node == box)
                EXPECT_EQ(key[1], "A long box");
            const Matrix3 tm = node->GetNodeTM(t);
            ASSERT_EQ(key.size(), 15u);
            // Row 3 is the translation, so twelve numbers in row order cover the whole matrix.
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(number(size_t(3 * r + k)), tm.GetRow(r)[k], kSix)
                        << key[1] << " frame " << key[2];
        }
    }
    // Fifteen keys could also come from a wrong mix of kinds, so each kind is counted: one camera,
    // two boxes and two lights over three frames.
    EXPECT_EQ(cameras, 3);
    EXPECT_EQ(transforms, 6);
    EXPECT_EQ(lights, 6);
}

// Tests the checker itself, on which the other tests rely for their files: it must accept good
// text and refuse each rule broken on its own.
TEST(VsqCheck, TheCheckerPassesTheExampleAndFailsEachBreakOfTheFormat)
{
    const std::string head = "VERSION 201\r\n\r\nframe 0\r\n";
    const std::string camera =
        "camera 0.000000 -100.000000 0.000000 0.000000 0.000000 0.000000 0.000000 53.333332\r\n";
    const std::string lamp =
        "light \"Lamp\" 0.000000 0.000000 100.000000 1.000000 1.000000 1.000000\r\n";
    const std::string box = "transform \"Box\" 1.000000 0.000000 0.000000 0.000000 1.000000 "
                            "0.000000 0.000000 0.000000 1.000000 10.000000 0.000000 0.000000\r\n";
    // Each failing text breaks one rule of an otherwise good file. 53.333333 is refused because
    // the single-precision value nearest to it prints as 53.333332, so no float prints that text.
    const struct
    {
        const char* what;
        std::string text;
        bool passes;
    } cases[] = {
        {"the example", head + camera + lamp + box, true},
        {"the version line alone", "VERSION 201\r\n", true},
        {"line feeds alone", "VERSION 201\n", false},
        {"another version", "VERSION 200\r\n", false},
        {"two blanks",
         head + "light \"Lamp\"  0.000000 0.000000 100.000000 1.000000 1.000000 1.000000\r\n",
         false},
        {"a trailing blank", "VERSION 201\r\n\r\nframe 0 \r\n", false},
        {"no single-precision value",
         head + "camera 0.000000 -100.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "
                "53.333333\r\n",
         false},
        {"an exponent", head + "light \"L\" 1e+05 0.000000 0.000000 1.000000 1.000000 1.000000\r\n",
         false},
        {"an eleven-byte name",
         head + "light \"Elevenbytes\" 0.000000 0.000000 1.000000 1.000000 1.000000 1.000000\r\n",
         false},
        {"a light after an object", head + box + lamp, false},
        {"two cameras", head + camera + camera, false},
        {"no empty line", "VERSION 201\r\nframe 0\r\n", false},
        {"frames not one by one", "VERSION 201\r\n\r\nframe 0\r\n\r\nframe 2\r\n", false},
        {"another record set", head + box + "\r\nframe 1\r\n" + lamp, false},
    };
    mrvtest::ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string file = folder.file(FileName(c.what));
        mrvtest::WriteText(file, c.text);
        std::string output;
        // Neither of the two expected codes, so a code that was never set fails every case. Python
        // also exits with 2 when it cannot open the script.
        DWORD code = 2;
        ASSERT_TRUE(
            mrvtest::RunProgram(std::string(PYTHON) + " " VSQ_CHECK " " + file, &output, &code));
        EXPECT_EQ(code, c.passes ? 0u : 1u) << output;
    }
}

TEST(VsqExportLibrary, TheFourBuildsLoadInMaxsimWithTheirVersionsAndOfferVsqFilesForExport)
{
    mrvtest::ScratchFolder folder;
    const std::string file = folder.file("box.vsq");
    std::string script;
    // Each build is unloaded before the next is loaded, so the types listed are those of one
    // library at a time.
    for (const char* build : {VSQEXPORT_3X, VSQEXPORT_4X, VSQEXPORT_5X, VSQEXPORT_6X})
        script += std::string("load ") + build + "\nexport-types\nunload\n";
    // The second export asks for an extension that the loaded library does not offer, and the
    // transcript expects -1 for it.
    script += std::string("load ") + VSQEXPORT_4X + "\nbox Box 10 0 0\nexport " + file +
              " quiet\nexport " + folder.file("box.obj") + " quiet\n";
    mrvtest::WriteText(folder.file("script.txt"), script);
    std::string output;
    DWORD code = 1;
    ASSERT_TRUE(
        mrvtest::RunProgram(std::string(MAXSIM) + " " + folder.file("script.txt"), &output, &code));
    EXPECT_EQ(code, 0u) << output;
    std::string expected;
    // In the order of the load commands. The upper 16 bits are 3000, 4000, 5000 and 6000 in turn.
    for (const char* version : {"bb80700", "fa00800", "13880800", "17700d00"})
        expected += std::string("library \"VSQ File Export DLL\" version 0x") + version +
                    " classes 1\n"
                    "class 0 \"VSQ\" super 0xa20 public 1\n"
                    "export type \"VSQ file (*.VSQ)\"\n";
    expected += "library \"VSQ File Export DLL\" version 0xfa00800 classes 1\n"
                "class 0 \"VSQ\" super 0xa20 public 1\n"
                "export 1\n"
                "export -1\n";
    // The whole transcript is compared, so an additional message or a missing line fails too.
    EXPECT_EQ(output, expected);
    EXPECT_NE(mrvtest::ReadText(file).find("transform \"Box\""), std::string::npos);
    // This test has no fixture whose TearDown would check the file.
    ExpectChecked(file);
}

TEST_F(VsqExport, TheExporterDescribesItselfAndItsAboutDialogCentresOnItsParent)
{
    ASSERT_EQ(info.classes.size(), 1u);
    ClassDesc& desc = *info.classes[0];
    EXPECT_EQ(desc.ClassID(), Class_ID(0x5DED2736, 0x56125508));
    EXPECT_STREQ(desc.Category(), "Scene Export");
    // Create returns an untyped pointer and the caller owns the object, so the unique_ptr deletes
    // it at the end of the test.
    std::unique_ptr<SceneExport> exporter(static_cast<SceneExport*>(desc.Create(FALSE)));
    EXPECT_STREQ(exporter->LongDesc(), "Autodesk 3D Studio VSQ File Version 2.01");
    EXPECT_EQ(exporter->Version(), 201u);
    EXPECT_FALSE(exporter->SupportsOptions(0, SCENE_EXPORT_SELECTED));
    // Puts the window's centre at (420, 290), away from the screen's corner, so a dialog left at a
    // default place is unlikely to pass.
    MoveWindow(host->MainWindow(), 100, 50, 640, 480, FALSE);
    RECT dialogRect{}, mainRect{};
    GetWindowRect(host->MainWindow(), &mainRect);
    // Set before ShowAbout, which runs the dialog and comes back only once it is closed; the
    // callback has to press OK from inside.
    host->OnDialogIdle(
        [&](HWND dialog)
        {
            // The dialog's window is gone once ShowAbout returns, so its place is noted here,
            // before the click.
            GetWindowRect(dialog, &dialogRect);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    exporter->ShowAbout(host->MainWindow());
    EXPECT_EQ(host->DialogsSeen(),
              std::vector<std::string>{"About VSQ Export Module|VSQ File Export Module|Version "
                                       "2.01(beta)|Made for Morvane by Velmark|OK"});
    // Halving whole pixels can lose one half on either side, hence the tolerance of one pixel.
    EXPECT_NEAR((dialogRect.left + dialogRect.right) / 2, (mainRect.left + mainRect.right) / 2, 1);
    EXPECT_NEAR((dialogRect.top + dialogRect.bottom) / 2, (mainRect.top + mainRect.bottom) / 2, 1);
}
} // namespace
