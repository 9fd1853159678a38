# making brigades, their skills, their cargo and the debug drawing layers
addbrigade hoplites
addbrigade -faction Kyme -captorfaction Teos -pos 44 52 -home selected -container 700 -tag scouts -camp -food 0 -units 6 -captivestate slave -initiative 7 -logistics -1 -heroics 2 -engineering 0 -name Abdera::TITLE -tooltip Abdera::TOOLTIP -pedia Abdera hoplites
addbrigade archers -pos 10.5 -3 -captivestate rebel -faction independent
addbrigade -pos 100
addbrigade -units 4000000000 hoplites
addbrigade -name NoSuchKey hoplites
setskills -brigade selected -faction kyme -subclass general -relative false -initiative 2147483647 -logistics -2147483647
setskills -heroics 2 -engineering 4
setskills -subclass captain
addcargo -set 31 50 none
addcargo scouts 2.5 ore
addcargo 700
draw on trees units
draw toggle units
draw
draw flip trees
