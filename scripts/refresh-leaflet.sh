#!/usr/bin/env bash
# Refreshes the vendored map library of the map pages from the npm registry:
#   scripts/refresh-leaflet.sh [version]      (default: the version in runtime/chart/lib/leaflet/VERSION)
# The package is fetched with `npm pack` into a temporary folder and checked against the registry's
# published integrity before its files are copied; nothing is fetched at build, test or run time.
set -euo pipefail
cd "$(dirname "$0")/.."

dest=runtime/chart/lib/leaflet
version=${1:-$(sed -n 's/^version=//p' "$dest/VERSION" 2>/dev/null || true)}
[[ -n "$version" ]] || { echo "usage: $0 version" >&2; exit 2; }
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "not a release version: $version" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

integrity=$(npm view "leaflet@$version" dist.integrity)
[[ "$integrity" == sha512-* ]] || { echo "the registry gives no sha512 integrity for leaflet@$version" >&2; exit 1; }
(cd "$work" && npm pack --silent "leaflet@$version" >/dev/null)
tarball=("$work"/leaflet-"$version".tgz)
actual="sha512-$(openssl dgst -sha512 -binary "${tarball[0]}" | base64 -w0)"
if [[ "$actual" != "$integrity" ]]; then
    echo "integrity mismatch for leaflet@$version: registry $integrity, tarball $actual" >&2
    exit 1
fi

tar -xzf "${tarball[0]}" -C "$work"
rm -rf "$dest"
mkdir -p "$dest/images"
cp "$work/package/dist/leaflet.js" "$work/package/dist/leaflet.css" "$work/package/LICENSE" "$dest/"
cp "$work/package/dist/images/"*.png "$dest/images/"
printf 'version=%s\nintegrity=%s\n' "$version" "$integrity" >"$dest/VERSION"
echo "leaflet $version vendored into $dest"
