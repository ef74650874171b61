// sample_disc.cpp
#include "support/sample_disc.h"

#include "support/testkit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// Wraps the whole string in single quotes and turns each quote inside it into '\'' (close, escaped
// quote, reopen), so the shell takes it as one word: it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Every entry below root by its relative path, links not followed.
std::map<std::string, struct stat> list_tree(const std::string& root)
{
    std::map<std::string, struct stat> out;
    std::error_code ec;
    // The iterator is built and stepped with ec, so the first error ends the walk and the entries
    // found so far are returned; as a std::map, they come back sorted by relative path.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st{};
        lstat(it->path().c_str(), &st);
        // Lexically: fs::relative resolves a link, listing it under the path it names.
        out[it->path().lexically_relative(root).string()] = st;
    }
    return out;
}

// Every kind other than folder, link and file reads as "other", so two such entries of different
// types still compare as the same kind.
std::string kind_of(const struct stat& st)
{
    if (S_ISDIR(st.st_mode)) return "folder";
    if (S_ISLNK(st.st_mode)) return "link";
    if (S_ISREG(st.st_mode)) return "file";
    return "other";
}

// The differences of one entry present in both trees.
void compare_entry(const std::string& rel, const std::string& a, const struct stat& sa, const std::string& b,
                   const struct stat& sb, std::vector<std::string>& out)
{
    // Another kind ends the comparison of this entry: its mode, time and content are not looked
    // at.
    if (kind_of(sa) != kind_of(sb)) {
        out.push_back(rel + ": a " + kind_of(sb) + " where a " + kind_of(sa) + " belongs");
        return;
    }
    if (S_ISLNK(sa.st_mode)) {
        if (fs::read_symlink(a) != fs::read_symlink(b)) out.push_back(rel + ": link target " + fs::read_symlink(b).string());
        return;
    }
    // Folders and "other" entries are compared by kind alone; their modes and times never count.
    if (!S_ISREG(sa.st_mode)) return;
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the type bits.
    if ((sa.st_mode & 07777) != (sb.st_mode & 07777)) out.push_back(rel + ": permission bits differ");
    // Whole seconds only: st_mtime leaves out the nanoseconds, so times a fraction of a second
    // apart compare equal.
    if (sa.st_mtime != sb.st_mtime) out.push_back(rel + ": modification time differs");
    // A size difference short-circuits the ||, so only files of equal size are read and compared
    // byte for byte.
    if (sa.st_size != sb.st_size || read_file(a) != read_file(b)) out.push_back(rel + ": content differs");
}

} // namespace

sample_tool_run run_sample_tool(const std::vector<std::string>& args, const std::string& cwd)
{
    // exec makes python replace the shell, so the status pclose returns is the script's own.
    std::string command = "cd " + shell_quoted(cwd) + " && exec python3 " + shell_quoted(SKY_SAMPLE_DISC_TOOL);
    for (const std::string& a : args) command += " " + shell_quoted(a);
    sample_tool_run run;
    // 2>&1 sends standard error into the same pipe, so output holds both streams interleaved as
    // written.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) run.output.append(chunk, n);
    const int status = pclose(pipe);
    // A run ended by a signal, or a failed pclose, leaves status at -1.
    if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

sample_disc make_sample_disc(const std::string& out, int small_files, const std::string& large_kb)
{
    const sample_tool_run run =
        run_sample_tool({out, "--small-files", std::to_string(small_files), "--large-kb", large_kb});
    sample_disc s;
    // The script's own message goes to standard error, and the empty root is what tells the caller
    // the sample was not made.
    if (run.status != 0) {
        std::fputs(run.output.c_str(), stderr);
        return s;
    }
    const std::string base = out + "/";
    s.root = base + "disc/";
    s.fresh_expected = base + "fresh_expected/";
    s.update_product = base + "update_product/";
    s.update_expected = base + "update_expected/";
    s.set_name = "Skylume 10";
    s.modified_rel = "Resources/settings.txt";
    return s;
}

std::vector<std::string> tree_differences(const std::string& expected, const std::string& actual)
{
    std::vector<std::string> out;
    const auto want = list_tree(expected), have = list_tree(actual);
    // Expected entries come first, in path order, each either missing or compared; then the
    // extras, also in path order.
    for (const auto& [rel, st] : want) {
        auto it = have.find(rel);
        if (it == have.end()) out.push_back(rel + ": missing");
        else compare_entry(rel, expected + "/" + rel, st, actual + "/" + rel, it->second, out);
    }
    for (const auto& [rel, st] : have)
        if (!want.count(rel)) out.push_back(rel + ": not expected (" + kind_of(st) + ")");
    return out;
}

bool copy_tree(const std::string& from, const std::string& to)
{
    std::error_code ec;
    // copy_symlinks copies each link as a link, keeping its target text, instead of copying what
    // it names.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) return false;
    // fs::copy keeps modes but not times: put each file's time back.
    for (const auto& [rel, st] : list_tree(from)) {
        if (!S_ISREG(st.st_mode)) continue;
        const timespec times[2] = {st.st_atim, st.st_mtim};
        // With flags 0, both access and modification times are set; the first file that fails ends
        // the loop with false, and the files not yet reached keep their copy-time times.
        if (utimensat(AT_FDCWD, (to + "/" + rel).c_str(), times, 0) != 0) return false;
    }
    return true;
}
