echo ok
€
