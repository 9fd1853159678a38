# one line per kind of argument the registered commands take
echo "two words" ''
load scripts/start.gsc
load scripts/start.gsc intro
debug false
setscrollback 200
delay 1.5
dialog Yes|No "Go on?" Question
showwindow questlog 0
addwindow -setfocus questlog hud
launchbrowser https://example.org/ -quit
addpressureplate -origin 5 6 ring -radius 3
addpressureplate -region 1 gate -region 3 -region
addpressureplate -radius 4 -unittag scout camp -radius
