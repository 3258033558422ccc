#!/usr/bin/env python3
"""The resource compiler refuses broken scripts with a message naming the place."""
import os
import subprocess
import sys
import tempfile

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "mrvrc.py")

CASES = {
    "unknown name": ('STRINGTABLE\nBEGIN\n  IDS_NOWHERE "x"\nEND\n', "unknown name IDS_NOWHERE"),
    "missing END": ('STRINGTABLE\nBEGIN\n  1 "x"\n', "END expected"),
    "twice": ('STRINGTABLE\nBEGIN\n  1 "x"\n  1 "y"\nEND\n', "defined twice"),
    "bad control": ("1 DIALOG 0,0,10,10\nBEGIN\n  WIDGET 1, 0,0,1,1\nEND\n", "unknown control"),
    "missing file": ('1 BITMAP "nowhere.bmp"\n', "cannot find file"),
    "bad picture": ('1 ICON "bad.pix"\n', "expected 2 rows"),
    "wide icon": ('1 ICON "wide.pix"\n', "width and height must be 1 to 256"),
    "empty menu": ("1 MENU\nBEGIN\nEND\n", "empty menu"),
    "bad bmp": ('1 BITMAP "fake.bmp"\n', "not a BMP file"),
    "bad icon": ('1 ICON "fake.ico"\n', "not an icon"),
    "version statement": ("1 VERSIONINFO\n FILEVERSON 1\nBEGIN\nEND\n",
                          "case.rc:2: unknown version statement FILEVERSON"),
    "version numbers": ("1 VERSIONINFO\n FILEVERSION 1,2,3,4,5\nBEGIN\nEND\n",
                        "case.rc:2: FILEVERSION takes up to four numbers"),
    "string table name": ('1 VERSIONINFO\nBEGIN\n BLOCK "StringFileInfo"\n BEGIN\n'
                          '  BLOCK "0409"\n  BEGIN\n  END\n END\nEND\n',
                          "case.rc:5: a string table is named by 8 hex digits"),
    "translation pairs": ('1 VERSIONINFO\nBEGIN\n BLOCK "VarFileInfo"\n BEGIN\n'
                          '  VALUE "Translation", 0x409\n END\nEND\n',
                          "case.rc:5: Translation takes pairs"),
    "version text": ('1 VERSIONINFO\nBEGIN\n BLOCK "VarFileInfo"\n BEGIN\n'
                     '  VALUE "Translation", "x"\n END\nEND\n', "case.rc:5: number expected"),
    "stray version value": ('1 VERSIONINFO\nBEGIN\n VALUE "Comments", "x"\nEND\n',
                            "case.rc:3: VALUE Comments must be in a string table"),
    "version key twice": ('1 VERSIONINFO\nBEGIN\n BLOCK "VarFileInfo"\n BEGIN\n END\n'
                          ' BLOCK "varfileinfo"\n BEGIN\n END\nEND\n',
                          "case.rc:6: varfileinfo given twice"),
    "version too large": ('1 VERSIONINFO\nBEGIN\n BLOCK "StringFileInfo"\n BEGIN\n'
                          '  BLOCK "040904b0"\n  BEGIN\n' +
                          "".join('   VALUE "K%d", "%s"\n' % (i, "x" * 200) for i in range(400)) +
                          "  END\n END\nEND\n", "case.rc:5: version block '040904b0' is larger"),
}

failures = 0
with tempfile.TemporaryDirectory() as d:
    with open(os.path.join(d, "bad.pix"), "w") as f:
        f.write("width 2\nheight 2\ncolor a 000000\npixels\naa\n")
    with open(os.path.join(d, "wide.pix"), "w") as f:
        f.write("width 300\nheight 1\ncolor a 000000\npixels\n" + "a" * 300 + "\n")
    for name in ("fake.bmp", "fake.ico"):
        with open(os.path.join(d, name), "wb") as f:
            f.write(b"XX\x01")
    for case, (script, expected) in CASES.items():
        path = os.path.join(d, "case.rc")
        with open(path, "w") as f:
            f.write(script)
        r = subprocess.run([sys.executable, TOOL, "-o", os.path.join(d, "out.cpp"), path],
                           capture_output=True, text=True)
        if r.returncode != 1 or expected not in r.stderr or "Traceback" in r.stderr:
            print("FAIL %s: exit %d, %s" % (case, r.returncode, r.stderr.strip()))
            failures += 1
print("%d passed, %d failed" % (len(CASES) - failures, failures))
sys.exit(1 if failures else 0)
