/* Reference for a find over a whole report: inflate every page with zlib and search it with
   memmem. Usage: bench_memmem_loop REPORT.DAT TEXT; prints the pages holding TEXT. */
#define _GNU_SOURCE
#include "page_loop.h"

struct search {
    const char* text;
    size_t length;
    long hits;
};

static void find(const unsigned char* page, size_t size, void* context) {
    struct search* s = context;
    if (memmem(page, size, s->text, s->length) != NULL) ++s->hits;
}

int main(int argc, char** argv) {
    if (argc != 3 || argv[2][0] == '\0') {
        fprintf(stderr, "usage: bench_memmem_loop REPORT.DAT TEXT\n");
        return 2;
    }
    struct search s = {argv[2], strlen(argv[2]), 0};
    long pages = for_each_page(argv[1], find, &s);
    printf("%ld pages, %ld holding the text\n", pages, s.hits);
    return 0;
}
