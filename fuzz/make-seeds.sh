#!/usr/bin/env bash
# Writes the seeds of the engine loaders' corpora (fuzz/<target>/corpus/seed-*)
# with the project's own tools and from its test data. The tools come from a
# build folder (default build/tools):
#   cmake --build build --target rvapack mkvideo mkmap rv3-savehdr strtable mkfixtures savemaker mksounds
#   bash fuzz/make-seeds.sh [TOOLS]
set -euo pipefail
cd "$(dirname "$0")/.."
tools=$(realpath "${1:-build/tools}")
made=$(mktemp -d)
trap 'rm -rf "$made"' EXIT

# seed TARGET FILE [NAME]: copies FILE into the target's corpus as seed-NAME.
seed() {
    mkdir -p "fuzz/$1/corpus"
    cp "$2" "fuzz/$1/corpus/seed-${3:-$(basename "$2")}"
}

# Archives: the test archive folder, and one holding a single empty file.
"$tools/rvapack" create "$made/tree.rva" tests/data/archive_src > /dev/null
mkdir "$made/one" && : > "$made/one/empty.dat"
"$tools/rvapack" create "$made/one.rva" "$made/one" > /dev/null
seed archive "$made/tree.rva"
seed archive "$made/one.rva"

# Configuration files in both forms, entity and mesh definitions, shaders.
for f in tests/data/xnt/*.xnt tests/data/entities/*.xnt; do seed config_markup "$f"; done
for f in tests/data/xnt/*.ent tests/data/entities/*.ent; do seed config_legacy "$f"; done
for f in tests/data/entities/*.xnt tests/data/entities/*.ent tests/data/xnt/sample.xnt tests/data/xnt/types.xnt \
         tests/data/xnt/req_units.xnt tests/data/xnt/legacy_unit.ent; do
    seed entity_file "$f"
done
for f in tests/data/gui/*.xnt tests/data/entities/gui.xnt tests/data/entities/vars.xnt; do seed window_file "$f"; done
# Scenes with the window, element and button types they name, in one file each; and the demo scene.
cat tests/data/gui/windowtypes.xnt tests/data/gui/elements.xnt tests/data/gui/scenes.xnt > "$made/scenes.xnt"
seed scene_file "$made/scenes.xnt"
cat tests/data/gui/elements.xnt tests/data/gui/guidemo.xnt > "$made/guidemo.xnt"
seed scene_file "$made/guidemo.xnt"
for f in tests/data/meshes/*.xnt tests/data/loft/wall.xnt; do seed mesh_file "$f"; done
for f in tests/data/shaders/*.shd; do seed shader_file "$f"; done
# Strategy maps for game_data's reader "S": the data set's, the test fixture, and a layer the
# file cannot make.
{ printf 'S'; cat data/resources/data/strategymap.xml; } > "$made/strategymap-data"
{ printf 'S'; cat tests/data/strategymap/strategymap.xml; } > "$made/strategymap-fixture"
{ printf 'S<kestrion:vectormap><kestrion:maplayer kestrion:layertype="objects"/></kestrion:vectormap>'; } \
    > "$made/strategymap-refused"
# The target's application knows no font family: the same maps without their text layers.
perl -0777 -pe 's{<kestrion:maplayer id="regions".*?/>\n}{}s' "$made/strategymap-data" > "$made/strategymap-data-notext"
perl -0777 -pe 's{<kestrion:maplayer id="names".*?</kestrion:maplayer>\n}{}s' "$made/strategymap-fixture" \
    > "$made/strategymap-fixture-notext"
for f in "$made"/strategymap-*; do seed game_data "$f"; done
seed shader_file "data/resources/shaders/Terrain Blend Bump.shd" terrain_blend_bump.shd

# Images: the small ones of the gfx9 fixtures.
mkdir "$made/images"
"$tools/mkfixtures" "$made/images" > /dev/null
for f in dxt1_6x10.dds dxt1_64.dds a8_16.dds r5g6b5_16.dds x8r8g8b8_16.dds cube_8.dds volume_8x8x4.dds \
         grey_16.png quadrants_rgb_64.png quadrants_rle_16.tga quadrants_top_16.tga; do
    seed image_file "$made/images/$f"
done

# Videos.
"$tools/mkvideo" "$made"
"$tools/mkvideo" --avi "$made"
seed theora_texture "$made/clip.ogv"
seed theora_texture "$made/headers.ogv"
seed avi_texture "$made/clip24.avi"
seed avi_texture "$made/clip32.avi"

# Maps: the smallest grids, 8- and 16-bit samples, and the small described map.
"$tools/mkmap" --patches 1x1 --samples 3 --bits 8 --out "$made/one.map"
"$tools/mkmap" --patches 2x1 --samples 5 --bits 16 --spacing 12 --out "$made/two.map"
cat > "$made/regions.xml" <<'MAP'
<map>
  <terrain samples="3" bits="8" spacing="1" heightscale="1" columns="0-1" rows="0"/>
  <pathregion id="1" flags="5" centre="1 1" radius="1.5" points="0 0 2 0 2 2 0 2"/>
  <pathregion id="2" flags="2" centre="3 1" radius="1.5" points="2 0 4 0 4 2 2 2" water="000102030405060708090a0b0c0d0e0f"/>
  <link a="1" b="2" edge="1"/>
  <link a="2" b="1" edge="7"/>
  <mapregion id="3" name="all" title="t" text="x" points="0 0 4 0 4 2 0 2"><fog row="0" first="0" last="15"/></mapregion>
  <prop type="oak" id="10" at="1.5 0.5" scale="1 2 0.5" rotation="1.25" height="0.75" flags="2"/>
  <base object="9"><of id="8" value="1.5"/></base>
</map>
MAP
"$tools/mkmap" --from "$made/regions.xml" --out "$made/regions.map"
# The same map with its second path region and a second named region under
# the first one's id (the reader refuses both).
sed -e 's|pathregion id="2"|pathregion id="1"|' -e 's|<link a="1" b="2" edge="1"/>||' -e 's|<link a="2" b="1" edge="7"/>||' \
    "$made/regions.xml" > "$made/repeated-path.xml"
"$tools/mkmap" --from "$made/repeated-path.xml" --out "$made/repeated-path-region.map"
sed 's|</map>|<mapregion id="3" name="again" title="t" text="x" points="0 0 4 0 4 2 0 2"/></map>|' \
    "$made/regions.xml" > "$made/repeated-named.xml"
"$tools/mkmap" --from "$made/repeated-named.xml" --out "$made/repeated-map-region.map"
seed map_reader "$made/one.map"
seed map_reader "$made/two.map"
seed map_reader "$made/regions.map"
seed map_reader "$made/repeated-path-region.map"
seed map_reader "$made/repeated-map-region.map"
# Values the reader refuses, written over the described map's bytes (mkmap refuses them in a
# description): cells 1e-30 and an infinity wide (the header's f32 at 20), a height scale that
# is NaN (at 24), and a prop scale and a path region's radius given as marks and made NaN and
# infinite.
sed -e 's|scale="1 2 0.5"|scale="1 1.2345 0.5"|' -e 's|radius="1.5" points="0 0|radius="2.3456" points="0 0|' \
    "$made/regions.xml" > "$made/marked.xml"
"$tools/mkmap" --from "$made/marked.xml" --out "$made/marked.map"
patch_f32() { perl -0777 -pe "substr(\$_, $2, 4) = pack('V', $3)" "$1"; }
patch_f32 "$made/marked.map" 20 0x0DA24260 > "$made/cell-1e-30.map"
patch_f32 "$made/marked.map" 20 0x7F800000 > "$made/cell-infinite.map"
patch_f32 "$made/marked.map" 24 0x7FC00000 > "$made/height-scale-nan.map"
perl -0777 -pe 's/\x19\x04\x9E\x3F/\x00\x00\xC0\x7F/' "$made/marked.map" > "$made/prop-scale-nan.map"
perl -0777 -pe 's/\x4F\x1E\x16\x40/\x00\x00\x80\x7F/' "$made/marked.map" > "$made/radius-infinite.map"
for f in cell-1e-30 cell-infinite height-scale-nan prop-scale-nan radius-infinite; do seed map_reader "$made/$f.map"; done
# Ambient sound regions: two circles on the described map, and a version-23 map whose one
# region has the older outline form, which the reader reads past.
sed 's|</map>|<soundregion name="pond" at="1 1" radius="1.5" sound="0"/><soundregion at="3 1" radius="0.5" sound="2"/></map>|' \
    "$made/regions.xml" > "$made/sound-regions.xml"
"$tools/mkmap" --from "$made/sound-regions.xml" --out "$made/sound-regions.map"
seed map_reader "$made/sound-regions.map"
perl -e 'print pack("V3 V2 f2 c V3 V C f7 C V6", 0x4B564D46, 23, 0, 9, 9, 2.0, 0.5, 8, 0, 0, 0,
                    1, 2, 1, 1, 3, 1, 1, 2, 3, 5, 0, 0, 0, 0, 0, 0)' > "$made/sound-regions-v23.map"
seed map_reader "$made/sound-regions-v23.map"
# Buildings: a hall with two siege lines (one on water) and a farm of eight plots.
"$tools/mkmap" --from tests/data/maps/buildings.xml --out "$made/buildings.map"
seed map_reader "$made/buildings.map"
# A walled city with a land and a water gate, its parts and a siege line, a fort with its two
# trade nodes and a villa with its two node records.
"$tools/mkmap" --from tests/data/maps/city.xml --out "$made/city.map"
seed map_reader "$made/city.map"
# A mine, whose record is a building's alone, with a siege line, and a farm after it.
"$tools/mkmap" --from tests/data/maps/mine.xml --out "$made/mine.map"
seed map_reader "$made/mine.map"

# Saved-game headers: without a thumbnail, and with a small PNG and a body.
"$tools/rv3-savehdr" write "$made/plain.sav" --save Plain --thumb none > /dev/null
"$tools/rv3-savehdr" write "$made/thumb.sav" --save "With thumbnail" --comments "a note" \
    --thumb "$made/images/grey_16.png" --body tests/data/xnt/short.xnt > /dev/null
seed savegame_header "$made/plain.sav"
seed savegame_header "$made/thumb.sav"

# Saved games of the game itself (the save maker of the tool test, built with
# the tests: build/tests/rv3/app/savemaker), in both forms, and damaged ones:
# cut short, a version from the future, a quick-select group of an object
# the session lacks, a slot past the last.
TZ=UTC "$tools/../tests/rv3/app/savemaker" "$made/saves" > /dev/null
seed saved_game "$made/saves/plain/out.KestrionSaveGame" plain.sav
seed saved_game "$made/saves/binary/out.KestrionSaveGame" binary.sav
head -c 8300 "$made/saves/binary/out.KestrionSaveGame" > "$made/cut.sav"
seed saved_game "$made/cut.sav"
plain="$made/saves/plain/out.KestrionSaveGame"
sed 's|<verminor>5</verminor>|<verminor>6</verminor>|' "$plain" > "$made/future.sav"
sed 's|<obj>101</obj>|<obj>102</obj>|' "$plain" > "$made/unknown-object.sav"
sed "s|slot='4'|slot='12'|" "$plain" > "$made/slot-12.sav"
for f in future unknown-object slot-12; do seed saved_game "$made/$f.sav"; done
# Buildings: hall 501 given a stage and hit points, the same with a stage
# below the ruins', and a building element naming a building the session's
# map lacks.
sed 's|</scenario>$|<building id='"'"'501'"'"'><stage>0.5</stage><hitpoints>3</hitpoints></building></scenario>|' \
    "$plain" > "$made/building.sav"
sed 's|</scenario>$|<building id='"'"'501'"'"'><stage>-1</stage></building></scenario>|' "$plain" \
    > "$made/building-negative-stage.sav"
sed 's|</scenario>$|<building id='"'"'300'"'"'/></scenario>|' "$plain" > "$made/building-unknown.sav"
for f in building building-negative-stage building-unknown; do seed saved_game "$made/$f.sav"; done
# Cities and brigades: the session fixture (capital, rebel city, a fort, a king on a plate with a path
# and an order, a group, a garrison in a city), and the same with the group's rear linked twice.
seed saved_game tests/data/scenario/session.xml brigades.sav
sed "s|<xref-brigade-container |<xref-brigade-brigade brigade1-id='65542' brigade2-id='65540' linkdir='behind'/><xref-brigade-container |" \
    tests/data/scenario/session.xml > "$made/brigade-linked-twice.sav"
seed saved_game "$made/brigade-linked-twice.sav"
# Task forces: one of a faction the session lacks (said and skipped) holding the king's and the
# garrison's brigades, and rows the check refuses: a brigade no document makes, one brigade in two
# task forces, an id used twice in one faction.
taskforce="<aitaskforce id='3' faction='nowhere'><scripttag>north</scripttag><scripted>true</scripted><brigadeid>65542</brigadeid><brigadeid>65540</brigadeid><pos>1 2</pos><waterpos>3 4</waterpos></aitaskforce>"
sed "s|</scenario>|$taskforce</scenario>|" tests/data/scenario/session.xml > "$made/taskforces.sav"
sed "s|</scenario>|<aitaskforce id='3' faction='nowhere'><brigadeid>99</brigadeid></aitaskforce></scenario>|" \
    tests/data/scenario/session.xml > "$made/taskforce-unknown-brigade.sav"
sed "s|</scenario>|$taskforce<aitaskforce id='4' faction='nowhere'><brigadeid>65542</brigadeid></aitaskforce></scenario>|" \
    tests/data/scenario/session.xml > "$made/taskforce-brigade-twice.sav"
sed "s|</scenario>|$taskforce<aitaskforce id='3' faction='nowhere'/></scenario>|" \
    tests/data/scenario/session.xml > "$made/taskforce-id-twice.sav"
for f in taskforces taskforce-unknown-brigade taskforce-brigade-twice taskforce-id-twice; do seed saved_game "$made/$f.sav"; done
# Containers and group links that go round (the check refuses each): the garrison inside
# itself, two brigades in each other, three in a ring; a brigade linked to itself, two linked
# twice, three in a ring.
container="<xref-brigade-container brigade-id='65542' container-id='710'/>"
link="<xref-brigade-brigade brigade1-id='65538' brigade2-id='65540' linkdir='behind'/>"
tie() { sed "s|$1|$2|" tests/data/scenario/session.xml > "$made/$3.sav"; }
tie "$container" "<xref-brigade-container brigade-id='65542' container-id='65542'/>" container-self
tie "$container" "<xref-brigade-container brigade-id='65542' container-id='65540'/><xref-brigade-container brigade-id='65540' container-id='65542'/>" container-pair
tie "$container" "$container<xref-brigade-container brigade-id='65536' container-id='65538'/><xref-brigade-container brigade-id='65538' container-id='65540'/><xref-brigade-container brigade-id='65540' container-id='65536'/>" container-ring
tie "$link" "<xref-brigade-brigade brigade1-id='65538' brigade2-id='65538' linkdir='behind'/>" link-self
tie "$link" "$link<xref-brigade-brigade brigade1-id='65540' brigade2-id='65538' linkdir='right'/>" link-pair
tie "$link" "$link<xref-brigade-brigade brigade1-id='65540' brigade2-id='65542' linkdir='right'/><xref-brigade-brigade brigade1-id='65542' brigade2-id='65538' linkdir='right'/>" link-ring
# And a group that branches, which loads and thinks.
tie "$link" "$link<xref-brigade-brigade brigade1-id='65538' brigade2-id='65542' linkdir='right'/>" link-tree
for f in container-self container-pair container-ring link-self link-pair link-ring link-tree; do
    seed saved_game "$made/$f.sav"
done
# Factions and their relations: the session fixture holds four factions and a relation of each
# status; the check refuses a faction of a type the game lacks, a relation naming a faction no
# document makes, a primary faction past the pair's two, a friendship between two factions and
# a negative last id of a faction's id pool (read as unsigned, near 2^32).
tie "<faction enttype='Teos'>" "<faction enttype='Samos'>" faction-unknown-type
tie "<maxfactionid>12<" "<maxfactionid>-12<" faction-negative-last-id
tie "faction1='Kyme' faction2='Teos'" "faction1='Kyme' faction2='Samos'" factionrelation-unknown
tie "<primaryfaction>1<" "<primaryfaction>2<" factionrelation-primary
tie "<status>alliance<" "<status>friendly<" factionrelation-friendly
for f in faction-unknown-type faction-negative-last-id factionrelation-unknown factionrelation-primary factionrelation-friendly; do
    seed saved_game "$made/$f.sav"
done
# Offense goals, after their faction's defense manager: one holding a combat goal over its task
# force (which loads, links and thinks), and the rows the check refuses: an offense goal before
# any manager of its faction, a force base on a point without an object, a combat goal whose
# enemy is none of its points.
offtf="<aitaskforce id='5' faction='Independent'><brigadeid>65538</brigadeid><brigadeid>65540</brigadeid><pos>190.08 86.4</pos></aitaskforce>"
offman="<aigoal goaltype='defensemanager' faction='Independent'><scripttag/></aigoal>"
offpois="<poi id='1'><pos>201.6 97.92</pos><region>8</region><objid>700</objid></poi><poi id='2'><pos>190.08 86.4</pos><region>3</region><objid>710</objid></poi><poi id='6'><pos>190.08 88.4</pos><region>3</region></poi>"
offcombat="<combatgoal goaltype='combat' faction='Independent'><scripttag/><poi id='3'><pos>201.6 97.92</pos><region>8</region><objid>65542</objid></poi><taskforceid>5</taskforceid><enemy>65542</enemy></combatgoal>"
offense() { printf "%s" "<aigoal goaltype='offense' faction='Independent'><scripttag/>$offpois<targetid>700</targetid><forcebase>$1</forcebase><command>capture</command><dontinterrupt>true</dontinterrupt><taskforceid>5</taskforceid>$2</aigoal>"; }
sed "s|</scenario>|$offtf$offman$(offense 710 "$offcombat")</scenario>|" tests/data/scenario/session.xml > "$made/goal-offense-combat.sav"
sed "s|</scenario>|$offtf$(offense 710 "$offcombat")$offman</scenario>|" tests/data/scenario/session.xml > "$made/goal-offense-before-manager.sav"
sed "s|</scenario>|$offtf$offman$(offense 6 "")</scenario>|" tests/data/scenario/session.xml > "$made/goal-offense-base-position.sav"
sed "s|</scenario>|$offtf$offman$(offense 710 "${offcombat/<enemy>65542/<enemy>65536}")</scenario>|" \
    tests/data/scenario/session.xml > "$made/goal-offense-enemy-unknown.sav"
for f in goal-offense-combat goal-offense-before-manager goal-offense-base-position goal-offense-enemy-unknown; do
    seed saved_game "$made/$f.sav"
done
# Raid goals, after their faction's defense manager: one raiding the fixture map's node 900 from
# city 710 with a combat goal over its task force (which loads, links and thinks), and the rows
# the check refuses: a node the map lacks, a node two raids name.
raidpois="<poi id='1'><pos>201.6 97.92</pos><region>8</region><objid>700</objid></poi><poi id='2'><pos>190.08 86.4</pos><region>3</region><objid>710</objid></poi>"
raid() { printf "%s" "<aigoal goaltype='raid' faction='Independent'><scripttag/>$raidpois<ambphibious>false</ambphibious><mode>raid</mode><nodeid>$1</nodeid><homeid>710</homeid><taskforceid>$2</taskforceid>$3</aigoal>"; }
sed "s|</scenario>|$offtf$offman$(raid 900 5 "$offcombat")</scenario>|" tests/data/scenario/session.xml > "$made/goal-raid-combat.sav"
sed "s|</scenario>|$offtf$offman$(raid 901 5 "")</scenario>|" tests/data/scenario/session.xml > "$made/goal-raid-node-unknown.sav"
sed "s|</scenario>|$offtf$offman$(raid 900 5 "")$(raid 900 0 "")</scenario>|" tests/data/scenario/session.xml > "$made/goal-raid-node-twice.sav"
for f in goal-raid-combat goal-raid-node-unknown goal-raid-node-twice; do
    seed saved_game "$made/$f.sav"
done
# A message log nested 30,000 deep (deep enough to overflow a recursive walk
# under the sanitizers; the check refuses past 256 levels), and numbers that
# are not finite: "nan" as the camera's angle in the text form, and as Fast
# Infoset floats of the binary save a NaN angle (-1.5 there) and an infinite
# day (12.5).
{
    sed 's|</scenario>$||' "$plain"
    printf '<messages>'
    for _ in $(seq 30000); do printf '<p>'; done
    printf 'deep'
    for _ in $(seq 30000); do printf '</p>'; done
    printf '</messages></scenario>'
} > "$made/deep-log.sav"
sed 's|<angle>-1.5</angle>|<angle>nan</angle>|' "$plain" > "$made/nan-angle.sav"
binary="$made/saves/binary/out.KestrionSaveGame"
perl -0777 -pe 's/\xBF\xC0\x00\x00/\x7F\xC0\x00\x00/; s/\x41\x48\x00\x00/\xFF\x80\x00\x00/' "$binary" > "$made/non-finite.sav"
for f in deep-log nan-angle non-finite; do seed saved_game "$made/$f.sav"; done

# String tables: the engine's own lists.
for list in rv3core rv3xml kv; do
    "$tools/strtable" "data/strings/$list.tsv" --str "$made/$list.str" > /dev/null
    seed string_table "$made/$list.str"
done

# Settings files and auto-detection rules: the test fixtures and the game's rules.
seed settings_file tests/data/settings/defaults.xml
mkdir -p fuzz/settings_file/corpus
printf '<Settings><Resolution><x>1280</x></Resolution><PixelShader><minor>1</minor></PixelShader>
<Windowed>true</Windowed><Windowed>false</Windowed><MasterVolume>-250</MasterVolume><TextureDetail>0.7</TextureDetail>
<ShadowMap>false</ShadowMap><ShadowVolumes>true</ShadowVolumes><WaterShader>low</WaterShader>
<AssetListFilter11>false</AssetListFilter11><GUIFontScale>1.25</GUIFontScale><Command>k\xc3\xa9strion</Command>
<msecDoubleClick>400</msecDoubleClick><EdgePanStyle>auto</EdgePanStyle></Settings>' \
    > fuzz/settings_file/corpus/seed-variants.xml
printf '<Settings><msecDoubleClick>250ms</msecDoubleClick></Settings>' > fuzz/settings_file/corpus/seed-bad-time.xml
# Passes turned on without their maps, which the start turns off: the water passes at their
# defaults, and shadow maps beside a single refraction.
printf '<Settings><WaterEffectsMapSize>0</WaterEffectsMapSize></Settings>' > fuzz/settings_file/corpus/seed-no-water-map.xml
printf '<Settings><ShadowMapSize>0</ShadowMapSize><WaterEffectsMapSize>0</WaterEffectsMapSize>
<CityReflections>false</CityReflections><TerrainReflections>false</TerrainReflections><UnitReflections>false</UnitReflections>
<GroundCoverReflections>false</GroundCoverReflections><CityRefractions>false</CityRefractions>
<UnitRefractions>false</UnitRefractions><GroundCoverRefractions>false</GroundCoverRefractions></Settings>' \
    > fuzz/settings_file/corpus/seed-no-shadow-map.xml
for f in tests/data/autodetect/*.xml data/autodetect.xml; do seed autodetect_rules "$f"; done
printf '<a><strategy test="vendorid == 0 and hal"><detail>low</detail></strategy><include file="./AUTODETECT.xml"/></a>' \
    > fuzz/autodetect_rules/corpus/seed-include-itself.xml

# Session records: the links of a document nested 30,000 deep ("2" picks the
# links), which a harness that recursed could not walk under the sanitizers.
mkdir -p fuzz/session_records/corpus
{
    printf '2'
    for _ in $(seq 30000); do printf '<a>'; done
    printf "<a script='quit'/>"
    for _ in $(seq 30000); do printf '</a>'; done
} > fuzz/session_records/corpus/seed-deep-links

# Path data has no tool: a few paths as data files write them.
mkdir -p fuzz/path_data/corpus
printf 'M 10 10 L 20 10 L 20 20' > fuzz/path_data/corpus/seed-lines.txt
printf 'M0,0C0,10,10,10,10,0 c 1 2 3 4 5 6 l -1.5 -2.25' > fuzz/path_data/corpus/seed-curves.txt
printf 'm 1 1 m 1 1 L 1 1 2 2 3 3 4 4' > fuzz/path_data/corpus/seed-repeats.txt

# Inputs built by hand that the fuzzers rarely reach: scene types that contain
# themselves (alone, and two naming each other), value errors in the user's
# files, and readers given one thing many times over.
scene() { printf '<entity><class>guiscene</class><type>%s</type><guielement><ent type="stringlist">guiscene, %s</ent></guielement></entity>\n' "$1" "$2"; }
scene loop loop > "$made/scene-self.xnt"
{ scene first second; scene second first; } > "$made/scene-pair.xnt"
for target in entity_file scene_file window_file; do
    seed "$target" "$made/scene-self.xnt"
    seed "$target" "$made/scene-pair.xnt"
done
printf '<Settings><Resolution><x>800</x><y>six hundred</y></Resolution><EdgePanStyle>Sideways</EdgePanStyle></Settings>' \
    > fuzz/settings_file/corpus/seed-bad-point.xml
mkdir -p fuzz/controls_file/corpus
printf '<controls><binding name="Fire"><button><device>keyboard</device><offset>one</offset></button></binding></controls>' \
    > fuzz/controls_file/corpus/seed-bad-offset.xml
{
    printf '<controls>'
    for i in $(seq 0 199); do printf '<binding name="Fire"><button><device>mouse</device><offset>%d</offset></button></binding>' "$i"; done
    printf '<binding name="Fire"><button><device>mouse</device><offset>7</offset></button></binding></controls>'
} > fuzz/controls_file/corpus/seed-one-name.xml
printf '<controls><binding name="Cursor"><axis><device>mouse</device><guid>GUID_XAxis</guid><axisid>7</axisid></axis></binding></controls>' \
    > fuzz/controls_file/corpus/seed-axis-id.xml
mkdir -p fuzz/script_file/corpus
{
    for i in $(seq 0 299); do printf 'delay %d;' "$i"; done
    printf 'echo "a;\\\nb"; delay 1\\\n0\n'
} > fuzz/script_file/corpus/seed-one-line.gsc
mkdir -p fuzz/page_markup/corpus
{
    printf '<text>'
    for i in $(seq 1 60); do printf '<ul marker="-"><li>w%d ' "$i"; done
    for i in $(seq 1 60); do printf '</li></ul>'; done
    printf '</text>'
} > fuzz/page_markup/corpus/seed-nested-lists.xml
# A wave file: the format, 300 empty chunks, 8 bytes of samples.
mkdir -p fuzz/wave_file/corpus
{
    printf 'RIFF\x8c\x09\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x22\x56\x00\x00\x44\xac\x00\x00\x02\x00\x10\x00'
    for i in $(seq 1 300); do printf 'junk\x00\x00\x00\x00'; done
    printf 'data\x08\x00\x00\x00\x01\x00\x02\x00\x03\x00\x04\x00'
} > fuzz/wave_file/corpus/seed-empty-chunks.wav
# A crash report of 150 frames among 150 mappings.
mkdir -p fuzz/crash_report/corpus
{
    printf 'Segmentation fault\nSignal: 11\nFrames:\n'
    for i in $(seq 0 149); do printf '0x%x\n' $((0x10000000 + (i * 37 % 150) * 0x2000 + 0x10)); done
    printf 'Maps:\n'
    for i in $(seq 0 149); do
        printf '%x-%x r-xp 00000000 08:01 %d /usr/lib/lib%d.so\n' $((0x10000000 + i * 0x2000)) $((0x10002000 + i * 0x2000)) "$i" $((i % 40))
    done
} > fuzz/crash_report/corpus/seed-frames-by-maps.txt
# Missile definitions for the game data target (reader 0): one with every key, one naming a mesh
# that does not exist and sound groups nobody installs.
mkdir -p fuzz/game_data/corpus
printf '\0<entity><class>objectmesh</class><type>javelinmesh</type></entity><entity><class>missile</class><type>javelin</type><mesh type="stringlist">objectmesh, javelinmesh</mesh><impactgroundsound>thud</impactgroundsound><impactbuildingsound>crack</impactbuildingsound><deflectunitsound>clang</deflectunitsound></entity><entity><class>missile</class><type>stone</type><mesh type="stringlist">objectmesh, nomesh</mesh></entity>' \
    > fuzz/game_data/corpus/seed-missiles
# Hostile inputs: files named outside the game's folders or on devices, lines
# and names past their bounds, Ogg files that declare more sound than a copy
# may take or a shape the sound layer cannot play, an argument that is not UTF-8.
printf '<a><include file="/etc/passwd"/><include file="../autodetect.xml"/><include file="C:autodetect.xml"/></a>' \
    > fuzz/autodetect_rules/corpus/seed-include-outside.xml
printf 'load /etc/passwd\nload ../secret.gsc\nfileexists /dev/zero\nif Yes\n    echo found\nendif\n' \
    > fuzz/script_file/corpus/seed-load-outside.gsc
{ printf 'echo '; head -c 65532 /dev/zero | tr '\0' a; printf '\necho after\n'; } > fuzz/script_file/corpus/seed-long-line.gsc
{ printf '<scriptmanager><script>delay 5\necho '; head -c 262140 /dev/zero | tr '\0' a; printf '\necho after\n</script></scriptmanager>'; } \
    > fuzz/saved_scripts/corpus/seed-long-line.xml
printf '<fontregistry><family><name>Plain</name><face><style>regular</style><file>/dev/zero</file></face>
<face><style>bold</style><file>../../../../etc/passwd</file></face></family></fontregistry>' \
    > fuzz/font_registry/corpus/seed-face-outside.xnt
{ printf '<registry><cursor name="'; head -c 257 /dev/zero | tr '\0' N; printf '"/><cursor name="Normal"/></registry>'; } \
    > fuzz/cursor_registry/corpus/seed-long-name.xnt
printf 'kestrion.exe -windowed bad\377name "k\303\251strion"' > fuzz/command_line/corpus/seed-not-utf8
"$tools/mksounds" ogg fuzz/ogg_copy/corpus/seed-declares-hours.ogg 2 44100 2 --declare-frames 600000000 DATE=2024
"$tools/mksounds" ogg fuzz/ogg_copy/corpus/seed-nine-channels.ogg 9 8000 0.1 DATE=2024
"$tools/mksounds" ogg fuzz/ogg_copy/corpus/seed-fast-rate.ogg 1 8000 0.1 --declare-rate 400000 DATE=2024
# The ground-cover table ('G', then the file): the tests' two types, and types that a
# hostile table could bring: a name that leaves the cache folder, an unknown shader
# style, a clump of endless radius, more patch meshes than a map can name.
mkdir -p fuzz/game_data/corpus
{ printf 'G'; cat tests/data/groundcover/groundcover.xnt; } > fuzz/game_data/corpus/seed-groundcover
printf 'G<groundcover><gcpatch name="../../grass"/><gcpatch name="ok"><shaderstyle>shiny</shaderstyle></gcpatch></groundcover>' \
    > fuzz/game_data/corpus/seed-groundcover-refused
printf 'G<groundcover><gcpatch name="wide"><clump><obj>tuft</obj><radius>1e30</radius><spacing>0</spacing></clump>
<numpatches type="stringlist">1, 0, 0, 0</numpatches></gcpatch>
<gcpatch name="many"><numpatches type="stringlist">2000000000, 1, 1, 1</numpatches></gcpatch></groundcover>' \
    > fuzz/game_data/corpus/seed-groundcover-hostile

# game_data: the AI's tuning tables ('A', then a globals table): the test fixture with every
# goal kind, and tables the readers refuse (a kind without a reader, an unknown threat class,
# a threat entry without a class, duplicates and values that are no numbers).
{ printf 'A'; cat tests/data/ai/globals.xnt; } > fuzz/game_data/corpus/seed-aiconst
printf 'A<globals><brigadethreatperunit class="heavy">1e39</brigadethreatperunit><aiconst goaltype="raid"><constmaxbrigades>x</constmaxbrigades><constmaxbrigades>2</constmaxbrigades><brigadethreatperunit class="heavy">1</brigadethreatperunit><brigadethreatperunit class="heavy">-3</brigadethreatperunit></aiconst><aiconst goaltype="managetraderoute"/></globals>' \
    > fuzz/game_data/corpus/seed-aiconst-refused
printf 'A<globals><aiconst goaltype="defend"><brigadethreatperunit>4</brigadethreatperunit></aiconst><brigadethreatperunit class="Heavy">2</brigadethreatperunit></globals>' \
    > fuzz/game_data/corpus/seed-aiconst-threat-refused

# game_data: the building kinds of the tests (farm, outpost, shrine, stage buffs) read with
# "buildingconst" blocks for each kind and one for a type no file defines ('U'), and made into
# buildings of their classes (0).
{ printf 'U'; cat tests/data/buildings/kinds.xnt
  printf '\0<globals><buildingconst buildingtype="wheatfield" buildingclass="farm"><consthitpoints>150</consthitpoints><constconstructmandays>40</constconstructmandays></buildingconst><buildingconst buildingtype="temple" buildingclass="shrine"><constviewrange>12</constviewrange></buildingconst><buildingconst buildingtype="watchpost" buildingclass="outpost"><constcapturedays>0.5 2 *</constcapturedays></buildingconst><buildingconst buildingtype="nowhere" buildingclass="farm"/></globals>'
} > fuzz/game_data/corpus/seed-building-kinds
{ printf '\0'; cat tests/data/buildings/kinds.xnt; } > fuzz/game_data/corpus/seed-building-kinds-made
# game_data: the same kinds with sights of 1e30 ('U'), which the sight walk of every update
# once took over 65,536 x 65,536 patch cells: a shrine's and an outpost's, and a farm's.
{ printf 'U'; cat tests/data/buildings/kinds.xnt
  printf '\0<globals><buildingconst buildingtype="temple" buildingclass="shrine"><constviewrange>1e30</constviewrange></buildingconst><buildingconst buildingtype="watchpost" buildingclass="outpost"><constviewrange>1e30</constviewrange></buildingconst><buildingconst buildingtype="wheatfield" buildingclass="farm"><constviewrange>3.4e38</constviewrange></buildingconst></globals>'
} > fuzz/game_data/corpus/seed-buildings-far-sight
# game_data: a villa type that asks for six portraits (a villa has eight), read with a
# "buildingconst" block ('U') and made into a villa (0).
villa='<entity><class>villa</class><type>hillvilla</type><article>BuildingOutpost</article><numportraits>6</numportraits><msgcaptured>Strings::CityTakenByForce</msgcaptured><buildingstage><meshlayer>1</meshlayer></buildingstage></entity>'
{ printf 'U%s' "$villa"
  printf '\0<globals><buildingconst buildingtype="hillvilla" buildingclass="villa"><consthitpoints>80</consthitpoints></buildingconst></globals>'
} > fuzz/game_data/corpus/seed-villa
{ printf '\0%s' "$villa"; } > fuzz/game_data/corpus/seed-villa-made
# game_data: the data set's formations and brigade types with a "brigadeconst" block ('B').
{ printf 'B'; cat data/resources/data/brigadeformations.xnt data/resources/data/brigades.xnt
  printf '\0<globals><brigadeconst brigadetype="workerbrigade"><consthitpoints>10</consthitpoints><constcargocapacityperunit>5</constcargocapacityperunit></brigadeconst></globals>'
} > fuzz/game_data/corpus/seed-data-brigades
# game_data: cargo-pile types (reader 0) made into piles: one with every key and an item mesh of
# the file, one naming a mesh that does not exist, one whose cargo type is refused.
printf '\0<entity><class>objectmesh</class><type>sackmesh</type></entity><entity><class>cargopile</class><type>supplypile</type><tonsperitem type="float">2.5</tonsperitem><lossperday type="float">0.5</lossperday><autodestruct>1</autodestruct><drawshadowvolume>0</drawshadowvolume><portraitslot type="int">3</portraitslot><meshent type="stringlist">objectmesh, sackmesh</meshent><cargotype>supplies</cargotype></entity><entity><class>cargopile</class><type>orepile</type><meshent type="stringlist">objectmesh, nomesh</meshent><cargotype>ore</cargotype></entity><entity><class>cargopile</class><type>grainpile</type><cargotype>grain</cargotype></entity>' \
    > fuzz/game_data/corpus/seed-cargopiles
# game_data: brigade types past the bounds on unit counts ('B'): a "basenumunits", a reinforcement
# and a "unit" line's minimum of 2^31 - 1 (each spawned, they filled the memory), 65 "unit" lines,
# and beside them a type within the bounds whose composition has a line too light for any draw
# to reach, with a sight of 1e30 in its "brigadeconst" block.
{ printf 'B<entity><class>unit</class><type>spearman</type></entity><entity><class>unit</class><type>ewe</type></entity>'
  printf '<entity><class>brigade</class><type>horde</type><article>BrigadeLevy</article><basenumunits type="int">2147483647</basenumunits></entity>'
  printf '<entity><class>brigade</class><type>tide</type><article>BrigadeLevy</article><reinforcesize type="int">1000</reinforcesize><maxreinforcements type="int">2147483647</maxreinforcements></entity>'
  printf '<entity><class>brigade</class><type>swarm</type><article>BrigadeLevy</article><unit>spearman, 2147483647, 0, 1.0</unit></entity>'
  printf '<entity><class>brigade</class><type>wide</type><article>BrigadeLevy</article>'
  for i in $(seq 1 65); do printf '<unit>spearman, 0, 0, 1.0</unit>'; done
  printf '</entity><entity><class>brigade</class><type>light</type><article>BrigadeLevy</article><basenumunits type="int">1000</basenumunits><maxreinforcements type="int">0</maxreinforcements><unit>spearman, 0, 1, 1.0</unit><unit>ewe, 0, 0, 1e-5</unit></entity>'
  printf '\0<globals><brigadeconst brigadetype="light"><constviewrange>1e30</constviewrange></brigadeconst></globals>'
} > fuzz/game_data/corpus/seed-brigades-unbounded
# camera_path: curves past the bounds (degree 40 in 3.5 KB took 25 s to read, every basis
# evaluated for every point) and one at the degree bound, 16.
camera_path_document() {  # degree, points
    local curve="<degree>$1</degree><type>uniform</type>" line='<degree>1</degree><type>endpoint</type><weight>1</weight><weight>1</weight>'
    for i in $(seq 1 "$2"); do curve+='<weight>1</weight>'; done
    for i in $(seq 1 "$2"); do curve+="<point>$i $((i % 3)) 5</point>"; done
    printf '<p><CameraPath>%s</CameraPath><TargetPath>%s<point>20 20 0</point><point>30 30 0</point></TargetPath>' "$curve" "$line"
    printf '<CameraIPO>%s<point>0 0</point><point>1000 1</point></CameraIPO><TargetIPO>%s<point>0 0</point><point>1000 1</point></TargetIPO></p>' "$line" "$line"
}
mkdir -p fuzz/camera_path/corpus
camera_path_document 40 80 > fuzz/camera_path/corpus/seed-degree-40.xml
camera_path_document 17 30 > fuzz/camera_path/corpus/seed-degree-17.xml
camera_path_document 16 110 > fuzz/camera_path/corpus/seed-degree-16.xml
