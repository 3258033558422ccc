#!/usr/bin/env python3
"""The include check on small trees: it passes what the map allows and
names every include that runs against it."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import check_includes  # noqa: E402

MAP = """# Architecture

## Rooms and what they may include

| library | may include |
|---|---|
| `low/` | — |
| `high/` | `low/` |

| room | holds | may include |
|---|---|---|
| `high/` | the model | `high/settings/` |
| `high/settings/` | the light settings | — |
| `high/shapes/` | shapes | `high/` |
| `high/views/` | views | `high/shapes/` |

## Next section

| room | not part of the map | `high/views/` |
"""


class IncludeCheck(unittest.TestCase):
    def tree(self, files, architecture=MAP, folders=("high/settings", "high/shapes", "high/views")):
        root = tempfile.mkdtemp()
        self.addCleanup(lambda: __import__("shutil").rmtree(root))
        with open(os.path.join(root, "ARCHITECTURE.md"), "w") as f:
            f.write(architecture)
        for folder in folders:
            os.makedirs(os.path.join(root, folder), exist_ok=True)
        for path, includes in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write("".join(f'#include "{i}"\n' for i in includes))
        return root

    def test_includes_the_map_allows_pass(self):
        root = self.tree({
            "low/a.h": ["<vector>"],
            "high/Model.h": ["low/a.h", "high/settings/Light.h"],
            "high/settings/Light.cpp": ["high/settings/Light.h", "beside.h"],
            "high/shapes/Box.cpp": ["high/Model.h", "high/shapes/Box.h"],
            # transitive: views reach the model and the light header
            "high/views/View.cpp": ["high/shapes/Box.h", "high/Model.h", "high/settings/Light.h"],
            # a test may reach a higher room of its own library
            "high/shapes/tests/BoxTests.cpp": ["high/views/View.h"],
        })
        self.assertEqual(check_includes.check(root), [])

    def test_each_include_against_the_map_is_named(self):
        cases = [
            ("high/Model.cpp", "high/shapes/Box.h", "room high/ may not include room high/shapes/"),
            ("high/shapes/Box.h", "high/views/View.h",
             "room high/shapes/ may not include room high/views/"),
            # the light settings sit below the model, so they may not reach up
            ("high/settings/Light.cpp", "high/Model.h",
             "room high/settings/ may not include room high/"),
            ("low/a.cpp", "high/Model.h", "library low/ may not include high/"),
            # tests keep to the library map
            ("low/tests/ATests.cpp", "high/Model.h", "library low/ may not include high/"),
        ]
        for path, target, reason in cases:
            with self.subTest(path=path, target=target):
                faults = check_includes.check(self.tree({path: [target]}))
                self.assertEqual(faults, [f"{path}:1: includes {target}: {reason}"])

    def test_a_circle_in_the_map_is_refused(self):
        circle = MAP.replace("| `high/` | the model | `high/settings/` |",
                             "| `high/` | the model | `high/views/` |")
        with self.assertRaisesRegex(SystemExit, "circle"):
            check_includes.check(self.tree({}, circle))

    def test_a_library_inside_another_keeps_to_its_own_row(self):
        nested = MAP.replace("| `high/` | `low/` |",
                             "| `high/` | `low/`, `high/bare/` |\n| `high/bare/` | — |")
        files = {"high/bare/Plain.h": ["high/Model.h"], "high/Model.cpp": ["high/bare/Plain.h"]}
        self.assertEqual(check_includes.check(self.tree(files, nested)),
                         ["high/bare/Plain.h:1: includes high/Model.h: "
                          "library high/bare/ may not include high/"])

    def test_a_room_that_names_an_unknown_room_is_refused(self):
        unknown = MAP.replace("| `high/views/` | views | `high/shapes/` |",
                              "| `high/views/` | views | `high/nowhere/` |")
        with self.assertRaisesRegex(SystemExit, "not in the map"):
            check_includes.check(self.tree({}, unknown))


    def test_rows_in_a_library_document_join_the_map_once(self):
        side = ("# The side\n\n## Rooms and what they may include\n\n"
                "| library | may include |\n|---|---|\n| `side/` | `high/` |\n")
        root = self.tree({"side/Tool.cpp": ["high/Model.h"], "low/b.cpp": ["side/Tool.h"]})
        os.makedirs(os.path.join(root, "hostlink"))
        with open(os.path.join(root, "hostlink", "README.md"), "w") as f:
            f.write(side)
        self.assertEqual(check_includes.check(root),
                         ["low/b.cpp:1: includes side/Tool.h: library low/ may not include side/"])
        with open(os.path.join(root, "hostlink", "README.md"), "a") as f:
            f.write("| `low/` | — |\n")
        with self.assertRaisesRegex(SystemExit, "a second row of the map for low/"):
            check_includes.check(root)

    def test_a_single_file_room_is_refused(self):
        single = MAP.replace("| `high/settings/` | the light settings | — |",
                             "| `high/settings/Light` | a light header | — |")
        single = single.replace("| `high/` | the model | `high/settings/` |",
                                "| `high/` | the model | `high/settings/Light` |")
        with self.assertRaisesRegex(SystemExit, "a room is a folder, not a single file: "
                                                "high/settings/Light"):
            check_includes.check(self.tree({}, single))

    def test_map_and_folders_that_drift_apart_are_named(self):
        files = {"high/extra/Thing.cpp": ["high/Model.h"], "high/extra/tests/T.cpp": []}
        self.assertEqual(check_includes.check(self.tree(files, folders=("high/settings",))), [
            "map: room high/shapes/ is no folder of the tree",
            "map: room high/views/ is no folder of the tree",
            "map: folder high/extra/ holds library code but is no room of the map",
        ])


class FolderOrder(unittest.TestCase):
    tree = IncludeCheck.tree

    def test_each_library_prints_its_folders_from_the_bottom_up(self):
        root = self.tree({
            "low/a.h": [],
            "high/Model.h": ["low/a.h", "high/settings/Light.h"],
            "high/settings/Light.h": [],
            "high/shapes/Box.h": ["high/Model.h", "high/missing.h"],
            "high/views/View.cpp": ["high/shapes/Box.h", "high/settings/Light.h"],
            # tests make no edge of the folder graph
            "high/settings/tests/LightTests.cpp": ["high/views/View.h"],
        })
        lines, faults = check_includes.folder_order(root)
        self.assertEqual(faults, [])
        self.assertEqual(lines, ["high/ (folders)", "   0: settings/", "   1: ./", "   2: shapes/",
                                 "   3: views/", "low/ (folders)", "   0: ./",
                                 "high/ (floors)", "   0: settings/", "   1: ./", "   2: shapes/",
                                 "   3: views/", "low/ (floors)", "   0: ./"])

    def test_folders_in_a_circle_are_named_with_the_includes(self):
        root = self.tree({
            "high/Model.h": ["high/shapes/Box.h"],
            "high/shapes/Box.h": ["high/views/View.h"],
            "high/views/View.h": ["high/Model.h"],
        })
        lines, faults = check_includes.folder_order(root)
        circle = ("in a circle: "
                  "high/ -> high/shapes/ (high/Model.h:1 includes high/shapes/Box.h); "
                  "high/shapes/ -> high/views/ (high/shapes/Box.h:1 includes high/views/View.h); "
                  "high/views/ -> high/ (high/views/View.h:1 includes high/Model.h)")
        self.assertEqual(faults, ["high/: folders " + circle, "high/: floors " + circle])

    def test_a_circle_through_nested_folders_is_a_circle_of_floors(self):
        # as rooms shapes/round/ -> views/ -> shapes/ is a chain; as floors
        # shapes/ and views/ include each other
        root = self.tree({
            "high/shapes/Box.h": [],
            "high/shapes/round/Ball.h": ["high/views/View.h"],
            "high/views/View.h": ["high/shapes/Box.h"],
        })
        lines, faults = check_includes.folder_order(root)
        self.assertIn("high/ (folders)", lines)
        self.assertEqual(faults, [
            "high/: floors in a circle: "
            "high/shapes/ -> high/views/ (high/shapes/round/Ball.h:1 includes high/views/View.h); "
            "high/views/ -> high/shapes/ (high/views/View.h:1 includes high/shapes/Box.h)"])


if __name__ == "__main__":
    unittest.main()
