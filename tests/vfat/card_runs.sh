# Runs inside the virtual machine: the steps of the card plan (made by
# cards.py), then the FAT-mount unit tests. Each step prints a line
# "@@ STEP LABEL rc=N" and then its output, for cards.py to check.
set -u

step() {
  echo "@@ $1 rc=$2"
  cat /tmp/step.out
}

# card DEVICE LABEL OPTIONS: the card mounted on /mnt with these options.
card() {
  grep -q " /mnt " /proc/mounts && umount /mnt
  card_device=$1 card_options=$3
  mount -t vfat -o "$card_options" "/dev/$card_device" /mnt > /tmp/step.out 2>&1
  step "mount $2" $?
}

release_card() {
  umount /mnt > /tmp/step.out 2>&1
  step "umount $1" $?
}

generate() {
  quorbel-cli --root /mnt --json > /tmp/step.out 2>&1
  step "run $1 $2" $?
}

preview() {
  quorbel-cli --root /mnt --preview --json > /tmp/step.out 2>&1
  step "preview $1" $?
}

# A preview with the C library's code-page modules hidden, as on a system
# that has none.
preview_without_code_pages() {
  mount -t tmpfs none /usr/lib/x86_64-linux-gnu/gconv
  quorbel-cli --root /mnt --preview --json > /tmp/step.out 2>&1
  rc=$?
  umount /usr/lib/x86_64-linux-gnu/gconv
  step "preview $1" $rc
}

# Unmounted, so that everything is on the card when it is checked; mounted
# again with the same options for the next step.
check_card() {
  release_card "$2"
  fsck.fat -n "/dev/$1" > /tmp/step.out 2>&1
  step "fsck $2 $3" $?
  mount -t vfat -o "$card_options" "/dev/$card_device" /mnt
}

# cli LABEL ARGUMENTS...: any quorbel-cli command on the mounted card.
cli() {
  label=$1
  shift
  quorbel-cli "$@" > /tmp/step.out 2>&1
  step "$label" $?
}

# The FAT directory reader on the card's device against the kernel's names,
# with the card mounted under these options.
compare_reader() {
  card "$1" "$2-reader" "$3"
  QUORBEL_TEST_CARD=/mnt platform_tests --gtest_filter='FatCard*' > /tmp/step.out 2>&1
  step "reader $2" $?
  release_card "$2-reader"
}

rename_image() { mv "/mnt/ROMS/$1" "/mnt/ROMS/$2"; }
delete_image() { rm "/mnt/ROMS/$1"; }

. /bin/card-plan
grep -q " /mnt " /proc/mounts && umount /mnt

QUORBEL_TEST_TMP=/tmp platform_tests --gtest_filter='FatMount*' > /tmp/step.out 2>&1
step "gtest FatMount" $?
