#!/bin/sh
# new_machine.sh ROOT [REPO [BRANCH]]: times `./run test` of a fresh clone on a machine that
# has never built the project.  ROOT becomes a Debian root (debootstrap, the first time)
# with what a new machine of this kind comes with: GCC, CMake, GoogleTest, Google
# Benchmark, the clang tools, gdb, valgrind, Node.js and npm; none of the packages the
# project installs, no compiler cache, no Wine prefix.  The clone runs there as root, in a
# mount namespace of its own, with the machine's network, and prints `run`'s table of stage
# times.  A ROOT that has run once is no longer new: give a new folder each time (or
# remove it; its own mounts are gone when the run ends).
#
# Needs root, debootstrap and Debian's mirror.  Example:
#   sudo sh bench/new_machine.sh /var/tmp/new-machine "$PWD" main
set -eu

[ $# -ge 1 ] && [ $# -le 3 ] || { echo "usage: new_machine.sh ROOT [REPO [BRANCH]]" >&2; exit 2; }
root=$1
repo=${2:-$(git rev-parse --show-toplevel)}
branch=${3:-main}
mirror=${MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" = 0 ] || { echo "new_machine.sh: needs root (debootstrap, chroot, mounts)" >&2; exit 1; }
[ ! -e "$root/root/asteroids" ] || { echo "new_machine.sh: $root has run once: not a new machine" >&2; exit 1; }

if [ ! -x "$root/usr/bin/g++" ]; then
  debootstrap --variant=minbase \
    --include=g++,gcc,make,cmake,git,ca-certificates,libgtest-dev,libgmock-dev,googletest,libbenchmark-dev,clang-format,clang-tidy,cppcheck,clangd,python3,perl,curl,procps,xz-utils \
    bookworm "$root" "$mirror"
fi

# The machine's package sources (updates and security too, as a new machine has them).
rm -f "$root/etc/apt/sources.list"
cat >"$root/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: ${mirror%/debian}/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"

# gdb and valgrind after the rest: debootstrap's resolver does not follow gdb's dependency on
# a virtual package.
if [ ! -x "$root/usr/bin/gdb" ]; then
  unshare --mount --propagation private sh -eu -c '
    mount -t proc proc "$1/proc"
    chroot "$1" sh -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq gdb valgrind >/dev/null"
  ' new-machine "$root" </dev/null
fi

# Node.js and npm as this machine has them (a new machine of the kind has both), else
# Debian's.
if [ ! -x "$root/usr/bin/node" ]; then
  if [ -x /usr/bin/node ] && [ -d /usr/lib/node_modules/npm ]; then
    mkdir -p "$root/usr/lib/node_modules"
    cp -a /usr/bin/node "$root/usr/bin/node"
    cp -a /usr/lib/node_modules/npm "$root/usr/lib/node_modules/npm"
    ln -sf ../lib/node_modules/npm/bin/npm-cli.js "$root/usr/bin/npm"
    [ ! -f "$HOME/.npmrc" ] || cp "$HOME/.npmrc" "$root/root/.npmrc"
  else
    chroot "$root" sh -c 'apt-get update -qq && apt-get install -y -qq nodejs npm' </dev/null
  fi
fi

git clone --quiet --branch "$branch" "$repo" "$root/root/asteroids"

# Its own mounts, private to this run: /proc, /sys, /dev and a /tmp of its own.
unshare --mount --propagation private sh -eu -c '
  root=$1
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs tmpfs "$root/tmp"
  start=$(date +%s)
  status=0
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    sh -c "cd /root/asteroids && ./run test" </dev/null || status=$?
  echo "new machine: ./run test exited $status after $(( $(date +%s) - start )) s"
  exit $status
' new-machine "$root"
