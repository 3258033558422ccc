/*
 * Finds where a surface point falls on a picture by asking the shader's mapping. The constructors
 * settle the file and the mapping and leave the rest to the base class; write and read put one
 * version byte before the base record.
 */
#include "scene3d/meshes/TexShader.h"

#include "base/pstream.h"
#include "render/SurfaceParameters.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/MappingParameters.h"

G_IMPLEMENT_RTTI(TexShader, TextureShader)

// Registered on the shaders' own meta-class: the texture shader has none.
const GMetaClass TexShader::gMetaClass_(&g_h3DModule, TexShader::gTypeInfo_, "TexShader",
                                        &::G3DStreamBuilder<TexShader>,
                                        &::GDefaultDestroyer<TexShader>, &Shader::gMetaClass_);

const GMetaClass* TexShader::getMetaClass() const
{
    return &gMetaClass_;
}

namespace
{
constexpr uint8_t kVersion = 0;
} // namespace

const char* const TexShader::kDefaultPicture = "gmet1.bmp";

TexShader::TexShader() : TexShader(kDefaultPicture) {}

TexShader::TexShader(const char* file) : TextureShader(file, new MappingParameters()) {}

TexShader::TexShader(const char* file, MappingParameters* mapping) : TextureShader(file, mapping) {}

TexShader::TexShader(StreamableInit init) : TextureShader(init) {}

TexShader::~TexShader() = default;

void TexShader::map(float u, float v, float& s, float& t) const
{
    // Only u and v are filled in; the mapping sees the rest of the sample as its constructor
    // leaves it.
    SurfaceLocalParameters sample;
    sample.u = u;
    sample.v = v;
    get_mapping()->get_parametric_coordinates(sample, s, t);
}

void TexShader::write(opstream& os)
{
    os.writeByte(kVersion);
    TextureShader::write(os);
}

void TexShader::read(ipstream& is)
{
    // The byte must still be taken off the stream, or the base class would start reading its
    // record one byte too early.
    is.readByte();
    TextureShader::read(is);
}

GStreamable* TexShader::clone(bool) const
{
    return CopyInto(new TexShader(streamableInit), *this);
}
