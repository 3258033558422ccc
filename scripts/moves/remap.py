#!/usr/bin/env python3
"""Rewrites the room tables of the scene, GUI and application libraries in
ARCHITECTURE.md as folder rooms (run after apply_moves.py), moves the rows
of the former single-file rooms into the library documents, and writes the
table of moved files. Usage: remap.py ROOT"""
import os, re, sys
root = sys.argv[1]
here = os.path.dirname(os.path.abspath(__file__))
arch = os.path.join(root, "ARCHITECTURE.md")
text = open(arch).read()
lines = text.split("\n")
ROW = re.compile(r"^\| `([^`]+)` \| (.*) \| ([^|]*) \|$")

def rows_of(prefix):
    out = {}
    for l in lines:
        m = ROW.match(l)
        if m and m.group(1).startswith(prefix) and not l.startswith("| `" + prefix + "` | MRV"):
            out[m.group(1)] = (m.group(2), l)
    return out

def may(names):
    return ", ".join(f"`{n}`" for n in names) if names else "—"

S = "scene3d/"
scene = rows_of(S)
old = lambda k: scene[k][0]
scene_rows = [
    ("scene3d/module/", "the library's module, its resource ids and meta-class declarations", []),
    ("scene3d/viewbase/", "what every view port and rendering shares: the renderer types (`RendererType`) and their predicates, the process-wide view-port settings (colours, switches, landing rules, call-backs and rendering hooks, perspective defaults, the playback port; no window headers), rendering in strips on several threads (`GForkRendering`), the progress of renderings (`RenderingProgress`)", ["scene3d/module/"]),
    ("scene3d/actions/", old("scene3d/actions/"), ["scene3d/viewbase/"]),
    ("scene3d/shaders/", old("scene3d/shaders/"), ["scene3d/actions/"]),
    ("scene3d/", old("scene3d/"), ["scene3d/shaders/"]),
    ("scene3d/selection/", old("scene3d/selection/"), ["scene3d/"]),
    ("scene3d/editing/", old("scene3d/editing/"), ["scene3d/selection/"]),
    ("scene3d/projection/", old("scene3d/projection/"), ["scene3d/editing/"]),
    ("scene3d/lights/", old("scene3d/lights/"), ["scene3d/projection/"]),
    ("scene3d/sky/", old("scene3d/sky/"), ["scene3d/lights/"]),
    ("scene3d/lines/", old("scene3d/lines/"), ["scene3d/lights/"]),
    ("scene3d/areas/", old("scene3d/areas/"), ["scene3d/lines/"]),
    ("scene3d/meshes/", "renderable, parametric and projectable meshes, bilinear meshes, renderable triangles and patches, materials tables, the forest of a mesh and its gardens, distribution conditions, triangle meshes, the preview cube and cube-environment names, soft spheres, picture geometry and the texture shader; the list of areas on view ports; the calls of meshes into area editing (`MeshAreaHooks`, defined in `scene3d/meshes/shader/`)", ["scene3d/areas/"]),
    ("scene3d/meshes/flipboards/", "flip boards", ["scene3d/meshes/"]),
    ("scene3d/meshes/3ds/", "the 3DS-style mesh and material, the 3DS file reader and its chunk ids, maps and material entries, the mesh builder from drawn polygons", ["scene3d/meshes/"]),
    ("scene3d/meshes/poly/", "polygon meshes with their raw block, updates, footprint hooks, frame animations and tools", ["scene3d/meshes/"]),
    ("scene3d/meshes/shader/", "the mesh shader, the mesh-area behaviour and its previewer, the placing-conditions previewer, lines on meshes, the post-process layer painted inside one area; the definition of the meshes' calls into area editing", ["scene3d/meshes/3ds/"]),
    ("scene3d/meshes/water/", "water surfaces, the water detector and the surface detector", ["scene3d/meshes/shader/"]),
    ("scene3d/terrain/", old("scene3d/terrain/"), ["scene3d/meshes/water/", "scene3d/meshes/poly/", "scene3d/meshes/flipboards/"]),
    ("scene3d/vegetation/", old("scene3d/vegetation/"), ["scene3d/terrain/"]),
    ("scene3d/vegetation/tools/", "the writer of the sample plants' resource files", ["scene3d/vegetation/"]),
    ("scene3d/filters/", old("scene3d/filters/"), ["scene3d/vegetation/"]),
    ("scene3d/viewports/", old("scene3d/viewports/"), ["scene3d/filters/", "scene3d/sky/"]),
    ("scene3d/cameras/", old("scene3d/cameras/"), ["scene3d/viewports/"]),
    ("scene3d/document/", old("scene3d/document/"), ["scene3d/cameras/"]),
]

gui_rows = [
    ("gui/", "the library's module and resources, help, idle objects, the settings store (`RegistryManager`), plug-in name tables (`NamesMapper`), object streams over framework files (`GArchiveStream`), the MFC helpers, what long tasks show", []),
    ("gui/dialogs/", "dialogs and controls: the dialog base, message boxes, the common and file dialogs, preferences, the class picker, the picture control, numbers in dialogs, list boxes, the tree control, the image view, context menus and cursors", ["gui/"]),
    ("gui/responders/", "the responder tree with events, behaviours, command states and stream blocks, the old view, drag and drop and drop targets", ["gui/"]),
    ("gui/objectdb/", "the object database of library files: mediators, attributes, filters, placements", ["gui/"]),
    ("gui/application/", "the application base (`GWinApp`, worker threads) and its plug-in loader with its verdicts, the stand-alone programs' base, the consent to run a file's scripts", ["gui/dialogs/", "gui/responders/"]),
    ("gui/toolbars/", "tool bars, their loader from descriptions and image-list sets, icon holders", ["gui/dialogs/"]),
    ("gui/pickers/", "the colour picker and colour button, the one-call selections (`GStandardDialog`)", ["gui/application/"]),
]

A = "app/"
app = rows_of(A)
aold = lambda k: app[k][0]
app_rows = [
    ("app/", aold("app/"), []),
    ("app/commands/", aold("app/commands/") + "; the undoable switch of a terrain modifier and the exchange of two modifiers' priorities are in `app/painter/`", ["app/"]),
    ("app/external/", aold("app/external/"), ["app/commands/"]),
    ("app/animation/", aold("app/animation/") + "; the track dividers: one track as one scalar channel of the curve editor", ["app/external/"]),
    ("app/editor/", aold("app/editor/") + "; snapshots of page controls, lists of controls, the table that binds controls to tracks (`CWndValue`)", ["app/animation/"]),
    ("app/animation/editing/", "the key-frame bar with its key view, the curve editor's track tree", ["app/editor/"]),
    ("app/material_editor/", "the material editor's document, commands, list and preview samples; the model of object variations and the variations wizard", ["app/editor/"]),
    ("app/controls/", aold("app/controls/"), ["app/material_editor/"]),
    ("app/pages/", "pages over the controls: the page with a representation picture, the image-location page, the fog and trunk-oscillation pages, the material title and materials-table pages", ["app/controls/"]),
    ("app/handlers/", aold("app/handlers/") + "; the material node, the texture, photometry and noise nodes, the water-preview base, the cell selection filter's page, the \"Plants\" preferences", ["app/pages/"]),
    ("app/nature/", aold("app/nature/") + "; the rebuild of the edited plant", ["app/handlers/"]),
    ("app/object_editors/", aold("app/object_editors/") + "; the landing page, the camera edit guard, the render options and final rendering, the mesh-modifier, terrain, picture-profile, background, depth-of-field, air-brush and external-modifier nodes and pages, the pages that wait for the nature editors", ["app/handlers/"]),
    ("app/viewports/", aold("app/viewports/"), ["app/external/", "app/nature/"]),
    ("app/browsers/", aold("app/browsers/") + "; the scene tree as a page control, the object selection page", ["app/viewports/"]),
    ("app/shell/", aold("app/shell/") + "; the curve editor's window and the library browser's container window", ["app/animation/editing/", "app/browsers/", "app/object_editors/"]),
    ("app/painter/", aold("app/painter/"), ["app/shell/"]),
    ("app/demo/", aold("app/demo/"), ["app/shell/"]),
    ("app/program/", aold("app/program/"), ["app/shell/"]),
    ("app/material_editor/window/", "the material editor window, its tool-bar controls, tree nodes and scene object", ["app/shell/"]),
    ("app/object_handlers/", "the object nodes: the object handler bases, the trajectory edit, the scene, meshes, plants, terrain, skeleton lines, the sky, areas and the contents viewer, the mesh shader, cameras, lights and shadows, excluded objects, environment maps and water, the landing branch, the rotation and scale channels", ["app/painter/"]),
    ("app/nature/editors/", "the nature editors' nodes: the conditions pages, contents and their pages, grass, the wind, oscillations, the cell selection filter, object lists", ["app/object_handlers/"]),
]

def table(rows):
    out = ["| room | holds | may include |", "|---|---|---|"]
    out += [f"| `{r}` | {h} | {may(m)} |" for r, h, m in rows]
    return out

def replace_table(first_room, new):
    global lines
    start = next(i for i, l in enumerate(lines) if l.startswith(f"| `{first_room}` |") and "MRV" not in l)
    # back to the header
    while not lines[start].startswith("| room |"):
        start -= 1
    end = start
    while end < len(lines) and lines[end].startswith("|"):
        end += 1
    lines = lines[:start] + new + lines[end:]

file_rows = {lib: [(k, v[0]) for k, v in rows.items() if not k.endswith("/")]
             for lib, rows in (("scene3d", scene), ("app", app))}
replace_table("scene3d/module/Scene3DResource", table(scene_rows))
replace_table("app/", table(app_rows))
# The GUI library's rooms, after the scene library's seams line.
at = next(i for i, l in enumerate(lines) if l.startswith("The scene library's seams"))
at += 2
lines = lines[:at] + table(gui_rows) + [""] + lines[at:]
# The moved files.
moves = [l.rstrip("\n").split("\t") for l in open(os.path.join(here, "moves.tsv"))
         if not l.startswith("#")]
moves = [(o, n) for o, n in moves if n != "="]
stems, seen = [], set()
for o, n in moves:
    so, sn = os.path.splitext(o)[0], os.path.splitext(n)[0]
    pair = [(a, b) for a, b in moves if os.path.splitext(a)[0] == so and os.path.splitext(b)[0] == sn]
    if len(pair) > 1:
        if so in seen:
            continue
        seen.add(so)
        stems.append((so + ".*", sn + ".*"))
    else:
        stems.append((o, n))
moved = ["## Moved files", "",
         "The files that became folder rooms moved as below (`.*`: the header and",
         "its source). `scripts/moves/moves.tsv` is the same table, one line a",
         "file; its `apply_moves.py` makes the moves on any checkout.", "",
         "| old path | new path |", "|---|---|"] + [f"| `{a}` | `{b}` |" for a, b in stems] + [""]
det = next(i for i, l in enumerate(lines) if l == "# Details")
lines = lines[:det] + moved + lines[det:]
open(arch, "w").write("\n".join(lines))
# The former single-file rooms' rows go to the library documents.
for lib, rows in file_rows.items():
    doc = os.path.join(root, lib, "README.md")
    t = open(doc).read().rstrip("\n")
    t += "\n\n## What the files hold\n\nFiles whose room says little of them on its own line in `ARCHITECTURE.md`.\n\n| file | holds |\n|---|---|\n"
    t += "\n".join(f"| `{k}` | {h} |" for k, h in sorted(rows)) + "\n"
    open(doc, "w").write(t)
