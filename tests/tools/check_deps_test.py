#!/usr/bin/env python3
# tools/check-deps on small made-up checkouts: a copy of tools/install-deps with one package taken
# out, and a build or a script that uses that package in one way each (a header the compiler
# reads, a library a program links, a program a script runs). The check must fail naming exactly
# that package, and pass with the whole list.
import os
import re
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
CHECK = os.path.join(ROOT, "tools", "check-deps")
INSTALL_DEPS = os.path.join(ROOT, "tools", "install-deps")

# A one-file Ninja build that compiles (and, with LINK, links) main.cpp, recording the headers read.
BUILD_NINJA = """\
rule cxx
  command = c++ -MD -MF $out.d -c $in -o $out
  depfile = $out.d
  deps = gcc
rule link
  command = c++ $in -o $out $libs
build main.o: cxx {source}
"""
LINK = "build main: link main.o\n  libs = -Wl,--no-as-needed -lopenal\n"

CASES = [
    # (what, package taken out of the list, main.cpp or None, link it, scripts: {path: text})
    # With the whole list each case passes; a script that needs the --browser list then asks for it.
    ("a header the compiler reads", "libopenal-dev",
     "#include <AL/al.h>\nint f() { return AL_NONE; }\n", False, {}),
    ("a library a program links", "libopenal-dev",
     'extern "C" int alGetError();\nint main() { return alGetError(); }\n', True, {}),
    ("a program a script runs", "xvfb", None, False,
     {"tools/shot": "#!/usr/bin/env bash\nset -e\nout=$(mktemp)\nxvfb-run -a -s \"-screen 0 64x64x24\" true\n"}),
    # The browser build's compiler is on the --browser list only.
    ("a program a script runs after the plain install", "emscripten", None, False,
     {"tools/look": "#!/usr/bin/env bash\ntools/install-deps\nif command -v emcc; then emcc --version; fi\n"}),
    ("a program a script runs after the --browser install", None, None, False,
     {"tools/look": "#!/usr/bin/env bash\ntools/install-deps --browser\nemcc --version\n"}),
    ("a module a script imports", "python3", None, False,
     {"tools/serve.py": "#!/usr/bin/env python3\nimport http.server\n"}),
]


def whole_list():
    with open(INSTALL_DEPS) as f:
        return f.read()


def without(package):
    """tools/install-deps with one package's word taken out of its lists."""
    text = whole_list()
    cut = re.sub(r"(?<=[ (])" + re.escape(package) + r"(?=[ )\n])", "", text)
    assert cut != text, f"{package} is not in tools/install-deps"
    return cut


class CheckDepsCases(unittest.TestCase):
    def checkout(self, install_deps, source=None, link=False, scripts=None):
        root = tempfile.mkdtemp(prefix="fieldline-check-deps-")
        self.addCleanup(shutil.rmtree, root, True)
        os.makedirs(os.path.join(root, "tools"))
        with open(os.path.join(root, "tools", "install-deps"), "w") as f:
            f.write(install_deps)
        for name, text in (scripts or {}).items():
            path = os.path.join(root, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        builds = []
        if source:
            build = os.path.join(root, "build", "b")
            os.makedirs(build)
            with open(os.path.join(root, "main.cpp"), "w") as f:
                f.write(source)
            with open(os.path.join(build, "build.ninja"), "w") as f:
                f.write(BUILD_NINJA.format(source=os.path.join(root, "main.cpp")) + (LINK if link else ""))
            subprocess.run(["ninja", "-C", build], check=True, capture_output=True)
            builds.append(build)
        return root, builds

    def run_check(self, root, builds):
        out = subprocess.run([sys.executable, CHECK, "--root", root, *builds], capture_output=True, text=True)
        missing = re.findall(r"^missing: (\S+)", out.stdout, re.M)
        return out.returncode, missing, out.stdout + out.stderr

    def test_fails_naming_the_package_the_list_lacks(self):
        for what, package, source, link, scripts in CASES:
            if package is None:
                continue
            with self.subTest(what):
                root, builds = self.checkout(without(package), source, link, scripts)
                code, missing, out = self.run_check(root, builds)
                self.assertEqual(code, 1, out)
                self.assertEqual(missing, [package], out)

    def test_passes_with_the_whole_list(self):
        for what, package, source, link, scripts in CASES:
            if "--browser" not in "".join(scripts.values()) and package == "emscripten":
                continue  # its --browser twin is the passing case
            with self.subTest(what):
                root, builds = self.checkout(whole_list(), source, link, scripts)
                code, missing, out = self.run_check(root, builds)
                self.assertEqual((code, missing), (0, []), out)

    def test_a_pulled_in_package_needs_no_line(self):
        # libopenal-dev pulls in libopenal1, the library the program loads; the list names only the former.
        root, builds = self.checkout(whole_list(), CASES[1][2], True)
        self.assertNotIn("libopenal1", whole_list())
        code, missing, out = self.run_check(root, builds)
        self.assertEqual((code, missing), (0, []), out)

    def test_the_list_prints_itself(self):
        plain = subprocess.run(["bash", INSTALL_DEPS, "--list"], capture_output=True, text=True, check=True).stdout.split()
        browser = subprocess.run(["bash", INSTALL_DEPS, "--browser", "--list"], capture_output=True, text=True,
                                 check=True).stdout.split()
        self.assertIn("libopenal-dev", plain)
        self.assertTrue(set(plain) < set(browser), "the --browser list adds to the plain one")
        self.assertIn("chromium", set(browser) - set(plain))


if __name__ == "__main__":
    unittest.main(verbosity=2)
