// ins_main.cpp - the installer's entry.
//
//   folders      the log lines of the operating-system folders
//   destination  the default, the stored and the typed destination
//   start state  the installer's records before the first frame
//   run          the frame loop and the end of a normal quit
#include "installer/ins_main.h"

#include "engine/engine_prefs.h"
#include "engine/install_records.h"
#include "engine/stg.h"
#include "engine/streams.h"
#include "files/disc.h"
#include "files/http_prefs.h"
#include "files/pref_files.h"
#include "foundation/cmdline.h"
#include "foundation/hl_thread.h"
#include "foundation/hl_types.h"
#include "foundation/log_text.h"
#include "installer/dest_choice.h"
#include "shell/frame.h"
#include "shell/window.h"

#include <cstring>

namespace {

constexpr int max_stream_count = 4;
constexpr int default_dest_climbs = 10;

frame_fn frame = MACIBM_event_proc;

// A stored destination that start-up does not take (empty, or refused), kept
// until the command line is known too, so that the telling names the folder
// this run will use. Written by INS_load_settings, told and cleared by
// INS_take_destination.
struct untaken_stored_dest {
    bool pending = false;
    std::string path;
} untaken_stored;

// Tells the stored destination start-up did not take, if any, naming
// dest_dir_path as the folder kept.
void tell_untaken_stored()
{
    if (!untaken_stored.pending) return;
    if (untaken_stored.path.empty())
        xer << "The stored destination is empty; the installer keeps " << dest_dir_path << "\n";
    else
        INS_refuse_dest(untaken_stored.path, "preference file");
    untaken_stored = {};
}

} // namespace

// ---- folders ----------------------------------------------------------------------

void INS_log_os_folders()
{
    static const char* const labels[] = {"os_dir_this_app\t\t=", "os_dir_desktop\t\t=", "os_dir_default_apps\t=",
                                         "os_dir_temp\t\t\t=", "os_dir_prefs\t\t\t="};
    for (int number = os_dir_this_app; number <= os_dir_prefs; ++number) {
        std::string folder;
        get_OS_abs_path(number, folder);
        xer << labels[number] << folder << (number == os_dir_prefs ? "\n\n" : "\n");
    }
}

// ---- destination --------------------------------------------------------------------

void INS_default_dest()
{
    std::string dir;
    get_OS_abs_path(os_dir_default_apps, dir);
    if (dir.empty()) dir = "/"; // no home: where the climbs from any home end, never the current folder
    for (int i = 0; i < default_dest_climbs; ++i) { // no early exit: "/" stays "/"
        get_path_with_path(dest_dir_path, dir);
        dir = dest_dir_path;
    }
    dest_dir_path += product_folder_name;
    dest_dir_path += "/";
    xer << "dest_dir_path=" << dest_dir_path << "\n";
}

const char* INS_path_argument(int argc, const char* const* argv)
{
    if (argc > 2 && argv && argv[1] && std::strcmp(argv[1], "-path") == 0) return argv[2];
    return nullptr;
}

void INS_take_destination(int argc, const char* const* argv)
{
    const char* typed = INS_path_argument(argc, argv);
    const bool typed_taken = typed && INS_dest_refusal(typed).empty();
    if (typed_taken) {
        dest_dir_path = typed;
        ENG_normalise_dest_dir();
    }
    // Each refusal names the folder this run uses: the typed one when it is
    // taken, else the stored one or the default.
    tell_untaken_stored();
    if (typed && !typed_taken) INS_refuse_dest(typed, "command line");
    if (!typed && stg.always_ask_dir) pick_dest_path();
}

// ---- start state ------------------------------------------------------------------

void INS_set_start_state()
{
    get_OS_abs_path(os_dir_temp, temp_path);
    ENG_make_temp_folder(); // on failure temp_path stays "/tmp/"
    stls.text[603] = "OK";
    install_name = no_install_name;
    STG_set_defaults();
}

void INS_load_settings()
{
    const std::string fallback = dest_dir_path;
    ENG_bind_prefs();
    HTTP_bind_prefs(); // the proxy settings live in the same file
    pref.IO_set(pref_set_installer, 0);
    if (stg.stream_count < 0) stg.stream_count = 0;
    if (stg.stream_count > max_stream_count) stg.stream_count = max_stream_count;
    const std::string stored = dest_dir_path;
    // Without a stored destination the default stays: it is not the file's to refuse.
    const bool taken = stored == fallback || INS_dest_refusal(stored).empty();
    untaken_stored = {!taken, taken ? std::string() : stored};
    dest_dir_path = taken ? stored : fallback;
    ENG_normalise_dest_dir();
}

// ---- run -------------------------------------------------------------------------------

frame_fn INS_set_frame(frame_fn fn)
{
    const frame_fn old = frame;
    frame = fn ? fn : MACIBM_event_proc;
    return old;
}

int INS_run(int argc, const char* const* argv)
{
    INS_log_os_folders();
    INS_default_dest();
    INS_set_start_state();
    demo.check_any(0, 0);
    INS_load_settings();
    xer << "After searching, I think that dvd_path=" << UTL_log_text(dvd_path) << "\n";
    INS_take_destination(argc, argv);
    while (!app_done) frame();
    INS_end_run();
    return 0;
}

void INS_end_run()
{
    // What the user set in the preferences window, and this run's destination,
    // are there again next time, as after the ordered exit.
    if (!cmdline.has_option("--fps_test")) pref.IO_set(pref_set_installer, 1);
    ENG_remove_temp_folder();
    if (THREAD_is_inited()) THREAD_shutdown();
    if (mnw.display) {
        MACIBM_setres(0); // the screen mode back as it was, when start-up changed it
        MACIBM_nuke_context(0);
        mnw.glx_ctx[0] = nullptr;
        mnw.xwin[0] = 0;
    }
    if (xer.is_open()) xer.close();
}
