echo 😀
