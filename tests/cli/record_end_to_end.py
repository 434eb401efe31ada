"""quorbel-cli on a real folder whose images are renamed and moved between
runs: a name typed for an image and its favourite go with the file, by the
record beside the list, natively or under Wine (--wine RUNNER)."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import cli_end_to_end as e2e  # noqa: E402
import launcher_files as lf  # noqa: E402

BASE_TIME = 1577934246  # 2020-01-02 03:04:06 UTC, in whole seconds


class Renames(e2e.CliTestCase):
    """A card after a run: images of their own sizes and times, one with a
    name typed into the list before the record was made, and its favourite."""

    IMAGES = (("GALAGA.ROM", 16), ("ZANAC.ROM", 32), ("SUB/KNIGHT.ROM", 8))

    def setUp(self):
        super().setUp()
        for i, (name, kib) in enumerate(self.IMAGES):
            self.put(f"ROMS/{name}", kib, 2 * i)
        # A list made before any record, with a name typed into it.
        self.card.write("romList.lch", lf.encode_list([(13, 16, "ROMS\\GALAGA.ROM", "My Galaga")]))
        self.card.write("VRAX.FAV", lf.encode_favourites([("ROMS\\GALAGA.ROM", 13, 0, 16, "My Galaga")]))
        self.run_ok()
        self.assertTrue(self.card.exists("QUORBEL.REC"))

    def put(self, relative, kib, seconds, data=None):
        path = self.card.write(relative, data if data is not None else lf.rom_image(kib))
        os.utime(path, (BASE_TIME + seconds, BASE_TIME + seconds))

    def move(self, old, new):
        os.makedirs(os.path.dirname(self.card.path(new)), exist_ok=True)
        os.rename(self.card.path(old), self.card.path(new))

    def names(self):
        return {l["path"]: l["name"] for l in self.card.list_lines()}

    def favourite_paths(self):
        return [e["path"] for e in lf.decode_favourites(self.card.read("VRAX.FAV"))["entries"]]

    def test_a_renamed_and_a_moved_image_keep_their_names_and_favourites(self):
        self.move("ROMS/GALAGA.ROM", "ROMS/GALAXIAN.ROM")
        self.move("ROMS/SUB/KNIGHT.ROM", "ROMS/OTHER/KNIGHT.ROM")
        report = self.run_json()
        e2e.check_run_schema(self, {k: v for k, v in report.items() if k != "exit"}, 0)
        self.assertEqual([report[k] for k in ("new_count", "removed_count", "kept_count",
                                              "followed_count", "fav_kept", "fav_removed")],
                         [0, 0, 1, 2, 1, 0])
        followed = [l for l in report["log"] if l["kind"] == "kept_with_file"]
        self.assertEqual(sorted(l["text"] for l in followed), [
            "kept with its file: KNIGHT.ROM: ROMS\\SUB\\KNIGHT.ROM \u2192 ROMS\\OTHER\\KNIGHT.ROM",
            "kept with its file: My Galaga: ROMS\\GALAGA.ROM \u2192 ROMS\\GALAXIAN.ROM"])
        self.assertEqual(self.names(), {"ROMS\\GALAXIAN.ROM": "My Galaga", "ROMS\\ZANAC.ROM": "ZANAC.ROM",
                                        "ROMS\\OTHER\\KNIGHT.ROM": "KNIGHT.ROM"})
        self.assertEqual(self.favourite_paths(), ["ROMS\\GALAXIAN.ROM"])

        # Once more, in the log as a person reads it: the closing line counts it.
        self.move("ROMS/GALAXIAN.ROM", "ROMS/GAL.ROM")
        result = self.run_ok()
        lines = result.out.splitlines()
        self.assertIn("kept with its file: My Galaga: ROMS\\GALAXIAN.ROM \u2192 ROMS\\GAL.ROM", lines)
        # GAL.ROM takes a second line under its 8.3 initial.
        self.assertEqual(lines[-4:-2], [e2e.summary(3, 4, 0, 0, 2, 0),
                                        "1 kept with its file under another 8.3 name."])
        self.assertEqual(self.favourite_paths(), ["ROMS\\GAL.ROM"])

    def test_a_file_of_another_time_is_another_image(self):
        # Deleted, and another of the same size copied in under a new name.
        os.remove(self.card.path("ROMS/GALAGA.ROM"))
        self.put("ROMS/OTHER.ROM", 16, 60)
        report = self.run_json()
        self.assertEqual([report[k] for k in ("new_count", "removed_count", "followed_count", "fav_removed")],
                         [1, 1, 0, 1])
        self.assertIn("removed from list: ROMS\\GALAGA.ROM", e2e.log_texts(report))
        self.assertEqual(self.names()["ROMS\\OTHER.ROM"], "OTHER.ROM")

    def test_two_images_alike_renamed_together_are_not_told_apart(self):
        self.put("ROMS/TWIN1.ROM", 4, 100)
        self.put("ROMS/TWIN2.ROM", 4, 100)
        self.run_ok()
        self.move("ROMS/TWIN1.ROM", "ROMS/PAIRX.ROM")
        self.move("ROMS/TWIN2.ROM", "ROMS/PAIRY.ROM")
        report = self.run_json()
        self.assertEqual([report[k] for k in ("new_count", "removed_count", "followed_count")], [2, 2, 0])
        unmatched = [l["path"] for l in report["log"] if l["kind"] == "not_told_apart"]
        self.assertEqual(sorted(unmatched), ["ROMS\\TWIN1.ROM", "ROMS\\TWIN2.ROM"])
        self.assertEqual(self.names()["ROMS\\GALAGA.ROM"], "My Galaga")

    def test_a_record_that_is_no_record_is_said_once_and_made_afresh(self):
        self.card.write("QUORBEL.REC", b"not a record at all")
        self.move("ROMS/GALAGA.ROM", "ROMS/GALAXIAN.ROM")
        report = self.run_json()
        said = [l for l in report["log"] if l["kind"] == "record_ignored"]
        self.assertEqual([l["text"] for l in said], [
            "QUORBEL.REC ignored (damaged: not a record file): renamed and moved images keep "
            "their names from the next run"])
        self.assertEqual(report["followed_count"], 0)
        self.assertEqual(self.names()["ROMS\\GALAXIAN.ROM"], "GALAXIAN.ROM")
        self.assertEqual(self.card.read("QUORBEL.REC.bak"), b"not a record at all")
        self.assertTrue(self.card.read("QUORBEL.REC").startswith(b"QREC"))


if __name__ == "__main__":
    e2e.suite_main()
