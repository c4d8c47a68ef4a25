#!/usr/bin/env bash
# Runs the test command on a fresh Debian 12 system: a minimal chroot made with
# debootstrap (only git, ca-certificates and sudo added), into which the checkout's
# committed HEAD is cloned. First as a user who installs the packages through sudo, then
# as root, tools/test.sh runs ROUNDS times in a row (default 1 and 5); each round's time
# and result are printed, and the run fails on the first failed round.
#   tools/fresh-check.sh [CHROOT-DIR]   (default /var/tmp/horlogix-fresh; must be root)
#   ROUNDS_USER, ROUNDS_ROOT   rounds per account; KEEP=1 keeps the chroot afterwards
#   LOG_DIR    where each round's output is kept (default build-fresh-check/ in the checkout)
# The chroot's packages come from the mirror apt is configured with on this machine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-/var/tmp/horlogix-fresh}
rounds_user=${ROUNDS_USER:-1}
rounds_root=${ROUNDS_ROOT:-5}
log_dir=${LOG_DIR:-"$top/build-fresh-check"}

if [ "$(id -u)" -ne 0 ]; then
  echo "error: debootstrap and the chroot's mounts need root: run 'sudo $0 $*'" >&2
  exit 1
fi
if ! command -v debootstrap >/dev/null 2>&1; then
  echo "Installing debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

# The Debian mirror apt uses here (one-line or deb822 sources).
mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
  sed -n -e 's/^deb \(\[[^]]*\] \)\{0,1\}\(https\{0,1\}:[^ ]*\) bookworm .*/\2/p' \
         -e 's/^URIs: *\(https\{0,1\}:[^ ]*\).*/\1/p' |
  grep -v security | head -1 || true)
if [ -z "$mirror" ]; then
  echo "error: no Debian mirror found in /etc/apt/sources.list*; give it as MIRROR=URL" >&2
  exit 1
fi
mirror=${MIRROR:-$mirror}

mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  [ "${KEEP:-0}" = 1 ] || rm -rf --one-file-system "$root"
}
trap cleanup EXIT

mkdir -p "$log_dir"
started=$(date +%s)
if [ ! -x "$root/usr/bin/git" ]; then
  rm -rf --one-file-system "$root"
  echo "== debootstrap bookworm from $mirror into $root =="
  debootstrap --variant=minbase --include=git,ca-certificates,sudo bookworm "$root" "$mirror" \
    >"$top/fresh-debootstrap.log" 2>&1 || { tail -20 "$top/fresh-debootstrap.log"; exit 1; }
  rm -f "$top/fresh-debootstrap.log"
fi
echo "debootstrap: $(( $(date +%s) - started )) s"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

# Xvfb, the tests' temporary directories and the sound device's file plugin need these.
for fs in proc dev tmp; do
  case $fs in
    proc) mount -t proc proc "$root/proc" ;;
    tmp) mount -t tmpfs tmpfs "$root/tmp" ;;
    dev) mount --rbind /dev "$root/dev" ;;
  esac
  mounted+=("$root/$fs")
done

# The committed state of the checkout, cloned for each account.
git -C "$top" bundle create "$root/horlogix.bundle" HEAD >/dev/null 2>&1
chroot "$root" /bin/sh -c '
  id tester >/dev/null 2>&1 || useradd -m -s /bin/bash tester
  echo "tester ALL=(ALL) NOPASSWD:ALL" >/etc/sudoers.d/tester
  rm -rf /root/horlogix /home/tester/horlogix
  git -c advice.detachedHead=false clone -q /horlogix.bundle /root/horlogix
  su tester -c "git -c advice.detachedHead=false clone -q /horlogix.bundle /home/tester/horlogix"'

run_rounds() {  # account rounds
  local account=$1 rounds=$2 dir command
  if [ "$account" = root ]; then dir=/root/horlogix; else dir=/home/$account/horlogix; fi
  for ((round = 1; round <= rounds; round++)); do
    local begin=$(date +%s) status=0
    command="cd $dir && CI=true tools/test.sh"
    if [ "$account" = root ]; then
      chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin /bin/bash -c "$command" \
        >"$root/round.log" 2>&1 || status=$?
    else
      chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin su - "$account" -c "$command" \
        >"$root/round.log" 2>&1 || status=$?
    fi
    local summary log=$log_dir/$account-round-$round.log
    cp "$root/round.log" "$log"
    summary=$(grep -E 'tests passed|Total Test time' "$log" | tr '\n' ' ')
    echo "$account round $round: $(( $(date +%s) - begin )) s, status $status; $summary"
    if [ "$status" -ne 0 ]; then
      sed -n '/tests passed/,$p' "$log"
      echo "the whole output of the round: $log"
      exit 1
    fi
  done
}

run_rounds tester "$rounds_user"
run_rounds root "$rounds_root"
echo "fresh check passed in $(( $(date +%s) - started )) s"
