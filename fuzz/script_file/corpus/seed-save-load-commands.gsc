# saving under a chosen or numbered name, and loading a saved game
savegame -xml -numbered quick
savegame -nevermind save7
savegame -usecwd games/slot.sav
savegame -numbered -usecwd slot
savegame saves/slot
loadgame quick2
loadgame -usecwd games/slot.sav
loadgame -usecwd ../slot.sav
loadgame
