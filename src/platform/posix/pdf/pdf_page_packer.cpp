// Deflating finished pages, on a worker thread or at once: see pdf_page_packer.h.
#include "pdf/pdf_page_packer.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "pdf/pdf_deflate.h"

namespace {

// Pages that wait before the worker is woken.
const long WAKE_AFTER = 4;

struct PackSlot {
    PdfBuffer input;   // the page's content
    PdfBuffer packed;  // its deflated bytes
    bool ok;           // it was deflated
};

}  // namespace

// Page n (counted from 0) lives in slot n % PDF_PACKER_PAGES. The worker owns the slots of
// the pages from `deflated` up to `submitted`; the writer owns the others. `lock` guards the
// counts and flags.
struct PdfPacker {
    void *deflater;
    PackSlot slots[PDF_PACKER_PAGES];
    long submitted;  // pages handed over
    long deflated;   // pages deflated
    long taken;      // pages dropped by the writer (writer only)
    bool threaded;
    bool quit;            // the worker ends once every page is deflated
    bool worker_asleep;   // the worker waits for `wake`
    bool writer_waiting;  // the writer waits for `done`
    pthread_t thread;
    pthread_mutex_t lock;
    pthread_cond_t wake;  // pages were handed over, or quit was set
    pthread_cond_t done;  // a page was deflated
};

namespace {

void deflate_slot(PdfPacker *p, long page) {
    PackSlot *s = &p->slots[page % PDF_PACKER_PAGES];
    s->ok = pdf_deflate(p->deflater, s->input.bytes, s->input.used, &s->packed);
}

void *worker(void *context) {
    PdfPacker *p = (PdfPacker *)context;
    pthread_mutex_lock(&p->lock);
    for (;;) {
        while (p->deflated == p->submitted && !p->quit) {
            p->worker_asleep = true;
            pthread_cond_wait(&p->wake, &p->lock);
            p->worker_asleep = false;
        }
        if (p->deflated == p->submitted) break;  // quit, every page deflated
        long page = p->deflated;
        pthread_mutex_unlock(&p->lock);
        deflate_slot(p, page);
        pthread_mutex_lock(&p->lock);
        p->deflated = page + 1;
        if (p->writer_waiting) pthread_cond_signal(&p->done);
    }
    pthread_mutex_unlock(&p->lock);
    return nullptr;
}

bool start_worker(PdfPacker *p) {
    if (pthread_mutex_init(&p->lock, nullptr) != 0) return false;
    if (pthread_cond_init(&p->wake, nullptr) == 0) {
        if (pthread_cond_init(&p->done, nullptr) == 0) {
            if (pthread_create(&p->thread, nullptr, worker, p) == 0) return true;
            pthread_cond_destroy(&p->done);
        }
        pthread_cond_destroy(&p->wake);
    }
    pthread_mutex_destroy(&p->lock);
    return false;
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
    // No worker (threads used up, say): the pages are deflated in the writer's thread.
    p->threaded = threads >= 2 && start_worker(p);
    return p;
}

bool pdf_packer_threaded(const PdfPacker *packer) { return packer->threaded; }

int pdf_packer_held(const PdfPacker *p) { return (int)(p->submitted - p->taken); }

void pdf_packer_submit(PdfPacker *p, PdfBuffer *content) {
    PackSlot *s = &p->slots[p->submitted % PDF_PACKER_PAGES];
    PdfBuffer swap = s->input;
    s->input = *content;
    *content = swap;
    content->used = 0;
    if (!p->threaded) {
        deflate_slot(p, p->submitted);
        p->deflated = ++p->submitted;
        return;
    }
    pthread_mutex_lock(&p->lock);
    p->submitted++;
    if (p->worker_asleep && p->submitted - p->deflated >= WAKE_AFTER) pthread_cond_signal(&p->wake);
    pthread_mutex_unlock(&p->lock);
}

bool pdf_packer_oldest_ready(PdfPacker *p) {
    if (!p->threaded) return p->deflated > p->taken;
    pthread_mutex_lock(&p->lock);
    bool ready = p->deflated > p->taken;
    pthread_mutex_unlock(&p->lock);
    return ready;
}

// Waits until `pages` pages are deflated, waking the worker if it sleeps.
static void wait_deflated(PdfPacker *p, long pages) {
    if (!p->threaded) return;
    pthread_mutex_lock(&p->lock);
    while (p->deflated < pages) {
        if (p->worker_asleep) pthread_cond_signal(&p->wake);
        p->writer_waiting = true;
        pthread_cond_wait(&p->done, &p->lock);
        p->writer_waiting = false;
    }
    pthread_mutex_unlock(&p->lock);
}

const PdfBuffer *pdf_packer_oldest(PdfPacker *p) {
    if (p->taken == p->submitted) return nullptr;
    wait_deflated(p, p->taken + 1);
    const PackSlot *s = &p->slots[p->taken % PDF_PACKER_PAGES];
    return s->ok ? &s->packed : nullptr;
}

void pdf_packer_drop_oldest(PdfPacker *p) {
    if (p->taken < p->submitted) p->taken++;
}

size_t pdf_packer_capacity(PdfPacker *p) {
    wait_deflated(p, p->submitted);
    size_t capacity = 0;
    for (const PackSlot &s : p->slots) capacity += s.input.capacity + s.packed.capacity;
    return capacity;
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
    for (PackSlot &s : p->slots) {
        pdf_buffer_free(&s.input);
        pdf_buffer_free(&s.packed);
    }
    free(p);
}
