# the tutorial's trade-route, building and attack lessons
tutorialtraderoutefarm
tutorialtraderoutealdessa extra words
tutorialconstruct Aldessa
tutorialconstruct "Fort Site"
!tutorialconstruct ''
tutorialpauseattack
tutorialconstruct
