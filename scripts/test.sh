#!/bin/sh
# Builds Morvane and runs every test.
#   (no option) every library, test, benchmark and fuzz target built with
#               clang under AddressSanitizer and UndefinedBehaviorSanitizer
#               (the libraries with libFuzzer's coverage) in build-asan/,
#               and every test but the fuzz targets run there: one build
#               finds faults, passes the tests and serves the fuzzing.
#   --sanitize  the same (the name it had before).
#   --plain     the optimised build in build/ (the one the program and the
#               benchmarks use), every test run there.
#   --fuzz      the same build as the test command (built if needed), and
#               each fuzz target (fuzz/) run there over its corpus, then on
#               new inputs for MRV_FUZZ_SECONDS (20) seconds.
#   --tsan      builds the test programs of the threaded code under
#               ThreadSanitizer in build-tsan/ and runs their threaded
#               suites (TSAN_TARGETS and TSAN_SUITES below), built of only
#               the test sources that hold those suites.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/install-deps.sh"

# The ThreadSanitizer run: these test programs, and in them the tests whose
# suites (program/Suite) match: message queues and cross-thread sends, kernel
# objects, windows used from several threads, the pools and locks, the
# rendering queue, worker threads and idle objects of the application,
# movies played from inside a library while it loads objects, a movie's
# frames set while its objects come and go, the plant
# engine called from two threads, L-system derivations on their own stacks,
# haze filtered by threads drawing into one A-buffer, levels played by
# their tracks while pictures measure them, motion blur, shadow
# masks, depth of field and volume light on many threads, Patterna's shaders on
# several rendering threads, clouds filtered and pictured by several threads,
# render-time plants rebuilt by the strips that draw them, the link's
# server beside slow clients and LinkUI's session cancelled from another
# thread, the link's
# volume shaders sampled by eight threads of the stand-in renderer, scripted
# objects drawn by rendering threads, and one library object of a plant
# drawn by eight threads in the materials of their cells, two streams
# read at once, each in its own unit, the LightWave link's reader
# handing its requests to LightWave's main thread, and the XSI link's
# reader handing its notifications to XSI's thread.
TSAN_TARGETS="platform_tests mfc_tests base_tests animation_tests render_tests gui_tests scene3d_tests greenfetch_tests grammarcore_tests postfilter_tests patterna_tests stormcell_tests focusblur_tests sky_tests app_tests vevuz_tests landshaper_tests umbrine_tests aqualume_tests mappers_tests ziva_tests cloudform_tests dereroze_tests sproutgram_tests greenfetch_module_tests mentalray_tests server_tests linkui_tests linkobject_tests growscript_tests link_client_tests lightwavelink_tests xsilink_tests maxlink_tests maxlink_core_tests"
TSAN_SUITES="Queue|SentMessageRules|Sync|Threads|Tls|Messages|Timers|Hooks|WinThreadTest|PoolManager|PoolManagerRegistry|GSetNewHandler|GCriticalSection|GMutex|GSWMRGuard|ObjectPlaces|RenderingQueue|ABufferThreads|ABufferBackgrounds|SystemInfo|GIdler|GWinApp|GWinThread|MsgBox|SceneThreads|StoredMovieThreads|ColorField|ColorPicker|ForkRendering|ViewPortRendering|SceneFogFilters|BackgroundFilter|ZBufferTools|RenderingProgress|SceneQueueElements|CloudLayerElements|CameraRendering|MaterialRendering|RipplesThreads|PictureProfileThreads|SkyThreads|SolutionThreads|ShadowThreads|LineThreads|Materials3DSThreads|MeshShaderThreads|Emulated3DSMeshThreads|PlantEngineThreads|OwnStackThreads|LsysDerivationThreads|HazeFilter|RGBLevelsThreads|MotionBlurScene|OneBox|DOF2Filter|LitScene|PatternaRendering|CloudFilter|CloudPictures|AnimationPlayer|FinalRendering|RenderInfo|GardenThreads|ObjectCacheThreads|SoftSphereThreads|SunLayerThreads|PlantThreads|RiverThreads|CompoundSkyThreads|BottomBar|GWaitCursor|WaterThreads|RandomStarsThreads|MoviePlayer|MovieControllerThreads|AnimatorBarButtons|CloudsLayerThreads|FrameSliderThreads|EnvironMapRendering|CloudLayerThreads|ReadMostlyThreads|SkinThreads|RoadShadingThreads|MeadowThreads|ShadowOpacityThreads|FresnelWaterThreads|MapperThreads|RainThreads|SplineLengthThreads|CloudBuildThreads|CloudRenderingThreads|WaveShaderThreads|FoamThreads|PanoramaThreads|PanoramaUndoThreads|FlipBoardCellThreads|ImportedPlantThreads|RenderTimePlantThreads|VolumeShaderThreads|Winsock|LinkSessions|LinkRelays|LinkSecurity|LinkSlowPeers|LinkGuesses|LinkUISession|LinkServerModule|LinkClient|LinkClientSessions|LinkClientDispatch|LinkClientReading|LinkClientDeferred|LinkClientLife|CommMRV|CommObjectNames|CommObjectDescriptions|CommObjectSetObject|CommObjectHostUpdates|HostDepths|HostRendering|HostShadowExchange|LinkPageScene|WindowBroker|ScriptedObjectThreads|SharedCellObjectThreads|StreamScaleThreads|LightWaveRequests|LightWavePanel|LightWaveDepthRender|LightWaveShadowRender|LightWaveHostShadows|LightWaveEndOfRendering|XsiLinkSessions|XsiLinkHop|XsiLinkGetObject|XsiLinkSetObject|MaxLinkModule|MaxShadowPass"
TSAN_TESTS="/($TSAN_SUITES)$"

# clang, whose libFuzzer drives the fuzz targets, builds the sanitized tree
BUILD="$ROOT/build-asan"
FLAGS="-DMRV_SANITIZE=ON -DMRV_FUZZ=ON"
TARGETS=""
SELECT=""
LABELS="-LE fuzz"
export CC=clang CXX=clang++
case "${1:-}" in
"" | --sanitize) ;;
--plain)
    BUILD="$ROOT/build"
    FLAGS=""
    LABELS=""
    unset CC CXX
    ;;
--fuzz)
    TARGETS="mrv_fuzzers"
    LABELS="-L fuzz"
    # CTest does not list the test programs' suites, which it would not run.
    export MRV_TEST_SUITES_UNLISTED=1
    ;;
--tsan)
    BUILD="$ROOT/build-tsan"
    # only the test sources of those suites are built
    FLAGS="-DMRV_SANITIZE_THREAD=ON -DMRV_BUILD_BENCHMARKS=OFF -DMRV_TEST_SUITES=$TSAN_SUITES"
    TARGETS="$TSAN_TARGETS"
    SELECT="$TSAN_TESTS"
    LABELS=""
    export CC=gcc CXX=g++
    ;;
*)
    echo "usage: $0 [--sanitize | --plain | --fuzz | --tsan]" >&2
    exit 2
    ;;
esac

# A build folder set up with another compiler is set up afresh.
if [ -n "${CXX:-}" ] && [ -f "$BUILD/CMakeCache.txt" ] &&
    ! grep -q "^CMAKE_CXX_COMPILER:.*/$CXX\$" "$BUILD/CMakeCache.txt"; then
    rm -rf "$BUILD"
fi

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
JOBS=${MRV_JOBS:-$(nproc)}

# shellcheck disable=SC2086
cmake -S "$ROOT" -B "$BUILD" -G Ninja $FLAGS
if [ -n "$TARGETS" ]; then
    # shellcheck disable=SC2086
    cmake --build "$BUILD" -j "$JOBS" --target $TARGETS
else
    cmake --build "$BUILD" -j "$JOBS"
fi
cd "$BUILD"
# The display scenarios take all processor slots but one (cmake/TestSuitesList.cmake).
export MRV_TEST_JOBS="$JOBS"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
if [ -n "$SELECT" ]; then
    ctest --output-on-failure -j "$JOBS" --timeout 600 -R "$SELECT"
else
    # The short suites of a program run in batches, a process a batch
    # (cmake/TestSuitesList.cmake); a suite by itself: ctest -R 'program/Suite$'.
    # shellcheck disable=SC2086
    MRV_TEST_BATCHES=1 ctest --output-on-failure -j "$JOBS" --timeout 600 $LABELS
fi
