"""Runs a test script's unittest cases with a scratch folder of their own,
made under QUORBEL_TEST_TMP when that is set and removed afterwards."""

import os
import shutil
import sys
import tempfile
import unittest


def scratch_parent():
    """The folder that test folders go in: QUORBEL_TEST_TMP, made when
    missing, or None for the system's temporary folder."""
    parent = os.environ.get("QUORBEL_TEST_TMP") or None
    if parent:
        os.makedirs(parent, exist_ok=True)
    return parent


def main(prefix, argv, prepare):
    """prepare(scratch) runs first, in the folder's lifetime; then the cases
    of __main__ with argv; exits 0 when every case passed."""
    scratch = tempfile.mkdtemp(prefix=prefix, dir=scratch_parent())
    try:
        prepare(scratch)
        program = unittest.main(module="__main__", argv=[sys.argv[0]] + argv, verbosity=2,
                                exit=False)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(0 if program.result.wasSuccessful() else 1)
