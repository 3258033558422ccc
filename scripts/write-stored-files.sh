#!/usr/bin/env bash
# Writes the stored-file fixture (scene3d/tests/data/stored) again with the
# code as it is now. Only for a deliberate change of what is stored: the
# tests compare against the committed files and never write them.
#
#   scripts/write-stored-files.sh [BUILD]      (BUILD: build/ by default)
#
# The record tests keep the records of the versions they build, the writer
# test writes projects, job files and depth buffers, and morvane_demo the
# demo project (in a fixed folder, since its camera stores its output path),
# whose written-back bytes the application's test keeps.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
stored=$root/scene3d/tests/data/stored
demo=/tmp/morvane-stored-demo

cmake --build "$build" -j4 --target scene3d_tests morvane_demo Jpegcodec
rm -rf "$stored" "$demo"
mkdir -p "$stored/app"

# The suites that keep records, and the writer.
suites='CameraRecords|UniformLight|LightWithShadow|ShadowMap|GroupRecord|Box3D|SceneObjectRecord'
suites+='|Forester|CursorRecords|FogShaders|Sky|ZMatrix|BrokenLine|BilinearMesh|ProjectableMesh'
suites+='|AreaRecord|PlacingConditions|FloraContents|MappingParameters|PolyMeshRecord'
suites+='|AdvancedTextureShader|BumpShaders|Ripples|PictureProfileShader|NoisyShaders'
suites+='|StoredFilesWriter'
MRV_WRITE_STORED=$stored ctest --test-dir "$build" -j4 --output-on-failure \
  -R "^($suites)\." -E '^StoredFilesTest\.'

"$build/bin/morvane_demo" "$demo" 4 > /dev/null
cp "$demo/demo.mrv" "$stored/app/demo.mrv"
cp "$demo/demo.job" "$stored/job-demo.job"
rm -rf "$demo"
cmake --build "$build" -j4 --target app_tests
MRV_WRITE_STORED=$stored ctest --test-dir "$build" --output-on-failure -R '^StoredDemo\.'

sort -o "$stored/drifting.txt" "$stored/drifting.txt"
ls -l "$stored" "$stored/app"
du -sh "$stored"
