#!/usr/bin/env python3
"""The function-length check on small sources: it names long functions and
long lambdas, and lets tables through."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import check_function_length  # noqa: E402

LIMIT = 10


def lines(text, count):
    return "".join(text.format(i=i) for i in range(count))


class FunctionLengthCheck(unittest.TestCase):
    def check(self, source):
        root = tempfile.mkdtemp()
        self.addCleanup(lambda: shutil.rmtree(root))
        os.makedirs(os.path.join(root, "lib"))
        with open(os.path.join(root, "lib", "a.cpp"), "w") as f:
            f.write(source)
        return check_function_length.check(root, ["lib"], LIMIT)

    def test_each_long_function_and_lambda_is_named_where_it_starts(self):
        source = (
            "namespace n {\nclass Renderer {\n"
            "    int inlineOne() const\n    {\n" + lines("        x += {i};\n", 10) + "    }\n"
            "};\n}\n"
            "void Renderer::scan(int a) const noexcept\n{\n"
            "    if (a)\n    {\n" + lines("        a += {i};\n", 3) + "    }\n"
            "    const auto row = [&](int y) {\n" + lines("        y += {i};\n", 10) + "    };\n"
            "}\n"
            "Box::Box() : a_{1}, b_(2)\n{\n" + lines("    c_ += {i};\n", 10) + "}\n")
        messages = self.check(source)
        self.assertEqual(len(messages), 4, messages)
        self.assertIn("lib/a.cpp:4: inlineOne is 12 lines", messages[0])
        self.assertIn("a lambda in Renderer::scan is 12 lines", messages[1])
        self.assertIn("Renderer::scan is 20 lines", messages[2])
        self.assertIn("lib/a.cpp:40: Box::Box is 12 lines", messages[3])

    def test_functions_within_the_limit_and_their_blocks_pass(self):
        source = ("void f(int a)\n{\n" + lines("    if (a) {{ a += {i}; }}\n", 8) + "}\n"
                  "struct Long {\n" + lines("    int m{i} = {i};\n", 20) + "};\n"
                  "namespace {\n" + lines("int g{i}() {{ return {i}; }}\n", 20) + "}\n")
        self.assertEqual(self.check(source), [])

    def test_braces_in_comments_literals_and_directives_do_not_count(self):
        source = ('void f()\n{\n    // {\n    /* { */\n    const char* s = "{{{";\n'
                  "    const char c = '{';\n#define OPEN {\n    long big = 1'000;\n}\n"
                  "void g()\n{\n" + lines("    x += {i};\n", 9) + "}\n")
        messages = self.check(source)
        self.assertEqual(len(messages), 1, messages)
        self.assertIn("lib/a.cpp:11: g is 11 lines", messages[0])

    def test_tables_pass_at_any_length(self):
        source = (
            "int Switch(int k)\n{\n    switch (k)\n    {\n"
            + lines("    case {i}: return {i};\n", 20) + "    case 99:\n    default:\n"
            "        break;\n    }\n    return 0;\n}\n"
            "const std::vector<Row>& Rows()\n{\n    static const std::vector<Row> rows = {{\n"
            + lines("        {{{i}, \"row\"}},\n", 20) + "    }};\n    return rows;\n}\n")
        self.assertEqual(self.check(source), [])

    def test_switches_and_initialisers_that_do_work_are_no_tables(self):
        source = (
            "int Switch(int k)\n{\n    switch (k)\n    {\n    case 1:\n"
            + lines("        k += {i};\n", 10) + "        break;\n    }\n    return k;\n}\n"
            "std::vector<int> Data(bool b)\n{\n    std::vector<int> v = {\n"
            + lines("        {i},\n", 10) + "    };\n    if (b)\n        v.clear();\n"
            "    return v;\n}\n"
            "void Blocks()\n{\n" + lines("    {{\n        run({i});\n    }}\n", 4) + "}\n")
        messages = self.check(source)
        self.assertEqual(len(messages), 3, messages)

    def test_folders_passed_over_are_not_read_at_any_depth(self):
        root = tempfile.mkdtemp()
        self.addCleanup(lambda: shutil.rmtree(root))
        long_function = "void f()\n{\n" + lines("    x += {i};\n", 20) + "}\n"
        for folder in ("lib", "lib/tests", "lib/room/tests", "lib/room"):
            os.makedirs(os.path.join(root, folder), exist_ok=True)
            with open(os.path.join(root, folder, "a.cpp"), "w") as f:
                f.write(long_function)
        messages = check_function_length.check(root, ["lib"], LIMIT, ("tests",))
        self.assertEqual(sorted(m.split(":")[0] for m in messages), ["lib/a.cpp", "lib/room/a.cpp"])


if __name__ == "__main__":
    unittest.main()
