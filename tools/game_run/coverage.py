#!/usr/bin/env python3
"""The share of the game's lines that the end-to-end runs execute.

Builds the Linux program and its end-to-end tests with gcc's coverage counters (ZEPT_COVERAGE,
in a build folder of their own), clears the counters, runs the EndToEnd tests (EndToEnd.* and
the roads, EndToEnd/Roads.*), and prints the share of lines of game/ run: for the whole of
game/, for each folder below it, and the files least reached. A developer's aid: nothing fails
when the share falls.

  tools/game_run/coverage.py [--build build-cov] [--no-build] [--no-run] [--files 20]
                             [--tests REGEX] [--jobs N] [--show FILE]...

A line counts when any process of the runs executed it (the test programs and every game_run
they start write into the same counter files); a file that no run reached counts all its lines.
Headers under game/ count too, their lines merged over every source that includes them.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def run(cmd, **kw):
    print("+ " + " ".join(cmd), flush=True)
    return subprocess.run(cmd, check=False, **kw).returncode


def configure_and_build(build, jobs):
    if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        cmd = ["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DZEPT_COVERAGE=ON", "-DCMAKE_BUILD_TYPE=Debug"]
        if shutil.which("ccache"):
            cmd += ["-DCMAKE_C_COMPILER_LAUNCHER=ccache", "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"]
        if run(cmd) != 0:
            sys.exit("coverage: cmake failed")
    # The end-to-end tests and everything they start (game_run, the disc writers).
    if run(["cmake", "--build", build, "--target", "game_run_tests", "-j", str(jobs)]) != 0:
        sys.exit("coverage: the build failed")


def object_dir(build):
    return os.path.join(build, "CMakeFiles", "zept_core.dir")


def clear_counters(build):
    for folder, _, files in os.walk(build):
        for f in files:
            if f.endswith(".gcda"):
                os.remove(os.path.join(folder, f))


def run_tests(build, regex, jobs):
    cmd = ["ctest", "--test-dir", build, "-R", regex, "-j", str(jobs), "--output-on-failure"]
    if shutil.which("xvfb-run") and not os.environ.get("DISPLAY"):
        cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"] + cmd
    env = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    code = run(cmd, env=env)
    if code != 0:
        print("coverage: some end-to-end tests failed; their counters are counted all the same", flush=True)


def game_notes(build):
    """The counter notes (.gcno) of the game library's sources under game/."""
    notes = []
    top = os.path.join(object_dir(build), "game")
    for folder, _, files in os.walk(top):
        notes += [os.path.join(folder, f) for f in files if f.endswith(".gcno")]
    return sorted(notes)


def line_counts(build, notes, jobs):
    """{source path under game/: {line: run}} from gcov's JSON, merged over translation units."""
    lines = defaultdict(dict)
    game = os.path.join(ROOT, "game") + os.sep
    batches = [notes[i::jobs] for i in range(jobs)]
    procs = [subprocess.Popen(["gcov", "--json-format", "--stdout"] + b, cwd=build, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True) for b in batches if b]
    for p in procs:
        out, _ = p.communicate()
        for doc in out.splitlines():
            doc = doc.strip()
            if not doc.startswith("{"):
                continue
            data = json.loads(doc)
            cwd = data.get("current_working_directory", build)
            for f in data.get("files", []):
                path = os.path.normpath(os.path.join(cwd, f["file"]))
                # A source removed since the folder was built leaves its notes behind: not counted.
                if not path.startswith(game) or not os.path.exists(path):
                    continue
                seen = lines[os.path.relpath(path, ROOT)]
                for l in f.get("lines", []):
                    n = l["line_number"]
                    seen[n] = seen.get(n, False) or l["count"] > 0
    return lines


def report(lines, files_shown):
    def share(run, total):
        return 100.0 * run / total if total else 100.0

    per_file = {f: (sum(v.values()), len(v)) for f, v in lines.items() if v}
    folders = defaultdict(lambda: [0, 0])
    for f, (r, t) in per_file.items():
        parts = f.split("/")
        key = "/".join(parts[:3]) if len(parts) > 3 else "/".join(parts[:2])
        folders[key][0] += r
        folders[key][1] += t
    run_all = sum(r for r, _ in per_file.values())
    total_all = sum(t for _, t in per_file.values())
    print()
    print(f"game/: {share(run_all, total_all):.1f}% of {total_all} lines run by the end-to-end runs")
    print()
    print(f"{'folder':40} {'run':>6} {'lines':>6} {'share':>7}")
    for key in sorted(folders):
        r, t = folders[key]
        print(f"{key:40} {r:6} {t:6} {share(r, t):6.1f}%")
    print()
    print(f"the {files_shown} files least reached (most lines not run first):")
    print(f"{'file':56} {'run':>6} {'lines':>6} {'share':>7}")
    worst = sorted(per_file.items(), key=lambda kv: (-(kv[1][1] - kv[1][0]), kv[0]))
    for f, (r, t) in worst[:files_shown]:
        print(f"{f:56} {r:6} {t:6} {share(r, t):6.1f}%")
    under = sorted((f for f, (r, t) in per_file.items() if share(r, t) < 50), key=lambda f: f)
    print()
    print(f"{len(under)} files under 50%:")
    for f in under:
        r, t = per_file[f]
        print(f"  {f} {share(r, t):.1f}% ({r} of {t})")


def show(lines, path):
    """The source of one file of game/, each line that counts marked: '#####' not run, '    +' run."""
    rel = os.path.relpath(os.path.abspath(path), ROOT) if os.path.exists(path) else path
    seen = lines.get(rel)
    if seen is None:
        print(f"coverage: {rel} has no counted lines")
        return
    print()
    print(f"{rel}: {sum(seen.values())} of {len(seen)} lines run")
    with open(os.path.join(ROOT, rel), encoding="utf-8", errors="replace") as f:
        for n, text in enumerate(f, 1):
            mark = "" if n not in seen else ("    +" if seen[n] else "#####")
            print(f"{mark:>5} {n:5}: {text.rstrip()}")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build-cov"), help="the coverage build folder")
    ap.add_argument("--no-build", action="store_true", help="use the build folder as it is")
    ap.add_argument("--no-run", action="store_true", help="report the counters already there")
    ap.add_argument("--files", type=int, default=20, help="how many of the least reached files to list")
    ap.add_argument("--tests", default=r"^EndToEnd[./]", help="the ctest regular expression of the runs")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    ap.add_argument("--show", action="append", default=[], metavar="FILE",
                    help="also print FILE (a source of game/) with the lines not run marked")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    if not args.no_build:
        configure_and_build(build, args.jobs)
    if not args.no_run:
        clear_counters(build)
        run_tests(build, args.tests, args.jobs)
    notes = game_notes(build)
    if not notes:
        sys.exit(f"coverage: no counter notes under {object_dir(build)}/game (is it a ZEPT_COVERAGE build?)")
    lines = line_counts(build, notes, max(1, min(args.jobs, len(notes))))
    report(lines, args.files)
    for path in args.show:
        show(lines, path)


if __name__ == "__main__":
    main()
