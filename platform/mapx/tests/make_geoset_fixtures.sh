#!/usr/bin/env bash
# Map tables for the drawn map's tests, made by GDAL's own ogr2ogr from GeoJSON:
#   square.tab   one square from 113.9 to 114.0 east, 22.5 to 22.6 north, and a line beside it
#   city.gst     a geoset naming square.tab
#   damaged.tab  a table whose header is cut off and whose data files are noise
set -euo pipefail
out=$1
rm -rf "$out"
mkdir -p "$out"
cat >"$out/square.geojson" <<'JSON'
{"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"name": "block"},
  "geometry": {"type": "Polygon", "coordinates": [[[113.9, 22.5], [114.0, 22.5], [114.0, 22.6], [113.9, 22.6], [113.9, 22.5]]]}},
 {"type": "Feature", "properties": {"name": "road"},
  "geometry": {"type": "LineString", "coordinates": [[113.85, 22.45], [113.85, 22.65]]}}
]}
JSON
ogr2ogr -f "MapInfo File" "$out/square.tab" "$out/square.geojson"
printf '!GEOSET\nVersion 100\n"\\TABLE\\1\\FILE" = "square.tab"\n"\\TABLE\\1\\ISVISIBLE" = "TRUE"\n' >"$out/city.gst"
head -c 40 "$out/square.tab" >"$out/damaged.tab"
head -c 300 /dev/urandom >"$out/damaged.map"
head -c 300 /dev/urandom >"$out/damaged.dat"
head -c 300 /dev/urandom >"$out/damaged.id"
