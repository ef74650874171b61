// The list with type-ahead search: geometry, scroll and wheel, clicks and
// double clicks, arrows, type-ahead against a settable frame clock, focus.
#include "btn_fixture.h"

#include "foundation/xtim.h"
#include "ui/btn_list.h"

using namespace btn;

namespace {

// A list at x 10, centre line 180, default size: x 10..300, y 70..290, 21
// rows 10 apart (10 above the middle one, the top row at 280).
class list_test : public widgets {
protected:
    std::vector<std::string> names;
    std::vector<int> kinds;
    int scroll = 0, selection = 0, result = 0;
    std::string field;

    void SetUp() override
    {
        widgets::SetUp();
        BTN_reset_lists();
        xtim.elapsed_time = 10.0f;
        mnw.mouse_dbl = 0;
        mnw.wheel = 0;
    }
    void TearDown() override
    {
        BTN_reset_lists();
        widgets::TearDown();
    }
    void fill(int n)
    {
        names.clear();
        kinds.clear();
        for (int i = 0; i < n; ++i) {
            names.push_back("item" + std::to_string(i));
            kinds.push_back(i % 2 ? 1 : 0);
        }
    }
    void draw(std::string* text = nullptr)
    {
        result = BTN_list_and_search(0, 10, 180, 0, 0, &scroll, &selection, 0, static_cast<int>(names.size()) - 1,
                                     text, "File:", BTN_name_from_vector, &names, nullptr, nullptr,
                                     BTN_type_from_vector, &kinds);
    }
    void list_frame(mouse m = {}, int dbl = 0, int wheel = 0)
    {
        mnw.mouse_dbl = dbl;
        mnw.wheel = wheel;
        frame([&] { draw(); }, m);
    }
    std::vector<std::string> row_texts() const
    {
        std::vector<std::string> out;
        for (const draw_call& c : calls)
            if (c.kind == "string" && c.v[0] == 30) out.push_back(c.text);
        return out;
    }
};

} // namespace

TEST_F(list_test, DefaultSizeShowsTwentyOneRowsTenApartAroundTheScrollItem)
{
    fill(40);
    scroll = 20;
    selection = 20;
    list_frame();
    // 21 rows, the scroll item in the middle one at 180, each name 3 below its row's centre.
    std::vector<std::pair<std::string, float>> rows;
    for (const draw_call& c : of_kind("string"))
        if (c.v[0] == 30) rows.push_back({c.text, c.v[1]});
    ASSERT_EQ(rows.size(), 21u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].first, "item" + std::to_string(10 + i));
        EXPECT_FLOAT_EQ(rows[i].second, 277.0f - 10.0f * static_cast<float>(i));
    }
    // The selected row is darkened after its text: the middle row, 10 high.
    const auto fills = of_kind("fillrect");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_FLOAT_EQ(fills[0].v[0], 28);
    EXPECT_FLOAT_EQ(fills[0].v[1], 175);
    EXPECT_FLOAT_EQ(fills[0].v[2], 268);
    EXPECT_FLOAT_EQ(fills[0].v[3], 10);
}

// Each kind of the icon table draws its 12 x 12 cell of the atlas row 82..94
// centred on (X + 10, the row's centre); other kinds draw none.
TEST_F(list_test, KindIconsSitCentredOnTheirRows)
{
    struct row {
        int kind;
        float s0, s1; // 0, 0: no icon
    } rows[] = {{1, 34, 46},   {3, 48, 60},   {4, 62, 74},   {5, 90, 102}, {9, 104, 116},
                {10, 118, 130}, {11, 132, 144}, {7, 146, 158}, {0, 0, 0},    {2, 0, 0}};
    fill(40);
    scroll = 20;
    for (const row& r : rows) {
        SCOPED_TRACE(r.kind);
        kinds.assign(names.size(), r.kind);
        list_frame();
        std::vector<draw_call> icons;
        for (const draw_call& q : of_kind("quad"))
            if (std::abs(q.t0() - 82) < 0.01f && std::abs(q.t1() - 94) < 0.01f) icons.push_back(q);
        if (r.s0 == 0) {
            EXPECT_TRUE(icons.empty());
            continue;
        }
        ASSERT_EQ(icons.size(), 21u);
        for (std::size_t i = 0; i < icons.size(); ++i) {
            const float rowy = 280.0f - 10.0f * static_cast<float>(i);
            EXPECT_FLOAT_EQ(icons[i].x0(), 14);
            EXPECT_FLOAT_EQ(icons[i].x1(), 26);
            EXPECT_FLOAT_EQ(icons[i].y0(), rowy - 6);
            EXPECT_FLOAT_EQ(icons[i].y1(), rowy + 6);
            EXPECT_FLOAT_EQ(icons[i].s0(), r.s0);
            EXPECT_FLOAT_EQ(icons[i].s1(), r.s1);
        }
    }
}

// The height gives 2n + 1 rows with n = (int)(h x 0.05) - 1; below 20 none is
// drawn, yet a click inside the rectangle still moves the selection.
TEST_F(list_test, HeightGivesTheNumberOfRows)
{
    struct row {
        float h;
        std::size_t rows;
    } rows[] = {{0, 21}, {-5, 21}, {220, 21}, {100, 9}, {59, 3}, {20, 1}, {19, 0}};
    fill(40);
    for (const row& r : rows) {
        SCOPED_TRACE(r.h);
        scroll = 20;
        selection = 0;
        frame([&] {
            result = BTN_list_and_search(0, 10, 180, 0, r.h, &scroll, &selection, 0, 39, nullptr, "",
                                         BTN_name_from_vector, &names, nullptr, nullptr, nullptr, nullptr);
        }, press_at(100, 180));
        EXPECT_EQ(row_texts().size(), r.rows);
        EXPECT_EQ(selection, 20);
    }
}

// The scroll is clamped to first..last, not to where the rows are filled: at
// either end of the range half of the rows stay empty. With the scroll on the
// first item the top rows are empty and the first item sits in the middle
// row; every list of two or more items has its slider.
TEST_F(list_test, ScrollRunsOverTheWholeRangeLeavingHalfTheRowsEmptyAtTheEnds)
{
    struct row {
        int items, scroll_in, scroll_out;
        std::size_t rows;
        const char* middle; // the name on the middle row (text at y 177)
        const char* top;    // the name on the top row (y 277), "" when empty
        bool slider;
    } rows[] = {{40, 0, 0, 11, "item0", "", true},       {40, -7, 0, 11, "item0", "", true},
                {40, 20, 20, 21, "item20", "item10", true}, {40, 99, 39, 11, "item39", "item29", true},
                {5, 0, 0, 5, "item0", "", true},          {5, 4, 4, 5, "item4", "", true},
                {5, 99, 4, 5, "item4", "", true},         {1, 3, 0, 1, "item0", "", false}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.items << " items, scroll " << r.scroll_in);
        fill(r.items);
        scroll = r.scroll_in;
        list_frame();
        EXPECT_EQ(scroll, r.scroll_out);
        EXPECT_EQ(row_texts().size(), r.rows);
        std::string middle, top;
        bool slider = false;
        for (const draw_call& c : calls) {
            if (c.kind == "string" && c.v[0] == 30 && c.v[1] == 177) middle = c.text;
            if (c.kind == "string" && c.v[0] == 30 && c.v[1] == 277) top = c.text;
            slider |= c.kind == "quad" && c.x0() > 304; // centred 16 right of the list's edge, 18 wide
        }
        EXPECT_EQ(middle, r.middle);
        EXPECT_EQ(top, r.top);
        EXPECT_EQ(slider, r.slider);
    }
}

TEST_F(list_test, WheelScrollsOnlyOverTheListAndIsUsedUp)
{
    fill(50);
    scroll = 25;
    list_frame(over(100, 180), 0, 3); // three steps up: towards the first item
    EXPECT_EQ(scroll, 22);
    EXPECT_EQ(mnw.wheel, 0);
    list_frame(over(400, 180), 0, -2); // beside the list
    EXPECT_EQ(scroll, 22);
    EXPECT_EQ(mnw.wheel, -2);
}

// A press finds its row in 10-unit steps from the middle one, half a step
// rounded away from it; a press on the empty rows past either end of the
// range selects the first or the last item.
TEST_F(list_test, ClickSelectsTheRowUnderTheMouseAndEmptyRowsClampToTheEnds)
{
    struct row {
        int items, scroll;
        float y;
        int selected;
    } rows[] = {{30, 15, 180, 15},  {30, 15, 190, 14},   {30, 15, 171, 16}, {30, 15, 184.9f, 15},
                {30, 15, 185, 14},  {30, 15, 175.1f, 15}, {30, 15, 175, 16}, {30, 15, 284, 5},
                {30, 15, 76, 25},   {40, 0, 250, 0},     {40, 0, 181, 0},   {40, 0, 174, 1},
                {40, 39, 100, 39},  {3, 0, 280, 0},      {3, 0, 100, 2}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.items << " items, scroll " << r.scroll << ", y " << r.y);
        fill(r.items);
        scroll = r.scroll;
        selection = r.items / 2;
        list_frame(press_at(100, r.y));
        EXPECT_EQ(selection, r.selected);
        EXPECT_EQ(scroll, r.scroll);
        EXPECT_EQ(result, 0);
    }
}

TEST_F(list_test, DoubleClickReportsTheRowOfTheSecondPress)
{
    fill(30);
    scroll = 15;
    list_frame(press_at(100, 200));
    EXPECT_EQ(result, 0);
    list_frame(press_at(100, 170), 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(selection, 16);
    list_frame(press_at(400, 170), 1); // outside the list
    EXPECT_EQ(result, 0);
}

TEST_F(list_test, ArrowsMoveTheSelectionAndScrollFollowsAtTheEdges)
{
    fill(40);
    scroll = 20;
    selection = 29;
    list_frame(press_at(100, 80)); // focus; the press selects item 30 on the bottom row
    EXPECT_EQ(selection, 30);
    type(0, SKYD_VK_DOWN);
    list_frame();
    EXPECT_EQ(selection, 31);
    EXPECT_EQ(scroll, 21);
    for (int i = 0; i < 22; ++i) type(0, SKYD_VK_UP);
    list_frame();
    EXPECT_EQ(selection, 9);
    EXPECT_EQ(scroll, 19);
    type(0, SKYD_VK_NEXT); // page keys move nothing
    list_frame();
    EXPECT_EQ(selection, 9);
}

TEST_F(list_test, TypeAheadFindsNamesByTheirFirstLettersWithinOneSecond)
{
    names = {"Alpha", "apple", "Abacus", "Bravo", "banana", "Charlie"};
    kinds.assign(names.size(), 0);
    list_frame(press_at(100, 180)); // focus
    type('a');
    list_frame();
    EXPECT_EQ(selection, 0);
    xtim.elapsed_time += 0.5f;
    type('B'); // "aB": any case
    list_frame();
    EXPECT_EQ(selection, 2);
    xtim.elapsed_time += 1.0f; // exactly one second: the buffer stays
    type('x');
    list_frame();
    EXPECT_EQ(selection, 2); // "abx" matches nothing, the selection stays
    xtim.elapsed_time += 1.01f; // a pause of more than a second starts afresh
    type('c');
    list_frame();
    EXPECT_EQ(selection, 5);
}

TEST_F(list_test, FailedLettersStayInTheBufferUntilAPause)
{
    names = {"zulu", "bravo"};
    kinds.assign(2, 0);
    list_frame(press_at(100, 180)); // zulu, on the middle row
    type('q');
    list_frame();
    xtim.elapsed_time += 0.3f;
    type('b'); // "qb": still no match
    list_frame();
    EXPECT_EQ(selection, 0);
    xtim.elapsed_time += 1.5f;
    type('b');
    list_frame();
    EXPECT_EQ(selection, 1);
}

TEST_F(list_test, TypeAheadScrollsAMatchIntoView)
{
    fill(100);
    names[80] = "target";
    scroll = 10;
    list_frame(press_at(100, 180));
    type('t');
    list_frame();
    EXPECT_EQ(selection, 80);
    EXPECT_EQ(scroll, 70); // on the bottom row
}

TEST_F(list_test, ClickingAnotherListEmptiesTheTypeAhead)
{
    names = {"ab", "ba"};
    kinds.assign(2, 0);
    int other_scroll = 0, other_sel = 0;
    auto both = [&] {
        draw();
        BTN_list_and_search(1, 400, 180, 0, 0, &other_scroll, &other_sel, 0, 1, nullptr, "", BTN_name_from_vector,
                            &names, nullptr, nullptr, nullptr, nullptr);
    };
    frame(both, press_at(100, 180));
    type('a');
    frame(both);
    frame(both, press_at(500, 180)); // the other list takes focus
    frame(both, press_at(100, 180)); // and back: the buffer starts empty
    type('b');
    frame(both);
    EXPECT_EQ(selection, 1); // "b", not "ab"
}

TEST_F(list_test, FocusMarkOutlinesTheListOnlyWhileFocused)
{
    fill(3);
    list_frame();
    EXPECT_TRUE(of_kind("line").empty());
    list_frame(press_at(100, 180));
    const auto lines = of_kind("line");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_FLOAT_EQ(lines[0].v[0], 10);
    EXPECT_FLOAT_EQ(lines[0].v[1], 70);
    EXPECT_FLOAT_EQ(lines[1].v[2], 300);
    EXPECT_FLOAT_EQ(lines[1].v[3], 290);
}

TEST_F(list_test, EmptyRangeDrawsOnlyTheFieldAndLeavesTheValuesAlone)
{
    names.clear();
    scroll = 7;
    selection = -3;
    frame([&] { draw(&field); }, press_at(100, 180));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(scroll, 7);
    EXPECT_EQ(selection, -3);
    EXPECT_TRUE(row_texts().empty());
    bool label = false;
    for (const draw_call& c : of_kind("string")) label |= c.text == "File:";
    EXPECT_TRUE(label);

    // The arrows still move the selection, and the scroll follows it, unclamped.
    list_frame(press_at(100, 180)); // focus
    type(0, SKYD_VK_UP);
    list_frame();
    EXPECT_EQ(selection, -4);
    EXPECT_EQ(scroll, 6); // -4 is above the top row (7 - 10): it becomes the top row
    type(0, SKYD_VK_DOWN);
    type(0, SKYD_VK_DOWN);
    list_frame();
    EXPECT_EQ(selection, -2);
    EXPECT_EQ(scroll, 6);
    EXPECT_EQ(result, 0);
}

TEST_F(list_test, SingleItemHasNoSliderAndCanBeDoubleClicked)
{
    fill(1);
    list_frame(press_at(100, 180), 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(selection, 0);
    for (const draw_call& q : of_kind("quad")) EXPECT_LE(q.x0(), 304); // no slider right of the list
}
