// KAVELT_CLONED_FOR("isa") before a function compiles it a second time for the named instruction
// set, and the loader picks the version that the processor can run. Only on x86-64 with glibc,
// whose loader can choose between versions of a function; elsewhere the function is compiled once,
// as usual.
#pragma once

#include <cstddef>  // brings in the C library's configuration, which defines __GLIBC__

#if defined(__x86_64__) && defined(__GLIBC__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define KAVELT_CLONED_FOR(isa) __attribute__((target_clones(isa, "default")))
#endif
#endif

#ifndef KAVELT_CLONED_FOR
#define KAVELT_CLONED_FOR(isa)
#endif
