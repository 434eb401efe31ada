"""The version block of both Windows programs, and the window program's
manifest, against the project's version as the build gives it."""

import argparse
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import pe_resources  # noqa: E402

ARGS = None


class VersionResources(unittest.TestCase):
    def test_window_program(self):
        self.assertEqual(pe_resources.version_problems(ARGS.window, ARGS.version, True), [])

    def test_command_line_program(self):
        self.assertEqual(pe_resources.version_problems(ARGS.cli, ARGS.version, False), [])

    def test_another_version_is_seen(self):
        # The check itself: a version the build did not use is told apart.
        other = ".".join(str(int(n) + 1) for n in ARGS.version.split("."))
        self.assertNotEqual(pe_resources.version_problems(ARGS.window, other, True), [])


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--version", required=True, help="the project's version")
    parser.add_argument("--window", required=True, help="quorbel.exe")
    parser.add_argument("--cli", required=True, help="quorbel-cli.exe")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
