// LandscapePictureProfile: the older picture layer of a terrain. A picture
// is sampled through an advanced texture shader (its mapping and soft
// borders) at every point of the modifier's working matrix, and its
// brightness, between the minimum and maximum height, is added to the
// heights there (inside the area and where the placing conditions hold).
// An 8-bit picture adds R + G + B over 765 of the range; a "16-bit" one
// reads 255·R + G over 32768, so it reaches up to twice the range.
//
// `LandscapePictureProfile` is the older picture layer: an `AdvancedTextureShader` (mapping, soft
// borders; box filtering) samples its picture at every point of the working matrix the post-process
// pass hands it (inside its area, leaving a margin of two points, and where its placing conditions
// hold) and adds the minimum height plus R + G + B over 765 of the range, or, "16-bit", 255·R + G
// over 32768 (up to twice the range); its own mapping's changes mark it changed through the mapping
// call-backs, Esc leaves it changed, and status text 12229 shows every fifth of the rows.
#pragma once

#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "animation/PixelMapLocationAnimation.h"
#include "base/CallBack.h"
#include "scene3d/module/Forward.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"

class PixelMap;
class PixelMapLocation;

class LandscapePictureProfile : public MeshModifierBehaviour
{
public:
    /// A shader without a picture; heights 0 to 100.
    LandscapePictureProfile();
    /// The shader on the picture, with a new advanced mapping.
    LandscapePictureProfile(const PixelMapLocation& location, double minimum, double maximum);
    LandscapePictureProfile(const char* file, double minimum, double maximum);
    LandscapePictureProfile(const LandscapePictureProfile&) = delete;
    LandscapePictureProfile& operator=(const LandscapePictureProfile&) = delete;
    ~LandscapePictureProfile() override;

    /// make_surface.
    void apply() override;
    /// Adds the sampled picture to the working matrix (see the file's
    /// head); Esc stops it, leaving the layer changed. Nothing without a
    /// working matrix, a projectable mesh owner, a picture or a mapping.
    virtual void make_surface();

    const PixelMapLocation& get_map_location() const;
    void set_map_location(const PixelMapLocation& location);
    /// The picture of the location; null without one.
    const PixelMap* getImage() const;
    double get_minHeight() const { return m_minHeight; }
    void set_minHeight(double h);
    double get_maxHeight() const { return m_maxHeight; }
    void set_maxHeight(double h);
    bool get_use_16_bits() const { return m_use16; }
    void set_use_16_bits(bool on);
    AdvancedMappingParameters* get_mapping_par() const;
    /// Given to the shader (owned by it); does not mark the layer changed.
    void set_mapping_par(AdvancedMappingParameters* mapping);
    AdvancedTextureShader* get_aux_shader() const { return m_shader; }
    GSUSDoubleAnimationTrack& get_min_height_track() { return m_minHeight_track; }
    GSUSDoubleAnimationTrack& get_max_height_track() { return m_maxHeight_track; }
    PixelMapLocationAnimationTrack& get_map_location_track() { return m_map_location_track; }

    /// Version 5: the modifier, the heights, the location, the three
    /// tracks, the mapping, the soft borders, the 16-bit flag.
    void write(opstream& os) override;
    /// Versions 1 to 5; heights are scaled by the input scale. A damaged
    /// record is refused with the stream error.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    using LocationTrack = OwnerBoundTrack<PixelMapLocationAnimationTrack, LandscapePictureProfile>;
    using HeightTrack = OwnerBoundTrack<GSUSDoubleAnimationTrack, LandscapePictureProfile>;

    static void MappingChanged(GCallBackReason reason, void* info, void* data);
    void set_height(double& field, double value);

    LocationTrack m_map_location_track;
    HeightTrack m_minHeight_track;
    HeightTrack m_maxHeight_track;
    AdvancedTextureShader* m_shader;
    double m_minHeight;
    double m_maxHeight;
    bool m_use16 = false;
};
