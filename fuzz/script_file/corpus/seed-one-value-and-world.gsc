# one value or none, and the world's state and display
awardgold 2000000000
awardgold 2000000000
timerate 1
timerate 4294967295
clipping on
buildtriremes TRUE
buildphalangites 0
dump
dump everything
autosavereport
launchwei
setgamma 2
setgamma -1
debugfontsize 4000000000
fog off
fog on
fog foggy 500 500
fog clear 0 0
fadefog 0 2
!fadefog 1 0
changeseason 3.99
setday 10
setday -abs 0
setboundary -pt 0 0 -pt 100 0 -message GameBoundary::ERRMSG
setboundary -pt 0 0 -pt 100 0 -pt 100 80 -message NoSuchText
setboundary -message ''
clearboundary
clearboundary
draw toggle grid fog
draw set
draw on default
wait 0
wait -1
wait 0.01
