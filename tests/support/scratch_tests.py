"""Runs a test script's unittest cases with a scratch folder of their own,
made under QUORBEL_TEST_TMP when that is set and removed afterwards."""

import os
import shutil
import stat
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


def others_may_enter(folder):
    """Whether users other than its owner may pass through the folder and
    every folder above it."""
    path = os.path.abspath(folder)
    while True:
        if not os.stat(path).st_mode & stat.S_IXOTH:
            return False
        parent = os.path.dirname(path)
        if parent == path:
            return True
        path = parent


def shared_folder(prefix):
    """A fresh folder that every user may enter, for a test that runs a step
    as another user: under QUORBEL_TEST_TMP when others may pass through it,
    else the system's temporary folder (a clone may lie in a folder that only
    its owner enters). The caller removes it."""
    parent = scratch_parent()
    if parent is None or not others_may_enter(parent):
        parent = tempfile.gettempdir()
    folder = tempfile.mkdtemp(prefix=prefix, dir=parent)
    os.chmod(folder, 0o755)
    return folder


def copy_program(program, folder):
    """A copy of the program in the folder, that every user may run."""
    copy = shutil.copy(program, os.path.join(folder, os.path.basename(program)))
    os.chmod(copy, 0o755)
    return copy


def main(prefix, argv, prepare, everyone=False):
    """prepare(scratch) runs first, in the folder's lifetime; then the cases
    of __main__ with argv; exits 0 when every case passed. With everyone,
    the folder is a shared_folder."""
    scratch = (shared_folder(prefix) if everyone
               else tempfile.mkdtemp(prefix=prefix, dir=scratch_parent()))
    try:
        prepare(scratch)
        program = unittest.main(module="__main__", argv=[sys.argv[0]] + argv, verbosity=2,
                                exit=False)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(0 if program.result.wasSuccessful() else 1)
