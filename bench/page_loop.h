/* The reference loops' common part: every page of a report, in order, inflated with zlib
   alone on one thread. The page index is read whole and the data file through a window of a
   few megabytes, so the loops read the way a plain, careful C program would. */
#ifndef VELLUMARK_BENCH_PAGE_LOOP_H
#define VELLUMARK_BENCH_PAGE_LOOP_H

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

/* Smallest read window, 4 MiB; a page longer than this grows the window to the page's size. */
enum { kWindowBytes = 4 << 20 };

/* The bytes live in a buffer that is reused, and possibly moved, for the next page, so a visitor
   that keeps them must copy them. */
typedef void (*page_visitor)(const unsigned char* page, size_t size, void* context);

/* Ends the process with status 1, so no error path of the loops returns to its caller. */
static void fail(const char* what, const char* path) {
    fprintf(stderr, "%s: %s\n", what, path);
    exit(1);
}

/* The index beside `dat` (.IAPX over .IAPS over .IAP), read whole; sets the entry width. */
static unsigned char* read_index(const char* dat, size_t* size, int* wide) {
    /* Tried in this order, and the first that opens wins; the first two hold 8-byte entries, .IAP
       4-byte ones. */
    static const char* const kinds[] = {".IAPX", ".IAPS", ".IAP"};
    size_t base = strlen(dat);
    const char* dot = strrchr(dat, '.');
    /* The extension is cut only when the last dot follows every slash: REPORT.DAT gives
       REPORT.IAPX, while dir.v1/REPORT keeps its whole name. */
    if (dot != NULL && strchr(dot, '/') == NULL) base = (size_t)(dot - dat);
    for (int k = 0; k < 3; ++k) {
        char path[4096];
        snprintf(path, sizeof path, "%.*s%s", (int)base, dat, kinds[k]);
        FILE* f = fopen(path, "rb");
        if (f == NULL) continue;
        struct stat st;
        if (fstat(fileno(f), &st) != 0 || st.st_size <= 0) fail("empty index", path);
        unsigned char* bytes = malloc((size_t)st.st_size);
        if (bytes == NULL || fread(bytes, 1, (size_t)st.st_size, f) != (size_t)st.st_size)
            fail("cannot read", path);
        fclose(f);
        *size = (size_t)st.st_size;
        *wide = k < 2;
        return bytes;
    }
    fail("no index for", dat);
    return NULL;
}

/* Entry k as a data offset: an 8-byte entry gets one added to it, and a 4-byte entry is used as
   stored. */
static int64_t entry_at(const unsigned char* index, int wide, size_t k) {
    if (wide) {
        int64_t v;
        memcpy(&v, index + k * 8, 8);
        return v + 1;
    }
    int32_t v;
    memcpy(&v, index + k * 4, 4);
    return v;
}

/* Calls `visit` for every page's inflated bytes; returns the pages visited. */
static long for_each_page(const char* dat, page_visitor visit, void* context) {
    size_t index_size = 0;
    int wide = 0;
    unsigned char* index = read_index(dat, &index_size, &wide);
    /* Trailing bytes short of a whole entry are ignored. */
    const size_t pages = index_size / (wide ? 8 : 4);
    int fd = open(dat, O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) fail("cannot open", dat);
    const int64_t data_size = st.st_size;

    size_t out_room = 1 << 20;
    unsigned char* out = malloc(out_room);
    unsigned char* window = malloc(kWindowBytes);
    size_t window_room = kWindowBytes;
    int64_t window_start = 0, window_end = 0;
    z_stream z;
    memset(&z, 0, sizeof z);
    if (out == NULL || window == NULL || inflateInit(&z) != Z_OK) fail("out of memory", dat);

    for (size_t p = 0; p < pages; ++p) {
        const int64_t start = entry_at(index, wide, p);
        /* A page ends where the next one starts, and the last page ends at the end of the data
           file. */
        const int64_t end = p + 1 < pages ? entry_at(index, wide, p + 1) : data_size;
        if (start < 0 || end < start || end > data_size) fail("damaged index", dat);
        /* A read happens only when the page is not wholly held; it starts at the page and fills
           the window, so the following pages usually need none. */
        if (start < window_start || end > window_end) {
            size_t want = (size_t)(end - start) > window_room ? (size_t)(end - start) : window_room;
            if (want > window_room) {
                window = realloc(window, want);
                window_room = want;
                if (window == NULL) fail("out of memory", dat);
            }
            ssize_t got = pread(fd, window, want, start);
            /* pread may stop at the end of the file; only the page's own bytes must have come. */
            if (got < end - start) fail("short read", dat);
            window_start = start;
            window_end = start + got;
        }
        inflateReset(&z);
        z.next_in = window + (start - window_start);
        z.avail_in = (uInt)(end - start);
        size_t produced = 0;
        /* Inflates into the free tail of out, doubling it (1 MiB, 2 MiB, ...) whenever it fills;
           room left over with the input used up and no Z_STREAM_END means the page is cut short. */
        for (;;) {
            z.next_out = out + produced;
            z.avail_out = (uInt)(out_room - produced);
            int rc = inflate(&z, Z_NO_FLUSH);
            produced = out_room - z.avail_out;
            if (rc == Z_STREAM_END) break;
            if (rc != Z_OK && rc != Z_BUF_ERROR) fail("inflate failed", dat);
            if (z.avail_out == 0) {
                out_room *= 2;
                out = realloc(out, out_room);
                if (out == NULL) fail("out of memory", dat);
            } else if (z.avail_in == 0) {
                fail("truncated page", dat);
            }
        }
        visit(out, produced, context);
    }
    inflateEnd(&z);
    free(window);
    free(out);
    free(index);
    close(fd);
    return (long)pages;
}

#endif
