#!/usr/bin/env python3
"""One-line mutations of the sources, one at a time: each is written into its
file, the test programs it names are rebuilt and run, and the file is put back.
A mutation that no test program fails on is reported as a survivor.

Not part of CI; it counts nothing. Write a list for the code you change. Usage:

    tools/mutate/mutate.py [--build DIR] [--match TEXT] [--quick] LIST...

A list holds groups and mutations:

    # a comment
    @ src/engine/tve_camera.cpp : tve_camera_test demo_debug_test:Debug*
    - const float seg = static_cast<float>(ext(1) / n);
    + const float seg = static_cast<float>(1.0f / n);
    ~ the reason it cannot change what the show does (an equivalent mutation)

"@ FILE : PROGRAMS" names the file the following mutations change and the
test programs to run, in order; "PROGRAM:FILTER" passes a GoogleTest filter.
"- TEXT" is text that must occur exactly once in the file ("-N TEXT" takes its
N-th occurrence), "+ TEXT" what replaces it; a line "| TEXT" right after
either continues it on a new line. An optional "~ REASON" marks a
mutation known to be equivalent; it is still run, and reported apart.
The first failing program ends a mutation's run.
"""
import argparse
import os
import re
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Programs that need another target built beside them.
EXTRA_TARGETS = {"demo_start_test": ["demo_frames"]}
SAMPLE_DATA_PROGRAMS = {"globaldata_test", "demo_start_test", "sample_data_test", "container_scenes_test"}


class Mutation:
    def __init__(self, path, programs, find, occurrence, replace, line_no):
        self.path, self.programs = path, programs
        self.find, self.occurrence, self.replace = find, occurrence, replace
        self.line_no, self.reason = line_no, None


def parse(list_path):
    mutations, path, programs, pending, last = [], None, [], None, None
    with open(list_path) as f:
        for no, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            where = f"{list_path}:{no}"
            if line.startswith("| ") or line == "|":
                # continues the text of the '-' or '+' line above on a new line
                if last == "find":
                    pending = (pending[0] + "\n" + line[2:], pending[1], pending[2])
                elif last == "replace":
                    mutations[-1].replace += "\n" + line[2:]
                else:
                    sys.exit(f"{where}: '|' continues nothing")
                continue
            last = None
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line.startswith("@ "):
                file_part, _, prog_part = line[2:].partition(" : ")
                path, programs = file_part.strip(), prog_part.split()
                if not programs:
                    sys.exit(f"{where}: a group names no test program")
            elif m := re.match(r"^-(\d*) (.*)$", line):
                if path is None:
                    sys.exit(f"{where}: a mutation before its group")
                if pending:
                    sys.exit(f"{where}: '-' follows '-' without '+'")
                pending, last = (m.group(2), int(m.group(1)) if m.group(1) else None, no), "find"
            elif line.startswith("+ ") or line == "+":
                if not pending:
                    sys.exit(f"{where}: '+' without '-'")
                mutations.append(Mutation(path, programs, pending[0], pending[1], line[2:], pending[2]))
                pending, last = None, "replace"
            elif line.startswith("~ "):
                if not mutations or pending:
                    sys.exit(f"{where}: '~' without a mutation")
                mutations[-1].reason = line[2:]
            else:
                sys.exit(f"{where}: cannot read this line")
    if pending:
        sys.exit(f"{list_path}: the last '-' has no '+'")
    return mutations


def apply(text, m):
    start = -1
    for _ in range(m.occurrence or 1):
        start = text.find(m.find, start + 1)
        if start < 0:
            return None
    if m.occurrence is None and text.find(m.find, start + 1) >= 0:
        return None
    return text[:start] + m.replace + text[start + len(m.find):]


def one_line(text):
    return " / ".join(part.strip() for part in text.split("\n"))


def targets_of(programs):
    names = []
    for p in programs:
        name = p.split(":")[0]
        names += [name] + EXTRA_TARGETS.get(name, [])
    return list(dict.fromkeys(names))


def build(build_dir, targets):
    r = subprocess.run(["cmake", "--build", build_dir, "-j3", "--target", *targets],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return r.returncode == 0, r.stdout


def run_program(build_dir, program, timeout, quick=False):
    name, _, flt = program.partition(":")
    cmd = [os.path.join(build_dir, "tests", name)]
    if quick:
        # death tests fork and are slow; a survivor is run again with them
        flt = (flt + (":" if "-" in flt else "-") if flt else "-") + "*Death*"
    if flt:
        cmd.append("--gtest_filter=" + flt)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    try:
        r = subprocess.run(cmd, cwd=os.path.join(build_dir, "tests"), env=env, timeout=timeout,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    except subprocess.TimeoutExpired:
        return False, "timed out"
    if r.returncode == 0:
        return True, ""
    failed = [l for l in r.stdout.splitlines() if l.startswith("[  FAILED  ]")]
    return False, (failed[0][13:].strip() if failed else f"exit code {r.returncode}")


def ensure_sample_data(build_dir):
    data = os.path.join(build_dir, "sample", "data")
    if os.path.isdir(data):
        return
    ok, out = build(build_dir, ["make_sample_data"])
    if not ok:
        sys.exit(out)
    subprocess.run([os.path.join(build_dir, "tools", "make_sample_data"), os.path.join(build_dir, "sample")],
                   check=True, stdout=subprocess.DEVNULL)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="a configured build folder")
    ap.add_argument("--match", default="", help="run only mutations whose file or text contains this")
    ap.add_argument("--timeout", type=int, default=600, help="seconds per test program")
    ap.add_argument("--check", action="store_true", help="only check that every mutation applies")
    ap.add_argument("--quick", action="store_true",
                    help="run the programs without their death tests first, and in full only for a survivor")
    ap.add_argument("lists", nargs="+")
    args = ap.parse_args()
    build_dir = os.path.abspath(args.build)

    mutations = [m for l in args.lists for m in parse(l)
                 if args.match in m.path or args.match in m.find or args.match in m.replace]
    if any(p.split(":")[0] in SAMPLE_DATA_PROGRAMS for m in mutations for p in m.programs):
        ensure_sample_data(build_dir)

    current = {"path": None, "text": None}

    def restore(*_):
        if current["path"]:
            with open(current["path"], "w") as f:
                f.write(current["text"])
            current["path"] = None
        if _:
            sys.exit(130)

    signal.signal(signal.SIGINT, restore)
    signal.signal(signal.SIGTERM, restore)

    results = {"caught": [], "survived": [], "equivalent": [], "no build": [], "not found": []}
    for k, m in enumerate(mutations, 1):
        full = os.path.join(ROOT, m.path)
        with open(full) as f:
            original = f.read()
        mutated = apply(original, m)
        label = f"[{k}/{len(mutations)}] {m.path}: {one_line(m.find)} -> {one_line(m.replace)}"
        if mutated is None:
            results["not found"].append((m, "text not found exactly once"))
            print(f"{label}\n    NOT FOUND", flush=True)
            continue
        if args.check:
            continue
        started = time.time()
        current.update(path=full, text=original)
        try:
            with open(full, "w") as f:
                f.write(mutated)
            # Each program is built just before it first runs, so a mutation
            # caught by the first one costs no links of the others.
            verdict, detail = "survived", ""
            built = set()
            for quick in ([True, False] if args.quick else [False]):
                for program in m.programs:
                    if program not in built:
                        ok, out = build(build_dir, targets_of([program]))
                        if not ok:
                            verdict, detail = "no build", out.strip().splitlines()[-1] if out.strip() else ""
                            break
                        built.add(program)
                    passed, why = run_program(build_dir, program, args.timeout, quick)
                    if not passed:
                        verdict, detail = "caught", f"{program.split(':')[0]}: {why}"
                        break
                if verdict != "survived":
                    break
        finally:
            restore()
        if verdict == "survived" and m.reason:
            verdict, detail = "equivalent", m.reason
        results[verdict].append((m, detail))
        print(f"{label}\n    {verdict.upper()} {detail} ({time.time() - started:.0f} s)", flush=True)

    # Leave the build as the sources are.
    targets = targets_of([p for m in mutations for p in m.programs])
    if targets:
        build(build_dir, targets)

    print("\nSummary: " + ", ".join(f"{len(v)} {k}" for k, v in results.items()))
    for kind in ("survived", "equivalent", "no build", "not found"):
        for m, detail in results[kind]:
            print(f"  {kind}: {m.path} line {m.line_no} of its list: {one_line(m.find)} -> {one_line(m.replace)}"
                  + (f" ({detail})" if detail else ""))
    return 1 if results["survived"] or results["not found"] else 0


if __name__ == "__main__":
    sys.exit(main())
