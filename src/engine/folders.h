// folders.h - the product's folders, and the progress screen of the manifest
// reading. Main thread only.
#pragma once

#include "engine/engine_hooks.h"

#include <string>

// Starts an install run in the product folder: refuses a destination the file
// layer cannot use or one replaced since it was examined; records what the
// folder held (dest_at_install, dest_state.h); creates the
// destination chain; locks the folder for the run (product_lock.h); creates the
// folders of every wanted entry and the fixed folders, removing the partial
// files a killed run left in them. A folder that cannot be made is logged and
// the walk goes on; the first is shown in one alert at the end. 1 when every
// folder is there and the run may go on; 0 (after one alert) when it must
// not, the folder perhaps still locked. The folders made stay either way.
int make_dirs();
// The folders every run makes in the product folder, parents first.
constexpr const char* fixed_folders[] = {
    "Output", "Output/FMS plans", "Output/logbooks", "Output/movies", "Output/situations",
    "Resources", "Resources/preferences",
};
void make_dir_error(std::string path, int err); // the folder alert; returns when dismissed
// The folder alert's first line, and its second for err ("Error: " + its text).
extern const char* const make_dir_failure;
std::string make_dir_error_line(int err);
// The errno that making an entry in folder (ending in '/'), or in a folder
// made below it, would meet, judged without making anything on the nearest
// level of it that is there: ENOTDIR when that is not a folder, or a parent on
// the way is a file; EACCES when this user may not look into a parent, or may
// not make entries in that level (write and search for the effective user);
// EROFS when that level is on a file system mounted read-only; 0 when none,
// or when the system answers with anything else (INSTALL then tells it as it
// meets it).
int ENG_dest_write_err(const std::string& folder);
// What INSTALL into dest_dir_path would meet now: the first ENG_dest_write_err
// of the folders the last examination found it would write in
// (examined_folder.write_folders: where it installs or deletes a file, and
// the nearest level that is there of each folder it makes), else 0. A run
// that makes, installs and deletes nothing writes nowhere. Whether the
// product folder may take its new name at the end is not judged: a rename
// that cannot be made leaves the name as it is.
int ENG_install_write_err();

// Geometry and texts of one progress picture for a window of x_res x y_res pixels;
// line3 cut to text_keep_bytes (UTL_cut_text).
progress_frame dir_progress_geometry(float lo, float value, float hi, int phase, const std::string& line1,
                                     const std::string& line3, int x_res, int y_res);
// Draws one whole progress picture and shows it.
void dir_progress_bar(float lo, float value, float hi, int phase, std::string line1, std::string line3);
