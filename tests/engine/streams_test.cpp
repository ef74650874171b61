// The whole engine, headless, on a fixture disc: read the manifest, make the
// folders, decide, and run the install step until it ends; then the tree is
// checked byte for byte. Also the failure paths and the stream control.
#include "engine/decisions.h"
#include "engine/dest_state.h"
#include "support/disc_fixture.h"
#include "engine_fixture.h"
#include "engine/finish.h"
#include "engine/folders.h"
#include "foundation/hl_types.h"
#include "engine/install_records.h"
#include "engine/manifest.h"
#include "engine/stg.h"
#include "engine/streams.h"
#include "support/zip_builder.h"
#include "files/zip_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Turns on action logging before each test, because several tests search the log for per-file
// lines such as EXPANDING and DELETING.
class Install : public disc_install_fixture {
protected:
    void SetUp() override
    {
        disc_install_fixture::SetUp();
        stg.log_actions = 1;
    }
    // The log is flushed first so that buffered entries are in the file when it is read.
    std::string log() { xer.flush(); return read_file(log_path); }
};

struct stat stat_of(const std::string& p)
{
    // lstat reads a link itself rather than its target. The zeroed struct means a missing path
    // shows mode 0 instead of leftover bytes.
    struct stat st{};
    lstat(p.c_str(), &st);
    return st;
}

TEST_F(Install, DiscInstallUpdatesTheProductAndLeavesTheUsersFilesAlone)
{
    // The DOS date stored in the archives is checked after the install through the file's
    // local-time year (2007) and hour (12).
    const unsigned long when = dos_date(2007, 6, 15, 12, 30, 10);
    std::vector<disc_file> files = {
        {"Resources/new.txt", "brand new\n", 0100644, 0, {}, false, when},
        {"Resources/plugins/tool", "#!/bin/sh\necho hi\n", 0100755, 3, {}, false, when},
        {"old.txt", "version two\n", 0100644, 0, {md5_of("version one\n")}, false, when},
        {"modified.txt", "shipped\n", 0100644, 0, {}, false, when},
        {"current.txt", "same\n", 0100644, 0, {}, false, when},
        {"link", "Resources/new.txt", 0120777, 0, {}, false, when},
        {"Retired/deep/obsolete.dat", "", 0100644, 0, {md5_of("x")}, true, 0},
        {"Mac only.app", "mac", 0100644, 1, {}, false, when},
    };
    make_disc(disc, set, files);
    // Each existing file sets up a case. old.txt matches the listed old checksum, so it is an
    // ordinary update. modified.txt matches nothing listed, so it is decided by the answer below.
    // mine.txt is not listed and must survive. obsolete.dat is listed for deletion.
    put_file("old.txt", "version one\n");
    put_file("modified.txt", "my own edit\n");
    put_file("current.txt", "same\n");
    put_file("Retired/deep/obsolete.dat", "x");
    put_file("Resources/mine.txt", "the user's own file\n");
    // The one prompt answer given to the run is to replace, which is how modified.txt ends up as
    // "shipped".
    answers() = {sel_replace};

    EXPECT_EQ(run_install(), 1);
    EXPECT_TRUE(alerts.alerts().empty());
    EXPECT_EQ(next.all_done, 1);
    // The product folder took the set's name, since a platform file was installed.
    const std::string renamed = tmp / (set + "/");
    EXPECT_EQ(dest_dir_path, renamed);
    EXPECT_FALSE(fs::exists(product));

    struct expect_file {
        const char* rel;
        const char* bytes;
        unsigned mode;
    };
    const expect_file expected[] = {
        {"Resources/new.txt", "brand new\n", 0644}, {"Resources/plugins/tool", "#!/bin/sh\necho hi\n", 0755},
        {"old.txt", "version two\n", 0644},         {"modified.txt", "shipped\n", 0644},
        {"current.txt", "same\n", 0644},            {"Resources/mine.txt", "the user's own file\n", 0644},
    };
    for (const expect_file& e : expected) {
        SCOPED_TRACE(e.rel);
        EXPECT_EQ(read_file(renamed + e.rel), e.bytes);
        EXPECT_EQ(stat_of(renamed + e.rel).st_mode & 07777, e.mode);
    }
    // The link is installed as a link whose target text is unchanged, not as a copy of the file it
    // points at.
    EXPECT_EQ(fs::read_symlink(renamed + "link").string(), "Resources/new.txt");
    struct tm t = {};
    const time_t mtime = stat_of(renamed + "Resources/new.txt").st_mtime;
    localtime_r(&mtime, &t);
    EXPECT_EQ(t.tm_year + 1900, 2007);
    EXPECT_EQ(t.tm_hour, 12);
    // "Mac only.app" is listed with platform value 1, which the platform filter refuses on Linux,
    // so it is never written.
    EXPECT_FALSE(fs::exists(renamed + "Mac only.app"));
    EXPECT_FALSE(fs::exists(renamed + "Retired")); // emptied folders removed, innermost first
    EXPECT_TRUE(fs::is_directory(renamed + "Output/situations"));

    const std::string text = log();
    // Deletions and extractions are logged with the old product path, because the rename to the
    // set's name happens only after every file is done.
    EXPECT_NE(text.find("now we want to nuke a file: DELETING  file " + product + "Retired/deep/obsolete.dat, with result=0.\n"),
              std::string::npos);
    EXPECT_NE(text.find("EXPANDING file " + product + "Resources/new.txt, with result=0.\n"), std::string::npos);
    // The deep folder is logged before its parent, the order in which emptied folders are removed.
    EXPECT_NE(text.find("cleanup: DELETING  file " + product + "Retired/deep/, with result=0.\n"), std::string::npos);
    EXPECT_NE(text.find("cleanup: DELETING  file " + product + "Retired/, with result=0.\n"), std::string::npos);
    EXPECT_EQ(text.find("DELETING  file " + disc), std::string::npos); // the disc build keeps its archives
    // crnt_file_name still names the last listed archive after the run, although that file was
    // filtered out.
    EXPECT_EQ(crnt_file_name, "Mac only.app.zip");
}

// The disc keeps the blanks at the end of the set's name in its folder's name;
// the product folder takes the name without them.
TEST_F(Install, ASetNameEndingInBlanksNamesTheProductFolderWithoutThem)
{
    // The name ends in a blank, a tab and a blank; all three are dropped from the product folder's
    // name.
    install_name = "Skylume 10 \t ";
    make_disc(disc, install_name, {{"Resources/plugins/tool", "#!/bin/sh\n", 0100755, 3, {}, false, 0}});
    EXPECT_EQ(run_install(), 1);
    EXPECT_TRUE(alerts.alerts().empty());
    EXPECT_EQ(dest_dir_path, tmp / "Skylume 10/");
    EXPECT_EQ(read_file(dest_dir_path + "Resources/plugins/tool"), "#!/bin/sh\n");
    EXPECT_FALSE(fs::exists(product));
}

// Names on the disc may hold control bytes: the files are installed under
// their names, and the log shows those bytes escaped, never raw.
TEST_F(Install, ControlBytesInListedNamesAreLoggedEscaped)
{
    // 0x01 and an ESC sequence are in the names; red.txt also exists beforehand, so its name
    // appears in the file comparison line as well.
    make_disc(disc, set,
              {{"Resources/\x01odd.txt", "odd\n", 0100644, 0, {}, false, 0},
               {"Resources/\x1b[31mred.txt", "red\n", 0100644, 0, {}, false, 0}});
    put_file("Resources/\x1b[31mred.txt", "the user's edit\n");
    answers() = {sel_replace};
    EXPECT_EQ(run_install(), 1);
    EXPECT_TRUE(alerts.alerts().empty());
    EXPECT_EQ(read_file(dest_dir_path + "Resources/\x01odd.txt"), "odd\n");
    EXPECT_EQ(read_file(dest_dir_path + "Resources/\x1b[31mred.txt"), "red\n");

    const std::string text = log();
    EXPECT_NE(text.find("EXPANDING file " + product + "Resources/\\x01odd.txt, with result=0.\n"), std::string::npos);
    EXPECT_NE(text.find("File: " + product + "Resources/\\x1b[31mred.txt  sig_want="), std::string::npos);
    // Counts every byte below 0x20 other than a newline; any raw control byte would make the count
    // non-zero.
    EXPECT_EQ(std::count_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n'; }),
              0);
}

TEST_F(Install, DamagedOrMissingArchivesEndInTheErrorStateWithOldFilesIntact)
{
    struct damage_case {
        const char* what;
        void (*damage)(const std::string& archive);
    };
    const damage_case cases[] = {
        {"missing", [](const std::string& a) { fs::remove(a); }},
        {"truncated", [](const std::string& a) { fs::resize_file(a, fs::file_size(a) / 2); }},
        {"not a zip", [](const std::string& a) { write_file(a, "this is no archive"); }},
    };
    // Each case rebuilds the disc and the product folder and clears install_error and the alerts,
    // so one case's failure cannot leak into the next.
    for (const damage_case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(disc);
        fs::remove_all(tmp / (set + "/"));
        fs::create_directories(product);
        dest_dir_path = product;
        stg.install_error = 0;
        alerts.alerts().clear();
        make_disc(disc, set, {{"a.txt", "new a\n", 0100644, 3, {md5_of("old a\n")}, false, 0},
                              {"b.txt", std::string(100000, 'b'), 0100644, 0, {md5_of("old b\n")}, false, 0}});
        put_file("a.txt", "old a\n");
        put_file("b.txt", "old b\n");
        // Only b.txt's archive is damaged; a.txt's archive is intact. One bad archive must still
        // stop the run with b.txt's old bytes in place.
        c.damage(disc + set + "/Top/b.txt.zip");
        next.all_done = 0;
        EXPECT_NE(run_install(), 0); // the run ends ...
        EXPECT_EQ(stg.install_error, 1);
        EXPECT_EQ(next.all_done, 0); // ... in its error state, never as done
        ASSERT_EQ(alerts.alerts().size(), 1u);
        EXPECT_EQ(alerts.alerts()[0].lines.l1, "The installer cannot extract a file.");
        EXPECT_EQ(read_file(product + "b.txt"), "old b\n");
        EXPECT_EQ(dest_dir_path, product); // no rename after a failure
        // Any name holding ".sky" counts as a temporary file the extraction left behind.
        for (const auto& entry : fs::recursive_directory_iterator(product)) // no temporary file left
            EXPECT_EQ(entry.path().filename().string().find(".sky"), std::string::npos) << entry.path();
    }
}

TEST_F(Install, EmptyManifestFinishesAtOnce)
{
    // No manifest is read here, so there is nothing to install and the first step ends the run
    // with 1.
    next.reset_all_streams();
    EXPECT_EQ(grab_files(), 1);
    EXPECT_EQ(next.all_done, 1);
}

TEST_F(Install, DeleteWinsOverInstallAndSkipsKeepTheCounters)
{
    make_disc(disc, set, {{"a.txt", "a", 0100644, 0, {}, false, 0}, {"b.txt", "b", 0100644, 0, {}, false, 0},
                          {"c.txt", "c", 0100644, 0, {}, false, 0}});
    put_file("a.txt", "a");
    put_file("b.txt", "b");
    ASSERT_EQ(zip_to_file(disc + set + "/directory.txt.zip", temp_path, nullptr, 0), 0);
    ASSERT_EQ(read_directory(temp_path + "directory.txt", "t"), dir_ready);
    next.reset_all_streams();
    // a.txt wants both delete and install, and the delete is the action taken. c.txt is marked out
    // of date but is never marked for install, so it is skipped.
    sim_info[0].versions.back().want_delete = sim_info[0].versions.back().want_install = 1;
    sim_info[2].versions.back().up_to_date = 0;
    struct step_case {
        int action;
        double kb_done;
    };
    const step_case steps[] = {{file_act_delete, 0}, {file_act_have, 0}, {file_act_skip, 0}};
    // Each step handles one file in order. download_kb_done stays 0, because neither a delete, a
    // file already held nor a skip counts as downloaded.
    for (const step_case& s : steps) {
        grab_files();
        EXPECT_EQ(stg.file_action, s.action);
        EXPECT_EQ(next.download_kb_done, s.kb_done);
    }
    EXPECT_FALSE(fs::exists(product + "a.txt"));
    // The fourth step finds no file left and ends the run.
    EXPECT_EQ(grab_files(), 1);
}

TEST_F(Install, RenameOnlyToAPlainNewFolderName)
{
    fs::create_directories(tmp / "taken");
    fs::create_directories(product + "Resources");
    struct rename_case {
        std::string dest;
        std::string name;
        int safe;
    };
    // The accepted name is plain, new, and made under an existing product folder. A name taken by
    // a sibling, a colon, a backslash, a leading dot, a control byte or a trailing blank is
    // refused, and so is a root, missing or relative destination.
    const rename_case cases[] = {
        {product, "Skylume 9", 1},
        {product, "", 0},
        {product, "..", 0},
        {product, ".", 0},
        {product, "a/b", 0},
        {product, "taken", 0},
        {product, "Skylume:9", 0}, // the file layer could not use the renamed folder
        {product, "Skylume\\9", 0},
        {product, ".Skylume", 0}, // a hidden product folder
        {product, "...", 0},
        {product, "Skylume\n9", 0},
        {product, "Skylume 9 ", 0},
        {"/", "x", 0},
        {"//", "x", 0},
        {tmp / "missing/", "x", 0},
        {"relative/", "x", 0},
    };
    for (const rename_case& c : cases) {
        SCOPED_TRACE(c.dest + " -> " + c.name);
        EXPECT_EQ(rename_is_safe(c.dest, c.name), c.safe);
    }
    // Nor one whose path would be past the file layer's length limit.
    const std::string deep_parent = tmp / (std::string(250, 'p') + "/");
    // A 250-character parent still allows a short name, but a 250-character new name pushes the
    // full path past the length limit.
    fs::create_directories(deep_parent + "P/Resources");
    EXPECT_EQ(rename_is_safe(deep_parent + "P/", "Skylume 9"), 1);
    EXPECT_EQ(rename_is_safe(deep_parent + "P/", std::string(250, 'n')), 0);
    // The home folder and every folder above it, however they are spelled.
    const char* home = getenv("HOME");
    const std::string saved = home ? home : "";
    fs::create_directories(product + "inner/Resources");
    setenv("HOME", (product + "inner").c_str(), 1);
    const std::string parent_of_tmp = tmp.path().substr(0, tmp.path().rfind('/') + 1);
    // Every spelling of the home folder is refused. That includes "inner/..", which resolves to
    // the product folder itself, a folder above the home.
    for (const std::string& dest : {product + "inner/", product + "/inner/", product + "./inner//", product + "inner/.."}) {
        SCOPED_TRACE(dest);
        EXPECT_EQ(rename_is_safe(dest, "x"), 0);
    }
    if (home) setenv("HOME", saved.c_str(), 1);
    else unsetenv("HOME");

    this_install_has_exes = 1;
    // install_name is the only thing that refuses this rename: the name with ".." leaves the
    // folder unrenamed, and a name equal to the folder's current one changes nothing.
    dest_at_install.state = dest_product; // the folder may take a name: only the name's check refuses
    install_name = "../../escape";
    finish_install();
    EXPECT_EQ(dest_dir_path, product);
    install_name = "Product"; // already so named: nothing to do
    finish_install();
    EXPECT_EQ(dest_dir_path, product);
}

TEST_F(Install, StreamControlFollowsTheRateWhenStreamsAreFree)
{
    install_type = 0;
    // A stream count of 0 lets the download rate decide. With kb_done at 50 two streams run, at
    // 50.5 four run, and at 10 two run, so more than 50 kB done opens all four.
    stg.stream_count = 0;
    struct rate_case {
        double kb;
        int running;
    };
    const rate_case cases[] = {{50.0, 2}, {50.5, 4}, {200.0, 4}, {10.0, 2}};
    for (const rate_case& c : cases) {
        SCOPED_TRACE(c.kb);
        sim_info.assign(10, file_history_struct{});
        // Ten files with one version each give stream 0 something to skip in the single step.
        for (auto& h : sim_info) h.versions.resize(1), h.versions[0].path = "Top/f";
        next.reset_all_streams();
        next.download_kb_done = c.kb;
        grab_files(); // stream 0 skips a file and starts one more stream when wanted
        int running = 0;
        for (int s = 0; s < max_streams; ++s) running += next.stream_on[s];
        EXPECT_EQ(running, c.running);
    }
    // Three steps are enough to start every stream, and the count stops at four although nine were
    // asked for.
    stg.stream_count = 9; // an edited preference file: clamped to four streams
    next.reset_all_streams();
    for (int i = 0; i < 3; ++i) grab_files();
    int running = 0;
    for (int s = 0; s < max_streams; ++s) running += next.stream_on[s];
    EXPECT_EQ(running, 4);
}


TEST_F(Install, AResetNeverTouchesTheUsersFiles)
{
    make_disc(disc, set, {{"a.txt", "a", 0100644, 0, {}, false, 0}});
    put_file("a.txt.zip", "the user's own archive");
    ASSERT_EQ(zip_to_file(disc + set + "/directory.txt.zip", temp_path, nullptr, 0), 0);
    ASSERT_EQ(read_directory(temp_path + "directory.txt", "t"), dir_ready);
    next.reset_all_streams();
    // Stream 0 is marked busy on a.txt, so the reset must clear that stream's work. It must not
    // touch the user's file in the product folder that bears the archive's name.
    next.stream_state[0] = stream_busy; // stream 0 is at work on a.txt
    next.reset_all_streams();
    EXPECT_EQ(read_file(product + "a.txt.zip"), "the user's own archive");
}

// The failing stream is stopped in the same step in which every other running
// stream has passed the end: the run still ends in its error state.
TEST_F(Install, AFailedExtractionNeverFinishesTheRun)
{
    install_type = 0;
    stg.stream_count = 1;
    make_disc(disc, set, {{"a.txt", "a", 0100644, 3, {}, false, 0}});
    fs::remove(disc + set + "/Top/a.txt.zip");
    ASSERT_EQ(zip_to_file(disc + set + "/directory.txt.zip", temp_path, nullptr, 0), 0);
    ASSERT_EQ(read_directory(temp_path + "directory.txt", "t"), dir_ready);
    make_dirs();
    ASSERT_EQ(choose_files(), 1);
    next.reset_all_streams();
    // Stream 1 is set past the last file, so in this step stream 0's failure is the only work left
    // in the run.
    next.stream_on[1] = 1;
    next.stream_file[1] = 1; // past the end
    // The movies folder is queued for deletion; that it still exists afterwards shows cleanup
    // never ran after the failure.
    deleted_files.insert(product + "Output/movies/");
    EXPECT_EQ(grab_files(), 1); // stg.install_error
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].lines.l1, "The installer cannot extract a file.");
    EXPECT_EQ(next.stream_on[0], 0);
    EXPECT_EQ(next.all_done, 0);
    EXPECT_TRUE(fs::is_directory(product + "Output/movies")); // no cleanup
    EXPECT_EQ(dest_dir_path, product);                         // no rename
}

TEST(ServerSwitch, DrawFavoursLowIndicesAndStaysInTheTable)
{
    struct draw_case {
        float r;
        int count;
        int index;
    };
    // With 3 servers, 0.5 picks index 1. With 2 servers the choice turns from 0 to 1 between 0.62
    // and 0.64, so lower indices get more than an even share. A count of zero or less gives 0, and
    // a count of 20 still yields at most index 9.
    const draw_case cases[] = {{0.0f, 3, 0}, {0.9999f, 3, 2}, {0.5f, 3, 1}, {0.62f, 2, 0}, {0.64f, 2, 1},
                               {0.7f, 0, 0}, {0.7f, -4, 0}, {0.9999f, 20, 9}, {0.9999f, 1, 0}};
    for (const draw_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.r) + " of " + std::to_string(c.count));
        EXPECT_EQ(ENG_pick_server(c.r, c.count), c.index);
    }
}

TEST_F(Install, StreamCountFromAnEditedPreferenceIsClamped)
{
    install_type = 0;
    auto running = [] {
        int n = 0;
        for (int s = 0; s < max_streams; ++s) n += next.stream_on[s];
        return n;
    };
    sim_info.assign(40, file_history_struct{});
    for (auto& h : sim_info) h.versions.resize(1), h.versions[0].path = "Top/f";
    // A negative count acts like automatic: two streams start at a low rate, never none.
    stg.stream_count = -3; // as automatic: the rate decides, never zero streams
    next.reset_all_streams();
    grab_files();
    EXPECT_EQ(running(), 2);
    stg.stream_count = 4;
    next.reset_all_streams();
    grab_files();
    EXPECT_EQ(running(), 4);
    // Lowering the count mid-run stops streams as they finish files. After one step only stream 3
    // remains on.
    stg.stream_count = 1; // lowered mid-run: streams stop one by one as they finish files
    grab_files();
    EXPECT_EQ(running(), 1);
    EXPECT_EQ(next.stream_on[3], 1); // the last to finish in the step is the one left
}
} // namespace

namespace {

TEST(TempFolder, PrivateToTheRunAndRemovedAtTheEnd)
{
    const std::string saved = temp_path;
    // The folder must sit under "/tmp/skylume-" with mode 0700, and removing it also removes a
    // download left inside.
    ASSERT_EQ(ENG_make_temp_folder(), 1);
    const std::string made = temp_path;
    EXPECT_EQ(made.rfind("/tmp/skylume-", 0), 0u);
    EXPECT_EQ(made.back(), '/');
    struct stat st{};
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    write_file(made + "0.zip", "download");
    EXPECT_EQ(ENG_remove_temp_folder(), 1);
    EXPECT_FALSE(fs::exists(made));
    // A second removal returns 0. So does a temp_path the installer did not make, and that folder
    // is not removed; the real folder is then removed and the saved path restored.
    EXPECT_EQ(ENG_remove_temp_folder(), 0); // once only
    ASSERT_EQ(ENG_make_temp_folder(), 1);
    const std::string second = temp_path;
    temp_path = "/home/user/"; // never a folder the installer did not make
    EXPECT_EQ(ENG_remove_temp_folder(), 0);
    temp_path = second;
    EXPECT_EQ(ENG_remove_temp_folder(), 1);
    temp_path = saved;
}

} // namespace
