#!/usr/bin/env bash
# quorbel-cli on real vfat cards: FAT16 and FAT32 images made by mkfs.fat and
# mcopy, mounted by Debian's kernel in a small virtual machine under the
# desktop's mount options and others, two runs on each; then the list and the
# favourites read back with mtools and checked against the short names that
# mtools reads from the images. Fails, never skips, when the machine cannot run.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/packages.sh
. tests/vfat/vm.sh

ensure_packages g++ cmake ninja-build libgtest-dev python3 dosfstools mtools exfatprogs $native_libraries $vm_packages

echo "=== vfat: static build of quorbel-cli and the FAT-mount tests"
cmake --preset static -DQUORBEL_WERROR=ON >/dev/null
cmake --build --preset static -j "$(nproc)" --target quorbel-cli platform_tests

work=build/static/vfat-cards
rm -rf "$work"
mkdir -p "$work"
start=$(date +%s)
read -r -a images <<< "$(python3 tests/vfat/cards.py make "$work")"
touch "$work/exfat-list"  # made with the code-page cards, when they are chosen
vm_make_initramfs "$work/initramfs.cpio" tests/vfat/card_runs.sh \
  build/static/src/cli/quorbel-cli build/static/src/platform/platform_tests \
  /usr/sbin/fsck.fat /usr/sbin/mkfs.fat:mkfs.vfat "$work/card-plan" "$work/exfat-list"
echo "=== vfat: ${#images[@]} cards in a virtual machine ($(vm_accel))"
if ! vm_boot "$work/initramfs.cpio" "$work/results.txt" "$work/console.txt" "${images[@]}"; then
  echo "the virtual machine failed; its console:" >&2
  tail -n 30 "$work/console.txt" >&2
  exit 1
fi
python3 tests/vfat/cards.py check "$work"
echo "=== vfat: passed in $(( $(date +%s) - start )) s"
# QUORBEL_VFAT_CARDS (see cards.py) chooses cards while developing, without the power cuts.
[ -n "${QUORBEL_VFAT_CARDS:-}" ] || tests/vfat/power_cut.sh
