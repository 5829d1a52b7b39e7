#!/usr/bin/env python3
"""Plants one-line faults in a scratch copy of the tree and reports which tests catch them.

Each fault is a snippet and its replacement in one file. The scratch copy is a
detached git worktree of the chosen commit in a temporary folder, so the working
tree is never touched. For every fault: patch, build (release preset, ccache),
run ctest without the soak and fuzz labels, restore the file. A snippet that is
missing (code moved or rewritten since) is reported as "not applied".

  python3 scripts/plant-faults.py [--ref HEAD] [--only ID,...] [--list]
                                  [--scope all|module] [--time-limit SECONDS] [--keep DIR]

--scope module builds and runs only the module-side suites (tests/analysis,
module, e2e, standin, keystrings, memory, resources) over the module, the
stand-in host and the runner: a quicker pass for faults in those parts.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

# (id, file, snippet, replacement, what the fault is)
FAULTS = [
    # The analysis: boundary constants, comparisons, off-by-one.
    ("A01", "module/analysis/classification.cpp", "kInnerMargin = 9;", "kInnerMargin = 8;",
     "inner margin one short"),
    ("A02", "module/analysis/classification.cpp", "kBorderMargin = 11.0;", "kBorderMargin = 12.0;",
     "border margin one wider"),
    ("A03", "module/analysis/classification.cpp", "if (value <= kBorderMargin) return -1;",
     "if (value < kBorderMargin) return -1;", "border test loses its equality"),
    ("A04", "module/analysis/classification.cpp", "if (flatnessThreshold > sigma) return kFlat;",
     "if (flatnessThreshold >= sigma) return kFlat;", "flatness test gains equality"),
    ("A05", "module/analysis/classification.cpp", "if (n < kSmallestMeasured) {",
     "if (n <= kSmallestMeasured) {", "smallest measured profile off by one"),
    ("A06", "module/analysis/angle.cpp", "kMinPoints = 6;", "kMinPoints = 5;",
     "angle accepts one point fewer"),
    ("A07", "module/analysis/angle.cpp", "  if (a > 45.0) {", "  if (a >= 45.0) {",
     "angle fold at 45 degrees gains equality"),
    ("A08", "module/analysis/angle.cpp", "for (int32_t j = 1; j < bins; ++j) {",
     "for (int32_t j = 1; j < bins - 1; ++j) {", "histogram peak search skips the last bin"),
    ("A09", "module/analysis/box_fit.cpp", "kMinMargin = 10;", "kMinMargin = 9;",
     "box margin floor one lower"),
    ("A10", "module/analysis/box_fit.cpp", "if (axis.counts[k] >= params.minCount) {",
     "if (axis.counts[k] > params.minCount) {", "occupied cell count loses its equality"),
    ("A11", "module/analysis/box_fit.cpp", "if (last < 1) last = cells - 1;",
     "if (last < 1) last = cells - 2;", "last crossing off by one"),
    ("A12", "module/analysis/edge_points.cpp",
     "if (value >= extent - 1) value = static_cast<int16_t>(extent - 2);",
     "if (value >= extent - 1) value = static_cast<int16_t>(extent - 1);", "edge point clamp off by one"),
    ("A13", "module/analysis/edge_points.cpp", "if (left >= right - 1 || top >= bottom - 1)",
     "if (left >= right - 2 || top >= bottom - 1)", "too-narrow scan area test off by one"),
    ("A14", "module/analysis/driver.cpp", "kMinFrameSide = 27;", "kMinFrameSide = 28;",
     "smallest analysed frame one larger"),
    ("A15", "module/analysis/driver.cpp", "kInset = 9;", "kInset = 10;", "frame inset one larger"),
    ("A16", "module/analysis/driver.cpp", "kWholePageConfidence = 127;", "kWholePageConfidence = 128;",
     "whole-page confidence one higher"),
    ("A17", "module/analysis/frame_check.cpp", "kLargestSide = 32767;", "kLargestSide = 32766;",
     "largest frame side one smaller"),
    ("A18", "module/analysis/edge_rows.cpp",
     "smooth[x] = static_cast<int16_t>(p[x - 1] + 2 * p[x] + p[x + 1]);",
     "smooth[x] = static_cast<int16_t>(p[x - 1] + p[x] + p[x + 1]);", "smoothing loses its centre weight"),
    ("A19", "module/analysis/profiles.cpp", "kRowsPerFlush = 257;", "kRowsPerFlush = 258;",
     "profile sums flushed one row late (16-bit overflow)"),
    ("A20", "module/analysis/profiles.cpp", "return static_cast<double>(n) * 0.5;",
     "return static_cast<double>(n) * 0.25;", "centre of an empty profile misplaced"),
    # The module's host side.
    ("M01", "module/host/dispatcher.cpp", "    working->ReleaseHostSuites();\n    InstallTileAllocator",
     "    InstallTileAllocator", "suites kept after a failing continue (dropped release)"),
    ("M02", "module/filter/fringe.cpp", "static_cast<int16_t>(record.planes - 1);",
     "static_cast<int16_t>(record.planes);", "last plane off by one"),
    ("M03", "module/filter/fringe.cpp", "kOneToOne = 0x10000;", "kOneToOne = 0x8000;", "wrong input scale"),
    ("M04", "module/filter/fringe.cpp", "const bool canceled = abort != nullptr && abort() != 0;",
     "const bool canceled = abort != nullptr && false;", "cancel check skipped"),
    ("M05", "module/host/host_properties.cpp", "(value == 0 || value == 2 || value == 3)",
     "(value == 0 || value == 2)", "one interface brightness dropped"),
    ("M06", "module/host/host_properties.cpp", "  DisposeHostHandle(complex);\n  if (error != 0) return false;",
     "  if (error != 0) return false;", "property handle not disposed (dropped release)"),
    ("M07", "module/host/virtual_heap.cpp", "kOutOfMemory = 14;", "kOutOfMemory = 12;",
     "wrong out-of-memory number"),
    ("M08", "module/host/dispatcher.cpp", "if (orphan != nullptr) TearDown(orphan);", "(void)orphan;",
     "orphaned object not torn down (dropped release)"),
    # The stand-in host.
    ("S01", "standin/host_procs.cpp", "kTableVersion = 1;", "kTableVersion = 2;", "wrong table version"),
    ("S02", "standin/faults.cpp", "nth >= fault.failAt + fault.failTimes", "nth > fault.failAt + fault.failTimes",
     "failure schedule one call too long"),
    ("S03", "standin/descriptor.cpp", "kItem = 16;", "kItem = 12;", "descriptor item size wrong"),
    ("S04", "standin/frame_buffer.cpp", "request.hiPlane - request.loPlane + 1;",
     "request.hiPlane - request.loPlane;", "delivered planes off by one"),
    ("S05", "standin/frame_buffer.cpp", "if (x >= width_ || slot >= planes_)", "if (x > width_ || slot >= planes_)",
     "padding test off by one"),
    ("S06", "standin/host.cpp", "  if (at >= 0) {", "  if (at > 0) {", "first slot never matched"),
    ("S07", "standin/procs/descriptor_write.cpp", "    host.tokens_.erase(it);", "    (void)it;",
     "released token kept (dropped release)"),
    ("S08", "standin/frame_buffer.cpp", "request.hiPlane >= document.planes", "request.hiPlane > document.planes",
     "plane request check off by one"),
    # The tool.
    ("T01", "app/pages/page_loader.cpp", "colourBands >= 3 ? 3 : 1;", "colourBands > 3 ? 3 : 1;",
     "three-band images read as gray"),
    ("T02", "app/fringe/photo_detector.cpp", "if (copySide <= 1) return v;", "if (copySide < 1) return v;",
     "copy side test loses its equality"),
    ("T03", "app/fringe/result_json.cpp", "corners.size() != 4", "corners.size() < 3", "corner count check loosened"),
    ("T04", "app/fringe/results_log.cpp", "      start = end + 1;", "      start = end;",
     "results lines re-read from the line break"),
    ("T05", "app/fringe/input_walk.cpp", "dot == std::string::npos || dot == 0 ? name",
     "dot == std::string::npos ? name", "hidden-file stem emptied"),
    ("T06", "app/fringe/batch.cpp", "if (r.status == PageStatus::kNotFound) ++counts.notFound;",
     "if (r.status == PageStatus::kFound) ++counts.notFound;", "not-found pages miscounted"),
    ("T07", "app/fringe/input_walk.cpp", "if (e->d_name[0] != '.') names.emplace_back",
     "if (e->d_name[0] != '_') names.emplace_back", "hidden files walked"),
    # Refinement.
    ("R01", "pageanalysis/refine_tuning.h", "double clearStep = 12.0;", "double clearStep = 14.0;", "clear step threshold higher"),
    ("R02", "pageanalysis/refine_tuning.h", "double minSideLength = 24.0;", "double minSideLength = 240.0;",
     "usable side length raised"),
    ("R03", "pageanalysis/geometry.cpp", "while (a >= 45.0) a -= 90.0;", "while (a > 45.0) a -= 90.0;",
     "angle fold at 45 degrees loses equality"),
    ("R04", "pageanalysis/line_fit.cpp", "if (std::abs(u) >= 1.0) continue;", "if (std::abs(u) >= 0.5) continue;",
     "robust weight window halved"),
    ("R05", "pageanalysis/prep_tuning.h", "int minSide = 64;", "int minSide = 640;",
     "smallest lid crop raised"),
    ("R06", "pageanalysis/lid_seed.h", "outsidePoints = 16;", "outsidePoints = 8;", "lid seed samples halved"),
    ("R07", "pageanalysis/reading_tuning.h", "double marginMinWidth = 3.0,",
     "double marginMinWidth = 1.0,", "inner candidate gap narrowed"),
    ("R08", "pageanalysis/margin_vote.cpp", "margin = widths.size() >= 3;", "margin = widths.size() >= 4;",
     "margin needs one more width"),
]


MODULE_SUITES = ["tests/analysis", "tests/module", "tests/e2e", "tests/standin", "tests/keystrings",
                 "tests/memory", "tests/resources"]


def run(cmd, cwd, limit=None, env=None):
    try:
        p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                           timeout=limit, env=env)
        return p.returncode, p.stdout
    except subprocess.TimeoutExpired as e:
        out = e.stdout.decode() if isinstance(e.stdout, bytes) else (e.stdout or "")
        return None, out
    finally:
        # A run stopped at its time limit (or a planted hang) leaves the tests and
        # programs it started running; none may outlive its fault.
        subprocess.call(["pkill", "-KILL", "-f", os.path.join(cwd, "build") + "/"])


def failed_tests(output):
    names = []
    for line in output.splitlines():
        line = line.strip()
        # "1/40 Test  #3: Name ....***Failed" and the summary's "3 - Name (Failed)";
        # a test that skipped itself (the real scans away from ../shared) caught nothing.
        if "***" in line and "***Skipped" not in line and "Test" in line and ":" in line:
            names.append(line.split(":", 1)[1].split(" .")[0].strip())
        elif line.endswith("(Timeout)") or line.endswith("(Failed)") or "(Subprocess aborted)" in line:
            parts = line.split(" - ", 1)
            if len(parts) == 2:
                names.append(parts[1].rsplit(" (", 1)[0].strip())
    seen = []
    for n in names:
        if n not in seen:
            seen.append(n)
    return seen


def locate(scratch, path, snippet):
    """The file holding the snippet: `path`, or, when folders have moved, the one
    file of the same name elsewhere in the tree that holds it."""
    full = os.path.join(scratch, path)
    if os.path.exists(full):
        return full
    name = os.path.basename(path)
    found = []
    for top, dirs, files in os.walk(scratch):
        dirs[:] = [d for d in dirs if d not in (".git", "build")]
        if name in files:
            candidate = os.path.join(top, name)
            if snippet in open(candidate).read():
                found.append(candidate)
    return found[0] if len(found) == 1 else full


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ref", default="HEAD")
    ap.add_argument("--only", default="")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--time-limit", type=int, default=900, help="seconds for one fault's tests")
    ap.add_argument("--keep", default="", help="reuse this scratch folder and keep it")
    ap.add_argument("--jobs", default=os.environ.get("FRINGE_JOBS", "2"))
    ap.add_argument("--scope", choices=["all", "module"], default="all")
    args = ap.parse_args()

    root = subprocess.check_output(["git", "rev-parse", "--show-toplevel"], text=True).strip()
    faults = FAULTS
    if args.only:
        wanted = set(args.only.split(","))
        faults = [f for f in FAULTS if f[0] in wanted]
    if args.list:
        for fid, path, _, _, what in faults:
            print(f"{fid}  {path}  {what}")
        return 0

    scratch = args.keep or tempfile.mkdtemp(prefix="fringe-faults-")
    made = not os.path.exists(os.path.join(scratch, ".git"))
    if made:
        if os.path.isdir(scratch):
            os.rmdir(scratch)
        subprocess.check_call(["git", "worktree", "add", "--detach", "--quiet", scratch, args.ref], cwd=root)
    else:
        # A kept copy moves to the commit asked for; its build dir is reused.
        commit = subprocess.check_output(["git", "rev-parse", args.ref], cwd=root, text=True).strip()
        subprocess.check_call(["git", "checkout", "--quiet", "--detach", commit], cwd=scratch)
    env = dict(os.environ)
    # Paths inside the scratch copy hash like those of any worktree: the shared cache hits.
    env["CCACHE_BASEDIR"] = scratch
    env.setdefault("CMAKE_CXX_COMPILER_LAUNCHER", "ccache")
    env.setdefault("CMAKE_C_COMPILER_LAUNCHER", "ccache")
    build = ["cmake", "--build", "--preset", "release", "-j", args.jobs]
    test = ["ctest", "--preset", "release", "-LE", "soak|fuzz", "-j", args.jobs, "--timeout", "300",
            "--stop-on-failure"]
    if args.scope == "module":
        present = [d for d in MODULE_SUITES if os.path.isdir(os.path.join(scratch, d))]
        build += ["--target", "module_file", "fringe-runner"] + [d + "/all" for d in present]
        # One ctest over the suites' folders: a regex of their test names would drift.
        test = ["sh", "-c", "for d in " + " ".join(present) + "; do ctest --test-dir build/release/$d -LE 'soak|fuzz' -j " +
                args.jobs + " --timeout 300 --stop-on-failure || exit 1; done"]
    rows = []
    try:
        head = subprocess.check_output(["git", "log", "--oneline", "-1"], cwd=scratch, text=True).strip()
        print(f"scratch copy {scratch} at {head}", flush=True)
        rc, out = run(["cmake", "--preset", "release"], scratch, env=env)
        if rc != 0:
            print(out)
            return 2
        rc, out = run(build, scratch, env=env)
        if rc != 0:
            print(out[-4000:])
            return 2
        rc, out = run(test, scratch, args.time_limit, env)
        if rc != 0:
            print(out[-4000:])
            print("the unplanted tree fails its tests; nothing to measure")
            return 2
        for fid, path, snippet, replacement, what in faults:
            full = locate(scratch, path, snippet)
            start = time.time()
            text = open(full).read() if os.path.exists(full) else ""
            if text.count(snippet) != 1:
                rows.append((fid, what, "not applied", "snippet missing" if snippet not in text else "snippet twice"))
            else:
                open(full, "w").write(text.replace(snippet, replacement))
                rc, out = run(build, scratch, env=env)
                if rc != 0:
                    rows.append((fid, what, "caught", "build (-Werror)"))
                else:
                    rc, out = run(test, scratch, args.time_limit, env)
                    if rc is None:
                        rows.append((fid, what, "caught", f"time limit ({args.time_limit} s)"))
                    elif rc != 0:
                        rows.append((fid, what, "caught", ", ".join(failed_tests(out)[:3]) or "ctest"))
                    else:
                        rows.append((fid, what, "MISSED", ""))
                open(full, "w").write(text)
            print(f"{rows[-1][0]}  {rows[-1][2]:<11}  {rows[-1][3]}  ({time.time() - start:.0f} s)", flush=True)
        # Leave the scratch build matching the tree so a kept copy can be reused.
        run(build, scratch, env=env)
    finally:
        if made and not args.keep:
            subprocess.call(["git", "worktree", "remove", "--force", scratch], cwd=root)
    print()
    print("| fault | what | result | caught by |")
    print("|---|---|---|---|")
    for fid, what, result, by in rows:
        print(f"| {fid} | {what} | {result} | {by} |")
    caught = sum(1 for r in rows if r[2] == "caught")
    applied = sum(1 for r in rows if r[2] != "not applied")
    print(f"\n{caught} of {applied} planted faults caught ({len(rows) - applied} not applied)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
