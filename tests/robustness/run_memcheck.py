#!/usr/bin/env python3
"""Runs the GoogleTest suites registered with CTest under valgrind memcheck.

Usage: run_memcheck.py BUILD_DIR [--jobs N] [--timeout SECONDS]

The tests are taken from `ctest --show-only=json-v1`, so suites added later
are picked up without a change here. Only GoogleTest executables built in
BUILD_DIR are run: scripts, interpreters, emulators and the Qt demo are
left out. Tests of one executable (as gtest_discover_tests registers them,
one per test case) are run together in one valgrind process with a joined
--gtest_filter, with the environment and working directory CTest would use.

Any memory error or definite leak makes the run fail.
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import time

VALGRIND = [
    "valgrind", "--tool=memcheck", "--error-exitcode=99", "--leak-check=full",
    "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite",
    "--num-callers=30", "--quiet",
    "--suppressions=" + os.path.join(os.path.dirname(os.path.abspath(__file__)), "valgrind.supp"),
]
SKIPPED_NAMES = re.compile(r"demo|qt", re.IGNORECASE)


def registered_tests(build_dir):
    listing = subprocess.run(
        ["ctest", "--test-dir", build_dir, "--show-only=json-v1"],
        check=True, capture_output=True, text=True).stdout
    return json.loads(listing).get("tests", [])


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def is_gtest_executable(path, build_dir):
    real = os.path.realpath(path)
    if not real.startswith(os.path.realpath(build_dir) + os.sep):
        return False  # an interpreter, emulator or tool outside the build
    try:
        with open(real, "rb") as binary:
            contents = binary.read()
    except OSError:
        return False
    if not contents.startswith(b"\x7fELF"):
        return False
    if b"libQt" in contents:
        return False  # the demo window and its tests
    return b"--gtest_filter" in contents or b"gtest_filter" in contents


def groups(tests, build_dir):
    """(executable, extra args, environment, cwd) -> list of gtest filters."""
    grouped, skipped = {}, []
    for test in tests:
        command = test.get("command") or []
        props = properties(test)
        name = test.get("name", "?")
        if (not command or props.get("DISABLED") or props.get("WILL_FAIL")
                or SKIPPED_NAMES.search(name)
                or not is_gtest_executable(command[0], build_dir)):
            skipped.append(name)
            continue
        filters = [a.split("=", 1)[1] for a in command[1:] if a.startswith("--gtest_filter=")]
        extra = tuple(a for a in command[1:] if not a.startswith("--gtest_filter="))
        environment = tuple(props.get("ENVIRONMENT", []))
        cwd = props.get("WORKING_DIRECTORY") or os.path.dirname(os.path.realpath(command[0]))
        key = (command[0], extra, environment, cwd)
        entry = grouped.setdefault(key, [])
        entry.append(filters[0] if filters else None)
    return grouped, skipped


def run_group(key, filters, timeout):
    executable, extra, environment, cwd = key
    command = VALGRIND + [executable] + list(extra)
    if None not in filters:
        command.append("--gtest_filter=" + ":".join(filters))
    env = dict(os.environ)
    for assignment in environment:
        name, _, value = assignment.partition("=")
        env[name] = value
    started = time.monotonic()
    try:
        result = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True,
                                errors="replace", timeout=timeout)
        status, output = result.returncode, result.stdout + result.stderr
    except subprocess.TimeoutExpired as expired:
        status = "timeout"
        output = (expired.stdout or "") + (expired.stderr or "") if isinstance(expired.stdout, str) else ""
    return executable, len(filters), status, output, time.monotonic() - started


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--timeout", type=int, default=600, help="seconds per executable")
    args = parser.parse_args()

    grouped, skipped = groups(registered_tests(args.build_dir), args.build_dir)
    if not grouped:
        print("memcheck: no GoogleTest executable registered in " + args.build_dir, file=sys.stderr)
        return 1
    print(f"memcheck: {len(grouped)} executable(s), {len(skipped)} test(s) skipped")
    failed = passed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        runs = [pool.submit(run_group, key, filters, args.timeout) for key, filters in grouped.items()]
        for run in concurrent.futures.as_completed(runs):
            executable, count, status, output, seconds = run.result()
            label = f"{os.path.basename(executable)} ({count} test(s), {seconds:.0f}s)"
            if status == 0:
                passed += 1
                print(f"  ok     {label}")
                continue
            failed += 1
            reason = {99: "memory error or definite leak", "timeout": "timed out"}.get(status, f"exit {status}")
            print(f"  FAILED {label}: {reason}")
            print("\n".join(output.splitlines()[-80:]))
    print(f"memcheck: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
