# Sourced by the other scripts: moves to the repository's root and offers what they share.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

die() {
    echo "$1" >&2
    exit 1
}

step() {
    printf '\n== %s (%d:%02d)\n' "$1" $((SECONDS / 60)) $((SECONDS % 60))
}

build_folder() {
    if [ "$1" = release ]; then echo build; else echo "build-$1"; fi
}

is_installed() {
    [[ $(dpkg-query -W -f '${Status}' "$1" 2>/dev/null) == *"ok installed"* ]]
}

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

apt_install() {
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"
}

# Installs those Debian packages of the lists scripts/packages/<name>.txt that are missing.
install_packages() {
    command -v apt-get >/dev/null || die "These scripts need Debian 12: there is no apt-get here."
    local list package missing=()
    for list in "$@"; do
        while read -r package; do
            is_installed "$package" || missing+=("$package")
        done < <(grep -vE '^(#|$)' "scripts/packages/$list.txt")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    [ "$(id -u)" = 0 ] || command -v sudo >/dev/null ||
        die "There is no sudo here, so run as root: apt-get install ${missing[*]}"
    step "Installing ${missing[*]}"
    as_root apt-get update -qq
    apt_install "${missing[@]}"
}

install_npm_packages() {
    command -v npm >/dev/null || die "Node.js 20.19 or newer, with npm, is needed and was not found."
    [ "$(printf '%s\n' v20.19.0 "$(node --version)" | sort -V | head -n 1)" = v20.19.0 ] ||
        die "Node.js 20.19 or newer is needed, but this is $(node --version)."
    [ node_modules/.package-lock.json -nt package-lock.json ] && return 0
    step "Installing the npm packages"
    npm ci --no-audit --no-fund
}
