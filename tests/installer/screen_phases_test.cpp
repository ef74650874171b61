// screen_phases_test.cpp - the screen's phases and commands against recording
// fakes of the engine, the chooser and the windows: one transition table, and
// the install slice on a stepped clock.
#include "installer/screen_phases.h"

#include "engine/install_records.h"
#include "engine/product_lock.h"
#include "engine/stg.h"
#include "foundation/hl_types.h"
#include "screen_fakes.h"
#include "support/testkit.h"

#include <unistd.h>

#include <filesystem>
#include <sstream>

namespace {

std::string joined(const std::vector<std::string>& log)
{
    std::ostringstream out;
    for (size_t i = 0; i < log.size(); ++i) out << (i ? ", " : "") << log[i];
    return out.str();
}

using ScreenPhases = screen_fixture;

screen_script* script_for_slice = nullptr; // the running case's script, for the cases' plain functions

TEST_F(ScreenPhases, TransitionTable)
{
    struct row {
        const char* name;
        int dir, run, error;  // before
        void (*event)();
        int pick, make, eula, choose;
        std::vector<int> grabs;
        const char* calls;
        int dir_after, run_after, error_after, done_after;
    } rows[] = {
        {"destination cancelled", dir_ready, run_idle, 1, INS_destination_command, 0, 1, 1, 1, {},
         "pick_dest_path", dir_ready, run_idle, 1, 0},
        {"destination from ready: examined again", dir_ready, run_done, 1, INS_destination_command, 1, 1, 1, 1, {},
         "pick_dest_path, reset_streams", dir_scan, run_idle, 0, 0},
        {"destination while fetching", dir_fetch, run_idle, 0, INS_destination_command, 1, 1, 1, 1, {},
         "pick_dest_path, reset_streams", dir_fetch, run_idle, 0, 0},
        {"destination without a manifest", dir_missing, run_done, 0, INS_destination_command, 1, 1, 1, 1, {},
         "pick_dest_path, reset_streams", dir_missing, run_idle, 0, 0},
        {"install accepted", dir_ready, run_idle, 1, INS_install_command, 1, 1, 1, 1, {},
         "reset_streams, make_dirs, handle_EULA, choose_files", dir_ready, run_installing, 0, 0},
        {"install, licence declined: the files are still chosen", dir_ready, run_idle, 0, INS_install_command, 1, 1,
         0, 1, {}, "reset_streams, make_dirs, handle_EULA, choose_files", dir_ready, run_idle, 0, 0},
        {"install, licence declined and a question cancelled", dir_ready, run_idle, 0, INS_install_command, 1, 1, 0,
         0, {}, "reset_streams, make_dirs, handle_EULA, choose_files", dir_ready, run_idle, 0, 0},
        {"install, a question cancelled", dir_ready, run_idle, 0, INS_install_command, 1, 1, 1, 0, {},
         "reset_streams, make_dirs, handle_EULA, choose_files", dir_ready, run_idle, 0, 0},
        {"install into a refused destination", dir_ready, run_idle, 1, INS_install_command, 1, 0, 1, 1, {},
         "reset_streams, make_dirs", dir_ready, run_idle, 0, 0},
        {"exit while installing", dir_ready, run_installing, 0, INS_exit_command, 1, 1, 1, 1, {}, "reset_streams",
         dir_ready, run_done, 0, 1},
        {"exit while idle", dir_fetch, run_idle, 0, INS_exit_command, 1, 1, 1, 1, {}, "reset_streams", dir_fetch,
         run_done, 0, 1},
        {"slice: the run goes on", dir_ready, run_installing, 0, INS_install_slice, 1, 1, 1, 1, {},
         "grab_files, grab_files, grab_files, grab_files", dir_ready, run_installing, 0, 0},
        {"slice: the run ends, no further step", dir_ready, run_installing, 0, INS_install_slice, 1, 1, 1, 1, {0, 1},
         "grab_files, grab_files, reset_streams", dir_ready, run_done, 0, 0},
        {"slice outside a run does nothing", dir_ready, run_idle, 0, INS_install_slice, 1, 1, 1, 1, {}, "",
         dir_ready, run_idle, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        fresh_screen();
        stg.dir_phase = r.dir;
        stg.run_phase = r.run;
        stg.install_error = r.error;
        script.log.clear();
        script.pick = r.pick;
        script.make = r.make;
        script.eula = r.eula;
        script.choose = r.choose;
        script.grab_answers = r.grabs;
        screen_fakes fakes(script);
        r.event();
        EXPECT_EQ(joined(script.log), r.calls);
        EXPECT_EQ(stg.dir_phase, r.dir_after);
        EXPECT_EQ(stg.run_phase, r.run_after);
        EXPECT_EQ(stg.install_error, r.error_after);
        EXPECT_EQ(app_done, r.done_after);
    }
}

// An INSTALL that starts no run keeps every folder it made, in an installed
// product and in a fresh chain alike, and leaves the product folder to other
// installers. Folders that cannot all be made end it after one alert, before
// the licence; a declined licence still has the files chosen, and nothing is
// installed whatever the questions answered. The folders are made for real.
TEST_F(ScreenPhases, AnInstallThatStartsNoRunKeepsTheFoldersItMade)
{
    struct end_case {
        const char* name;
        const char* dest; // below the games folder
        bool too_deep;    // one wanted folder is deeper than the system can name
        int eula, choose;
        const char* calls; // of the fakes: make_dirs is the engine's own
    } cases[] = {
        {"installed: a folder cannot be made", "Skylume/", true, 1, 1, "reset_streams"},
        {"installed: the licence declined", "Skylume/", false, 0, 1, "reset_streams, handle_EULA, choose_files"},
        {"installed: declined, a question cancelled", "Skylume/", false, 0, 0,
         "reset_streams, handle_EULA, choose_files"},
        {"installed: a question cancelled", "Skylume/", false, 1, 0, "reset_streams, handle_EULA, choose_files"},
        {"fresh: a folder cannot be made", "new/deeper/Skylume/", true, 1, 1, "reset_streams"},
        {"fresh: the licence declined", "new/deeper/Skylume/", false, 0, 1, "reset_streams, handle_EULA, choose_files"},
    };
    std::string too_deep = "Top/";
    for (int i = 0; i < 2100; ++i) too_deep += "e/";
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string games = home / "games/";
        std::filesystem::remove_all(games);
        std::filesystem::create_directories(games + "Skylume/Aircraft"); // the user's, empty
        sim_info.clear();
        for (const std::string& path : {std::string("Top/Aircraft/Trainer/readme.txt"), std::string("Top/top.txt"),
                                        c.too_deep ? too_deep + "x.txt" : std::string("Top/Scenery/tile/x.txt")}) {
            file_history_struct h;
            h.versions.resize(1);
            h.versions[0].path = path;
            h.versions[0].sig_want = "A";
            sim_info.push_back(h);
        }
        fresh_screen();
        screen_ready();
        dest_dir_path = games + c.dest;
        script.log.clear();
        script.eula = c.eula;
        script.choose = c.choose;
        script.grab_answers = {0, 0, 1};
        screen_fakes fakes(script);
        screen_ops with_real_folders = INS_screen_ops();
        with_real_folders.make_dirs = nullptr;
        INS_set_screen_ops(with_real_folders);
        alerts.alerts().clear();
        INS_install_command();
        INS_install_slice(); // the frame goes on: no install step follows a command that started no run
        EXPECT_EQ(joined(script.log), c.calls);
        EXPECT_EQ(alerts.alerts().size(), c.too_deep ? 1u : 0u);
        EXPECT_EQ(stg.run_phase, run_idle);
        EXPECT_EQ(ENG_locked_folder_fd(), -1) << "the product folder is still locked";
        const std::string product = games + c.dest;
        for (const char* made : {"", "Aircraft", "Aircraft/Trainer", "Output/logbooks", "Resources/preferences"})
            EXPECT_TRUE(std::filesystem::is_directory(product + made)) << made << " is gone";
        EXPECT_EQ(std::filesystem::is_directory(product + "Scenery/tile"), !c.too_deep);
    }
}

TEST_F(ScreenPhases, ALongStepIsNeverCutShort)
{
    stg.run_phase = run_installing;
    script.grab_us = 50000; // one step of 50 ms: the slice holds one step
    screen_fakes fakes(script);
    INS_install_slice();
    EXPECT_EQ(joined(script.log), "grab_files");
}

TEST_F(ScreenPhases, OnlyARunWithoutAnErrorCompletes)
{
    screen_fakes fakes(script);
    stg.run_phase = run_installing;
    script.grab_answers = {1};
    INS_install_slice();
    EXPECT_EQ(ins_screen.run_complete, 1);

    // A new run clears it; one that ends in an error leaves it clear.
    stg.run_phase = run_idle;
    INS_install_command();
    EXPECT_EQ(ins_screen.run_complete, 0);
    ASSERT_EQ(stg.run_phase, run_installing);
    script.grab_answers = {1};
    script.grab_sets_error_at_end = 1;
    INS_install_slice();
    EXPECT_EQ(stg.run_phase, run_done);
    EXPECT_EQ(ins_screen.run_complete, 0);
}

int free_while_the_streams_close = -1; // what reset_streams saw: 1 free, 0 still locked

void look_at_the_lock() { free_while_the_streams_close = folder_lock_free(dest_dir_path); }

// EXIT during a run, and a run that ends in an error, leave the product folder
// to another installer at once: before the streams close their files, which
// for large unfinished ones takes a while, not after it or at the process end.
TEST_F(ScreenPhases, AnEndedRunLeavesTheProductFolderBeforeItsFilesClose)
{
    struct end_case {
        const char* name;
        void (*end)();
    } cases[] = {
        {"EXIT while installing", INS_exit_command},
        {"the run ends in an error", [] {
             script_for_slice->grab_answers = {1};
             script_for_slice->grab_sets_error_at_end = 1;
             INS_install_slice();
         }},
    };
    dest_dir_path = home.path() + "/Skylume/";
    std::filesystem::create_directories(dest_dir_path);
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_screen();
        script.log.clear();
        script.on_reset = look_at_the_lock;
        script_for_slice = &script;
        free_while_the_streams_close = -1;
        screen_fakes fakes(script);
        int err = 0;
        ASSERT_EQ(ENG_lock_product_folder(&err), lock_held);
        stg.run_phase = run_installing;
        c.end();
        EXPECT_EQ(stg.run_phase, run_done);
        EXPECT_EQ(free_while_the_streams_close, 1) << "the folder was locked while the streams' files closed";
        EXPECT_EQ(ENG_locked_folder_fd(), -1);
        EXPECT_TRUE(folder_lock_free(dest_dir_path)) << "another installer is refused the folder";
    }
}

TEST_F(ScreenPhases, FreeSpaceOfTheNearestExistingFolder)
{
    const double here = INS_free_kb(home.path() + "/");
    EXPECT_GT(here, 0);
    EXPECT_GT(INS_free_kb(home.path() + "/not/yet/made/Skylume/"), 0); // measured on the folder that exists
    EXPECT_EQ(INS_free_kb(""), -1);
}

} // namespace
