# the tutorial's first steps: no arguments, any words after them ignored
tutorialpan
tutorialpan drag the map
tutorialzoomrotate
tutorialunpause
tutorialunpause 1 2 3
tutorialexit
tutorialmerge
tutorialresupply
tutorialelmara
tutorialelmara "Elmara"
