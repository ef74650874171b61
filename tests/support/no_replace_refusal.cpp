// no_replace_refusal.cpp - the renameat2 in front of the C library's: hands
// on to the next definition (the C library's, or a sanitizer's in front of
// it) unless a refusal is live and the call asks for RENAME_NOREPLACE.
#include "support/no_replace_refusal.h"

#include <cerrno>
#include <cstdio> // renameat2 and RENAME_NOREPLACE, as the C library declares them
#include <cstdlib>
#include <dlfcn.h>
#include <utility>

namespace {
no_replace_refusal* live = nullptr;
}

no_replace_refusal::no_replace_refusal(int err, std::function<void()> in_between)
    : err(err), in_between(std::move(in_between))
{
    if (live) std::abort(); // two at once would leave the first dangling
    live = this;
}

no_replace_refusal::~no_replace_refusal() { live = nullptr; }

int no_replace_refusal::refuse()
{
    ++count;
    if (in_between) in_between();
    return err;
}

extern "C" int renameat2(int old_dir, const char* old_path, int new_dir, const char* new_path,
                         unsigned int flags) __THROW
{
    using renameat2_fn = int (*)(int, const char*, int, const char*, unsigned int);
    static const renameat2_fn next = reinterpret_cast<renameat2_fn>(dlsym(RTLD_NEXT, "renameat2"));
    if (live && (flags & RENAME_NOREPLACE)) {
        errno = live->refuse();
        return -1;
    }
    return next(old_dir, old_path, new_dir, new_path, flags);
}
