#!/usr/bin/env python3
"""Lists the translation units outside engine/platform that compile a Fast DDS header, and the project header each
one reaches it through. Fast DDS is the platform layer's transport: its headers belong in engine/platform's .cpp
files, and no platform header may hand them on. Listed apart, not failing: the platform layer's own tests
(tests/platform, which test the Fast DDS conversions) and benchmarks that include Fast DDS themselves (the reference
codec and the plain Fast DDS peer). Exits with 1 when any other file compiles a Fast DDS header.

Usage: scripts/fastdds-includes.py [build-dir]   (the build dir holds compile_commands.json; -j N runs N at once)
Some files include headers that the build writes, so build everything first (cmake --build build-dir): on a tree
where only some targets were built, it says so and exits with 2.
"""
import argparse
import concurrent.futures
import json
import pathlib
import re
import shlex
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FAST_DDS = re.compile(r"/(fastdds|fastrtps|fastcdr)/")
# Flags that name outputs: dropped, the preprocessor writes nothing.
OUTPUT_FLAGS = {"-o", "-MT", "-MF", "-MQ"}


class NotBuiltYet(Exception):
    """A file cannot be preprocessed, most likely for a header that the build has not written yet."""


def preprocess_command(entry):
    words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    if pathlib.Path(words[0]).name == "ccache":
        words = words[1:]
    kept = []
    skip = False
    for word in words:
        if skip:
            skip = False
        elif word in OUTPUT_FLAGS:
            skip = True
        elif word not in ("-c", "-MD", "-MMD"):
            kept.append(word)
    return kept + ["-E", "-H", "-o", "/dev/null"]


def first_fast_dds_chain(entry):
    """The project header through which the file first reaches a Fast DDS header, or None."""
    result = subprocess.run(preprocess_command(entry), cwd=entry["directory"], capture_output=True, text=True,
                            timeout=300)
    if result.returncode != 0:
        raise NotBuiltYet(f"preprocessing {entry['file']} failed:\n{result.stderr[-2000:]}")
    stack = []
    for line in result.stderr.splitlines():
        match = re.match(r"^(\.+) (.*)$", line)
        if not match:
            continue
        depth = len(match.group(1))
        header = str(pathlib.Path(entry["directory"], match.group(2)).resolve())
        del stack[depth - 1:]
        stack.append(header)
        if FAST_DDS.search(header):
            project = [h for h in stack[:-1] if h.startswith(str(ROOT) + "/")]
            via = pathlib.Path(project[-1]).relative_to(ROOT) if project else "directly"
            return f"{via} -> {match.group(2)}"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default=str(ROOT / "build"))
    parser.add_argument("-j", type=int, default=2)
    arguments = parser.parse_args()
    commands = pathlib.Path(arguments.build, "compile_commands.json")
    if not commands.is_file():
        print(f"{commands} does not exist: configure and build everything first "
              f"(cmake --build {arguments.build})", file=sys.stderr)
        return 2
    entries = json.loads(commands.read_text())
    checked = {}
    for entry in entries:
        source = pathlib.Path(entry["directory"], entry["file"]).resolve()
        if not source.is_relative_to(ROOT) or source.is_relative_to(ROOT / "engine" / "platform"):
            continue
        checked.setdefault(source.relative_to(ROOT), entry)
    try:
        with concurrent.futures.ThreadPoolExecutor(arguments.j) as pool:
            chains = dict(zip(checked, pool.map(first_fast_dds_chain, checked.values())))
    except NotBuiltYet as failure:
        print(f"{failure}\nBuild everything first (cmake --build {arguments.build}): some files include headers "
              "that the build writes.", file=sys.stderr)
        return 2
    reaching = {source: chain for source, chain in sorted(chains.items()) if chain}
    own_tests = {s: c for s, c in reaching.items() if s.is_relative_to("tests/platform")}
    references = {s: c for s, c in reaching.items() if s.is_relative_to("bench") and c.startswith("directly")}
    others = {s: c for s, c in reaching.items() if s not in own_tests and s not in references}
    print(f"{len(checked)} files outside engine/platform checked; {len(others)} compile a Fast DDS header"
          f" ({len(own_tests)} platform tests and {len(references)} benchmark references besides)")
    for title, files in (("outside the platform layer", others), ("the platform layer's tests", own_tests),
                         ("benchmark references, including Fast DDS themselves", references)):
        if files:
            print(f"{title}:")
            for source, chain in files.items():
                print(f"  {source}: {chain}")
    return 1 if others else 0


if __name__ == "__main__":
    sys.exit(main())
