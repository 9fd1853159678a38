# the message window, tips, the encyclopedia, quests, news parts, captions and the interface
message "<p>say &quot;hi&quot;</p>" "A title" -dontcenter
message string:Strings::ScriptGameSaved
pedia
pedia Abdera
showtip merginggenerals
showtip Resupply
levelupwindow 7
levelupwindow scouts
discoverobjective -all
discoverobjective kyme.walls
showobjective kyme
tracktask kyme.
iscomplete kyme
if Yes
echo done
else
echo open
endif
iscomplete
addnewstag tip 0
addnewstag string:Abdera 3 "pedia Abdera" "echo twice" -page Abdera -title Abdera::TITLE -headline Abdera -command Abdera::TOOLTIP -lifespan 2.5 -clickclose -userhide
addnewstag tip x
errorcaption "<p>No <b>road</b></p>"
errorcaption "<p>broken"
tutorialcaption TutorialCaptionCameraPan 1
tutorialcaption
newscaption
newscaption string:Abdera 1.5
hidegui 1
hidegui yes
hidegui 0
