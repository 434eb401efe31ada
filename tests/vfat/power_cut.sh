#!/usr/bin/env bash
# A pulled card: quorbel-cli runs in a loop on a FAT32 card in the virtual
# machine, and the machine is stopped at a random moment (the image then
# holds only what reached the card); the card is repaired by fsck.fat -a, as
# a system does when the card comes back, and one more run is made. After
# it, romList.lch must be a whole list that still holds the names typed into
# the old one: the list and its ".bak" are never both lost; and the record
# beside it, QUORBEL.REC, must be whole and agree with it line for line.
#
# QUORBEL_POWER_CUTS sets the number of cuts (default 3); QUORBEL_POWER_CUT_SEED
# replays the moments of an earlier run.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/packages.sh
. tests/vfat/vm.sh

ensure_packages g++ cmake ninja-build python3 dosfstools mtools $native_libraries $vm_packages
cmake --preset static -DQUORBEL_WERROR=ON >/dev/null
cmake --build --preset static -j "$(nproc)" --target quorbel-cli

work=build/static/vfat-power-cut
rm -rf "$work"
mkdir -p "$work"
cuts=${QUORBEL_POWER_CUTS:-3}
seed=${QUORBEL_POWER_CUT_SEED:-$RANDOM}
echo "=== vfat power cut: $cuts cuts, QUORBEL_POWER_CUT_SEED=$seed ($(vm_accel))"

cat > "$work/loop.sh" <<'LOOP'
mount -t vfat -o shortname=win95 /dev/vda /mnt || exit 1
i=0
while true; do
  echo "run $i start"
  if [ $((i % 2)) = 0 ]; then quorbel-cli --root /mnt --quiet --no-short-initial; else quorbel-cli --root /mnt --quiet; fi
  echo "run $i end rc=$?"
  i=$((i + 1))
done
LOOP
cat > "$work/check.sh" <<'CHECK'
mount -t vfat -o shortname=win95 /dev/vda /mnt || exit 1
quorbel-cli --root /mnt --json
echo "@@ rc=$?"
umount /mnt
CHECK
vm_make_initramfs "$work/loop.cpio" "$work/loop.sh" build/static/src/cli/quorbel-cli
vm_make_initramfs "$work/check.cpio" "$work/check.sh" build/static/src/cli/quorbel-cli

python3 tests/vfat/power_cut.py make "$work/card.img"
cp "$work/card.img" "$work/fresh.img"
RANDOM=$seed
failures=0
for ((cut = 1; cut <= cuts; cut++)); do
  cp "$work/fresh.img" "$work/card.img"
  # Boot takes some seconds; the cut falls anywhere in the runs after it.
  delay=$(( 4000 + RANDOM % 6000 ))
  VM_TIMEOUT=$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000))) \
    vm_boot "$work/loop.cpio" "$work/loop-$cut.txt" "$work/console-$cut.txt" "$work/card.img" || true
  fsck.fat -a "$work/card.img" > "$work/fsck-$cut.txt" 2>&1 || true
  python3 tests/vfat/power_cut.py after-cut "$work/card.img" > "$work/state-$cut.txt"
  VM_TIMEOUT=300 vm_boot "$work/check.cpio" "$work/check-$cut.txt" "$work/console-check-$cut.txt" \
    "$work/card.img" || true
  if ! python3 tests/vfat/power_cut.py check "$work/card.img" "$work/loop-$cut.txt" \
         "$work/state-$cut.txt" "$work/check-$cut.txt" "cut $cut after ${delay} ms"; then
    failures=$((failures + 1))
  fi
done
echo "=== vfat power cut: $cuts cuts, $failures failures"
[ "$failures" = 0 ]
