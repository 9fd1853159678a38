# Run by the game scene when it starts: a scout troop of hoplites joins the player's faction in
# the west fields, beside the campaign's own hoplites. Scripts and the console find it by its tag.
addbrigade -pos 44 52 -tag westscouts -units 6 hoplites
