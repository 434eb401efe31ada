# Runs inside the virtual machine of bench/cold_card.sh, right after a fresh
# boot: the card mounted with the desktop's options, one program run on it,
# and what the card was asked for meanwhile, from the disk's own counters.
set -u
mount -t vfat -o shortname=mixed,utf8=1 /dev/vda /mnt || exit 1
command=$(cat /bin/cold-command)
set -- $(cat /sys/block/vda/stat)
reads=$1 sectors=$3
start=$(cut -d ' ' -f 1 /proc/uptime)
$command > /tmp/out.txt 2>&1
code=$?
end=$(cut -d ' ' -f 1 /proc/uptime)
set -- $(cat /sys/block/vda/stat)
echo "result code=$code requests=$(( $1 - reads )) bytes=$(( ($3 - sectors) * 512 )) start=$start end=$end"
tail -n 3 /tmp/out.txt
umount /mnt
