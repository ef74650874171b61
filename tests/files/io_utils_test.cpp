// Folders and files: making, renaming, deleting, and asking whether they exist.
#include "files/io_utils.h"

#include "files/find_path.h"
#include "foundation/hl_types.h"
#include "foundation/log_text.h"
#include "files/io_errors.h"
#include "files/io_paths.h"
#include "support/no_replace_refusal.h"
#include "support/testkit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

bool is_dir(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(MakeFolder, OneLevelWithItsMode)
{
    temp_dir dir;
    const mode_t old_mask = umask(022);
    EXPECT_EQ(make_folder(dir / "a/"), 0);
    EXPECT_EQ(make_folder(dir / "a/b/"), 0);
    umask(old_mask);
    struct stat st;
    ASSERT_EQ(stat((dir / "a/b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    sErrLine = 0;
    EXPECT_EQ(make_folder(dir / "a/b"), EEXIST);
    EXPECT_NE(sErrLine, 0);
    EXPECT_EQ(std::string(sErrFile), "Files/io_utils");
    EXPECT_EQ(make_folder(dir / "x/y/"), ENOENT); // parents are not made
}

TEST(RenameFile, JoinsNamesToTheFolder)
{
    temp_dir dir;
    write_file(dir / "old", "1");
    EXPECT_EQ(rename_file(dir.path() + "/", "old", "new"), 0);
    EXPECT_EQ(read_file(dir / "new"), "1");
    EXPECT_EQ(rename_file(dir.path() + "/", "old", "again"), ENOENT);
}

// What the rename cases put under the new name, and find there after.
enum standing { nothing, empty_folder, full_folder, a_file, something_else };

standing what_stands(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (st.type() == fs::file_type::not_found) return nothing;
    if (st.type() == fs::file_type::regular) return read_file(path) == "theirs" ? a_file : something_else;
    if (st.type() != fs::file_type::directory) return something_else;
    if (fs::is_empty(path)) return empty_folder;
    return read_file(path + "/theirs.txt") == "theirs" ? full_folder : something_else;
}

// A folder takes a new name, never over what stands under it; where the drive
// refuses the no-replace flag, through a plain rename once the name is found
// free, so that not even an empty folder there is replaced.
TEST(RenameNoReplace, NeverOverWhatStandsUnderTheNewName)
{
    struct rename_case {
        const char* what;
        int refusal; // the errno the drive refuses the flag with; 0: it takes the flag
        standing there;
        int result;
    } cases[] = {
        {"a drive that takes the flag", 0, nothing, 0},
        {"a drive that takes the flag, a folder there", 0, empty_folder, EEXIST},
        {"refused with EINVAL", EINVAL, nothing, 0},
        {"refused with ENOSYS", ENOSYS, nothing, 0},
        {"refused, an empty folder there", EINVAL, empty_folder, EEXIST},
        {"refused, a folder with a file there", EINVAL, full_folder, EEXIST},
        {"refused, a file there", ENOSYS, a_file, EEXIST},
        {"a failure of another kind is not retried", EACCES, nothing, EACCES},
    };
    for (const rename_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string from = dir / "Skylume", to = dir / "Skylume 10";
        ASSERT_EQ(mkdir(from.c_str(), 0755), 0);
        write_file(from + "/mine.txt", "mine");
        if (c.there == a_file) write_file(to, "theirs");
        if (c.there == empty_folder || c.there == full_folder) mkdir(to.c_str(), 0755);
        if (c.there == full_folder) write_file(to + "/theirs.txt", "theirs");
        ASSERT_EQ(what_stands(to), c.there);
        std::optional<no_replace_refusal> drive;
        if (c.refusal) drive.emplace(c.refusal);
        sErrLine = 0;

        EXPECT_EQ(rename_no_replace(from, to), c.result);
        EXPECT_EQ(drive ? drive->refused() : 1, 1) << "the flag was not asked for";
        if (c.result == 0) {
            EXPECT_FALSE(std::filesystem::exists(from));
            EXPECT_EQ(read_file(to + "/mine.txt"), "mine");
            continue;
        }
        EXPECT_NE(sErrLine, 0);
        EXPECT_EQ(read_file(from + "/mine.txt"), "mine");
        EXPECT_EQ(what_stands(to), c.there) << "what stood under the new name was changed";
    }
}

TEST(DeleteFile, FilesFoldersAndLinks)
{
    temp_dir dir;
    mkdir((dir / "empty").c_str(), 0755);
    mkdir((dir / "full").c_str(), 0755);
    write_file(dir / "full/f", "x");
    write_file(dir / "target", "x");
    ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);

    app_path = dir.path() + "/";
    const int empty_folder = delete_file("empty/");
    const int full_folder = delete_file("full/");
    const int link = delete_file("link");
    const int missing = delete_file("missing");
    app_path.clear();

    EXPECT_EQ(empty_folder, 0);
    EXPECT_FALSE(is_dir(dir / "empty"));
    EXPECT_EQ(full_folder, ENOTEMPTY);
    EXPECT_EQ(link, 0);
    EXPECT_EQ(read_file(dir / "target"), "x"); // the link goes, its target stays
    EXPECT_EQ(missing, ENOENT);
    EXPECT_EQ(delete_file(""), ENOENT);
    EXPECT_EQ(show_del_err(full_folder), 0);
}

TEST(Exists, FilesAndFoldersInEitherCase)
{
    temp_dir dir;
    mkdir((dir / "Folder").c_str(), 0755);
    write_file(dir / "Folder/File.txt", "x");
    struct exists_case {
        std::string path;
        int case_lookup;
        int file, folder;
    };
    const exists_case cases[] = {
        {dir / "Folder/File.txt", 0, 1, 0},
        {dir / "Folder", 0, 0, 1},
        {dir / "Folder/", 0, 0, 1},
        {dir / "folder/file.TXT", 0, 0, 0},
        {dir / "folder/file.TXT", 1, 1, 0},
        {dir / "FOLDER/", 1, 0, 1},
        {dir / "missing", 1, 0, 0},
        {dir / std::string(500, 'x'), 1, 0, 0}, // refused without ending the program
    };
    xer_capture log;
    for (const exists_case& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 80) + (c.case_lookup ? " (any case)" : ""));
        g_case_sensitive = c.case_lookup;
        EXPECT_EQ(file_exists(c.path), c.file);
        EXPECT_EQ(dir_exists(c.path), c.folder);
    }
    g_case_sensitive = 0;
    EXPECT_NE(log.text().find("file_exists: path too long"), std::string::npos);
}

// "Cannot be examined" is never "missing": only a path with nothing at it,
// or with a non-folder on the way, is absent.
TEST(Exists, AbsentOnlyWhenNothingIsThere)
{
    temp_dir dir;
    const std::string long_folder = dir / (std::string(250, 'l') + "/" + std::string(250, 'm'));
    mkdir((dir / "we:ird").c_str(), 0755);
    mkdir((dir / "Folder").c_str(), 0755);
    std::filesystem::create_directories(long_folder);
    write_file(dir / "we:ird/a.txt", "x");
    write_file(dir / "Folder/File.txt", "x");
    write_file(long_folder + "/a.txt", "x");
    ASSERT_EQ(symlink("nowhere", (dir / "dangling").c_str()), 0);
    struct absent_case {
        std::string path;
        int case_lookup;
        int absent;
    };
    const absent_case cases[] = {
        {dir / "we:ird/a.txt", 0, 0},  {dir / "we:ird/b.txt", 0, 1},      {long_folder + "/a.txt", 0, 0},
        {long_folder + "/b.txt", 1, 1}, {dir / "Folder", 0, 0},            {dir / "dangling", 0, 0},
        {dir / "Folder/File.txt/x", 0, 1}, {dir / "folder/file.TXT", 0, 1}, {dir / "folder/file.TXT", 1, 0},
        {dir / "missing/x", 1, 1},
    };
    xer_capture log;
    for (const absent_case& c : cases) {
        SCOPED_TRACE(c.path.substr(dir.path().size()).substr(0, 60) + (c.case_lookup ? " (any case)" : ""));
        g_case_sensitive = c.case_lookup;
        EXPECT_EQ(file_is_absent(c.path), c.absent);
    }
    g_case_sensitive = 0;
}

TEST(Exists, PathsTheFileCallsTake)
{
    temp_dir dir;
    xer_capture log;
    EXPECT_EQ(path_usable(dir / "plain/", "t"), 1);
    EXPECT_EQ(path_usable(dir / "a:b/", "t"), 0);
    EXPECT_EQ(path_usable(dir / "a\\b/", "t"), 0);
    EXPECT_EQ(path_usable(std::string(io_max_path, 'x'), "t"), 1);
    EXPECT_EQ(path_usable(std::string(io_max_path + 1, 'x'), "t"), 0);
    EXPECT_NE(log.text().find("t: path too long"), std::string::npos);
}

// The climb to the nearest level that is there: each level asked once, from
// the folder up, every parent with its final '/'; a relative name climbs no
// further than its first level, an absolute one to "/".
TEST(NearestExisting, ClimbsOneLevelAtATime)
{
    struct climb_case {
        const char* folder;
        std::set<std::string> there;
        const char* found;
        std::vector<std::string> asked;
    } cases[] = {
        {"/a/b/", {"/a/b/", "/a/", "/"}, "/a/b/", {"/a/b/"}},
        {"/a/b/c/", {"/a/", "/"}, "/a/", {"/a/b/c/", "/a/b/", "/a/"}},
        {"/a/b/c", {"/a/", "/"}, "/a/", {"/a/b/c", "/a/b/", "/a/"}},
        {"/a/b//", {"/"}, "/", {"/a/b//", "/a/b/", "/a/", "/"}},
        {"//a/", {"/"}, "/", {"//a/", "//", "/"}},
        {"/", {"/"}, "/", {"/"}},
        {"/a/", {}, "", {"/a/", "/"}},
        {"a/b/", {"a/"}, "a/", {"a/b/", "a/"}},
        {"a/b/", {"/"}, "", {"a/b/", "a/"}},
        {"a", {"/"}, "", {"a"}},
        {"", {"/"}, "", {}},
    };
    for (const climb_case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.folder + "\"");
        std::vector<std::string> asked;
        const auto there = [&](const std::string& level) {
            asked.push_back(level);
            return c.there.count(level) != 0;
        };
        std::size_t missing = 99;
        EXPECT_EQ(IO_nearest_existing(c.folder, there, &missing), c.found);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(missing, c.asked.size() - (*c.found ? 1 : 0)) << "the levels not there";
    }
}

// On the file system: the file system a folder not made yet will be on, and
// the errno of the last level asked when none answers.
TEST(NearestExisting, StatvfsOfTheNearestFolderThere)
{
    temp_dir dir;
    struct statvfs here, fs;
    ASSERT_EQ(statvfs(dir.path().c_str(), &here), 0);
    EXPECT_EQ(IO_statvfs_nearest(dir / "not/yet/made/", &fs), 0);
    EXPECT_EQ(fs.f_fsid, here.f_fsid);
    EXPECT_EQ(IO_statvfs_nearest("", &fs), ENOENT);
    EXPECT_EQ(IO_statvfs_nearest("no-such-relative-folder/", &fs), ENOENT);
}

} // namespace

// One cause (a destination too long for every file of a manifest) logs a few
// lines, each with its path cut short, then says the rest go unlogged.
TEST(PathRules, OneCauseLogsAFewShortLines)
{
    xer_capture log;
    const std::string huge = "/" + std::string(1u << 20, 'd') + "/";
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(IO_path_length_ok(huge + std::to_string(i), "examine"), 0);
    EXPECT_EQ(IO_path_dirchars_ok("a:b", "examine"), 0); // another cause still logs
    const std::string text = log.text();
    EXPECT_LT(text.size(), 8000u);
    EXPECT_NE(text.find("examine: path too long: further paths refused so are not logged"), std::string::npos);
    EXPECT_NE(text.find(std::string(text_cut_mark) + "\n"), std::string::npos);
    EXPECT_NE(text.find("examine: bad folder character in path: a:b"), std::string::npos);
}
