#!/usr/bin/env bash
# The scan on a cold card: a FAT32 card of COUNT images (bench/make_tree.py
# --card: actual ROM sizes, about one in ten without "AB" at offset 0) in the
# virtual machine of the vfat test, a fresh boot for each program, the card
# never changed (its writes go to a throw-away overlay). For quorbel-cli, the
# two floors of bench/cold_floor.cpp and the FAT directory reader alone
# (bench/cold_reader.cpp, every folder of the card from its device, as where
# the system shows no 8.3 names): the requests and bytes that the card
# was asked for (/sys/block/vda/stat), the card time of a card in a USB
# reader (requests / 1500 + bytes / 20 MB/s) and the run's own time in the
# virtual machine. With --throttled the card is also throttled to 1,500
# requests and 20 MB a second, for the wall-clock view. The card also holds
# CARD.DAT, a DAT that knows every image (bench/make_dat.py): quorbel-cli
# with --dat reads every image whole, the dearest case of naming from a DAT.
#
#   bench/cold_card.sh [--throttled] [COUNT...]    default: 5000
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. tests/vfat/vm.sh
ensure_packages g++ cmake ninja-build libgtest-dev libbenchmark-dev python3 dosfstools mtools $native_libraries $vm_packages

throttled=
if [ "${1:-}" = --throttled ]; then throttled=1; shift; fi
counts=("${@:-5000}")
cmake --preset static -DQUORBEL_BENCH=ON >/dev/null
cmake --build --preset static -j "$(nproc)" --target quorbel-cli cold_floor cold_reader >/dev/null
work=build/static/cold-card
mkdir -p "$work"
cli=build/static/src/cli/quorbel-cli
floor=build/static/bench/cold_floor
reader=build/static/bench/cold_reader

make_card() {
  local count=$1 card=$2 tree=$work/tree-$1
  rm -rf "$tree" "$card.partial"
  python3 bench/make_tree.py --card "$tree" "$count"
  python3 bench/make_dat.py "$tree/ROMS" "$tree/CARD.DAT"
  local mib=$(( $(du -sm --apparent-size "$tree" | cut -f 1) * 3 / 2 + 128 ))
  truncate -s "${mib}M" "$card.partial"
  mkfs.fat -F 32 --codepage=437 "$card.partial" >/dev/null
  printf 'default_codepage=437\nmtools_skip_check=1\n' > "$work/mtoolsrc"
  MTOOLSRC=$work/mtoolsrc LC_ALL=C.UTF-8 mcopy -s -i "$card.partial" "$tree/ROMS" "$tree/VRAX.FAV" "$tree/CARD.DAT" ::/
  rm -rf "$tree"
  mv "$card.partial" "$card"
}

# measure CARD NAME COMMAND...: one fresh boot; prints a line of the table.
measure() {
  local card=$1 name=$2
  shift 2
  echo "$*" > "$work/cold-command"
  vm_make_initramfs "$work/initramfs.cpio" bench/cold_card_vm.sh "$cli" "$floor" "$reader" "$work/cold-command"
  VM_DRIVE_OPTIONS=snapshot=on${options:+,$options} \
    vm_boot "$work/initramfs.cpio" "$work/results.txt" "$work/console.txt" "$card"
  python3 - "$name" "$work/results.txt" <<'PY'
import re, sys
name, results = sys.argv[1], open(sys.argv[2]).read()
m = re.search(r"result code=(\d+) requests=(\d+) bytes=(\d+) start=([\d.]+) end=([\d.]+)", results)
if not m or m.group(1) != "0":
    sys.exit("%s failed in the virtual machine:\n%s" % (name, results))
requests, size = int(m.group(2)), int(m.group(3))
card = requests / 1500 + size / 20e6
print("%-22s %9d %10.1f %12.2f %10.2f" % (name, requests, size / 1e6, card, float(m.group(5)) - float(m.group(4))))
PY
}

for count in "${counts[@]}"; do
  card=$work/card-$count-dat.img
  [ -f "$card" ] || make_card "$count" "$card"
  for options in "" ${throttled:+throttling.iops-total=1500,throttling.bps-total=20000000}; do
    echo
    echo "$count images, FAT32, fresh boot each${options:+, throttled ($options)}; $(vm_accel)"
    printf '%-22s %9s %10s %12s %10s\n' program requests MB "card time s" "run s"
    measure "$card" "floor (a) every read" cold_floor every-read /mnt/ROMS
    measure "$card" "floor (b) first MiB" cold_floor first-mib /mnt/ROMS
    measure "$card" "quorbel-cli" quorbel-cli --quiet --root /mnt
    measure "$card" "quorbel-cli --dat" quorbel-cli --quiet --dat /mnt/CARD.DAT --root /mnt
    # What reading the 8.3 names from the card costs where the system shows
    # none: every folder of the card, read by the FAT directory reader.
    measure "$card" "FAT reader, all folders" cold_reader /dev/vda
  done
done
