#!/usr/bin/env bash
# Writes the skin fuzz targets' seeds: the program's own skin files, small skins that include each other and
# one that draws the image the build target puts beside them.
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
printf '<Window size="120,90" roundcorner="4,4"><VerticalLayout bkimage="file='"'"'img.png'"'"' source='"'"'0,0,8,8'"'"' corner='"'"'2,2,2,2'"'"' dest='"'"'1,1,60,40'"'"' mask='"'"'#FF336699'"'"'"><Button normalimage="img.png" hotimage="missing.png" width="40"/><Slider thumbimage="img.png" value="5"/><Progress foreimage="img.png" value="50"/></VerticalLayout></Window>' >"$out/images"
# Every number a skin gives at the ends of its type.
printf '%s' '<Window size="@,@" caption="0,0,0,@" roundcorner="@,@" mininfo="-@,-@"><Font id="@" size="@"/><VerticalLayout childpadding="@" inset="@,-@,@,@" vscrollbar="true"><HorizontalLayout height="@" childpadding="-@"><Label width="@" padding="@,0,-@,0" textpadding="@,@,@,@" text="wide" font="@"/><Button float="true" pos="-@,-@,@,@" text="b"/><Control minwidth="@" minheight="-@"/></HorizontalLayout><List itemheight="@" itemfont="@" itemtextpadding="@,0,@,0"><ListHeader height="@"><ListHeaderItem width="@" text="h"/></ListHeader><ListTextElement height="@"/></List><Progress min="-@" max="@" value="@"/><Slider min="@" max="@" value="-@" thumbsize="@,@"/><TabLayout selectedid="@"><Edit maxchar="-@" bordersize="@" bordercolor="#FF000000"/><Combo itemheight="@"><ListLabelElement text="c" width="@"/></Combo></TabLayout></VerticalLayout></Window>' | sed 's/@/2147483647/g' >"$out/large-numbers"
