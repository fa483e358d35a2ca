#!/usr/bin/env bash
# Writes the skin fuzz target's seeds: the program's own skin files and small skins that include each other.
#   make_skin_fuzz_seeds.sh <skin folder> <seed folder>
set -euo pipefail
skins=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
cp "$skins"/*.xml "$out/"
printf '<Window size="100,80"><Font id="0" size="12"/><VerticalLayout><Include source="a.xml"/><Label text="x"/></VerticalLayout></Window>' >"$out/includes-a"
printf '<Window><HorizontalLayout><Include source="b.xml"/><Include source="self.xml"/></HorizontalLayout></Window>' >"$out/includes-self"
printf '<VerticalLayout><VerticalLayout><VerticalLayout><Button name="deep"/></VerticalLayout></VerticalLayout></VerticalLayout>' >"$out/nested"
