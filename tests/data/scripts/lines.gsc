# a script file: one command per line
echo "one; two"

!probe flagged
probe joined\
  part
probe last