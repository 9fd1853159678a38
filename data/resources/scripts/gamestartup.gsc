# Run by the game scene when it starts: a scout troop of hoplites joins the player's faction in
# the west fields, beside the campaign's own hoplites. Scripts and the console find it by its tag.
addbrigade -pos 44 52 -tag westscouts -units 6 hoplites
# The view opens over the two troops of hoplites, at the campaign's zoom.
cameramove -unit westscouts -unit westhoplites -zoom 2.0 -instant
# The fog of war is on for the whole map, and the map's boundary band is drawn over the layers the
# world scene draws by default.
fog on
draw on boundary
# Once the opening section of the music has been heard a while, the second follows at its next loop.
delay 40000
musicsetsection B
