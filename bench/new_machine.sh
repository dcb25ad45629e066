#!/bin/sh
# new_machine.sh FOLDER [REPO [BRANCH]]: times `./run test` of a fresh clone on a machine
# that has never built the project.  FOLDER/base becomes a Debian root (debootstrap, the
# first time) with what a new machine of this kind comes with: GCC, CMake, GoogleTest,
# Google Benchmark, the clang tools, gdb, valgrind, Node.js and npm, this machine's
# certificate authorities and the environment that names them; none of the packages the
# project installs, no compiler cache, no Wine prefix.  Each run copies it to FOLDER/run
# (the last run's copy goes) and runs the clone there as root, in a mount namespace of its
# own, with the machine's network; `run` prints its table of stage times.
#
# Needs root, debootstrap and Debian's mirror.  Example:
#   sudo sh bench/new_machine.sh /var/tmp/new-machine "$PWD" main
set -eu

[ $# -ge 1 ] && [ $# -le 3 ] || { echo "usage: new_machine.sh FOLDER [REPO [BRANCH]]" >&2; exit 2; }
folder=$1
repo=${2:-$(git rev-parse --show-toplevel)}
branch=${3:-main}
mirror=${MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" = 0 ] || { echo "new_machine.sh: needs root (debootstrap, chroot, mounts)" >&2; exit 1; }
base=$folder/base
root=$folder/run

# in_root DIR COMMAND: runs the shell command in the Debian root DIR, /proc mounted.
in_root() {
  unshare --mount --propagation private sh -eu -c '
    mount -t proc proc "$1/proc"
    chroot "$1" sh -c "$2"
  ' in-root "$1" "$2" </dev/null
}

if [ ! -f "$base/.complete" ]; then
  rm -rf "$base"
  # gdb and valgrind come after the rest: debootstrap's resolver does not follow gdb's
  # dependency on a virtual package.
  debootstrap --variant=minbase \
    --include=g++,gcc,make,cmake,git,ca-certificates,libgtest-dev,libgmock-dev,googletest,libbenchmark-dev,clang-format,clang-tidy,cppcheck,clangd,python3,perl,curl,procps,xz-utils \
    bookworm "$base" "$mirror"
  rm -f "$base/etc/apt/sources.list"
  cat >"$base/etc/apt/sources.list.d/debian.sources" <<SOURCES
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
SOURCES
  cp /etc/resolv.conf "$base/etc/resolv.conf"
  # This machine's own certificate authorities (a network that inspects its traffic has one).
  if ls /usr/local/share/ca-certificates/*.crt >/dev/null 2>&1; then
    cp /usr/local/share/ca-certificates/*.crt "$base/usr/local/share/ca-certificates/"
  fi
  in_root "$base" "update-ca-certificates >/dev/null && apt-get update -qq &&
                   DEBIAN_FRONTEND=noninteractive apt-get install -y -qq gdb valgrind >/dev/null"
  # Node.js and npm as this machine has them (a new machine of the kind has both), else
  # Debian's.
  if [ -x /usr/bin/node ] && [ -d /usr/lib/node_modules/npm ]; then
    mkdir -p "$base/usr/lib/node_modules"
    cp -a /usr/bin/node "$base/usr/bin/node"
    cp -a /usr/lib/node_modules/npm "$base/usr/lib/node_modules/npm"
    ln -sf ../lib/node_modules/npm/bin/npm-cli.js "$base/usr/bin/npm"
  else
    in_root "$base" "DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nodejs npm >/dev/null"
  fi
  [ ! -f "$HOME/.npmrc" ] || cp "$HOME/.npmrc" "$base/root/.npmrc"
  touch "$base/.complete"
fi

rm -rf "$root"
cp -a "$base" "$root"
git clone --quiet --branch "$branch" "$repo" "$root/root/asteroids"

# The environment a session on the machine has: a clean one, with the variables that name
# certificate bundles and proxies passed on.
set -- HOME=/root LANG=C.UTF-8 TERM=dumb PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
for name in SSL_CERT_FILE SSL_CERT_DIR NODE_EXTRA_CA_CERTS CURL_CA_BUNDLE REQUESTS_CA_BUNDLE \
            GIT_SSL_CAINFO http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
  eval "value=\${$name:-}"
  [ -z "$value" ] || set -- "$@" "$name=$value"
done

# Its own mounts, private to this run: /proc, /sys, /dev and a /tmp of its own.
unshare --mount --propagation private sh -eu -c '
  root=$1; shift
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs tmpfs "$root/tmp"
  start=$(date +%s)
  status=0
  chroot "$root" /usr/bin/env -i "$@" sh -c "cd /root/asteroids && ./run test" </dev/null || status=$?
  echo "new machine: ./run test exited $status after $(( $(date +%s) - start )) s"
  exit $status
' new-machine "$root" "$@"
