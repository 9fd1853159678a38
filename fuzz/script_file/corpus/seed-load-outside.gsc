load /etc/passwd
load ../secret.gsc
fileexists /dev/zero
if Yes
    echo found
endif
