// The sample-disc script, which every test of a sample disc stands on, writes
// only where it may: into a missing or empty folder, or over an earlier sample
// that the folder holds and nothing else. Any other folder is refused with one
// line and left as it was; a link is never followed; the folder named is never
// itself removed, so that "." works. Samples are tiny: only paths matter here.
#include "support/sample_disc.h"
#include "support/testkit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> sized(const std::string& out, int small_files, const std::string& large_kb = "1,2")
{
    return {out, "--small-files", std::to_string(small_files), "--large-kb", large_kb};
}

// A folder for one case, with a file outside it that a planted link can name.
struct workplace {
    temp_dir tmp;
    const std::string root = fs::canonical(tmp.path()).string();
    const std::string folder = root + "/out";
    const std::string outside = root + "/outside";
    const std::string kept = outside + "/keep.txt";

    workplace()
    {
        fs::create_directory(outside);
        write_file(kept, "keep\n");
    }
    void earlier_sample(int small_files) const
    {
        const sample_tool_run run = run_sample_tool(sized(folder, small_files));
        ASSERT_EQ(run.status, 0) << run.output;
    }
    void link_in_place_of(const std::string& rel, const std::string& target) const
    {
        fs::remove_all(folder + "/" + rel);
        fs::create_symlink(target, folder + "/" + rel);
    }
    // Runs the script on the folder, named by its path or, when in_folder, as "." from inside it.
    sample_tool_run run(bool in_folder, int small_files) const
    {
        return in_folder ? run_sample_tool(sized(".", small_files), folder)
                         : run_sample_tool(sized(folder, small_files));
    }
};

int lines_in(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

mode_t permission_bits(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(SampleTool, RefusesAFolderHoldingWhatItDidNotMakeAndTouchesNothing)
{
    struct refusal {
        const char* what;
        std::function<void(const workplace&)> plant;
        bool in_folder;         // the script runs inside the folder, on "."
        const char* in_the_way; // the entry the refusal names
    };
    const auto users_file = [](const workplace& w) {
        fs::create_directory(w.folder);
        write_file(w.folder + "/notes.txt", "my notes\n");
    };
    const refusal cases[] = {
        {"a file of the user's", users_file, false, "notes.txt"},
        {"the current folder, holding a file of the user's", users_file, true, "notes.txt"},
        {"a sample.txt of the user's, which records no sample",
         [](const workplace& w) {
             fs::create_directory(w.folder);
             write_file(w.folder + "/sample.txt", "my notes\n");
         },
         false, "sample.txt"},
        {"a file of the user's inside an earlier sample",
         [](const workplace& w) {
             w.earlier_sample(3);
             write_file(w.folder + "/disc/mine.txt", "mine\n");
         },
         false, "disc/mine.txt"},
        {"a link to a folder outside, planted in an earlier sample",
         [](const workplace& w) {
             w.earlier_sample(3);
             fs::create_directory_symlink(w.outside, w.folder + "/fresh_expected/Resources/planted");
         },
         false, "fresh_expected/Resources/planted"},
        {"a link to a folder outside, in place of an earlier sample's folder",
         [](const workplace& w) {
             w.earlier_sample(3);
             w.link_in_place_of("update_product/Output/logbooks", w.outside);
         },
         false, "update_product/Output/logbooks"},
        {"a link to a file outside, in place of an earlier sample's file",
         [](const workplace& w) {
             w.earlier_sample(3);
             w.link_in_place_of("disc/dvd_version.txt", w.kept);
         },
         false, "disc/dvd_version.txt"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        const workplace w;
        c.plant(w);
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(copy_tree(w.folder, w.root + "/before"));

        const sample_tool_run run = w.run(c.in_folder, 5);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(lines_in(run.output), 1) << run.output;
        EXPECT_NE(run.output.find(w.folder + ":"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.in_the_way), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Traceback"), std::string::npos) << run.output;

        const std::vector<std::string> changes = tree_differences(w.root + "/before", w.folder);
        EXPECT_TRUE(changes.empty()) << changes.size() << " changes, the first: " << changes.front();
        EXPECT_EQ(read_file(w.kept), "keep\n");
    }
}

TEST(SampleTool, FillsAnEmptyFolderOrReplacesOnlyItsOwnSampleAndKeepsTheFolder)
{
    struct filling {
        const char* what;
        std::function<void(const workplace&)> before;
        bool in_folder;
    };
    const auto empty = [](const workplace& w) { fs::create_directory(w.folder); };
    const filling cases[] = {
        {"an empty folder", empty, false},
        {"the current folder, empty", empty, true},
        {"an earlier sample of another size, the folder made by it",
         [](const workplace& w) { w.earlier_sample(3); }, false},
        {"the current folder, holding an earlier sample", [](const workplace& w) { w.earlier_sample(3); }, true},
        {"an earlier sample whose link now names a folder outside",
         [](const workplace& w) {
             w.earlier_sample(3);
             w.link_in_place_of("fresh_expected/Manual.txt", w.outside);
         },
         false},
        {"a sample cut short before its sample.txt, as the run about to be made",
         [](const workplace& w) {
             w.earlier_sample(5);
             fs::remove(w.folder + "/sample.txt");
             fs::remove_all(w.folder + "/update_expected");
         },
         false},
    };
    for (const filling& c : cases) {
        SCOPED_TRACE(c.what);
        const workplace w;
        c.before(w);
        if (testing::Test::HasFatalFailure()) return;
        fs::permissions(w.folder, fs::perms(0750)); // the user's own: to be kept as it is

        const sample_tool_run run = w.run(c.in_folder, 5);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(permission_bits(w.folder), 0750u) << "the folder itself was made anew";
        EXPECT_EQ(read_file(w.kept), "keep\n");

        // Exactly the tree of the same sample made where nothing was; only the
        // times of the files written without a date of their own differ.
        const std::string reference = w.root + "/reference";
        ASSERT_EQ(run_sample_tool(sized(reference, 5)).status, 0);
        std::vector<std::string> differences = tree_differences(reference, w.folder);
        differences.erase(std::remove_if(differences.begin(), differences.end(),
                                         [](const std::string& d) {
                                             return d.find(": modification time differs") != std::string::npos;
                                         }),
                          differences.end());
        EXPECT_TRUE(differences.empty()) << differences.size() << " differences, the first: " << differences.front();
    }
}

TEST(SampleTool, RejectsABadArgumentWithoutATracebackAndWritesNothing)
{
    struct bad_argument {
        const char* what;
        std::vector<std::string> args; // "OUT" stands for the folder, "FILE" for a file of the user's
        int status;                    // 2: argparse's usage error; 1: a refusal or a write that failed
    };
    const bad_argument cases[] = {
        {"a large size that is no number", {"OUT", "--large-kb", "1,abc"}, 2},
        {"a negative large size", {"OUT", "--large-kb", "-5"}, 2},
        {"a negative count of small files", {"OUT", "--small-files", "-1"}, 2},
        {"a file where the folder should be", {"FILE"}, 1},
        {"a folder below a file", {"FILE/sub"}, 1},
    };
    for (const bad_argument& c : cases) {
        SCOPED_TRACE(c.what);
        const workplace w;
        const std::string file = w.root + "/notes.txt";
        write_file(file, "my notes\n");
        std::vector<std::string> args;
        for (const std::string& a : c.args)
            args.push_back(a == "OUT" ? w.folder : a.rfind("FILE", 0) == 0 ? file + a.substr(4) : a);

        const sample_tool_run run = run_sample_tool(args);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_EQ(run.output.find("Traceback"), std::string::npos) << run.output;
        if (c.status == 1) {
            EXPECT_EQ(lines_in(run.output), 1) << run.output;
            EXPECT_NE(run.output.find(args[0] + ":"), std::string::npos) << run.output;
        }
        EXPECT_FALSE(fs::exists(w.folder));
        EXPECT_EQ(read_file(file), "my notes\n");
    }
}

} // namespace
