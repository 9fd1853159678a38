echo first
delay soon
echo never read
