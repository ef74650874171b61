// no_replace_refusal.h - a drive that refuses the no-replace flag, as
// exfat-fuse and ntfs-3g refuse it with EINVAL. Linking it in puts a
// renameat2 of its own in front of the C library's (found first, by the
// dynamic linker's order). It hands every call on, but while a
// no_replace_refusal lives: then a call with RENAME_NOREPLACE runs the test's
// action first (what appears under the new name "in between") and fails with
// the chosen errno, renaming nothing. Main thread only; one at a time.
#pragma once

#include <functional>

class no_replace_refusal {
public:
    explicit no_replace_refusal(int err, std::function<void()> in_between = {});
    ~no_replace_refusal();
    no_replace_refusal(const no_replace_refusal&) = delete;
    no_replace_refusal& operator=(const no_replace_refusal&) = delete;
    int refused() const { return count; } // RENAME_NOREPLACE calls refused so far

    // For the renameat2 in front: runs the action and counts; the errno to fail with.
    int refuse();
private:
    int err;
    std::function<void()> in_between;
    int count = 0;
};
