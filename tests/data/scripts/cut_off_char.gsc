echo ok
echo Ã