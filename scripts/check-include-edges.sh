#!/usr/bin/env bash
# Fails when a file of the engine includes a header of a layer it may not use. The layers are the static libraries
# of the root CMakeLists.txt; a layer uses only the layers listed for it below, so a new edge between folders is
# either added here on purpose or refused.
# Usage: scripts/check-include-edges.sh [source-root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# Sets `layer` to the layer of a file, by path; engine/core and engine/dissection hold more than one layer.
layer_of() {
    case "$1" in
    include/* | engine/core/EndpointInfo.cpp | engine/core/Enumerator.cpp) layer=public ;;
    engine/platform/*) layer=platform ;;
    engine/core/Logger.* | engine/core/LogLineText.* | engine/core/ExternalLogger.cpp | \
        engine/core/LogAndThrow.h) layer=log ;;
    engine/dissection/DissectorHelperFunctions.* | engine/dissection/CommonHelperFunctions.* | \
        engine/dissection/InputValueConversion.* | engine/dissection/OrderedJson.h | engine/dissection/FifoMap.h)
        layer=helpers ;;
    engine/config/*) layer=config ;;
    engine/passive/capture/*) layer=capture ;;
    engine/core/Orvanta* | engine/core/EngineFactory.*) layer=api ;;
    engine/core/* | engine/dissection/*) layer=model ;;
    engine/passive/*) layer=passive ;;
    engine/active/*) layer=active ;;
    *) layer=unknown ;;
    esac
}

# The layers each layer may include, itself aside.
declare -A allowed=(
    [public]=""
    [platform]=""
    [log]="public platform"
    [helpers]="public platform log"
    [config]="public platform log helpers schemas"
    [capture]="platform log helpers"
    [model]="public platform log helpers config capture"
    [passive]="public platform log helpers config capture model"
    [active]="public platform log helpers config model"
    [api]="public platform log helpers config capture model passive active"
)

failed=0
while IFS=: read -r file header; do
    layer_of "$file"
    from=$layer
    if [ "$from" = unknown ]; then
        echo "$file: in no layer; add its folder to layer_of"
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
    echo "include edges: a layer includes a header it may not use (see scripts/check-include-edges.sh)"
    exit 1
fi
echo "include edges: every include stays within the allowed layers"
