// plantengine: loads a plant script, or a plant file or plant block, into
// the plant engine, compiles and builds it, and prints the parameter tree,
// the error record and the geometry's counts as JSON.
//
//   plantengine [--engine FOLDER] [--no-build] [--generation-seed N]
//               [--variation-seed N] [--variation-range F]
//               [--save PLANT] [--dump-geometry CHUNK] (SCRIPT | --load PLANT)
//
// --load reads a plant file (*.msh) or a stored plant block of any tag;
// --save writes the plant as a version-3 plant file; --dump-geometry writes
// the built geometry as its "VLO1" chunk.
//
// The engine folder (the interpreter's whole search path) comes from the
// command line or is the one the build installed; the script's text never
// changes it.
#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"
#include "plugins/Greenfetch/PlantEngine/PlantParam.h"

#include "base/pstream.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace
{
/// A JSON string: valid UTF-8 passes, other bytes become \u00XX.
std::string quote(const std::string& bytes)
{
    std::string out = "\"";
    for (size_t i = 0; i < bytes.size();)
    {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += char(c);
            ++i;
            continue;
        }
        if (c < 0x20)
        {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
            continue;
        }
        // The lead byte's top bits give the sequence length: 0x41 gives 1, 0xC3 (0xC3 >> 5 is 6)
        // gives 2, 0xE2 gives 3 and 0xF0 gives 4. A continuation byte such as 0x80 cannot start a
        // sequence and gives 0.
        size_t length = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        // The length test comes first, so a sequence cut off by the end of the string is rejected
        // before the loop reads its continuation bytes.
        bool valid = length > 0 && i + length <= bytes.size();
        for (size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(bytes[i + k]) >> 6) == 2;
        if (valid)
        {
            out.append(bytes, i, length);
            i += length;
        }
        else
        {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
        }
    }
    return out + "\"";
}

// Nine significant digits are enough to tell any two floats apart; the longest such text fits the
// buffer easily.
std::string number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// Works on any curve type with numPoints and a getPoint that fills a PlantPoint2, so the Spline
// and Spline2D cases of paramJson share it.
template <class Curve> std::string points2(Curve* c)
{
    std::string out = "[";
    for (int i = 0; i < c->numPoints(); ++i)
    {
        PlantPoint2 p;
        c->getPoint(i, p);
        // The std::string around the bracket is needed: two plain character pointers cannot be
        // joined with +.
        out += (i ? "," : "") + std::string("[") + number(p.x) + "," + number(p.y) + "]";
    }
    return out + "]";
}

// Writes a parameter as one JSON object and calls itself for the children of a directory, so a
// single call on the root prints the whole tree. A null parameter becomes the JSON word null.
std::string paramJson(IPlantParam* p)
{
    if (!p)
        return "null";
    std::ostringstream out;
    // These fields are common to all kinds. The object stays open here and is closed after the
    // switch, so each case must start what it adds with a comma.
    out << "{\"kind\":" << p->getKind() << ",\"name\":" << quote(p->getName())
        << ",\"label\":" << quote(p->getLabel()) << ",\"text\":" << quote(p->getText())
        << ",\"info\":" << quote(p->getInfo()) << ",\"className\":" << quote(p->getClassName())
        << ",\"public\":" << (p->isPublic() ? "true" : "false")
        << ",\"variate\":" << (p->isVariate() ? "true" : "false");
    // The kind selects the interface to cast to, so a parameter's getKind must agree with the
    // interface it implements. A new kind needs its own case to show more than the common fields.
    switch (p->getKind())
    {
    case PlantParamKind_Num:
    {
        auto* n = dynamic_cast<IPlantParamNum*>(p);
        out << ",\"value\":" << number(n->getValue());
        if (n->hasRange())
            out << ",\"range\":[" << number(n->getMin()) << "," << number(n->getMax()) << "]";
        if (n->hasChoices())
        {
            // Choices become an object from choice name to number, followed by the name of the
            // current choice.
            out << ",\"choices\":{";
            bool first = true;
            for (const auto& [key, value] : n->getChoices())
            {
                out << (first ? "" : ",") << quote(key) << ":" << number(value);
                first = false;
            }
            out << "},\"choice\":" << quote(n->getChoiceName());
        }
        break;
    }
    case PlantParamKind_Str:
    {
        auto* s = dynamic_cast<IPlantParamStr*>(p);
        out << ",\"value\":" << quote(s->getValue())
            << ",\"texture\":" << (s->isTexture() ? "true" : "false");
        break;
    }
    case PlantParamKind_Color:
    {
        float r, g, b;
        dynamic_cast<IPlantParamColor*>(p)->getColor(r, g, b);
        out << ",\"color\":[" << number(r) << "," << number(g) << "," << number(b) << "]";
        break;
    }
    case PlantParamKind_Dir:
    {
        auto* d = dynamic_cast<IPlantParamDir*>(p);
        out << ",\"material\":" << (d->isMaterial() ? "true" : "false") << ",\"children\":[";
        for (int i = 0; i < d->count(); ++i)
            out << (i ? "," : "") << paramJson(d->child(i));
        out << "]";
        break;
    }
    case PlantParamKind_Spline:
    {
        auto* s = dynamic_cast<IPlantParamSpline*>(p);
        out << ",\"periodic\":" << (s->isPeriodic() ? "true" : "false")
            << ",\"points\":" << points2(s);
        break;
    }
    case PlantParamKind_Spline2D:
    {
        auto* s = dynamic_cast<IPlantParamSpline2D*>(p);
        out << ",\"closed\":" << (s->isClosed() ? "true" : "false") << ",\"points\":" << points2(s);
        break;
    }
    case PlantParamKind_Spline3D:
    {
        auto* s = dynamic_cast<IPlantParamSpline3D*>(p);
        out << ",\"points\":[";
        for (int i = 0; i < s->numPoints(); ++i)
        {
            PlantPoint3 q;
            s->getPoint(i, q);
            out << (i ? "," : "") << "[" << number(q.x) << "," << number(q.y) << "," << number(q.z)
                << "]";
        }
        out << "]";
        break;
    }
    default:
        break;
    }
    out << "}";
    return out.str();
}

std::string errorJson(const PlantError& e)
{
    std::ostringstream out;
    out << "{\"type\":" << quote(e.type) << ",\"message\":" << quote(e.message)
        << ",\"file\":" << quote(e.file) << ",\"line\":" << e.line << ",\"text\":" << quote(e.text)
        << ",\"offset\":" << e.offset << ",\"engineMessage\":" << quote(e.engineMessage)
        << ",\"engineFile\":" << quote(e.engineFile) << ",\"engineLine\":" << e.engineLine << "}";
    return out.str();
}

// The geometry keeps no total of triangles that is used here, so the face count is summed over the
// meshes. Null geometry, as after a run without a build, prints as null.
std::string geometryJson(PlantGeom* g)
{
    if (!g)
        return "null";
    int faces = 0;
    for (int i = 0; i < g->getMeshCount(); ++i)
        faces += g->getMesh(i)->getTriangleCount();
    std::ostringstream out;
    out << "{\"vertices\":" << g->getVertexCount() << ",\"faces\":" << faces
        << ",\"meshes\":" << g->getMeshCount() << ",\"objs\":" << g->getObjCount()
        << ",\"joints\":" << g->getJointCount() << ",\"materials\":" << g->getMaterialCount()
        << "}";
    return out.str();
}

bool readFile(const std::string& path, std::string& bytes)
{
    // Binary mode keeps the bytes as they are; plant files are not text, and line-end translation
    // would alter them.
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        std::fprintf(stderr, "plantengine: cannot read %s\n", path.c_str());
        return false;
    }
    bytes.assign((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return true;
}

bool writeFile(const std::string& path, const char* data, size_t length)
{
    std::ofstream file(path, std::ios::binary);
    // If the open failed, the stream is already in a failed state and this write does nothing, so
    // the one check below covers both the open and the write.
    file.write(data, std::streamsize(length));
    if (!file)
        std::fprintf(stderr, "plantengine: cannot write %s\n", path.c_str());
    return bool(file);
}

// Returns the exit code for main to pass on: 2 marks a wrong command line or an unreadable input,
// apart from the 1 for a failed run.
int usage()
{
    std::fprintf(stderr, "usage: plantengine [--engine FOLDER] [--no-build] [--generation-seed N] "
                         "[--variation-seed N] [--variation-range F] [--save PLANT] "
                         "[--dump-geometry CHUNK] (SCRIPT | --load PLANT)\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    std::string engineFolder = GREENFETCH_ENGINE_FOLDER;
    std::string scriptPath, loadPath, savePath, dumpPath;
    bool build = true;
    // These record which options were given. A seed or range that was not given is never passed to
    // the engine, so the defaults below do not override what the engine holds.
    bool haveGeneration = false, haveVariation = false, haveRange = false;
    int generationSeed = 1, variationSeed = 1;
    float variationRange = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // An option that lacks its value matches none of the branches that need one, and its
        // leading dash keeps it from being taken as the script, so it ends in usage.
        const bool hasValue = i + 1 < argc;
        if (arg == "--engine" && hasValue)
            engineFolder = argv[++i];
        else if (arg == "--no-build")
            build = false;
        else if (arg == "--generation-seed" && hasValue)
            generationSeed = std::atoi(argv[++i]), haveGeneration = true;
        else if (arg == "--variation-seed" && hasValue)
            variationSeed = std::atoi(argv[++i]), haveVariation = true;
        else if (arg == "--variation-range" && hasValue)
            variationRange = float(std::atof(argv[++i])), haveRange = true;
        else if (arg == "--load" && hasValue)
            loadPath = argv[++i];
        else if (arg == "--save" && hasValue)
            savePath = argv[++i];
        else if (arg == "--dump-geometry" && hasValue)
            dumpPath = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && scriptPath.empty())
            scriptPath = arg;
        else
            return usage();
    }
    // The two tests are equal when both paths are missing or both are given; exactly one source is
    // accepted.
    if (scriptPath.empty() == loadPath.empty())
        return usage();

    PlantEngine& engine = PlantEngine::instance();
    bool ok = true;
    if (!loadPath.empty())
    {
        std::string block;
        if (!readFile(loadPath, block))
            return 2;
        ok = engine.loadFromMemory(block.data(), int(block.size()), -1);
    }
    else
    {
        std::string script;
        if (!readFile(scriptPath, script))
            return 2;
        engine.setScript(script.data(), unsigned(script.size()));
    }
    // Set once the script or block is in and before compile, so that compiling runs with this
    // folder.
    engine.setSearchPath(engineFolder);
    // A failed load skips the compile, but control still reaches the JSON output below.
    ok = ok && engine.compile(loadPath.empty() ? scriptPath : loadPath);
    bool built = false;
    if (ok && build)
    {
        // Seeds and range go in after the compile and before the build that is to use them.
        if (haveGeneration)
            engine.setGenerationSeed(generationSeed);
        if (haveVariation)
            engine.setVariationSeed(variationSeed);
        if (haveRange)
            engine.setVariationRange(variationRange);
        // A VerifyException counts as a failed build rather than ending the program, so the error
        // record still gets printed.
        try
        {
            built = engine.build(nullptr, true);
        }
        catch (const VerifyException&)
        {
            built = false;
        }
        ok = built;
    }
    PlantGeom* geometry = engine.takeGeometry(false);
    // From here on ok carries the result of each step to the next: a failed build writes neither
    // file, and a failed dump also skips the save.
    if (ok && !dumpPath.empty() && geometry)
    {
        ompstream out;
        geometry->write(out, true);
        ok = writeFile(dumpPath, out.buffer(), size_t(out.length()));
    }
    if (ok && !savePath.empty())
    {
        char* block = nullptr;
        unsigned length = 0;
        // The block comes back as an array this function must free, whether or not the file could
        // be written. It starts as null, for which delete[] does nothing.
        ok = engine.saveToMemory(block, length, -1) && writeFile(savePath, block, length);
        delete[] block;
    }
    // Printed after failures too, since the error record matters most then; only the early exits
    // with code 2 print no JSON. The tool's own messages go to stderr and stay out of it.
    std::printf("{\"compiled\":%s,\"built\":%s,\"state\":%d,\"params\":%s,\"error\":%s,"
                "\"geometry\":%s}\n",
                engine.isCompiled() ? "true" : "false", engine.isBuilt() ? "true" : "false",
                engine.state(), paramJson(engine.getParams()).c_str(),
                errorJson(*engine.getError()).c_str(), geometryJson(geometry).c_str());
    return ok ? 0 : 1;
}
