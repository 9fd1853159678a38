# walking, entering, placing brigades and attaching their leaders
brigadewalk -run scouts 120 340
brigadewalk 17 120 340
brigadewalk scouts 120
brigadeenter scouts athens
brigadeenter -run scouts "west gate"
movebrigade scouts -pos 100 200
movebrigade -dir 0 1 scouts
movebrigade -container athens scouts
movebrigade -container 55 -pos nan 3 17
movebrigade -pos 10
attachleader general1 hoplites
attachleader general1 general1
attachleader general1
tagbrigade -faction Kyme scouts
tagbrigade -city Abdera -faction "Kyme League" -type hoplites éclaireurs
tagbrigade -faction
tagbrigade
setobjectflags Abdera on citydontrebel stayhappy
setobjectflags 31 OFF NotScared
setobjectflags 31 set
setobjectflags 31 on hungry
setobjectflags 31
setobjectflags
