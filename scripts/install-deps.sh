#!/bin/sh
# Installs the Debian packages that Morvane needs to build, test and run,
# skipping those already present.
set -eu

PACKAGES="
cmake ninja-build ccache g++ pkg-config
clang libclang-rt-14-dev lld
libgtest-dev libgmock-dev libbenchmark-dev
libembree-dev
libnoise-dev liblapack-dev libeigen3-dev
libseccomp-dev
zlib1g-dev libjpeg62-turbo-dev libjpeg-turbo-progs libpng-dev libtiff-dev libtiff-tools
libfreetype-dev fonts-dejavu-core
libsdl2-dev xvfb xauth x11-apps xdotool openbox
libosmesa6-dev libglu1-mesa-dev
imagemagick netpbm openimageio-tools
clang-format-14
python3-dev
ffmpeg
view3dscene
assimp-utils assimp-testmodels libassimp-dev lib3ds-dev openscenegraph
python3-ezdxf
slurm-wlm munge
locales
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

echo "Installing:$missing"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
