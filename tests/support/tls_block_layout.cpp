// The sanitizer build's programs end cleanly, their leak check included,
// wherever the heap puts a dynamic TLS block: one child per place of the 48-byte
// chunks in a cycle of pages (256 of them), each opening MODULE after as many
// allocations of that size and using its block, then ending through exit.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int places = 256;  // 48-byte chunks fill 3 pages: a cycle of 256
void* kept[places];          // reachable to the end: not leaks

[[noreturn]] void child(const char* module, int allocations) {
    for (int i = 0; i < allocations; ++i) kept[i] = std::malloc(24);
    void* lib = dlopen(module, RTLD_NOW);
    if (!lib) {
        std::fprintf(stderr, "tls_block_layout: %s\n", dlerror());
        std::_Exit(2);
    }
    auto address = reinterpret_cast<char* (*)()>(dlsym(lib, "tls_block_address"));
    if (!address) std::_Exit(2);
    address()[0] = 1;
    std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tls_block_layout MODULE\n");
        return 2;
    }
    int failed = 0;
    for (int n = 0; n < places; ++n) {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) return 2;
        if (pid == 0) child(argv[1], n);
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return 2;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("FAIL: the block after %d allocations: %s %d\n", n,
                        WIFEXITED(status) ? "exit" : "signal",
                        WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
            ++failed;
        }
    }
    std::printf("tls_block_layout: %d of %d places passed\n", places - failed, places);
    return failed == 0 ? 0 : 1;
}
