#pragma once
// Settings of the sanitizer runtime for the programs the sanitized build
// runs. The runtime finds these functions by name in the executable, so
// exactly one file of a program (the one with its main) includes this.

extern "C" {

// Leaks inside system libraries only; never our own code.
const char* __lsan_default_suppressions() {
    return "leak:libEGL\nleak:libGLX\nleak:libgallium\nleak:libLLVM\nleak:libSDL2\nleak:libX11\n"
           "leak:libfontconfig\nleak:libdbus\nleak:swrast_dri\n";
}

// The runtime of GCC 12 tracks each thread's dynamic TLS blocks by
// intercepting __tls_get_addr, and takes a block that starts 16 bytes past a
// page boundary for one of glibc 2.19-2.24, whose length it then reads from
// the 16 bytes before it: here the allocator's own chunk header. The leak
// check at exit scans that wild range and dies ("Tracer caught signal 11").
// Whether a block of the GL driver lands there depends on everything the
// process allocated before (path lengths, the number of rasteriser threads),
// so GL test programs died at exit by chance. Newer glibc allocates those
// blocks with malloc and links them from the thread's TLS, so the leak check
// still reaches them without the tracking.
const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
}
