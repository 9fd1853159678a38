echo a; echo "b;c" ;if Yes|No
!delay 10
else
bind "ctrl k" "echo x"
endif
launchbrowser https://example.org -quit
killscript text; blockonscript none
load scripts/fuzz.gsc named
crash
