// Install records: path helpers, the platform filter and the path check that
// keeps manifest paths inside the product folder.
#include "engine_fixture.h"
#include "engine/install_records.h"
#include "engine/stg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// trim_dest_folder drops everything up to and including the first slash, so "a/b/c" becomes "b/c"
// and "/x/y" becomes "x/y" (the empty name before the leading slash is what gets dropped). A path
// without a slash, including the empty one, is left as it is.
TEST(Records, PathHelpers)
{
    struct trim_case {
        const char* in;
        const char* out;
    };
    for (const trim_case& c : {trim_case{"a/b/c", "b/c"}, {"a/", ""}, {"abc", "abc"}, {"", ""}, {"/x/y", "x/y"}}) {
        SCOPED_TRACE(c.in);
        std::string p = c.in;
        trim_dest_folder(p);
        EXPECT_EQ(p, c.out);
    }
    // Only a path that ends in a slash counts as having no file; the empty path gives 0.
    EXPECT_EQ(path_has_no_file("a/b/"), 1);
    EXPECT_EQ(path_has_no_file("a/b"), 0);
    EXPECT_EQ(path_has_no_file(""), 0);

    struct split_case {
        const char* path;
        const char* folder;
    };
    // get_path_with_path keeps everything up to the slash before the last name. "/a/b/c.txt" gives
    // "/a/b/", a folder path "/a/b/" gives its parent "/a/", and "a/" stays "a/". The folder
    // starts as "stale" to show that it is always overwritten, even with "" for a bare name.
    for (const split_case& c : {split_case{"/a/b/c.txt", "/a/b/"}, {"/a/b/", "/a/"}, {"name", ""}, {"a/", "a/"}}) {
        SCOPED_TRACE(c.path);
        std::string folder = "stale";
        get_path_with_path(folder, c.path);
        EXPECT_EQ(folder, c.folder);
    }
}

TEST(Records, ManifestPathsMustStayInsideTheProduct)
{
    struct inside_case {
        std::string path;
        int inside;
    };
    // A path is accepted only if it is relative, non-empty, free of NUL and made of non-empty
    // names that are neither "." nor "..". "..hidden" passes because only a name that is exactly
    // ".." is refused; "Top/" fails because of its empty last name.
    const inside_case cases[] = {
        {"Top/a.txt", 1},
        {"Top/Resources/plugins/x.so", 1},
        {"Top/name with blanks ", 1},
        {"Top/..hidden", 1},
        {"Top", 1},
        {"", 0},
        {"/etc/passwd", 0},
        {"Top/../../etc/passwd", 0},
        {"Top/a/../b", 0},
        {"Top/./a", 0},
        {"Top//a", 0},
        {"Top/", 0},
        {"Top/..", 0},
        {"../x", 0}, // the top folder is part of the archive's path on the disc
        {"./x", 0},
        {"/x", 0},
        {std::string("Top/a\0b", 7), 0},
    };
    for (const inside_case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(path_stays_inside(c.path), c.inside);
    }
}

// A name the disc gives becomes one folder's name: plain, and no longer than
// a folder name may be.
TEST(Records, PlainFolderNames)
{
    struct name_case {
        std::string name;
        int plain;
    };
    // Length is counted in bytes, not characters. 255 bytes pass and 256 fail, so 254 'n' plus the
    // two-byte é is refused although it is 255 characters. Empty and dot-led names, slashes, a
    // trailing blank, NUL, ESC and DEL are refused too.
    const name_case cases[] = {
        {"Skylume 10", 1},
        {std::string(254, 'n'), 1},
        {std::string(255, 'n'), 1},
        {std::string(256, 'n'), 0},
        {std::string(10 << 20, 'n'), 0},
        {std::string(254, 'n') + "\xc3\xa9", 0}, // 256 bytes, if 255 characters
        {std::string(253, 'n') + "\xc3\xa9", 1},
        {"", 0},
        {".", 0},
        {"..", 0},
        {".hidden", 0},
        {"a/b", 0},
        {"trailing ", 0},
        {std::string("a\0b", 3), 0},
        {"red \x1b[31m", 0},
        {"del\x7f", 0},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.name.size()) + " bytes: " + c.name.substr(0, 20));
        EXPECT_EQ(ENG_name_is_plain(c.name), c.plain);
    }
}

TEST(Records, OperatingSystemFolders)
{
    temp_dir home;
    const char* old_home = std::getenv("HOME");
    const std::string saved = old_home ? old_home : "";
    // HOME points at a fresh temporary folder, so the prefs folder that get_OS_abs_path makes (the
    // stat below proves it exists) lands there and not in the real home.
    setenv("HOME", home.path().c_str(), 1);
    std::string out;
    get_OS_abs_path(os_dir_temp, out);
    EXPECT_EQ(out, "/tmp/");
    get_OS_abs_path(os_dir_desktop, out);
    EXPECT_EQ(out, home.path() + "/");
    get_OS_abs_path(os_dir_prefs, out);
    EXPECT_EQ(out, home.path() + "/.skylume/");
    struct stat st;
    EXPECT_EQ(stat(out.c_str(), &st), 0);
    get_OS_abs_path(os_dir_this_app, out);
    EXPECT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '/');
    // An unknown folder code (7) leaves the output string as it was.
    out = "kept";
    get_OS_abs_path(7, out);
    EXPECT_EQ(out, "kept");
    if (old_home) setenv("HOME", saved.c_str(), 1);
}

// HOME unset or empty: the home comes from the password database; a user it
// has no entry for has no home, and no folder is given (never the current
// folder or the root). Run in a child as such users, so that nothing is made in
// the real home of the user running the tests.
TEST(Records, WithoutHomeThePasswordDatabaseOrNoFolder)
{
    struct home_case {
        const char* name;
        uid_t uid;
        const char* home; // nullptr: HOME unset
        const char* desktop;
    };
    // The expectations hold where uid 65534 has a password entry whose home is /nonexistent and
    // uid 54321 has none; "kept" means the output was left untouched.
    const home_case cases[] = {
        {"HOME unset: the database's home", 65534, nullptr, "/nonexistent/"},
        {"HOME empty: the database's home", 65534, "", "/nonexistent/"},
        {"HOME unset and no entry", 54321, nullptr, "kept"},
        {"HOME empty and no entry", 54321, "", "kept"},
    };
    for (const home_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forking confines setuid and the HOME change to the child, so the parent's uid and
        // environment stay as they were for later tests.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Exit code 3 reports a failed uid change, which the parent sees as a failure; the
            // change needs a process allowed to switch users.
            if (setuid(c.uid) != 0) _exit(3);
            if (c.home) setenv("HOME", c.home, 1);
            else unsetenv("HOME");
            int wrong = 0;
            for (int which : {os_dir_desktop, os_dir_default_apps}) {
                std::string out = "kept";
                get_OS_abs_path(which, out);
                wrong += out != c.desktop;
            }
            std::string prefs = "kept";
            get_OS_abs_path(os_dir_prefs, prefs);
            wrong += prefs != (std::string(c.desktop) == "kept" ? "kept" : std::string(c.desktop) + ".skylume/");
            // _exit skips the atexit handlers and the buffered-output flush that the child
            // inherited from the test process.
            _exit(wrong ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

TEST(Records, DestinationBecomesAnAbsoluteFolderPath)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    struct dest_case {
        std::string in, out;
    };
    // A missing trailing slash is added, a relative name is put under the current folder ("Sky"
    // becomes cwd + "/Sky/"), and an empty path stays empty.
    const dest_case cases[] = {{"/opt/Sky/", "/opt/Sky/"}, {"/opt/Sky", "/opt/Sky/"}, {"", ""},
                               {"Sky", std::string(cwd) + "/Sky/"}};
    for (const dest_case& c : cases) {
        SCOPED_TRACE(c.in);
        dest_dir_path = c.in;
        ENG_normalise_dest_dir();
        EXPECT_EQ(dest_dir_path, c.out);
    }
    // dest_dir_path is global, so it is cleared to keep the last case from carrying into other
    // tests.
    dest_dir_path.clear();
}

class PlatformFilter : public engine_fixture {};

TEST_F(PlatformFilter, WantedPlatformsPerOperatingSystem)
{
    struct filter_case {
        int platform;
        int mac, windows, linux_;
    };
    // Platform 0 is wanted on every system, 1 only for Mac, 2 only for Windows, and 3 and 6 only
    // for Linux. 4, 5, 7 and -1 are wanted nowhere.
    const filter_case cases[] = {
        {0, 1, 1, 1}, {1, 1, 0, 0}, {2, 0, 1, 0}, {3, 0, 0, 1}, {4, 0, 0, 0},
        {5, 0, 0, 0}, {6, 0, 0, 1}, {7, 0, 0, 0}, {-1, 0, 0, 0},
    };
    // One history holds one version with match_code 2. Calls passing 2 are decided by platform
    // alone, and passing 1 gives 0 for every platform.
    sim_info.assign(1, file_history_struct{});
    sim_info[0].versions.resize(1);
    file_version_struct& v = sim_info[0].versions[0];
    v.match_code = 2;
    for (const filter_case& c : cases) {
        SCOPED_TRACE(c.platform);
        v.platform = c.platform;
        stg.download_os = os_mac;
        EXPECT_EQ(want_this_f(0, 0, 2), c.mac);
        stg.download_os = os_windows;
        EXPECT_EQ(want_this_f(0, 0, 2), c.windows);
        stg.download_os = os_linux;
        EXPECT_EQ(want_this_f(0, 0, 2), c.linux_);
        EXPECT_EQ(want_this_f(0, 0, 1), 0); // another match code is never wanted
    }
}

} // namespace
