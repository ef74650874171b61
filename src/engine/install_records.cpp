// install_records.cpp - the engine's shared records and path helpers.
#include "engine/install_records.h"

#include "engine/dest_state.h"
#include "files/io_utils.h"
#include "foundation/program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

std::vector<file_history_struct> sim_info;
std::string dest_dir_path;
std::string install_name;
std::string temp_path;
std::string crnt_file_name;
std::string crnt_file_path;
std::string server_name[max_servers];
std::string server_path[max_servers];
std::string server_desc[max_servers];
int this_install_has_exes;
std::set<std::string> deleted_files;
examined_folder_struct examined_folder;

// Takes its argument by value; an empty path yields 0, so only a non-empty path whose last byte is
// '/' counts as naming no file.
int path_has_no_file(std::string path) { return !path.empty() && path.back() == '/' ? 1 : 0; }

// The top folder of a manifest path is the set's folder on the disc or the server, so
// "Sky/Output/a.txt" becomes "Output/a.txt"; a path without any '/' is left whole.
void trim_dest_folder(std::string& path)
{
    const size_t slash = path.find('/');
    if (slash != std::string::npos) path.erase(0, slash + 1);
}

// With dest_dir_path "/home/u/Sky/", the manifest path "Sky/Resources/x" gives
// "/home/u/Sky/Resources/x"; this relies on dest_dir_path already ending in '/'.
std::string ENG_disk_path(const std::string& manifest_path)
{
    std::string rel = manifest_path;
    trim_dest_folder(rel);
    return dest_dir_path + rel;
}

// No bounds check: history must index sim_info, and take_entry pushes a version right after each
// emplace_back, so each history read in has at least one.
file_version_struct& ENG_current_version(int history) { return sim_info[static_cast<size_t>(history)].versions.back(); }

void get_OS_abs_path(int which, std::string& out)
{
    // The program folder's separators are turned into '/' and a final '/' is added, so callers can
    // append file names directly.
    if (which == os_dir_this_app) {
        out = UTL_program_folder();
        for (char& c : out)
            if (c == '\\' || c == ':') c = '/';
        if (out.empty() || out.back() != '/') out += '/';
        return;
    }
    if (which == os_dir_temp) {
        out = "/tmp/";
        return;
    }
    if (which != os_dir_desktop && which != os_dir_default_apps && which != os_dir_prefs) return;
    const std::string home = UTL_home_folder();
    if (home.empty()) return; // no home: the caller puts nothing there, not in the current folder
    out = home == "/" ? home : home + "/";
    if (which == os_dir_prefs) {
        out += ".skylume/";
        mkdir(out.c_str(), 0777); // an existing folder or a failure is not reported
    }
}

// The final '/' is dropped only from paths longer than two bytes: "/a/b/" gives "/a/", "/" gives
// "/" and a name without any '/' gives "".
void get_path_with_path(std::string& folder, const std::string& path)
{
    std::string p = path;
    if (p.size() > 2 && p.back() == '/') p.pop_back();
    const size_t slash = p.rfind('/');
    folder = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

// Each component between slashes is checked: a leading '/' (absolute path) or a trailing '/' gives
// an empty part and returns 0, as does "Sky/a/../b" at "..".
int path_stays_inside(const std::string& manifest_path)
{
    if (manifest_path.empty() || manifest_path.find('\0') != std::string::npos) return 0;
    size_t start = 0;
    for (;;) {
        const size_t slash = manifest_path.find('/', start);
        const size_t len = slash == std::string::npos ? std::string::npos : slash - start;
        const std::string part = manifest_path.substr(start, len);
        if (part.empty() || part == "." || part == "..") return 0;
        if (slash == std::string::npos) return 1;
        start = slash + 1;
    }
}

// The loop also runs for the last name: slash is clamped to the size, and start then passes the
// end. For example, a 256-byte name anywhere in the path returns 0.
int path_fits_system(const std::string& path)
{
    if (path.size() >= PATH_MAX) return 0;
    // A longer name can never be made: refused before anything is installed,
    // not when its extraction fails half-way through the run.
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash - start > folder_name_max) return 0;
        start = slash + 1;
    }
    return 1;
}

// The leading-'.' test also refuses "." and "..".
int ENG_name_is_plain(const std::string& name)
{
    if (name.empty() || name.size() > folder_name_max || name.front() == '.' || name.back() == ' ') return 0;
    for (const char c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return 0; // NUL included
    return 1;
}

// "Sky 12 \t" gives "Sky 12"; a name of only blanks and tabs gives "", which ENG_name_is_plain
// refuses.
std::string ENG_product_folder_name(const std::string& set_name)
{
    const std::size_t end = set_name.find_last_not_of(" \t");
    return end == std::string::npos ? std::string() : set_name.substr(0, end + 1);
}

// The first failing check gives the sentence: length, then control characters, then ':' or '\\',
// then a blank before any '/', then a blank at the very end.
std::string ENG_dest_refusal(const std::string& dest)
{
    if (dest.size() > path_limit())
        return "Its path is " + std::to_string(dest.size()) + " characters long; at most " +
               std::to_string(path_limit()) + " can be used.";
    for (const char c : dest)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return "Its path holds a control character such as a line break.";
    if (dest.find_first_of(":\\") != std::string::npos) return "Its path holds a ':' or a '\\'.";
    for (size_t end = dest.find('/'); end != std::string::npos; end = dest.find('/', end + 1))
        if (end > 0 && dest[end - 1] == ' ') return "A folder name in its path ends in a blank.";
    if (!dest.empty() && dest.back() == ' ') return "A folder name in its path ends in a blank.";
    return {};
}

int ENG_dest_dir_usable() { return path_usable(dest_dir_path, "destination"); }

void ENG_normalise_dest_dir()
{
    if (dest_dir_path.empty()) return;
    // A relative "Sky" taken from "/home/u" becomes "/home/u/Sky/"; the buffer doubles while
    // getcwd reports ERANGE.
    if (dest_dir_path.front() != '/') {
        std::vector<char> cwd(4096);
        while (!getcwd(cwd.data(), cwd.size()) && errno == ERANGE) cwd.resize(cwd.size() * 2);
        dest_dir_path = std::string(cwd.data()) + "/" + dest_dir_path;
    }
    if (dest_dir_path.back() != '/') dest_dir_path += '/';
}

// Also clears dest_at_install, which dest_state.h declares, so one test cannot see another's
// recorded destination.
void ENG_reset_records()
{
    sim_info.clear();
    dest_dir_path.clear();
    install_name.clear();
    temp_path.clear();
    crnt_file_name.clear();
    crnt_file_path.clear();
    for (int i = 0; i < max_servers; ++i) server_name[i].clear(), server_path[i].clear(), server_desc[i].clear();
    this_install_has_exes = 0;
    deleted_files.clear();
    examined_folder = examined_folder_struct{};
    dest_at_install = dest_record_struct{};
}
