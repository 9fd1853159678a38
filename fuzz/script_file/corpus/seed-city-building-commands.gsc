# cities' walls, natives and defence, buildings' stages and fire, cargo, ore and entity commands
editcity athens walls 5
editcity -dontupdate athens walls -1
editcity athens Walls 2
editcity athens pop -5
editcity athens pop 1e40
editcity selected defense 1000000
editcity athens walls
buildingstage 31 2.5
buildingstage 31 4
buildingstage selected nan
buildingstage 31
changecitypop athens athens 50
changecitypop athens athens -500
changecitypop athens athens 1 -abs
changecitypop sparta athens 50
changecitypop athens '' 10
changecitypop athens 700 2147483647
changecitypop athens athens
sethitpoints 44 -5
sethitpoints nowhere 5
sethitpoints 44
setburnlevel 31 -active 0.5
setburnlevel -active 0.5 31
setburnlevel 31 -burnlevel inf -active x
ignite 31
ignite farm1
ignite
addcargo -set 31 100 ore
addcargo 31 25
addcargo nosuchtag 25
addcargo 31 5 none
multiplycargo 31 0.5
multiplycargo nowhere 2
rewardore mine2 40
rewardore athens
processcommand 31 camp
processcommand 31 nosuchcommand
processcommand x camp
processcommand
addpressureplate -unittag hero -radius 10 herozone
addpressureplate -origin 100 200 -radius 30 gate
