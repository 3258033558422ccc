// OpenGL contexts drawing into plain memory, beside the DC model of wgl.cpp.
#include "platform/opengl.h"

#include <GL/osmesa.h>

#include <vector>

struct MrvGLMemoryContext
{
    OSMesaContext os = nullptr;
    int width = 0, height = 0;
    // Mesa draws straight into this buffer while the context is current, so it must not be
    // reallocated then.
    std::vector<unsigned char> pixels;
};

MrvGLMemoryContext* MrvGLCreateMemoryContext(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    auto* c = new MrvGLMemoryContext;
    c->os = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
    if (!c->os)
    {
        delete c;
        return nullptr;
    }
    c->width = width;
    c->height = height;
    // Four bytes per BGRA pixel; widening to size_t first keeps 32768 x 16384 x 4 = 2^31 from
    // overflowing int.
    c->pixels.assign(size_t(width) * size_t(height) * 4, 0);
    return c;
}

BOOL MrvGLMakeMemoryContextCurrent(MrvGLMemoryContext* c)
{
    if (!c)
        return OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0) ? TRUE : FALSE;
    if (!OSMesaMakeCurrent(c->os, c->pixels.data(), GL_UNSIGNED_BYTE, c->width, c->height))
        return FALSE;
    // Acts on the current context, so it has to follow the bind; row 0 of the pixels is then the
    // bottom one.
    OSMesaPixelStore(OSMESA_Y_UP, 1);
    return TRUE;
}

const unsigned char* MrvGLMemoryContextPixels(const MrvGLMemoryContext* c)
{
    return c ? c->pixels.data() : nullptr;
}

void MrvGLDeleteMemoryContext(MrvGLMemoryContext* c)
{
    if (!c)
        return;
    // Unbound before the delete frees the pixels Mesa draws into; a different current context
    // stays bound.
    if (OSMesaGetCurrentContext() == c->os)
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    OSMesaDestroyContext(c->os);
    delete c;
}
