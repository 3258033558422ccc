// What the benchmarks' OpenGL anchors share: a context over plain memory
// made current for the anchor's scope, a GLSL program built from its two
// sources, a picture of the context written as a 24-bit BMP file, and a
// run of this program again as a child that times llvmpipe.
#pragma once

#include "platform/module.h"
#include "platform/opengl.h"
#include "platform/processes.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace mrvbench
{
/// A memory context of width x height, current while it lives.
class GLMemoryTarget
{
public:
    GLMemoryTarget(int width, int height)
        : m_width(width), m_height(height), m_context(MrvGLCreateMemoryContext(width, height))
    {
        m_current = m_context && MrvGLMakeMemoryContextCurrent(m_context);
    }
    ~GLMemoryTarget()
    {
        if (m_current)
            MrvGLMakeMemoryContextCurrent(nullptr);
        MrvGLDeleteMemoryContext(m_context);
    }
    GLMemoryTarget(const GLMemoryTarget&) = delete;
    GLMemoryTarget& operator=(const GLMemoryTarget&) = delete;

    bool ready() const { return m_current; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    /// BGRA, rows bottom-up.
    const unsigned char* pixels() const { return MrvGLMemoryContextPixels(m_context); }

    /// The colour buffer as a 24-bit BMP file (rows bottom-up, as BMP keeps
    /// them); false when it cannot be written.
    bool writeBMP(const std::string& path) const
    {
        const uint32_t stride = (uint32_t(m_width) * 3 + 3) & ~3u;
        const uint32_t image = stride * uint32_t(m_height), size = 54 + image;
        unsigned char header[54] = {'B', 'M'};
        const auto put = [&header](int at, uint32_t v, int bytes)
        {
            for (int k = 0; k < bytes; ++k)
                header[at + k] = (unsigned char)(v >> (8 * k));
        };
        put(2, size, 4);
        put(10, 54, 4);
        put(14, 40, 4);
        put(18, uint32_t(m_width), 4);
        put(22, uint32_t(m_height), 4);
        put(26, 1, 2);
        put(28, 24, 2);
        put(34, image, 4);
        std::vector<unsigned char> rows(image, 0);
        const unsigned char* p = pixels();
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
            {
                const unsigned char* s = p + (size_t(y) * size_t(m_width) + size_t(x)) * 4;
                unsigned char* d = rows.data() + size_t(y) * stride + size_t(x) * 3;
                d[0] = s[0], d[1] = s[1], d[2] = s[2];
            }
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return false;
        const bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header &&
                        std::fwrite(rows.data(), 1, rows.size(), f) == rows.size();
        return std::fclose(f) == 0 && ok;
    }

private:
    int m_width, m_height;
    MrvGLMemoryContext* m_context;
    bool m_current = false;
};

/// A GLSL program of the current context; 0 when a stage does not compile
/// or the program does not link (the log goes to stderr).
inline GLuint BuildProgram(const char* vertex, const char* fragment)
{
    using CreateShader = GLuint (*)(GLenum);
    using ShaderSource = void (*)(GLuint, GLsizei, const char* const*, const GLint*);
    using CompileShader = void (*)(GLuint);
    using GetShaderiv = void (*)(GLuint, GLenum, GLint*);
    using GetInfoLog = void (*)(GLuint, GLsizei, GLsizei*, char*);
    using CreateProgram = GLuint (*)();
    using AttachShader = void (*)(GLuint, GLuint);
    using LinkProgram = void (*)(GLuint);
    using UseProgram = void (*)(GLuint);
    const auto get = [](const char* name) { return wglGetProcAddress(name); };
    auto createShader = reinterpret_cast<CreateShader>(get("glCreateShader"));
    auto shaderSource = reinterpret_cast<ShaderSource>(get("glShaderSource"));
    auto compileShader = reinterpret_cast<CompileShader>(get("glCompileShader"));
    auto getShaderiv = reinterpret_cast<GetShaderiv>(get("glGetShaderiv"));
    auto getShaderLog = reinterpret_cast<GetInfoLog>(get("glGetShaderInfoLog"));
    auto createProgram = reinterpret_cast<CreateProgram>(get("glCreateProgram"));
    auto attachShader = reinterpret_cast<AttachShader>(get("glAttachShader"));
    auto linkProgram = reinterpret_cast<LinkProgram>(get("glLinkProgram"));
    auto getProgramiv = reinterpret_cast<GetShaderiv>(get("glGetProgramiv"));
    auto getProgramLog = reinterpret_cast<GetInfoLog>(get("glGetProgramInfoLog"));
    auto useProgram = reinterpret_cast<UseProgram>(get("glUseProgram"));
    if (!createShader || !shaderSource || !compileShader || !getShaderiv || !createProgram ||
        !attachShader || !linkProgram || !getProgramiv || !useProgram)
        return 0;
    const auto stage = [&](GLenum kind, const char* source) -> GLuint
    {
        const GLuint s = createShader(kind);
        shaderSource(s, 1, &source, nullptr);
        compileShader(s);
        GLint ok = 0;
        getShaderiv(s, 0x8B81 /* GL_COMPILE_STATUS */, &ok);
        if (!ok)
        {
            char log[2048] = {0};
            if (getShaderLog)
                getShaderLog(s, sizeof log, nullptr, log);
            std::fprintf(stderr, "GLSL: %s\n", log);
            return 0;
        }
        return s;
    };
    const GLuint v = stage(0x8B31 /* GL_VERTEX_SHADER */, vertex);
    const GLuint f = stage(0x8B30 /* GL_FRAGMENT_SHADER */, fragment);
    if (!v || !f)
        return 0;
    const GLuint p = createProgram();
    attachShader(p, v);
    attachShader(p, f);
    linkProgram(p);
    GLint ok = 0;
    getProgramiv(p, 0x8B82 /* GL_LINK_STATUS */, &ok);
    if (!ok)
    {
        char log[2048] = {0};
        if (getProgramLog)
            getProgramLog(p, sizeof log, nullptr, log);
        std::fprintf(stderr, "GLSL: %s\n", log);
        return 0;
    }
    useProgram(p);
    return p;
}

/// Runs this program again with llvmpipe on `threads` threads, passing it
/// `child` and a file in `folder` where the child writes the seconds it
/// timed; those seconds, or -1 when the child could not run.
inline double LlvmpipeSecondsInChild(int threads, const std::string& folder,
                                     const char* child = "--llvmpipe-child")
{
    char self[4096] = {};
    GetModuleFileNameA(nullptr, self, sizeof self);
    const std::string out = folder + "/llvmpipe_" + std::to_string(threads) + "_" +
                            std::to_string(GetCurrentProcessId()) + ".txt";
    std::string line = std::string("\"") + self + "\" " + child + " \"" + out + "\"";
    MrvGLSetRenderThreads(threads);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::vector<char> command(line.begin(), line.end());
    command.push_back(0);
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        return -1;
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
    double seconds = -1;
    {
        std::ifstream in(out);
        in >> seconds;
    }
    std::remove(out.c_str());
    return seconds;
}
} // namespace mrvbench
