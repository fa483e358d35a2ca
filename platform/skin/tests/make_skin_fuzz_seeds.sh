#!/usr/bin/env bash
# Writes the skin fuzz targets' seeds: the skin files of the folders (the program's own, the skin tests'),
# small skins that include each other, one that draws the image the build target puts beside them and one
# with the kinds of control no other seed holds.
#   make_skin_fuzz_seeds.sh <skin folder>... <seed folder>
set -euo pipefail
out=${!#}
rm -rf "$out"
mkdir -p "$out"
for skins in "${@:1:$#-1}"; do
    for skin in "$skins"/*.xml; do cp "$skin" "$out/$(basename "$skins")-$(basename "$skin")"; done
done
printf '<Window size="200,120"><VerticalLayout><AnimationTabLayout selectedid="1" animation_direction="vertical"><Image name="picture"/><TreeView itemheight="18"><TreeNode text="a" expand="true"><TreeNode text="b"/></TreeNode></TreeView></AnimationTabLayout><DateTime showtime="true"/><Text text="t" multiline="true" wordbreak="true"/></VerticalLayout></Window>' >"$out/kinds"
printf '<Window size="100,80"><Font id="0" size="12"/><VerticalLayout><Include source="a.xml"/><Label text="x"/></VerticalLayout></Window>' >"$out/includes-a"
printf '<Window><HorizontalLayout><Include source="b.xml"/><Include source="self.xml"/></HorizontalLayout></Window>' >"$out/includes-self"
printf '<VerticalLayout><VerticalLayout><VerticalLayout><Button name="deep"/></VerticalLayout></VerticalLayout></VerticalLayout>' >"$out/nested"
printf '<Window size="120,90" roundcorner="4,4"><VerticalLayout bkimage="file='"'"'img.png'"'"' source='"'"'0,0,8,8'"'"' corner='"'"'2,2,2,2'"'"' dest='"'"'1,1,60,40'"'"' mask='"'"'#FF336699'"'"'"><Button normalimage="img.png" hotimage="missing.png" width="40"/><Slider thumbimage="img.png" value="5"/><Progress foreimage="img.png" value="50"/></VerticalLayout></Window>' >"$out/images"
# Every number a skin gives at the ends of its type.
printf '%s' '<Window size="@,@" caption="0,0,0,@" roundcorner="@,@" mininfo="-@,-@"><Font id="@" size="@"/><VerticalLayout childpadding="@" inset="@,-@,@,@" vscrollbar="true"><HorizontalLayout height="@" childpadding="-@"><Label width="@" padding="@,0,-@,0" textpadding="@,@,@,@" text="wide" font="@"/><Button float="true" pos="-@,-@,@,@" text="b"/><Control minwidth="@" minheight="-@"/></HorizontalLayout><List itemheight="@" itemfont="@" itemtextpadding="@,0,@,0"><ListHeader height="@"><ListHeaderItem width="@" text="h"/></ListHeader><ListTextElement height="@"/></List><Progress min="-@" max="@" value="@"/><Slider min="@" max="@" value="-@" thumbsize="@,@"/><TabLayout selectedid="@"><Edit maxchar="-@" bordersize="@" bordercolor="#FF000000"/><Combo itemheight="@"><ListLabelElement text="c" width="@"/></Combo></TabLayout></VerticalLayout></Window>' | sed 's/@/2147483647/g' >"$out/large-numbers"
