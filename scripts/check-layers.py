#!/usr/bin/env python3
"""Checks that every include points down the layers (docs/architecture.md).

Each quoted include must be written from the repository's top and name an
existing file; a file may include only from its own folder and the folders its
layer may use. Also checks that every C++ source of a product folder is listed
in a CMakeLists.txt, since the source lists are explicit.
Exit 0 when the tree is clean, 1 with one line per offence.
"""
import os
import re
import subprocess
import sys

# Layer: (folder prefix, folders it may include besides itself). The first
# matching prefix wins, so the more specific folders come first.
ANALYSIS = "module/analysis/"
LAYERS = [
    ("module/platform/cpu/", []),
    ("module/platform/", []),
    ("module/analysis/reference/", [ANALYSIS]),
    (ANALYSIS, ["module/platform/cpu/"]),
    ("module/core/", ["module/platform/"]),
    ("module/host/", ["module/core/", "module/platform/"]),
    ("module/filter/", ["module/host/", "module/core/", "module/platform/", ANALYSIS]),
    ("standin/", []),  # never the module: it writes the record from its own table
    ("synth/", []),
    ("pageanalysis/", ["standin/"]),
    ("app/", ["app/", "pageanalysis/", "synth/", "standin/", ANALYSIS]),
    ("tools/", ["app/", "pageanalysis/", "synth/", "standin/"]),
    # Tests, benchmarks and fuzz targets may use every product layer, not each other's programs.
    ("tests/", ["tests/", "module/", "standin/", "synth/", "pageanalysis/", "app/"]),
    ("bench/", ["bench/", "tests/", "module/", "standin/", "synth/", "pageanalysis/", "app/"]),
    ("fuzz/", ["fuzz/", "tests/", "module/", "standin/", "synth/", "pageanalysis/", "app/"]),
]
PRODUCT = ("module/", "standin/", "synth/", "pageanalysis/", "app/", "tools/")
SOURCES = (".cpp", ".h", ".hpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    for prefix, allowed in LAYERS:
        if path.startswith(prefix):
            return prefix, allowed
    return None, None


def tracked_sources():
    listed = subprocess.run(["git", "ls-files", "-co", "--exclude-standard"],
                            capture_output=True, text=True, check=True).stdout.split("\n")
    return [f for f in listed if f.endswith(SOURCES) and not f.startswith("build/")]


def include_offences(path):
    own, allowed = layer_of(path)
    if own is None:
        return []
    out = []
    with open(path, encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            where = f"{path}:{number}: \"{target}\""
            if not os.path.isfile(target):
                out.append(f"{where} is not written from the repository's top")
            elif not target.startswith(own) and not any(target.startswith(a) for a in allowed):
                out.append(f"{where} runs against the layers ({own} may use "
                           f"{', '.join(allowed) or 'nothing else'})")
    return out


def unlisted(path):
    """A product .cpp that no CMakeLists.txt in its folder or above names."""
    if not path.endswith(".cpp") or not path.startswith(PRODUCT):
        return []
    folder, name = os.path.split(path)
    probe = folder
    while probe:
        lists = os.path.join(probe, "CMakeLists.txt")
        if os.path.isfile(lists):
            relative = os.path.relpath(path, probe)
            with open(lists, encoding="utf-8") as text:
                if re.search(r'(^|[\s/])' + re.escape(relative) + r'(\s|\)|$)', text.read(), re.M):
                    return []
        probe = os.path.dirname(probe)
    return [f"{path}: not listed in any CMakeLists.txt"]


def main():
    top = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True,
                         text=True, check=True).stdout.strip()
    os.chdir(top)
    offences = []
    for path in tracked_sources():
        offences += include_offences(path) + unlisted(path)
    for line in offences:
        print(line)
    print(f"layers: {len(offences)} offence(s)", file=sys.stderr)
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main())
