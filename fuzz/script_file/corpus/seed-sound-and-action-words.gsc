# the sound channel, the name class, unit actions and lists as the sound,
# drawing and unit commands write them
mute all on name x
solo music class battle drums
mute master off Class x
pause false sys
draw toggle trees units water fog
cameramove -move 100 200 -move 300 -unit scout
debugaction RunAttackMelee ''
