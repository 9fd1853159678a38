# The opening of a campaign, as an author writes it.
echo   "The gate opens."
load scripts/start.gsc    intro
dialog Yes|No "Go on?" Question
!echo "two words" more
addpressureplate -radius 4 -unittag scout camp
addpressureplate gate -region 1 \
    -region 3
delay 1.5
