echo first
nosuch command
echo never
