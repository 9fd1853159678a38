# Run when the demo campaign's critical tasks are all done (its scenario names this file as the
# quest state's critical-complete script): the player is told the campaign is won, and play stops.
message "string:CorvaneWon" "string:CorvaneWonTitle"
pause true
