# the game's commands beside the engine's
addpressureplate -region 1 gate -region 3
!addpressureplate -radius 4 -unittag scout camp
awardgold 100
echo "string:tip_intro"
addpressureplate -unittag
