#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages/*.txt that are missing.
# Quick and silent when everything is already there. When another package manager holds
# apt's or dpkg's lock (an unattended upgrade on a fresh machine), it waits for it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
lock_wait=${KELVO_LOCK_WAIT_SECONDS:-900}
mapfile -t wanted < <(cat "$here"/packages/*.txt | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
# One query for all of them; a package dpkg does not know is missing too.
mapfile -t installed < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null |
  awk '$2 == "installed" { print $1 }')
missing=()
for pkg in "${wanted[@]}"; do
  [[ " ${installed[*]} " == *" $pkg "* ]] || missing+=("$pkg")
done
[ ${#missing[@]} -gt 0 ] || exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

# Runs apt-get; while another package manager holds a lock it waits (apt itself waits for
# the dpkg lock; the lists lock of `update` is retried here) and then goes on.
apt_get() {
  local waited=0 log
  log=$(mktemp)
  while :; do
    if "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>"$log"; then
      rm -f "$log"; return 0
    fi
    if grep -qiE 'could not get lock|unable to lock|unable to acquire' "$log" && [ "$waited" -lt "$lock_wait" ]; then
      [ "$waited" -gt 0 ] || echo "Another package manager is running; waiting for it to finish..."
      sleep 5; waited=$((waited + 5))
      continue
    fi
    cat "$log" >&2; rm -f "$log"; return 1
  done
}

echo "Installing: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
