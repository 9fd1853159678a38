# the camera and sound commands, each of their options once, and the lines a saved game refuses
cameramove -move 100 200 -move 300 400 -unit scout -unit "west gate" -zoom 2 -angle 1.5 -autoangle -timescale 0.5
cameramove -obj %playercapital -instant
cameramove -obj %capital
cameramove -obj 12ab
cameramove -obj selected -zoom nan
cameramove -move 1 -timescale 0
camerareport
cameratrack -noslide scout
cameratrack scout -noslide
cameradisable
cameraclear
cameraforceupdate
cameraloadpath camera/flight.xml
cameraloadpath ../x.xml
camerasavepos home
camerarecallpos -jump
camerarecallpos home -jump
cameraclearpos home
lastknownpos 12 -zoom 2 -instant
lastknownpos -1
playsound beep.wav -stream -volume -6 -tag horn -L10n -system music
playsound ../x.wav
soundreload all
soundvolume master -10
soundvolume cutscene
mute
mute objects on class x
mute music off
mute loud
mute music maybe
solo objects class feet band
solo atmos
musicoverrideintensity Mid
musicoverrideintensity off
musicoverrideintensity
musicsetsection B
musicsetsection
savesoundcache
loadsoundcache
