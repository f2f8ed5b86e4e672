// A library with a thread-local block of 24 bytes, as Mesa's LLVM has: opened
// after the start, its block is dynamic TLS, which glibc takes from malloc on
// a thread's first use.
thread_local char tls_block[24];

extern "C" char* tls_block_address() { return tls_block; }
