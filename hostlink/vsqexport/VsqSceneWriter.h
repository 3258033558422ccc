// The writer of one VSQ export: it collects the scene's target cameras,
// targets, lights and mesh objects in the order the walk over the scene
// meets them, links each camera and light to its target, and writes the
// version line and one block of records a frame.
//
// VsqExport4x and its builds VsqExport3x, 5x and 6x are one code on the stand-in 3ds Max alone, the
// builds differing only in `LibVersion`. It writes the scene's target camera, lights and mesh
// matrices frame by frame as VSQ text, which the application's VSQ reader in `plugins/3dsexchange/`
// reads (`vsqexport/README.md`).
#pragma once

#include "hostsdk/max/include/MaxExport.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class VsqSceneWriter : public ITreeEnumProc
{
public:
    explicit VsqSceneWriter(bool selectedOnly);
    ~VsqSceneWriter() override;
    VsqSceneWriter(const VsqSceneWriter&) = delete;
    VsqSceneWriter& operator=(const VsqSceneWriter&) = delete;

    /// Frees every entry.
    void Clear();
    /// The frame the values are taken at; the time is frame x ticks per frame.
    void SetFrame(int frame);
    /// Collects one node of the walk; always goes on.
    int callback(INode* node) override;
    /// Gives each camera and light the first target that looks back at it.
    void Link();
    /// Creates or empties the file and writes the version line.
    bool Open(const char* path);
    /// Writes the block of frame `frame`; false on a write error.
    bool WriteFrame(int frame);
    /// Closes the file; false when anything written was lost.
    bool Close();

private:
    struct TargetEntry
    {
        INode* node = nullptr;
        INode* lookat = nullptr;
    };
    struct CameraEntry
    {
        INode* node = nullptr;
        GenCamera* camera = nullptr;
        const TargetEntry* target = nullptr;
    };
    struct LightEntry
    {
        INode* node = nullptr;
        GenLight* light = nullptr;
        int type = 0;
        std::string name;
        const TargetEntry* target = nullptr;
    };
    struct ObjectEntry
    {
        INode* node = nullptr;
        Object* object = nullptr;
        std::string name;
    };

    const TargetEntry* TargetOf(const INode* node) const;
    bool WriteCamera();
    bool WriteLight(const LightEntry& light);
    bool WriteSpotLight(const LightEntry& light);
    bool WriteTransform(const ObjectEntry& object);
    /// Writes the line with its CR LF; false when the file has an error.
    bool Line(const std::string& text);
    bool Good() const;

    std::vector<std::unique_ptr<CameraEntry>> m_cameras;
    std::vector<std::unique_ptr<TargetEntry>> m_targets;
    std::vector<std::unique_ptr<LightEntry>> m_lights;
    std::vector<std::unique_ptr<ObjectEntry>> m_objects;
    TimeValue m_time = 0;
    int m_frame = 0;
    std::FILE* m_file = nullptr;
    bool m_selectedOnly = false;
};

/// The camera record's roll in degrees: the angle from the world's up,
/// made perpendicular to the view, to the camera's up about the view
/// direction (0 for a camera that looks straight up or down).
float VsqRoll(const Point3& position, const Point3& target, const Point3& up);
/// The camera record's lens for a field of view in radians.
float VsqLens(float fov);
