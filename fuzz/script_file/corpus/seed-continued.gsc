echo a\

