# Shared by scripts/run and scripts/test: install what is missing, then configure and build.

PYRAVEL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# pyravel_install_packages [LIST]: the Debian packages of LIST (default scripts/debian-packages.txt).
pyravel_install_packages() {
    local list="${1:-$PYRAVEL_ROOT/scripts/debian-packages.txt}"
    local wanted missing=()
    wanted=$(grep -v '^#' "$list")
    for package in $wanted; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing Debian packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# pyravel_build PRESET [TARGET...]: configure once, then build incrementally.
pyravel_build() {
    local preset="$1"
    shift
    cd "$PYRAVEL_ROOT"
    if [ ! -f "build/$preset/build.ninja" ]; then
        cmake --preset "$preset"
    fi
    if [ $# -gt 0 ]; then
        cmake --build --preset "$preset" --target "$@"
    else
        cmake --build --preset "$preset"
    fi
}
