// A program of the platform and OpenGL alone, for the tests of the libraries
// it maps and when:
//
//   platform_libraries_peer opengl
//       headless whatever the environment, prints which of Mesa, LLVM, GLU and SDL are mapped at
//       its start; calls OpenGL without a context and prints the answers and whether Mesa is mapped
//       then; projects a point through GLU; draws a quad textured by GLU's mipmaps of a green
//       picture into a memory context and prints its centre pixel (BGR, hexadecimal); prints which
//       are mapped at its end;
//   platform_libraries_peer window
//       shows a top-level window, waits for the presenter to put it on the
//       screen and prints whether it is headless and which are mapped.
#include "platform/opengl.h"
#include "platform/windows.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace
{
bool Mapped(const char* library)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(library) != std::string::npos)
            return true;
    return false;
}

void PrintMapped(const char* when)
{
    std::printf("%s mesa=%d llvm=%d glu=%d sdl=%d\n", when, Mapped("/libOSMesa.so"),
                Mapped("/libLLVM"), Mapped("/libGLU.so"), Mapped("/libSDL2"));
}

int DrawWithOpenGL()
{
    MrvSetHeadless(TRUE);
    PrintMapped("start");
    std::printf("without a context error=%u list=%d current=%d mesa=%d\n", unsigned(glGetError()),
                int(glIsList(1)), wglGetCurrentContext() != nullptr, Mapped("/libOSMesa.so"));

    const GLdouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const GLint viewport[4] = {0, 0, 8, 4};
    GLdouble x = 0, y = 0, z = 0;
    const GLint projected = gluProject(0.5, 0.5, 0, identity, identity, viewport, &x, &y, &z);
    std::printf("projected %d %g %g %g\n", int(projected), x, y, z);

    constexpr int kSide = 16;
    MrvGLMemoryContext* context = MrvGLCreateMemoryContext(kSide, kSide);
    if (!context || !MrvGLMakeMemoryContextCurrent(context))
    {
        std::printf("no context\n");
        return 1;
    }
    unsigned char green[8 * 4 * 3] = {};
    for (size_t i = 1; i < sizeof green; i += 3)
        green[i] = 255;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GLU fills every level through OpenGL: with its calls bound anywhere but
    // Mesa the texture stays incomplete and the quad shows its own white.
    const GLint built =
        gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 8, 4, GL_BGR_EXT, GL_UNSIGNED_BYTE, green);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    glViewport(0, 0, kSide, kSide);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-1, -1, 0);
    glTexCoord2f(1, 0);
    glVertex3f(1, -1, 0);
    glTexCoord2f(1, 1);
    glVertex3f(1, 1, 0);
    glTexCoord2f(0, 1);
    glVertex3f(-1, 1, 0);
    glEnd();
    glFinish();
    const unsigned char* centre =
        MrvGLMemoryContextPixels(context) + (kSide / 2 * kSide + kSide / 2) * 4;
    std::printf("mipmaps %d pixel %02x%02x%02x error=%u\n", int(built), centre[0], centre[1],
                centre[2], unsigned(glGetError()));
    glDeleteTextures(1, &texture);
    MrvGLMakeMemoryContextCurrent(nullptr);
    MrvGLDeleteMemoryContext(context);
    PrintMapped("end");
    return 0;
}

int ShowAWindow()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "MrvLibrariesPeer";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, wc.lpszClassName, "peer", WS_OVERLAPPEDWINDOW, 10, 10, 120, 80,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    if (!window)
        return 1;
    ShowWindow(window, SW_SHOW);
    const bool flushed = MrvFlushPresenter(20000) != FALSE;
    std::printf("shown flushed=%d headless=%d", flushed, MrvIsHeadless() != FALSE);
    PrintMapped("");
    DestroyWindow(window);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc == 2 && std::strcmp(argv[1], "opengl") == 0)
        return DrawWithOpenGL();
    if (argc == 2 && std::strcmp(argv[1], "window") == 0)
        return ShowAWindow();
    return 2;
}
