# The console demo: the console over the scene, two lines in it, and a
# question whose box stays open over them (nobody answers it here).
addwindow console
echo "Lines typed or logged reach the console."
echo "The dialog below waits for its answer."
dialog Yes|No "Save the game?" Question
