# waiting on a brigade's order, the pauses and the campaign's phase
blockonbrigadeaction scout move
blockonbrigadeaction "west gate" unknown
!blockonbrigadeaction scout attack
pause
pause true
pause false sys
pause true everyone
setgamephase game
setgamephase corvanelost
setgamephase
blockonbrigadeaction scout Move
blockonbrigadeaction scout
