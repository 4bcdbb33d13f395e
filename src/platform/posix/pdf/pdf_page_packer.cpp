// Deflating finished pages, on a worker thread or at once: see pdf_page_packer.h.
#include "pdf/pdf_page_packer.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "pdf/pdf_deflate.h"

// The worker owns `input`, `packed`, `deflater` and `ok` while `busy` is set; the writer owns
// them otherwise. `lock` guards the flags.
struct PdfPacker {
    void *deflater;
    PdfBuffer input;   // the page handed over last
    PdfBuffer packed;  // its deflated bytes
    bool ok;           // it was deflated
    bool threaded;
    bool busy;  // a page is in flight
    bool quit;  // the worker ends once no page is in flight
    pthread_t thread;
    pthread_mutex_t lock;
    pthread_cond_t wake;  // a page was handed over, or quit was set
    pthread_cond_t done;  // busy was cleared
};

namespace {

void deflate_input(PdfPacker *p) {
    p->ok = pdf_deflate(p->deflater, p->input.bytes, p->input.used, &p->packed);
}

void *worker(void *context) {
    PdfPacker *p = (PdfPacker *)context;
    pthread_mutex_lock(&p->lock);
    for (;;) {
        while (!p->busy && !p->quit) pthread_cond_wait(&p->wake, &p->lock);
        if (!p->busy) break;  // quit, nothing in flight
        pthread_mutex_unlock(&p->lock);
        deflate_input(p);
        pthread_mutex_lock(&p->lock);
        p->busy = false;
        pthread_cond_signal(&p->done);
    }
    pthread_mutex_unlock(&p->lock);
    return nullptr;
}

// Waits until no page is in flight; the lock is held.
void wait_idle(PdfPacker *p) {
    while (p->busy) pthread_cond_wait(&p->done, &p->lock);
}

}  // namespace

int pdf_packer_threads() {
    const char *knob = getenv("PELLMARK_PDF_THREADS");
    if (knob && (strcmp(knob, "1") == 0 || strcmp(knob, "2") == 0)) return knob[0] - '0';
    return sysconf(_SC_NPROCESSORS_ONLN) > 1 ? 2 : 1;
}

PdfPacker *pdf_packer_new(int threads) {
    PdfPacker *p = (PdfPacker *)calloc(1, sizeof(PdfPacker));
    if (!p) return nullptr;
    p->deflater = pdf_deflater_new(PDF_DEFLATE_PAGE_LEVEL);
    if (!p->deflater) {
        free(p);
        return nullptr;
    }
    if (threads < 2) return p;
    if (pthread_mutex_init(&p->lock, nullptr) != 0) return p;
    if (pthread_cond_init(&p->wake, nullptr) != 0) {
        pthread_mutex_destroy(&p->lock);
        return p;
    }
    if (pthread_cond_init(&p->done, nullptr) != 0) {
        pthread_cond_destroy(&p->wake);
        pthread_mutex_destroy(&p->lock);
        return p;
    }
    // No worker (threads used up, say): the pages are deflated in the writer's thread.
    if (pthread_create(&p->thread, nullptr, worker, p) != 0) {
        pthread_cond_destroy(&p->done);
        pthread_cond_destroy(&p->wake);
        pthread_mutex_destroy(&p->lock);
        return p;
    }
    p->threaded = true;
    return p;
}

bool pdf_packer_threaded(const PdfPacker *packer) { return packer->threaded; }

void pdf_packer_submit(PdfPacker *p, PdfBuffer *content) {
    if (!p->threaded) {
        PdfBuffer swap = p->input;
        p->input = *content;
        *content = swap;
        content->used = 0;
        deflate_input(p);
        return;
    }
    pthread_mutex_lock(&p->lock);
    wait_idle(p);
    PdfBuffer swap = p->input;
    p->input = *content;
    *content = swap;
    content->used = 0;
    p->busy = true;
    pthread_cond_signal(&p->wake);
    pthread_mutex_unlock(&p->lock);
}

const PdfBuffer *pdf_packer_wait(PdfPacker *p) {
    if (p->threaded) {
        pthread_mutex_lock(&p->lock);
        wait_idle(p);
        pthread_mutex_unlock(&p->lock);
    }
    return p->ok ? &p->packed : nullptr;
}

size_t pdf_packer_capacity(PdfPacker *p) {
    pdf_packer_wait(p);
    return p->input.capacity + p->packed.capacity;
}

void pdf_packer_free(PdfPacker *p) {
    if (!p) return;
    if (p->threaded) {
        pthread_mutex_lock(&p->lock);
        p->quit = true;
        pthread_cond_signal(&p->wake);
        pthread_mutex_unlock(&p->lock);
        pthread_join(p->thread, nullptr);
        pthread_cond_destroy(&p->done);
        pthread_cond_destroy(&p->wake);
        pthread_mutex_destroy(&p->lock);
    }
    pdf_deflater_free(p->deflater);
    pdf_buffer_free(&p->input);
    pdf_buffer_free(&p->packed);
    free(p);
}
