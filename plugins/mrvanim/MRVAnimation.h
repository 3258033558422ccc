// The animation of cameras and lights between projects: the samples of a
// camera (its projector record a frame) and of a light (kind, colour,
// position, target, intensity and cone a frame), their lists, and the
// exporter and importer of `*.mrvanim` files; and the importer of poly-mesh
// files (`*.mrvmesh`) that outside tools write, as single meshes or as an
// animated mesh of one file a frame.
#pragma once

#include "app/external/MenuBasedClasses.h"
#include "base/GCollection.h"
#include "base/GString.h"
#include "math/Vector3D.h"
#include "math/ViewportRecords.h"
#include "scene3d/module/Forward.h"

#include <cstdint>

namespace MRVAnimExportImport
{
/// "MVan", lowest byte first.
constexpr uint32_t kMagic = 0x6E61564D;
constexpr uint8_t kVersion = 1;
/// The axis byte of files with Z up, as they are written.
constexpr uint8_t kZUp = 'z';

struct MRVAnimation_CameraFrame
{
    ProjectorInfo info;
    int32_t frame = 0;
};

struct MRVAnimation_LightFrame
{
    int32_t frame = 0;
    /// 1, 2 or 3 for the light types 1, 0 and 2.
    uint8_t kind = 2;
    uint8_t blue = 32, green = 32, red = 32;
    Vector3D position = Vector3D(1, 1, 1);
    Vector3D target = Vector3D(0, 0, 0);
    double intensity = 0.25;
    double half_falloff = 1.0;
    double half_spread = 1.1;
    double radius = 10.0;
};

/// The samples of one camera or light, owned, and its name: byte 0, the
/// collection, the name.
template <class Frame> class MRVAnimationSamples : public GCollection
{
public:
    MRVAnimationSamples() : GCollection(0, 16, true) {}
    Frame* sample(long i) const { return static_cast<Frame*>(at(i)); }
    void write(opstream& os) override;
    void read(ipstream& is) override;
    void freeItem(void* item) override { delete static_cast<Frame*>(item); }

    GString name;
};

class MRVAnimation_Camera : public MRVAnimationSamples<MRVAnimation_CameraFrame>
{
public:
    void append(const ProjectorInfo& info, int32_t frame);
    void write_item(opstream& os, void* item) override;
    void* read_item(ipstream& is) override;
    G_DECLARE_META()
};

class MRVAnimation_Light : public MRVAnimationSamples<MRVAnimation_LightFrame>
{
public:
    void write_item(opstream& os, void* item) override;
    void* read_item(ipstream& is) override;
    G_DECLARE_META()
};

/// Owned cameras or lights: byte 0, the collection; a list read takes only
/// its own element class.
template <class Element> class MRVAnimationList : public GCollection
{
public:
    MRVAnimationList() : GCollection(0, 4, true) {}
    Element* element(long i) const { return static_cast<Element*>(at(i)); }
    void write(opstream& os) override;
    void read(ipstream& is) override;
    void write_item(opstream& os, void* item) override;
    void* read_item(ipstream& is) override;
};

class MRVAnimation_CameraList : public MRVAnimationList<MRVAnimation_Camera>
{
public:
    MRVAnimation_Camera* camera(long i) const { return element(i); }
    G_DECLARE_META()
};

class MRVAnimation_LightList : public MRVAnimationList<MRVAnimation_Light>
{
public:
    MRVAnimation_Light* light(long i) const { return element(i); }
    G_DECLARE_META()
};

/// The cameras and lights among the objects and below them, sampled at
/// every frame of the animation into the file; the current frame is given back. Nothing is
/// written without cameras and lights; false when the file cannot be made.
bool WriteAnimation(const char* path, const G3D_Object_List& objects);
/// The cameras (with their targets) and lights of the file into the list.
/// A file that does not open gives nothing; a wrong magic or version
/// gives nothing; a stream error throws, leaving the list as it was.
void ReadAnimation(const char* path, G3D_Object_List& objects);

class MRVAnimExporter : public G3D_Exporter
{
public:
    /// "MRV Animation...|MRV Animation file (*.mrvanim)|*.mrvanim".
    void file_filter(GString& filter) const override;
    void export_objects_list(const char* file, const G3D_Object_List& objects) override;
    G_DECLARE_META()
};

class MRVAnimImporter : public G3D_Importer
{
public:
    void file_filter(GString& filter) const override;
    /// A file that does not read imports nothing and says so once.
    void import_objects(const char* file, G3D_Object_List& objects) override;
    G_DECLARE_META()
};
} // namespace MRVAnimExportImport

namespace PolyMeshExportImport
{
/// One animated mesh for a file whose name carries a frame number, else
/// one mesh a record of the file. A stream error throws, leaving the list
/// as it was.
void ReadPolyMeshes(const char* path, G3D_Object_List& objects);

class PolyMeshImporter : public G3D_Importer
{
public:
    /// "MRV Poly Mesh...|MRV Poly Mes file (*.mrvmesh)|*.mrvmesh".
    void file_filter(GString& filter) const override;
    /// A file that does not read imports nothing and says so once.
    void import_objects(const char* file, G3D_Object_List& objects) override;
    G_DECLARE_META()
};
} // namespace PolyMeshExportImport
