# Sourced: a small virtual machine with Debian's cloud kernel, whose vfat
# driver this machine's own kernel may lack. It boots a tiny initramfs (static
# busybox as /init's shell, the FAT, code page and disk modules, the static
# programs under test), runs one script and powers off; the script's results
# come back on a second serial port, apart from the kernel's messages.

vm_packages="qemu-system-x86 linux-image-cloud-amd64 busybox-static cpio"

vm_kernel_version() {
  local image
  image=$(ls /boot/vmlinuz-*-cloud-amd64 2>/dev/null | sort -V | tail -n 1)
  [ -n "$image" ] || { echo "no cloud kernel in /boot (linux-image-cloud-amd64)" >&2; return 1; }
  basename "$image" | sed 's/^vmlinuz-//'
}

# KVM only where it really works: a /dev/kvm backed by kvm_pvm (no hardware
# virtualisation) crawls and then stops on instructions it cannot emulate.
vm_accel() {
  if [ -w /dev/kvm ] && [ ! -d /sys/module/kvm_pvm ] &&
     { [ -d /sys/module/kvm_intel ] || [ -d /sys/module/kvm_amd ]; }; then
    echo kvm
  else
    echo tcg
  fi
}

# vm_module_order VERSION NAME...: the modules' files, each after those it
# depends on, once each.
vm_module_order() {
  local dep=/lib/modules/$1/modules.dep
  shift
  [ -f "$dep" ] || { echo "no $dep" >&2; return 1; }
  local missing
  missing=$(for m in "$@"; do grep -q "/$m\.ko:" "$dep" || echo "$m"; done)
  [ -z "$missing" ] || { echo "kernel modules not found:" $missing >&2; return 1; }
  awk -v wanted="$*" '
    BEGIN { n = split(wanted, w, " ") }
    { key = $1; sub(":$", "", key); deps[key] = ""; for (i = 2; i <= NF; i++) deps[key] = deps[key] " " $i
      name = key; sub(".*/", "", name); sub("\\.ko$", "", name); path[name] = key }
    function visit(f,   d, k, i) {
      if (f in done) return
      done[f] = 1
      k = split(deps[f], d, " ")
      for (i = k; i >= 1; i--) visit(d[i])
      print f
    }
    END { for (i = 1; i <= n; i++) visit(path[w[i]]) }' "$dep"
}

# vm_make_initramfs OUT SCRIPT [FILE[:NAME]...]: an initramfs whose /init runs
# SCRIPT with the FILEs in /bin (under NAME when given, with the libraries of
# a program that is not static), the results going to /dev/ttyS1.
vm_make_initramfs() {
  local out=$1 script=$2
  shift 2
  local version root modules m
  version=$(vm_kernel_version) || return 1
  root=$(mktemp -d)
  mkdir -p "$root/bin" "$root/lib/modules" "$root/dev" "$root/proc" "$root/sys" "$root/tmp" "$root/mnt"
  cp /bin/busybox "$root/bin/busybox"
  for m in $(vm_module_order "$version" virtio_pci virtio_blk loop vfat nls_cp437 nls_cp850 \
               nls_cp866 nls_cp932 nls_ascii nls_iso8859-1 nls_utf8 exfat); do
    cp "/lib/modules/$version/$m" "$root/lib/modules/" || { rm -rf "$root"; return 1; }
    basename "$m" >> "$root/lib/modules/order"
  done
  local file name lib
  for file in "$@"; do
    name=${file#*:}
    [ "$name" = "$file" ] && name=$(basename "$file")
    file=${file%%:*}
    cp "$file" "$root/bin/$name" || { rm -rf "$root"; return 1; }
    for lib in $(ldd "$file" 2>/dev/null | grep -o '/[^ ]*'); do
      mkdir -p "$root$(dirname "$lib")"
      cp -L "$lib" "$root$lib"
    done
  done
  # The C library's code pages, which even a static program loads at run
  # time, with the shared C library they are built against.
  local gconv=/usr/lib/x86_64-linux-gnu/gconv
  if [ -d "$gconv" ]; then
    mkdir -p "$root$gconv"
    cp -r "$gconv/gconv-modules" "$gconv/gconv-modules.d" "$gconv/gconv-modules.cache" "$root$gconv/"
    for m in IBM437 IBM737 IBM775 IBM850 IBM852 IBM855 IBM857 IBM860 IBM861 IBM862 IBM863 IBM864 \
             IBM865 IBM866 IBM869 CP932 GBK UHC BIG5 CP737 CP775 IBM874 libJIS libGB libKSC \
             ISO8859-1 ISO8859-15; do
      [ -f "$gconv/$m.so" ] && cp "$gconv/$m.so" "$root$gconv/"
    done
    # The loader is looked up beside the C library too.
    mkdir -p "$root/lib/x86_64-linux-gnu"
    for lib in $(ldd "$gconv/IBM437.so" | grep -o '/[^ ]*'); do
      mkdir -p "$root$(dirname "$lib")"
      cp -L "$lib" "$root$lib"
      cp -L "$lib" "$root/lib/x86_64-linux-gnu/"
    done
  fi
  cp "$script" "$root/run.sh"
  cat > "$root/init" <<'INIT'
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin
mount -t devtmpfs dev /dev
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t tmpfs tmp /tmp
for m in $(cat /lib/modules/order); do insmod /lib/modules/$m; done
# The block devices appear shortly after their driver is loaded.
for i in $(seq 50); do [ -e /dev/vda ] && break; sleep 0.1; done
sh /run.sh > /dev/ttyS1 2>&1
echo "vm: script ended with $?" > /dev/ttyS1
sync
reboot -f
INIT
  chmod +x "$root/init"
  (cd "$root" && find . | cpio -o -H newc --quiet) > "$out"
  rm -rf "$root"
}

# vm_boot INITRAMFS RESULTS CONSOLE [DISK...]: boots, waits for the power-off,
# leaves the script's output in RESULTS and the kernel's in CONSOLE.
# VM_MEMORY (MiB) and VM_DRIVE_OPTIONS (extra -drive options) may be set.
vm_boot() {
  local initramfs=$1 results=$2 console=$3
  shift 3
  local version accel drives=() d
  version=$(vm_kernel_version) || return 1
  accel=$(vm_accel)
  for d in "$@"; do
    drives+=(-drive "file=$d,if=virtio,format=raw${VM_DRIVE_OPTIONS:+,$VM_DRIVE_OPTIONS}")
  done
  : > "$results"
  local firmware=()
  [ -f /usr/share/qemu/qboot.rom ] && firmware=(-bios /usr/share/qemu/qboot.rom)
  timeout "${VM_TIMEOUT:-900}" qemu-system-x86_64 -accel "$accel" "${firmware[@]}" \
    -m "${VM_MEMORY:-512}" -smp 1 -no-reboot -nographic -monitor none \
    -kernel "/boot/vmlinuz-$version" -initrd "$initramfs" \
    -append "console=ttyS0 panic=-1 quiet" \
    -serial "file:$console" -serial "file:$results" "${drives[@]}"
}
