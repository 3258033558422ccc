// OpenGL, GLU and OSMesa reached through the libraries that answer them,
// loaded when first needed: a program that never makes an OpenGL context
// never maps Mesa (nor the LLVM it brings) and pays nothing for it at start.
//
// Each entry point the platform and the libraries above it call is defined
// here under its own name and jumps through a slot that first holds a
// resolver; once the name is found, a call costs one indirect jump. Three
// kinds:
// - OSMesa's context calls open Mesa at their first call;
// - the calls that need a current context (every gl* call, and asking for the
//   current context) answer zero and do nothing while Mesa is not in the
//   process, exactly as Mesa answers them without a current context, for none
//   can be current then; once it is (opened here, or linked by the program
//   itself, as the benchmarks' anchors are), they find it;
// - GLU's calls open Mesa and then GLU.
// OSMesa is opened into the global scope before GLU, so that GLU's own
// OpenGL calls bind to OSMesa and not to GLVND's libOpenGL, which GLU names
// and which dispatches to nothing without GLX.
//
// Without the library an entry point answers zero, the failure is written
// once to standard error, and wglCreateContext and the memory contexts fail
// as they do when Mesa makes no context. A library that calls an entry point
// not listed below does not link (only programs link Mesa itself): list it.
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/osmesa.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>

namespace
{
enum class Kind
{
    Opens,   // opens Mesa
    Current, // needs a current context
    Glu      // opens Mesa, then GLU
};

void* OpenOnce(const char* soname, int mode)
{
    void* handle = dlopen(soname, mode);
    if (!handle)
        std::fprintf(stderr, "OpenGL is not available: %s\n", dlerror());
    return handle;
}

std::atomic<void*> gOpened{nullptr};

void* Mesa()
{
    // A function-local static: its first caller opens it, on any thread.
    static void* const mesa = OpenOnce(MRV_OSMESA_SONAME, RTLD_LAZY | RTLD_GLOBAL);
    gOpened.store(mesa, std::memory_order_release);
    return mesa;
}

/// Mesa when it is in the process: linked by the program, or opened here.
void* MesaIfPresent()
{
    static void* const linked = dlopen(MRV_OSMESA_SONAME, RTLD_LAZY | RTLD_NOLOAD);
    return linked ? linked : gOpened.load(std::memory_order_acquire);
}

void* Handle(Kind kind)
{
    switch (kind)
    {
    case Kind::Opens:
        return Mesa();
    case Kind::Current:
        return MesaIfPresent(); // else no context can be current
    case Kind::Glu:
    {
        static void* const glu =
            Mesa() ? OpenOnce(MRV_GLU_SONAME, RTLD_LAZY | RTLD_LOCAL) : nullptr;
        return glu;
    }
    }
    return nullptr;
}

void* Resolve(Kind kind, const char* name)
{
    void* handle = Handle(kind);
    return handle ? dlsym(handle, name) : nullptr;
}

/// What an entry point answers while its library is missing.
template <typename T> T Nothing()
{
    return T();
}
template <> void Nothing<void>() {}
} // namespace

// The slot of `name`, its resolver, and the entry point that jumps through it.
#define MRV_ENTRY(kind, ret, name, params, args)                                                   \
    namespace                                                                                      \
    {                                                                                              \
    using name##_type = ret(GLAPIENTRY*) params;                                                   \
    ret GLAPIENTRY name##_first params;                                                            \
    std::atomic<name##_type> name##_slot{&name##_first};                                           \
    ret GLAPIENTRY name##_first params                                                             \
    {                                                                                              \
        auto found = reinterpret_cast<name##_type>(Resolve(kind, #name));                          \
        if (!found)                                                                                \
            return Nothing<ret>();                                                                 \
        name##_slot.store(found, std::memory_order_release);                                       \
        return found args;                                                                         \
    }                                                                                              \
    }                                                                                              \
    extern "C" ret GLAPIENTRY name params                                                          \
    {                                                                                              \
        return name##_slot.load(std::memory_order_acquire) args;                                   \
    }
#define MRV_OSMESA(ret, name, params, args) MRV_ENTRY(Kind::Opens, ret, name, params, args)
#define MRV_GL(ret, name, params, args) MRV_ENTRY(Kind::Current, ret, name, params, args)
#define MRV_GLU(ret, name, params, args) MRV_ENTRY(Kind::Glu, ret, name, params, args)

MRV_OSMESA(OSMesaContext, OSMesaCreateContextExt,
           (GLenum format, GLint depthBits, GLint stencilBits, GLint accumBits,
            OSMesaContext sharelist),
           (format, depthBits, stencilBits, accumBits, sharelist))
MRV_OSMESA(void, OSMesaDestroyContext, (OSMesaContext ctx), (ctx))
MRV_GL(OSMesaContext, OSMesaGetCurrentContext, (), ())
MRV_OSMESA(OSMESAproc, OSMesaGetProcAddress, (const char* funcName), (funcName))
MRV_OSMESA(GLboolean, OSMesaMakeCurrent,
           (OSMesaContext ctx, void* buffer, GLenum type, GLsizei width, GLsizei height),
           (ctx, buffer, type, width, height))
MRV_OSMESA(void, OSMesaPixelStore, (GLint pname, GLint value), (pname, value))
MRV_GL(void, glAccum, (GLenum op, GLfloat value), (op, value))
MRV_GL(void, glAlphaFunc, (GLenum func, GLclampf ref), (func, ref))
MRV_GL(void, glBegin, (GLenum mode), (mode))
MRV_GL(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
MRV_GL(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))
MRV_GL(void, glCallList, (GLuint list), (list))
MRV_GL(void, glClear, (GLbitfield mask), (mask))
MRV_GL(void, glClearAccum, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha),
       (red, green, blue, alpha))
MRV_GL(void, glClearColor, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha),
       (red, green, blue, alpha))
MRV_GL(void, glClearDepth, (GLclampd depth), (depth))
MRV_GL(void, glClipPlane, (GLenum plane, const GLdouble* equation), (plane, equation))
MRV_GL(void, glColor3ub, (GLubyte red, GLubyte green, GLubyte blue), (red, green, blue))
MRV_GL(void, glColor4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha),
       (red, green, blue, alpha))
MRV_GL(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha),
       (red, green, blue, alpha))
MRV_GL(void, glDeleteLists, (GLuint list, GLsizei range), (list, range))
MRV_GL(void, glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))
MRV_GL(void, glDepthFunc, (GLenum func), (func))
MRV_GL(void, glDepthRange, (GLclampd near_val, GLclampd far_val), (near_val, far_val))
MRV_GL(void, glDisable, (GLenum cap), (cap))
MRV_GL(void, glDrawBuffer, (GLenum mode), (mode))
MRV_GL(void, glDrawPixels,
       (GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels),
       (width, height, format, type, pixels))
MRV_GL(void, glEdgeFlag, (GLboolean flag), (flag))
MRV_GL(void, glEnable, (GLenum cap), (cap))
MRV_GL(void, glEnd, (), ())
MRV_GL(void, glEndList, (), ())
MRV_GL(void, glFinish, (), ())
MRV_GL(void, glFlush, (), ())
MRV_GL(void, glFrustum,
       (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val,
        GLdouble far_val),
       (left, right, bottom, top, near_val, far_val))
MRV_GL(void, glGenTextures, (GLsizei n, GLuint* textures), (n, textures))
MRV_GL(void, glGetDoublev, (GLenum pname, GLdouble* params), (pname, params))
MRV_GL(GLenum, glGetError, (), ())
MRV_GL(void, glGetIntegerv, (GLenum pname, GLint* params), (pname, params))
MRV_GL(void, glHint, (GLenum target, GLenum mode), (target, mode))
MRV_GL(GLboolean, glIsList, (GLuint list), (list))
MRV_GL(GLboolean, glIsTexture, (GLuint texture), (texture))
MRV_GL(void, glLightModelfv, (GLenum pname, const GLfloat* params), (pname, params))
MRV_GL(void, glLightModeli, (GLenum pname, GLint param), (pname, param))
MRV_GL(void, glLightf, (GLenum light, GLenum pname, GLfloat param), (light, pname, param))
MRV_GL(void, glLightfv, (GLenum light, GLenum pname, const GLfloat* params), (light, pname, params))
MRV_GL(void, glLineWidth, (GLfloat width), (width))
MRV_GL(void, glLoadIdentity, (), ())
MRV_GL(void, glLoadMatrixd, (const GLdouble* m), (m))
MRV_GL(void, glMaterialf, (GLenum face, GLenum pname, GLfloat param), (face, pname, param))
MRV_GL(void, glMaterialfv, (GLenum face, GLenum pname, const GLfloat* params),
       (face, pname, params))
MRV_GL(void, glMatrixMode, (GLenum mode), (mode))
MRV_GL(void, glNewList, (GLuint list, GLenum mode), (list, mode))
MRV_GL(void, glNormal3d, (GLdouble nx, GLdouble ny, GLdouble nz), (nx, ny, nz))
MRV_GL(void, glNormal3f, (GLfloat nx, GLfloat ny, GLfloat nz), (nx, ny, nz))
MRV_GL(void, glOrtho,
       (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val,
        GLdouble far_val),
       (left, right, bottom, top, near_val, far_val))
MRV_GL(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))
MRV_GL(void, glPixelTransferf, (GLenum pname, GLfloat param), (pname, param))
MRV_GL(void, glPixelTransferi, (GLenum pname, GLint param), (pname, param))
MRV_GL(void, glPixelZoom, (GLfloat xfactor, GLfloat yfactor), (xfactor, yfactor))
MRV_GL(void, glPointSize, (GLfloat size), (size))
MRV_GL(void, glPolygonMode, (GLenum face, GLenum mode), (face, mode))
MRV_GL(void, glPopAttrib, (), ())
MRV_GL(void, glPopClientAttrib, (), ())
MRV_GL(void, glPopMatrix, (), ())
MRV_GL(void, glPushAttrib, (GLbitfield mask), (mask))
MRV_GL(void, glPushClientAttrib, (GLbitfield mask), (mask))
MRV_GL(void, glPushMatrix, (), ())
MRV_GL(void, glRasterPos2i, (GLint x, GLint y), (x, y))
MRV_GL(void, glReadBuffer, (GLenum mode), (mode))
MRV_GL(void, glReadPixels,
       (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
        GLvoid* pixels),
       (x, y, width, height, format, type, pixels))
MRV_GL(void, glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z))
MRV_GL(void, glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
MRV_GL(void, glShadeModel, (GLenum mode), (mode))
MRV_GL(void, glTexCoord2f, (GLfloat s, GLfloat t), (s, t))
MRV_GL(void, glTexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param))
MRV_GL(void, glTexGeni, (GLenum coord, GLenum pname, GLint param), (coord, pname, param))
MRV_GL(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))
MRV_GL(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
MRV_GL(void, glVertex3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))
MRV_GL(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
MRV_GL(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
MRV_GLU(GLint, gluBuild2DMipmaps,
        (GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
         GLenum type, const void* data),
        (target, internalFormat, width, height, format, type, data))
MRV_GLU(GLint, gluProject,
        (GLdouble objX, GLdouble objY, GLdouble objZ, const GLdouble* model, const GLdouble* proj,
         const GLint* view, GLdouble* winX, GLdouble* winY, GLdouble* winZ),
        (objX, objY, objZ, model, proj, view, winX, winY, winZ))
MRV_GLU(GLint, gluUnProject,
        (GLdouble winX, GLdouble winY, GLdouble winZ, const GLdouble* model, const GLdouble* proj,
         const GLint* view, GLdouble* objX, GLdouble* objY, GLdouble* objZ),
        (winX, winY, winZ, model, proj, view, objX, objY, objZ))
