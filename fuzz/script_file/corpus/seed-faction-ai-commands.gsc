# the factions, their computer players and the AI's debug views
addmigrants Coast_Spawn
addmigrants Coast_Spawn 5
addmigrants Coast_Spawn -1
addmigrants
spawnsheep Meadow
spawnsheep
convertcapturedcities Persia
convertcapturedcities
setfactionrelations -status truce Kyme Teos
setfactionrelations -status Truce -hostility nan Kyme Teos
setfactionrelations -invertmatch -cost 99999999999 -intimidation inf -relative Kyme Teos
setfactionrelations -usebestcost -fixedcost Kyme
addfactiontarget Kyme
addfactiontarget Kyme 700 -remove
addfactiontarget Kyme -remove harbour
addfactiontarget Kyme _x
resetfactiontargets
resetfactiontargets Lemuria
addoffensegoal Kyme x -taskforce north -targetobj 700 -targetcmd ATTACK -forcebase 12 -tag raid -dontreinforce
addoffensegoal Kyme
addaipoi Kyme Offense -targetobj 77
addaipoi Kyme rout -targetobj ''
addaipoi Kyme rout
cancelgoal Kyme north
createtaskforce Kyme -tag north -pos 1e40 -inf -brigade 101 -brigade scouts -brigade 12x
createtaskforce Kyme
enableai ON
enableai maybe
debugaigoal
debugaigoal 4711
debugaigoal x
debugfactiongoal ATHENS
debugfactiontargetgoal Kyme
debugfactiontargetgoal Kyme selected
pauseai step
pauseai halt
pauseai act
pauseai play
debugmanagedgoaltype enemy
debugmanagedgoaltype player
implementmanagedgoal 3
implementmanagedgoal
debugpathsearch 12
debugpathsearch CMD
debugpathsearch cmd
