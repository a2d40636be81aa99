/* faultfs: a FUSE file system for the tests and benchmarks. It serves a real
 * folder, read only, through a mount point, and can make it behave like a
 * network share: a fixed delay on every request, any number of requests in
 * flight at once, and chosen requests on chosen paths failing or never
 * answering.
 *
 *   faultfs [--delay-us N] [--rule RULE]... [--count FILE] [--release FILE]
 *           SOURCE MOUNTPOINT
 *
 * A RULE is OP:PATH:WHAT[:AFTER]:
 *   OP    getattr (asking an entry's kind and size: lookups included),
 *         opendir, readdir, readlink, or any;
 *   PATH  a path below the mount point ("/a/b"), the same with "/" and a
 *         star at its end for everything below it, or a star alone for
 *         every path;
 *   WHAT  an errno name (EIO, EACCES, ENOENT, ENOTCONN, ESTALE, ...) the
 *         request fails with, or "hang": it is never answered, until the
 *         file of --release exists (then it fails with ENOTCONN), the file
 *         system ends, or the caller gives it up (EINTR, as the kernel asks
 *         when the process is killed or ends);
 *   AFTER for readdir, the entries given before the failure; for any other
 *         OP, the requests (of any kind, on any path) that came before the
 *         rule applies: a share that drops mid-walk.
 * --count FILE: the number of requests is written to FILE when the file
 * system ends, and on SIGUSR1.
 *
 * As on a network, a request waits without holding a thread: it is read,
 * answered at once from the folder served, and the answer is sent when its
 * delay is over by one thread that keeps the answers in order of time.
 * Attribute and entry caching are off: every lookup reaches the file
 * system. */
#define FUSE_USE_VERSION 312
#define _GNU_SOURCE

#include <fuse_lowlevel.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

enum Op { OP_GETATTR, OP_OPENDIR, OP_READDIR, OP_READLINK, OP_OTHER, OP_ANY };

struct Rule
{
    enum Op op;
    char path[PATH_MAX];
    int error; /* 0: hang */
    long after;
};

static long g_delayNs;
static struct Rule g_rules[64];
static int g_ruleCount;
static const char* g_countFile;
static const char* g_releaseFile;
static atomic_long g_requests;
static volatile sig_atomic_t g_dump;
static struct fuse_session* g_session;

static const struct { const char* name; int value; } kErrors[] = {
    {"EIO", EIO},       {"EACCES", EACCES},       {"ENOENT", ENOENT},
    {"ENOTCONN", ENOTCONN}, {"ESTALE", ESTALE},   {"EPERM", EPERM},
    {"ENOTDIR", ENOTDIR},   {"ETIMEDOUT", ETIMEDOUT}, {"EHOSTDOWN", EHOSTDOWN},
};

/* ---- inodes: each entry looked up, held open by an O_PATH descriptor ---- */

struct Inode
{
    int fd;
    ino_t ino;
    dev_t dev;
    uint64_t lookups;
    char* path; /* below the mount point, as first looked up */
    struct Inode* next; /* in its bucket */
};

enum { kBuckets = 1 << 16 };
static struct Inode g_root;
static struct Inode* g_buckets[kBuckets];
static pthread_mutex_t g_inodes = PTHREAD_MUTEX_INITIALIZER;

static struct Inode** BucketOf(ino_t ino, dev_t dev)
{
    return &g_buckets[(ino * 2654435761u ^ dev) % kBuckets];
}

static struct Inode* InodeOf(fuse_ino_t ino)
{
    return ino == FUSE_ROOT_ID ? &g_root : (struct Inode*)(uintptr_t)ino;
}

static char* JoinPath(const char* folder, const char* name)
{
    char* path = malloc(strlen(folder) + strlen(name) + 2);
    sprintf(path, "%s/%s", strcmp(folder, "/") ? folder : "", name);
    return path;
}

/* The inode for an entry just asked about, counted as looked up once more. */
static struct Inode* Remember(struct Inode* parent, const char* name, const struct stat* info)
{
    pthread_mutex_lock(&g_inodes);
    struct Inode** bucket = BucketOf(info->st_ino, info->st_dev);
    struct Inode* inode = *bucket;
    while (inode && !(inode->ino == info->st_ino && inode->dev == info->st_dev))
        inode = inode->next;
    if (!inode)
    {
        const int fd = openat(parent->fd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
        {
            pthread_mutex_unlock(&g_inodes);
            return NULL;
        }
        inode = calloc(1, sizeof *inode);
        inode->fd = fd;
        inode->ino = info->st_ino;
        inode->dev = info->st_dev;
        inode->path = JoinPath(parent->path, name);
        inode->next = *bucket;
        *bucket = inode;
    }
    ++inode->lookups;
    pthread_mutex_unlock(&g_inodes);
    return inode;
}

static void Forget(struct Inode* inode, uint64_t count)
{
    if (inode == &g_root)
        return;
    pthread_mutex_lock(&g_inodes);
    inode->lookups -= count;
    if (inode->lookups == 0)
    {
        struct Inode** link = BucketOf(inode->ino, inode->dev);
        while (*link != inode)
            link = &(*link)->next;
        *link = inode->next;
        close(inode->fd);
        free(inode->path);
        free(inode);
    }
    pthread_mutex_unlock(&g_inodes);
}

/* ---- answers sent when their delay is over, by one thread ---- */

enum Kind { ANSWER_ERROR, ANSWER_ENTRY, ANSWER_ATTR, ANSWER_BUFFER, ANSWER_LINK, ANSWER_OPEN };

struct Answer
{
    struct timespec due;
    fuse_req_t req;
    enum Kind kind;
    int error;
    struct fuse_entry_param entry;
    struct stat attr;
    char* buffer;
    size_t length;
    struct fuse_file_info fi;
    int hung;
};

static pthread_mutex_t g_answersLock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_answersAdded; /* on the monotonic clock, made in main */
static struct Answer** g_heap; /* by due time */
static size_t g_heapSize, g_heapCapacity;
static struct Answer** g_hung;
static size_t g_hungSize, g_hungCapacity;
static int g_ending;

static int Before(const struct Answer* a, const struct Answer* b)
{
    return a->due.tv_sec != b->due.tv_sec ? a->due.tv_sec < b->due.tv_sec
                                          : a->due.tv_nsec < b->due.tv_nsec;
}

static void Push(struct Answer* answer)
{
    if (g_heapSize == g_heapCapacity)
    {
        g_heapCapacity = g_heapCapacity ? 2 * g_heapCapacity : 1024;
        g_heap = realloc(g_heap, g_heapCapacity * sizeof *g_heap);
    }
    size_t at = g_heapSize++;
    while (at > 0 && Before(answer, g_heap[(at - 1) / 2]))
    {
        g_heap[at] = g_heap[(at - 1) / 2];
        at = (at - 1) / 2;
    }
    g_heap[at] = answer;
}

static struct Answer* Pop(void)
{
    struct Answer* top = g_heap[0];
    struct Answer* last = g_heap[--g_heapSize];
    size_t at = 0;
    for (;;)
    {
        size_t child = 2 * at + 1;
        if (child >= g_heapSize)
            break;
        if (child + 1 < g_heapSize && Before(g_heap[child + 1], g_heap[child]))
            ++child;
        if (!Before(g_heap[child], last))
            break;
        g_heap[at] = g_heap[child];
        at = child;
    }
    if (g_heapSize > 0)
        g_heap[at] = last;
    return top;
}

static void Send(struct Answer* answer)
{
    switch (answer->kind)
    {
    case ANSWER_ERROR: fuse_reply_err(answer->req, answer->error); break;
    case ANSWER_ENTRY: fuse_reply_entry(answer->req, &answer->entry); break;
    case ANSWER_ATTR: fuse_reply_attr(answer->req, &answer->attr, 0); break;
    case ANSWER_BUFFER: fuse_reply_buf(answer->req, answer->buffer, answer->length); break;
    case ANSWER_LINK: fuse_reply_readlink(answer->req, answer->buffer); break;
    case ANSWER_OPEN: fuse_reply_open(answer->req, &answer->fi); break;
    }
    free(answer->buffer);
    free(answer);
}

static void ReleaseHung(void)
{
    for (size_t i = 0; i < g_hungSize; ++i)
    {
        g_hung[i]->kind = ANSWER_ERROR;
        g_hung[i]->error = ENOTCONN;
        Send(g_hung[i]);
    }
    g_hungSize = 0;
}

static void* AnswerLoop(void* unused)
{
    (void)unused;
    pthread_mutex_lock(&g_answersLock);
    struct Answer** due = NULL;
    size_t dueCapacity = 0;
    while (!g_ending)
    {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        /* The answers due are sent with the lock released: the threads that
         * read requests go on meanwhile. */
        size_t dueCount = 0;
        while (g_heapSize > 0 && !Before(&(struct Answer){.due = now}, g_heap[0]))
        {
            if (dueCount == dueCapacity)
            {
                dueCapacity = dueCapacity ? 2 * dueCapacity : 256;
                due = realloc(due, dueCapacity * sizeof *due);
            }
            due[dueCount++] = Pop();
        }
        if (dueCount > 0)
        {
            pthread_mutex_unlock(&g_answersLock);
            for (size_t i = 0; i < dueCount; ++i)
                Send(due[i]);
            pthread_mutex_lock(&g_answersLock);
            continue;
        }
        if (g_hungSize > 0 && g_releaseFile && access(g_releaseFile, F_OK) == 0)
            ReleaseHung();
        if (g_dump)
        {
            g_dump = 0;
            FILE* out = g_countFile ? fopen(g_countFile, "w") : NULL;
            if (out)
            {
                fprintf(out, "%ld\n", atomic_load(&g_requests));
                fclose(out);
            }
        }
        /* Until the next answer is due; hung ones look for their release
         * now and then. */
        struct timespec until = now;
        until.tv_nsec += 20000000;
        if (g_heapSize > 0 && Before(g_heap[0], &(struct Answer){.due = until}))
            until = g_heap[0]->due;
        if (until.tv_nsec >= 1000000000)
        {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000;
        }
        pthread_cond_timedwait(&g_answersAdded, &g_answersLock, &until);
    }
    while (g_heapSize > 0)
        Send(Pop());
    ReleaseHung();
    pthread_mutex_unlock(&g_answersLock);
    free(due);
    return NULL;
}

static struct Answer* NewAnswer(fuse_req_t req, enum Kind kind)
{
    struct Answer* answer = calloc(1, sizeof *answer);
    answer->req = req;
    answer->kind = kind;
    return answer;
}

/* Sends `answer` once the request's delay is over (or never, if hung). */
static void Answer(struct Answer* answer, const struct timespec* arrival)
{
    answer->due = *arrival;
    answer->due.tv_nsec += g_delayNs;
    answer->due.tv_sec += answer->due.tv_nsec / 1000000000;
    answer->due.tv_nsec %= 1000000000;
    pthread_mutex_lock(&g_answersLock);
    if (answer->hung)
    {
        if (g_hungSize == g_hungCapacity)
        {
            g_hungCapacity = g_hungCapacity ? 2 * g_hungCapacity : 64;
            g_hung = realloc(g_hung, g_hungCapacity * sizeof *g_hung);
        }
        g_hung[g_hungSize++] = answer;
    }
    else if (g_delayNs == 0)
    {
        pthread_mutex_unlock(&g_answersLock);
        Send(answer);
        return;
    }
    else
    {
        Push(answer);
        if (g_heap[0] == answer)
            pthread_cond_signal(&g_answersAdded);
    }
    pthread_mutex_unlock(&g_answersLock);
}

/* ---- the rules ---- */

static int ParseRule(const char* text, struct Rule* rule)
{
    char copy[PATH_MAX + 64];
    snprintf(copy, sizeof copy, "%s", text);
    char* path = strchr(copy, ':');
    if (!path)
        return -1;
    *path++ = '\0';
    char* what = strrchr(path, ':');
    if (!what)
        return -1;
    *what++ = '\0';
    rule->after = -1;
    char* end;
    const long after = strtol(what, &end, 10);
    if (*what && !*end)
    {
        rule->after = after;
        what = strrchr(path, ':');
        if (!what)
            return -1;
        *what++ = '\0';
    }
    const char* ops[] = {"getattr", "opendir", "readdir", "readlink", "other", "any"};
    int op = -1;
    for (int i = 0; i <= OP_ANY; ++i)
        if (!strcmp(copy, ops[i]))
            op = i;
    if (op < 0)
        return -1;
    rule->op = (enum Op)op;
    snprintf(rule->path, sizeof rule->path, "%s", path);
    rule->error = -1;
    if (!strcmp(what, "hang"))
        rule->error = 0;
    for (size_t i = 0; i < sizeof kErrors / sizeof *kErrors; ++i)
        if (!strcmp(what, kErrors[i].name))
            rule->error = kErrors[i].value;
    return rule->error < 0 ? -1 : 0;
}

static int PathMatches(const char* pattern, const char* path)
{
    if (!strcmp(pattern, "*"))
        return 1;
    const size_t length = strlen(pattern);
    if (length >= 2 && !strcmp(pattern + length - 2, "/*"))
        return !strncmp(pattern, path, length - 1) && path[length - 1] != '\0';
    return !strcmp(pattern, path);
}

/* A request arrives: counted, timed, and matched against the rules. Answers
 * the rule that applies, if any; a readdir rule with AFTER is the caller's. */
static const struct Rule* Arrive(enum Op op, const char* path, struct timespec* arrival)
{
    clock_gettime(CLOCK_MONOTONIC, arrival);
    const long before = atomic_fetch_add(&g_requests, 1);
    for (int i = 0; i < g_ruleCount; ++i)
    {
        const struct Rule* rule = &g_rules[i];
        if ((rule->op != op && rule->op != OP_ANY) || !PathMatches(rule->path, path))
            continue;
        if (!(op == OP_READDIR && rule->op == OP_READDIR) && rule->after >= 0 &&
            before < rule->after)
            continue;
        return rule;
    }
    return NULL;
}

/* A hung request that its caller gave up on (a fatal signal, the process
 * ending): answered EINTR, as a server that is slow but alive answers. */
static void OnInterrupt(fuse_req_t req, void* data)
{
    (void)req;
    pthread_mutex_lock(&g_answersLock);
    for (size_t i = 0; i < g_hungSize; ++i)
        if (g_hung[i] == data)
        {
            g_hung[i] = g_hung[--g_hungSize];
            struct Answer* answer = data;
            answer->error = EINTR;
            Send(answer);
            break;
        }
    pthread_mutex_unlock(&g_answersLock);
}

/* Answers a request its rule fails or holds; false when there is none. */
static int Fault(fuse_req_t req, const struct Rule* rule, const struct timespec* arrival)
{
    if (!rule)
        return 0;
    struct Answer* answer = NewAnswer(req, ANSWER_ERROR);
    answer->error = rule->error;
    answer->hung = rule->error == 0;
    Answer(answer, arrival);
    if (answer->hung)
        fuse_req_interrupt_func(req, OnInterrupt, answer);
    return 1;
}

static void Fail(fuse_req_t req, int error, const struct timespec* arrival)
{
    struct Answer* answer = NewAnswer(req, ANSWER_ERROR);
    answer->error = error;
    Answer(answer, arrival);
}

static void AnswerOpen(fuse_req_t req, const struct fuse_file_info* fi, uint64_t handle,
                       const struct timespec* arrival)
{
    struct Answer* answer = NewAnswer(req, ANSWER_OPEN);
    answer->fi = *fi;
    answer->fi.fh = handle;
    Answer(answer, arrival);
}

/* ---- the operations ---- */

static void FsLookup(fuse_req_t req, fuse_ino_t parent, const char* name)
{
    struct Inode* folder = InodeOf(parent);
    char* path = JoinPath(folder->path, name);
    struct timespec arrival;
    const struct Rule* rule = Arrive(OP_GETATTR, path, &arrival);
    free(path);
    if (Fault(req, rule, &arrival))
        return;
    struct Answer* answer = NewAnswer(req, ANSWER_ENTRY);
    if (fstatat(folder->fd, name, &answer->entry.attr, AT_SYMLINK_NOFOLLOW) != 0)
    {
        answer->kind = ANSWER_ERROR;
        answer->error = errno;
    }
    else
    {
        struct Inode* inode = Remember(folder, name, &answer->entry.attr);
        if (!inode)
        {
            answer->kind = ANSWER_ERROR;
            answer->error = errno;
        }
        else
            answer->entry.ino = (uintptr_t)inode;
    }
    Answer(answer, &arrival);
}

static void FsForget(fuse_req_t req, fuse_ino_t ino, uint64_t count)
{
    Forget(InodeOf(ino), count);
    fuse_reply_none(req);
}

static void FsForgetMulti(fuse_req_t req, size_t count, struct fuse_forget_data* forgets)
{
    for (size_t i = 0; i < count; ++i)
        Forget(InodeOf(forgets[i].ino), forgets[i].nlookup);
    fuse_reply_none(req);
}

static void FsGetattr(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi)
{
    (void)fi;
    struct Inode* inode = InodeOf(ino);
    struct timespec arrival;
    if (Fault(req, Arrive(OP_GETATTR, inode->path, &arrival), &arrival))
        return;
    struct Answer* answer = NewAnswer(req, ANSWER_ATTR);
    if (fstatat(inode->fd, "", &answer->attr, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0)
    {
        answer->kind = ANSWER_ERROR;
        answer->error = errno;
    }
    Answer(answer, &arrival);
}

static void FsReadlink(fuse_req_t req, fuse_ino_t ino)
{
    struct Inode* inode = InodeOf(ino);
    struct timespec arrival;
    if (Fault(req, Arrive(OP_READLINK, inode->path, &arrival), &arrival))
        return;
    struct Answer* answer = NewAnswer(req, ANSWER_LINK);
    answer->buffer = calloc(PATH_MAX + 1, 1);
    if (readlinkat(inode->fd, "", answer->buffer, PATH_MAX) < 0)
    {
        answer->kind = ANSWER_ERROR;
        answer->error = errno;
    }
    Answer(answer, &arrival);
}

struct OpenFolder
{
    DIR* dir;
    long given; /* entries handed out so far, "." and ".." left aside */
};

static void FsOpendir(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi)
{
    struct Inode* inode = InodeOf(ino);
    struct timespec arrival;
    if (Fault(req, Arrive(OP_OPENDIR, inode->path, &arrival), &arrival))
        return;
    const int fd = openat(inode->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? NULL : fdopendir(fd);
    if (!dir)
    {
        if (fd >= 0)
            close(fd);
        Fail(req, errno, &arrival);
        return;
    }
    struct OpenFolder* folder = calloc(1, sizeof *folder);
    folder->dir = dir;
    AnswerOpen(req, fi, (uintptr_t)folder, &arrival);
}

static void FsReaddir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t offset,
                      struct fuse_file_info* fi)
{
    struct Inode* inode = InodeOf(ino);
    struct timespec arrival;
    const struct Rule* rule = Arrive(OP_READDIR, inode->path, &arrival);
    const struct Rule* partial = rule && rule->op == OP_READDIR && rule->after >= 0 ? rule : NULL;
    if (!partial && Fault(req, rule, &arrival))
        return;
    struct OpenFolder* folder = (struct OpenFolder*)(uintptr_t)fi->fh;
    char* buffer = malloc(size);
    size_t used = 0;
    seekdir(folder->dir, offset);
    for (;;)
    {
        /* The entries before the failure reach the reader; the failure
         * answers its next request. */
        if (partial && folder->given >= partial->after)
        {
            if (used == 0)
            {
                free(buffer);
                Fault(req, partial, &arrival);
                return;
            }
            break;
        }
        struct dirent* entry = readdir(folder->dir);
        if (!entry)
            break;
        struct stat info;
        memset(&info, 0, sizeof info);
        info.st_ino = entry->d_ino;
        info.st_mode = (mode_t)DTTOIF(entry->d_type);
        const size_t need = fuse_add_direntry(req, buffer + used, size - used, entry->d_name,
                                              &info, telldir(folder->dir));
        if (need > size - used)
        {
            seekdir(folder->dir, entry->d_off); /* full: this one goes next time */
            break;
        }
        used += need;
        if (strcmp(entry->d_name, ".") && strcmp(entry->d_name, ".."))
            ++folder->given;
    }
    struct Answer* answer = NewAnswer(req, ANSWER_BUFFER);
    answer->buffer = buffer;
    answer->length = used;
    Answer(answer, &arrival);
}

static void FsReleasedir(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi)
{
    (void)ino;
    struct OpenFolder* folder = (struct OpenFolder*)(uintptr_t)fi->fh;
    closedir(folder->dir);
    free(folder);
    fuse_reply_err(req, 0);
}

static void FsOpen(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi)
{
    struct Inode* inode = InodeOf(ino);
    struct timespec arrival;
    if (Fault(req, Arrive(OP_OTHER, inode->path, &arrival), &arrival))
        return;
    char proc[64];
    snprintf(proc, sizeof proc, "/proc/self/fd/%d", inode->fd);
    const int fd = open(proc, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        Fail(req, errno, &arrival);
        return;
    }
    AnswerOpen(req, fi, (uint64_t)fd, &arrival);
}

static void FsRead(fuse_req_t req, fuse_ino_t ino, size_t size, off_t offset,
                   struct fuse_file_info* fi)
{
    struct timespec arrival;
    if (Fault(req, Arrive(OP_OTHER, InodeOf(ino)->path, &arrival), &arrival))
        return;
    struct Answer* answer = NewAnswer(req, ANSWER_BUFFER);
    answer->buffer = malloc(size ? size : 1);
    const ssize_t got = pread((int)fi->fh, answer->buffer, size, offset);
    if (got < 0)
    {
        answer->kind = ANSWER_ERROR;
        answer->error = errno;
    }
    else
        answer->length = (size_t)got;
    Answer(answer, &arrival);
}

static void FsRelease(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi)
{
    (void)ino;
    close((int)fi->fh);
    fuse_reply_err(req, 0);
}

static void FsStatfs(fuse_req_t req, fuse_ino_t ino)
{
    struct statvfs info;
    if (fstatvfs(InodeOf(ino)->fd, &info) != 0)
        fuse_reply_err(req, errno);
    else
        fuse_reply_statfs(req, &info);
}

static void FsInit(void* data, struct fuse_conn_info* connection)
{
    (void)data;
    /* Lookups and listings in one folder at once, as on a network share;
     * without it the kernel takes them one at a time. */
    if (connection->capable & FUSE_CAP_PARALLEL_DIROPS)
        connection->want |= FUSE_CAP_PARALLEL_DIROPS;
}

static const struct fuse_lowlevel_ops kOperations = {
    .init = FsInit,
    .lookup = FsLookup,
    .forget = FsForget,
    .forget_multi = FsForgetMulti,
    .getattr = FsGetattr,
    .readlink = FsReadlink,
    .open = FsOpen,
    .read = FsRead,
    .release = FsRelease,
    .opendir = FsOpendir,
    .readdir = FsReaddir,
    .releasedir = FsReleasedir,
    .statfs = FsStatfs,
};

static void OnUsr1(int signal)
{
    (void)signal;
    g_dump = 1;
}

static int Usage(void)
{
    fprintf(stderr, "usage: faultfs [--delay-us N] [--rule OP:PATH:WHAT[:AFTER]]... "
                    "[--count FILE] [--release FILE] SOURCE MOUNTPOINT\n");
    return 2;
}

int main(int argc, char** argv)
{
    int i = 1;
    for (; i < argc && !strncmp(argv[i], "--", 2); i += 2)
    {
        if (i + 1 >= argc)
            return Usage();
        if (!strcmp(argv[i], "--delay-us"))
            g_delayNs = atol(argv[i + 1]) * 1000;
        else if (!strcmp(argv[i], "--rule") && g_ruleCount < 64)
        {
            if (ParseRule(argv[i + 1], &g_rules[g_ruleCount++]) != 0)
                return Usage();
        }
        else if (!strcmp(argv[i], "--count"))
            g_countFile = argv[i + 1];
        else if (!strcmp(argv[i], "--release"))
            g_releaseFile = argv[i + 1];
        else
            return Usage();
    }
    if (argc - i != 2)
        return Usage();
    g_root.fd = open(argv[i], O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (g_root.fd < 0)
        return Usage();
    g_root.path = (char*)"/";
    g_root.lookups = 1;

    char* fuseArgv[] = {argv[0], (char*)"-o", (char*)"ro,fsname=faultfs",
                        NULL};
    struct fuse_args args = FUSE_ARGS_INIT(3, fuseArgv);
    g_session = fuse_session_new(&args, &kOperations, sizeof kOperations, NULL);
    if (!g_session || fuse_set_signal_handlers(g_session) != 0 ||
        fuse_session_mount(g_session, argv[i + 1]) != 0)
        return 1;
    signal(SIGUSR1, OnUsr1);
    pthread_condattr_t clock;
    pthread_condattr_init(&clock);
    pthread_condattr_setclock(&clock, CLOCK_MONOTONIC);
    pthread_cond_init(&g_answersAdded, &clock);
    /* The signals that end the server go to the thread that waits for the
     * session's end, as libfuse keeps them from its own threads: taken by
     * the answering thread, which waits on a condition, they would end
     * nothing (the way a SIGTERM right after a SIGCONT goes). */
    sigset_t ending, before;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGHUP);
    sigaddset(&ending, SIGQUIT);
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    pthread_t answers;
    pthread_create(&answers, NULL, AnswerLoop, NULL);
    pthread_sigmask(SIG_SETMASK, &before, NULL);
    /* Requests are answered without waiting: a few threads read them. */
    struct fuse_loop_config* config = fuse_loop_cfg_create();
    fuse_loop_cfg_set_max_threads(config, 8);
    fuse_loop_cfg_set_idle_threads(config, 8);
    const int status = fuse_session_loop_mt(g_session, config);
    fuse_loop_cfg_destroy(config);

    pthread_mutex_lock(&g_answersLock);
    g_ending = 1;
    pthread_cond_signal(&g_answersAdded);
    pthread_mutex_unlock(&g_answersLock);
    pthread_join(answers, NULL);
    if (g_countFile)
    {
        FILE* out = fopen(g_countFile, "w");
        if (out)
        {
            fprintf(out, "%ld\n", atomic_load(&g_requests));
            fclose(out);
        }
    }
    fuse_session_unmount(g_session);
    fuse_remove_signal_handlers(g_session);
    fuse_session_destroy(g_session);
    return status == 0 ? 0 : 1;
}
