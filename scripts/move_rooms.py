#!/usr/bin/env python3
"""Moves the application's object editors into the object nodes by subject,
and the strays into the rooms whose names say what they hold.

Each move is `git mv` of a file (a header and its source move together),
then every quoted include, CMake source path and guide that names the old
path is rewritten, and MOVED-FILES.md gains the rows (scripts/moved_files.py).
Moves already made are skipped, so the script runs again after a merge
brings new files that name the old paths.

Usage: move_rooms.py [--root DIR] [--dry-run]
"""
import argparse
import os
import re
import subprocess
import sys

ON = "app/object_nodes/"
OE = "app/object_editors/"
# stem -> (old folder, new folder); a stem moves its .h and .cpp.
MOVES = {
    # the bases every object node shares stay at the top of the nodes
    "ExternalModifierHandlers": (OE, ON),
    "LandingHandlerDlg": (OE, ON),
    "LandsCollection": (OE, ON),
    # cameras, their modifiers and their filters
    "CameraHandlers": (ON, ON + "cameras/"),
    "CameraPages": (ON, ON + "cameras/"),
    "VistaPointHandlers": (ON, ON + "cameras/"),
    "CameraEditGuard": (OE, ON + "cameras/"),
    "CameraModifierHandlers": (OE, ON + "cameras/"),
    "CameraFocusEffectHandler": (OE, ON + "cameras/"),
    "BackgroundHandlers": (OE, ON + "cameras/"),
    # meshes and flip boards
    "MeshHandlers": (ON, ON + "meshes/"),
    "FlipBoardHandlers": (ON, ON + "meshes/"),
    "FlipBoardCommands": (OE, ON + "meshes/"),
    # lights and their shadows
    "LightHandlers": (ON, ON + "lights/"),
    "ShadowHandlers": (ON, ON + "lights/"),
    # terrain: its pages, modifiers, profiles, areas and roads
    "TerrainHandlers": (ON, ON + "terrain/"),
    "AreaHandlers": (ON, ON + "terrain/"),
    "AreaEditorWindow": (ON, ON + "terrain/"),
    "MeshShaderHandlers": (ON, ON + "terrain/"),
    "RoadHandlers": (ON, ON + "terrain/"),
    "TerrainPages": (OE, ON + "terrain/"),
    "MeshModifierHandlers": (OE, ON + "terrain/"),
    "PictureProfileHandlers": (OE, ON + "terrain/"),
    "LandSelector": (OE, ON + "terrain/"),
    "AreaListFile": (OE, ON + "terrain/"),
    "ContentsDraggedObject": (OE, ON + "terrain/"),
    # materials of objects: 3DS materials, environment maps, water
    "Material3DSHandlers": (OE, ON + "materials/"),
    "EnvironmentMapHandlers": (ON, ON + "materials/"),
    "WaterShaderHandler": (ON, ON + "materials/"),
    # nature
    "NaturePages": (OE, ON + "nature/"),
    "AirBrushShadowHandlers": (OE, ON + "nature/"),
    # final rendering and the camera's rendering commands
    "CameraCommands": (OE, "app/rendering/"),
    "FinalRenderingCommand": (OE, "app/rendering/"),
    "RenderOptionsDialog": (OE, "app/rendering/"),
    # strays
    "SecureLogDlg": ("app/shader_nodes/", "app/external/"),
    "PlantsPreference": ("app/shader_nodes/", "app/preferences/plants/"),
    "TrackDividers": ("app/materials/", "app/animation/"),
}
# the object editors' tests join the object nodes' tests
TEST_FOLDERS = {OE + "tests/": ON + "tests/"}
TEXT = (".h", ".cpp", ".txt", ".cmake", ".md", ".py", ".sh", ".rc")
SKIP = ("MOVED-FILES.md", "scripts/move_rooms.py")


def git(root, *args):
    return subprocess.run(["git", "-C", root, *args], check=True, capture_output=True, text=True).stdout


def planned(root):
    """(old, new) file paths still to move, and every rename of the plan."""
    todo, renames = [], []
    for stem, (old, new) in MOVES.items():
        for ext in (".h", ".cpp"):
            renames.append((old + stem + ext, new + stem + ext))
    for old, new in TEST_FOLDERS.items():
        for path in git(root, "ls-files", old).split():
            renames.append((path, new + path[len(old):]))
    for old, new in renames:
        if os.path.exists(os.path.join(root, old)) and not os.path.exists(os.path.join(root, new)):
            todo.append((old, new))
    return todo, renames


def rewrite(root, renames, dry):
    """Every text of the tree that names an old path names the new one: full
    paths, and paths relative to app/ in app's CMake file."""
    forms = []
    for old, new in renames:
        forms.append((old, new))
        if old.startswith("app/") and new.startswith("app/"):
            forms.append((old[4:], new[4:]))
    pattern = re.compile("|".join(re.escape(o) for o, _ in sorted(forms, key=lambda f: -len(f[0]))))
    table = dict(forms)
    changed = []
    for path in git(root, "ls-files").split():
        if not path.endswith(TEXT) or path in SKIP:
            continue
        full = os.path.join(root, path)
        with open(full, encoding="utf-8", errors="surrogateescape") as f:
            text = f.read()

        def swap(m):
            # a relative form counts only where it is not the tail of a longer path
            start = m.start()
            if m.group(0) in table and not m.group(0).startswith("app/") and start > 0 and \
                    (text[start - 1].isalnum() or text[start - 1] in "/_"):
                return m.group(0)
            return table[m.group(0)]

        new = pattern.sub(swap, text)
        if new != text:
            changed.append(path)
            if not dry:
                with open(full, "w", encoding="utf-8", errors="surrogateescape") as f:
                    f.write(new)
    return changed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--dry-run", action="store_true")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    todo, renames = planned(root)
    for old, new in todo:
        print(f"move {old} -> {new}")
        if not args.dry_run:
            os.makedirs(os.path.dirname(os.path.join(root, new)), exist_ok=True)
            git(root, "mv", old, new)
    for path in rewrite(root, renames, args.dry_run):
        print(f"rewrite {path}")
    if not args.dry_run and todo:
        rows = []
        for stem, (old, new) in MOVES.items():
            if any(o.startswith(old + stem + ".") for o, _ in todo):
                rows += [old + stem + ".*", new + stem + ".*"]
        for old, new in todo:
            if any(old.startswith(folder) for folder in TEST_FOLDERS):
                rows += [old, new]
        subprocess.run([sys.executable, os.path.join(root, "scripts/moved_files.py"), "--root", root,
                        "--section", "The object editors merged into the object nodes by subject",
                        "--add", *rows], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
