// vsq_read <file>: the application's VSQ reader reads the file, and every
// key it holds is printed, one line each, as
//   camera|transform|light|spotlight "<name>" <frame> <number>...
// the camera with its position, target, roll and field of view (radians),
// a transform with its twelve matrix numbers in the file's row order, a
// light with its position and colour, a spot light then with its target,
// hotspot and falloff.
#include "platform/module.h"
#include "plugins/3dsexchange/VSQAnimation.h"

#include <cstdio>
#include <fstream>

using namespace _3DSExportImport;

namespace
{
void Numbers(std::initializer_list<double> values)
{
    for (double v : values)
        std::printf(" %.9g", v);
}

void Point(const Vector3D& p)
{
    Numbers({p.x, p.y, p.z});
}
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    if (argc != 2)
        return std::fprintf(stderr, "usage: vsq_read <file>\n"), 2;
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        return std::fprintf(stderr, "vsq_read: cannot read %s\n", argv[1]), 2;
    VSQFileAnimation animation;
    animation.parse(in);
    static const char* const kinds[] = {"camera", "transform", "light", "spotlight"};
    for (long i = 0; i < animation.object_count(); ++i)
    {
        const VSQFileObject& object = *animation.object_at(i);
        for (long k = 0; k < object.key_count(); ++k)
        {
            const VSQFrameNode& key = object.key(k);
            std::printf("%s \"%s\" %d", kinds[object.object_type()], object.get_name().c_str(),
                        int(key.m_frame));
            switch (object.object_type())
            {
            case VSQFileObject::CameraType:
            {
                const auto& camera = static_cast<const VSQCameraNode&>(key);
                Point(camera.m_Center);
                Point(camera.m_Target);
                Numbers({camera.m_Roll, camera.m_FOV});
                break;
            }
            case VSQFileObject::TransformType:
            {
                const Matrix3D& m = static_cast<const VSQTransformNode&>(key).m_matrix;
                // The file's row r is the matrix's column r.
                for (int r = 0; r < 4; ++r)
                    Numbers({m.elem(0, r), m.elem(1, r), m.elem(2, r)});
                break;
            }
            default:
            {
                const auto& light = static_cast<const VSQLightNode&>(key);
                Point(light.m_center);
                Numbers({light.m_color[0], light.m_color[1], light.m_color[2]});
                if (object.object_type() == VSQFileObject::SpotLightType)
                {
                    const auto& spot = static_cast<const VSQSpotLightNode&>(key);
                    Point(spot.m_target);
                    Numbers({spot.m_hotspot, spot.m_folloff});
                }
                break;
            }
            }
            std::printf("\n");
        }
    }
    return 0;
}
