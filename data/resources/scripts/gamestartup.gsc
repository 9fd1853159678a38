# Run by the game scene when any campaign starts; a campaign's own opening (its troops, its view)
# is in its scenario's script. The fog of war is on for the whole map, and the map's boundary band
# is drawn over the layers the world scene draws by default.
fog on
draw on boundary
# Once the opening section of the music has been heard a while, the second follows at its next loop.
delay 40000
musicsetsection B
