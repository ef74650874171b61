// menu_files_test.cpp - menus read from small menu files: paths per language,
// header checks, blocks and items, line rules, number fields, Korean glyph codes.
#include "foundation/hl_types.h"
#include "shell/menus.h"
#include "support/testkit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

namespace {

using namespace std::string_literals;

// Every menu file here begins with this header; WrongVersionOrHeaderEndsTheProgram shows that
// version 2, another first letter or an empty file is refused.
const std::string header = "A\n1 version\n";

// Each test gets a fresh temporary folder, reset globals, a 768-pixel-high screen and an empty
// menu model, so no file or menu carries over between tests.
class MenuFiles : public ::testing::Test {
protected:
    alert_recorder alerts;
    temp_dir dir;
    void SetUp() override
    {
        HL_reset_globals();
        mnw.y_res_now = 768;
        // menu_file writes under this same folder, and the expected alerts show paths starting at
        // Resources/, so the relative "Resources/" that read_fatal passes is read from here.
        app_path = dir.path() + "/";
        menu.clear();
        MACIBM_menu_bar_forget();
        MACIBM_clear_menus(1);
    }
    void TearDown() override
    {
        // The menu model is cleared again on the way out as well as on the way in.
        menu.clear();
        HL_reset_globals();
    }
    // Writes the menu file of the current language under Resources/.
    void menu_file(const std::string& body)
    {
        // The folder depends on the language at write time, so a test must set mnw.lang before
        // calling menu_file; languages 9 and -1 give an empty folder, putting main.txt straight
        // under Resources/.
        const std::string folder = dir.path() + "/Resources/" + MACIBM_menu_folder(mnw.lang);
        std::filesystem::create_directories(folder);
        write_file(folder + "main.txt", body);
    }
    // Returns a fatal alert's three lines joined by "|", or an empty string when reading ends
    // normally, so expected alerts with empty second and third lines still end in "||".
    std::string read_fatal()
    {
        try {
            MACIBM_read_menus("Resources/", "main.txt");
        } catch (const fatal_alert& f) {
            return f.lines.l1 + "|" + f.lines.l2 + "|" + f.lines.l3;
        }
        return "";
    }
};

TEST_F(MenuFiles, FolderFollowsTheLanguage)
{
    struct row { int lang; const char* folder; } rows[] = {
        {0, "menus/english/"}, {2, "menus/german/"}, {5, "menus/portugese/"}, {6, "menus/korean/"}, {9, ""}, {-1, ""},
    };
    for (const row& r : rows) EXPECT_EQ(MACIBM_menu_folder(r.lang), r.folder) << r.lang;
    mnw.lang = 2;
    // For German the missing file's path includes menus/german/; for language 9 it does not.
    EXPECT_EQ(read_fatal(), "Cannot open file!|Resources/menus/german/main.txt|Trash this copy and re-install Skylume.");
    mnw.lang = 9;
    EXPECT_EQ(read_fatal(), "Cannot open file!|Resources/main.txt|Trash this copy and re-install Skylume.");
}

TEST_F(MenuFiles, WrongVersionOrHeaderEndsTheProgram)
{
    // Only the first 17 characters are compared, so the rest of the alert is not pinned here.
    for (const char* body : {"A\n2 version\n0 File\n-\n", "X\n1 version\n", ""}) {
        SCOPED_TRACE(body);
        menu_file(body);
        EXPECT_EQ(read_fatal().substr(0, 17), "Cannot open file!");
    }
}

TEST_F(MenuFiles, HeaderOnlyBuildsNothing)
{
    // A menu made before reading survives a file with nothing after the header, and no new menu
    // appears.
    MACIBM_create_menu(0, 0, "Kept");
    menu_file(header);
    EXPECT_EQ(read_fatal(), "");
    EXPECT_EQ(menu[0].title, "Kept");
    EXPECT_TRUE(menu[1].title.empty());
}

TEST_F(MenuFiles, BlocksBecomeMenusAndSubmenus)
{
    menu_file(header + "0 File\n1 Open\n2 Quit\n-\n\n   \t\n  1 Recent\n\t7 First\n-\n");
    EXPECT_EQ(read_fatal(), "");
    EXPECT_EQ(menu[0].title, "File");
    EXPECT_EQ(menu[0].parent, -1);
    ASSERT_EQ(menu[0].items.size(), 2u);
    EXPECT_EQ(menu[0].items[0].text, "Open");
    EXPECT_EQ(menu[0].items[0].command, 1);
    EXPECT_EQ(menu[0].items[1].text, "Quit");
    EXPECT_EQ(menu[0].items[1].command, 2);
    EXPECT_EQ(menu[1].title, "Recent");
    EXPECT_EQ(menu[1].parent, 0);
    // The block line "1 Recent" hangs a submenu on item index 1 of menu 0 (Quit), so the two share
    // b, while a block line "0" makes a top menu with parent -1.
    EXPECT_EQ(menu[1].b, menu[0].items[1].b);
    ASSERT_EQ(menu[1].items.size(), 1u);
    EXPECT_EQ(menu[1].items[0].command, 7);
}

TEST_F(MenuFiles, LineRules)
{
    // "- " is no end line but an item whose number field "-" is no number;
    // "12" alone has an empty text; CR LF and NUL end lines; trailing blanks
    // belong to the text; a tab does not end the number field.
    menu_file(header + "0 Tools\r\n- \r\n12\r\n5   Spaced out  \0 3\tx rest\n-\n0 Next\n"s);
    // The s suffix on the body keeps the embedded NUL and everything after it; a plain literal
    // would stop at the NUL and drop the last item and the Next block.
    EXPECT_EQ(read_fatal(), "");
    const std::vector<item_struct>& items = menu[0].items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].command, -1);
    EXPECT_EQ(items[0].text, "");
    EXPECT_EQ(items[1].command, 12);
    EXPECT_EQ(items[1].text, "");
    EXPECT_EQ(items[2].command, 5);
    // All blanks between the number and the text are skipped, while the two trailing blanks stay.
    EXPECT_EQ(items[2].text, "Spaced out  ");
    EXPECT_EQ(items[3].command, -1) << "a tab inside the number field makes it no number";
    // In "3\tx rest" the field runs to the first blank, tab included, so "3\tx" is the field and
    // "rest" the text.
    EXPECT_EQ(items[3].text, "rest");
    EXPECT_EQ(menu[1].title, "Next") << "a file may end inside a block";
}

// A number field is a signed number of one to nine digits; anything else is
// no number and reads as -1: an item's command, or a menu's item code.
TEST_F(MenuFiles, NumberFieldThatIsNoNumberGivesMinusOne)
{
    // Nine digits, with or without one leading sign, are read, so 999999999 and 007 pass; ten
    // digits fail even when leading zeros keep the value at 5, as do a second sign or a sign after
    // a digit.
    const struct {
        std::string field;
        int command;
    } items[] = {
        {"+42", 42},       {"-7", -7},          {"007", 7},          {"999999999", 999999999},
        {"x9", -1},        {"-", -1},           {"+", -1},           {"--5", -1},
        {"1-2", -1},       {"12+", -1},         {"8.0", -1},         {"1000000000", -1},
        {"0000000005", -1}, {std::string(500, '1'), -1},
    };
    std::string body = header + "0 M\n";
    // Each field gets the text " t", so every line becomes one item of menu M.
    for (const auto& r : items) body += r.field + " t\n";
    menu_file(body + "-\n");
    EXPECT_EQ(read_fatal(), "");
    // The counts match: no field, however odd or long, drops or splits an item.
    ASSERT_EQ(menu[0].items.size(), std::size(items));
    for (std::size_t i = 0; i < std::size(items); ++i) {
        // The trace is cut to 12 characters so the 500-digit case stays readable.
        SCOPED_TRACE(items[i].field.substr(0, 12));
        EXPECT_EQ(menu[0].items[i].command, items[i].command);
    }
}

TEST_F(MenuFiles, MenuLineCodeThatIsNoNumberNamesNoItem)
{
    // Item code -1 is no item of any menu: the model refuses it.
    const struct {
        const char* field;
        std::string fatal;
    } menus[] = {
        {"1", ""}, // item 1 of menu 0: a submenu
        {"zz", "Parent item out of range in create_menu!||"},
        {"+", "Parent item out of range in create_menu!||"},
        {"1-1", "Parent item out of range in create_menu!||"},
    };
    for (const auto& r : menus) {
        SCOPED_TRACE(r.field);
        menu_file(header + "0 File\n1 Open\n2 Quit\n-\n" + r.field + " Sub\n-\n");
        // A field that is no number reads as -1, which create_menu refuses with a fatal alert
        // whose second and third lines are empty.
        EXPECT_EQ(read_fatal(), r.fatal);
    }
    menu_file(header + "0 File\n1 Open\n-\n5 Sub\n-\n"); // a number, but no such item
    EXPECT_EQ(read_fatal(), "Parent item out of range in create_menu!||");
}

TEST_F(MenuFiles, OverlongItemTextEndsTheProgram)
{
    // Forty characters are too many for an item text, and append_menu ends the program.
    menu_file(header + "0 File\n1 " + std::string(40, 'x') + "\n-\n");
    EXPECT_EQ(read_fatal(), "Menu name too long in append_menu!||");
}

TEST_F(MenuFiles, GlyphCodes)
{
    struct row { std::string in, out; } rows[] = {
        {"5 300", std::string("\x01\x06\x03\x2F", 4)},
        {"1234", std::string("\x01\x7C\x01\x05", 4)},
        {"12 -3", std::string("\x01\x0D", 2)},
        {"-", "-"},
        {"=note 5", "=note 5"},
        {"", ""},
        {"  0 ", std::string("\x01\x01", 2)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.in);
        std::string text = r.in;
        // The conversion rewrites the string in place; a dash, text starting with '=', and the
        // empty string come back unchanged.
        char_string_to_int_string(&text);
        EXPECT_EQ(text, r.out);
    }
}

TEST_F(MenuFiles, KoreanFilesAreConvertedAndMarked)
{
    // Language 6 reads from menus/korean/ and runs titles and item texts through the same
    // conversion as GlyphCodes, so the expected bytes repeat that table.
    mnw.lang = 6;
    menu_file(header + "0 5 300\n3 1234\n4 -\n-\n");
    EXPECT_EQ(read_fatal(), "");
    EXPECT_EQ(menu[0].title, std::string("\x01\x06\x03\x2F", 4));
    ASSERT_EQ(menu[0].items.size(), 2u);
    EXPECT_EQ(menu[0].items[0].text, std::string("\x01\x7C\x01\x05", 4));
    // A converted item is flagged korean, while the "-" item keeps its text as it is.
    EXPECT_TRUE(menu[0].items[0].korean);
    EXPECT_EQ(menu[0].items[1].text, "-");
    EXPECT_FLOAT_EQ(menu[0].r - menu[0].l, 30 + 8 * 4);
}

} // namespace
