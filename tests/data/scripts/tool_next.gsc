echo "from the next script"
