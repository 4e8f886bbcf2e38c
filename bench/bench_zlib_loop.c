/* Reference for whole-report passes: inflate every page of a report with zlib, nothing
   else. Usage: bench_zlib_loop REPORT.DAT; prints the pages and inflated bytes. */
#include "page_loop.h"

static void count(const unsigned char* page, size_t size, void* context) {
    (void)page;
    *(unsigned long long*)context += size;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: bench_zlib_loop REPORT.DAT\n");
        return 2;
    }
    unsigned long long bytes = 0;
    long pages = for_each_page(argv[1], count, &bytes);
    printf("%ld pages, %llu bytes inflated\n", pages, bytes);
    return 0;
}
