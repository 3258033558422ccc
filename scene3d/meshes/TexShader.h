// TexShader: a texture shader that serves only as a picture for sampling
// heights (the profile of picture relief). Its own mapping places the
// sampled coordinates on the picture; the shader library does not offer it.
#pragma once

#include "scene3d/shaders/TextureShader.h"

class TexShader : public TextureShader
{
public:
    /// The picture "gmet1.bmp".
    TexShader();
    explicit TexShader(const char* file);
    /// The mapping is owned from then on (null: a default one).
    TexShader(const char* file, MappingParameters* mapping);
    explicit TexShader(StreamableInit init);
    ~TexShader() override;

    /// The shader's own mapping.
    MappingParameters* get_map_parameters() const { return get_mapping(); }
    /// The picture coordinates of the surface point (u, v) through the
    /// mapping.
    void map(float u, float v, float& s, float& t) const;

    /// Byte 0, then the texture shader's record.
    void write(opstream& os) override;
    /// The version byte is not used.
    void read(ipstream& is) override;
    GStreamable* clone(bool deep = true) const override;

    /// The picture a new shader names.
    static const char* const kDefaultPicture;

    G_DECLARE_META()
};
