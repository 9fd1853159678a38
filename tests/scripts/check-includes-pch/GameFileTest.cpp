// A test file of a game program, for the include check's fixture: only its
// compile command matters.
