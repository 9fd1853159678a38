# The script tool's demonstration: branches on the disk, waits, then starts
# the next script.
echo start
fileexists tool_next.gsc
if Yes
    echo "found the next script"
else
    echo missing
endif
fileexists no_such_file.gsc
if Yes
    echo wrong
else
    echo "no such file"
endif
delay 50
echo "after the delay"
load tool_next.gsc next
