#!/usr/bin/env bash
# Fails when a file of the engine includes a header of a layer it may not use. The layers are the static libraries
# of the root CMakeLists.txt; a layer uses only the layers listed for it in cmake/layers.txt, so a new edge between
# folders is either added there on purpose or refused.
# Usage: scripts/check-include-edges.sh [source-root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# The layer map: cmake/layers.txt, which the build reads too.
patterns=()    # "layer pattern", in the file's order: the first that matches a path gives its layer
declare -A allowed=()
while read -r kind name rest; do
    read -ra words <<<"$rest" # split without expanding the patterns
    case "$kind" in
    files) for pattern in "${words[@]}"; do patterns+=("$name $pattern"); done ;;
    uses) allowed[$name]="${words[*]}" ;;
    esac
done < <(grep -v '^[[:space:]]*\(#\|$\)' cmake/layers.txt)

# Sets `layer` to the layer of a file, by path.
layer_of() {
    local entry
    for entry in "${patterns[@]}"; do
        # shellcheck disable=SC2053 # the pattern is a pattern
        if [[ "$1" == ${entry#* } ]]; then
            layer=${entry%% *}
            return
        fi
    done
    layer=unknown
}

failed=0
while IFS=: read -r file header; do
    layer_of "$file"
    from=$layer
    if [ "$from" = unknown ]; then
        echo "$file: in no layer; add it to a files line of cmake/layers.txt"
        failed=1
        continue
    fi
    if [ -f "engine/$header" ]; then
        layer_of "engine/$header"
        to=$layer
    elif [ -f "include/$header" ]; then
        to=public
    elif [ -f "$(dirname "$file")/$header" ]; then
        layer_of "$(dirname "$file")/$header"
        to=$layer
    elif [[ "$header" == schemas/* ]]; then
        to=schemas # embedded at build time from engine/config/schemas
    else
        echo "$file: includes \"$header\", which is not in the source tree"
        failed=1
        continue
    fi
    if [ "$from" != "$to" ] && [[ " ${allowed[$from]} " != *" $to "* ]]; then
        echo "$file ($from) includes \"$header\" ($to): $from may use only: ${allowed[$from]}"
        failed=1
    fi
done < <(find include engine \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
    xargs -0 grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
    sed 's/^\([^:]*\):[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1:\2/')

if [ "$failed" -ne 0 ]; then
    echo "include edges: a layer includes a header it may not use (see cmake/layers.txt)"
    exit 1
fi
echo "include edges: every include stays within the allowed layers"
