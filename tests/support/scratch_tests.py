"""Runs a test script's unittest cases with a scratch folder of their own,
made under QUORBEL_TEST_TMP when that is set and removed afterwards."""

import os
import shutil
import sys
import tempfile
import unittest


def main(prefix, argv, prepare):
    """prepare(scratch) runs first, in the folder's lifetime; then the cases
    of __main__ with argv; exits 0 when every case passed."""
    parent = os.environ.get("QUORBEL_TEST_TMP")
    if parent:
        os.makedirs(parent, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix=prefix, dir=parent)
    try:
        prepare(scratch)
        program = unittest.main(module="__main__", argv=[sys.argv[0]] + argv, verbosity=2,
                                exit=False)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(0 if program.result.wasSuccessful() else 1)
