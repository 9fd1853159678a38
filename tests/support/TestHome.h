#pragma once
// CTest runs every test in a process of its own, several at once; each
// process gets its own scratch folder so that tests writing files under
// fixed names never meet.

// The test process's home folder: "<build>/test-home/p<pid>", made at start.
const char* KestrionTestHome();

#define KESTRION_TEST_HOME KestrionTestHome()
