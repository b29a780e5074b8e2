// Popup menus: the page stack, item navigation and element drawing.
#include "game/modes/popup_menu.h"

#include <cstring>

#include "devices/controls.h"
#include "devices/trackball.h"
#include "foundation/debug.h"
#include "foundation/lib_string.h"
#include "game/play/game_state.h"

// Keeps a stack of menu pages and shows only the top one, turning trackball and button presses
// into item moves and callbacks. A push, pop or rebuild makes the top entry's builder fill the
// single mPage again, while the entry itself holds the selection, so a page that is uncovered gets
// its cursor back. The elements are one static array shared by every stack, which each page
// reloads as it is built. A tick goes through popup_menu_process, which may replace the page in
// the middle of the call, and then popup_menu_draw. The first push takes the trackball from the
// game; back and close return it.
enum { POPUP_NUM_ELEMENTS = POPUP_EL_ITEMS + POPUP_ITEM_ELEMENTS };
static UiElement sPageElements[POPUP_NUM_ELEMENTS];

UiElement* popup_menu_element(int index)
{
    // A bad index yields element 0, the fade, so the caller still gets a usable pointer.
    ASSERT_OR_RETURN(index >= 0 && index < POPUP_NUM_ELEMENTS, &sPageElements[0]);
    return &sPageElements[index];
}

void popup_menu_init(PopupStack* p_stack)
{
    ASSERT_OR_RETURN(p_stack != NULL);
    memset(p_stack, 0, sizeof *p_stack);
}

bool popup_menu_is_open(const PopupStack* p_stack) { return p_stack != NULL && p_stack->mNumPages > 0; }

// Points into mEntries rather than at a copy, so writes to mSelected through it persist. After a
// push or pop the pointer no longer names the top page.
static PopupStackEntry* popup_menu_top(PopupStack* p_stack)
{
    return p_stack->mNumPages > 0 ? &p_stack->mEntries[p_stack->mNumPages - 1] : NULL;
}

// Places the arrow by the item's number, not by its element: item 2 puts it two steps from the
// base. Items without an element can therefore still be pointed at.
static void popup_menu_move_arrow(PopupStack* p_stack, int item)
{
    const PopupPage* p_page = &p_stack->mPage;
    ui_element_set_position(&sPageElements[POPUP_EL_ARROW], p_page->mArrowBaseX + p_page->mArrowStepX * (float)item,
                            p_page->mArrowBaseY + p_page->mArrowStepY * (float)item);
}

static void popup_menu_build_top(PopupStack* p_stack)
{
    PopupStackEntry* p_top = popup_menu_top(p_stack);
    // Builders rely on this clearing: items are appended from mNumItems, and hooks a builder does
    // not set must be null.
    memset(&p_stack->mPage, 0, sizeof p_stack->mPage);
    if (p_top == NULL || p_top->mpBuilder == NULL) {
        return;
    }
    p_top->mpBuilder(p_stack, &p_stack->mPage, p_top->mUserData);
    PopupPage* p_page = &p_stack->mPage;
    // A rebuilt page may have fewer items than before. With item 4 selected and three items built,
    // the selection becomes 2; an empty page gives 0.
    if (p_top->mSelected >= p_page->mNumItems) {
        p_top->mSelected = p_page->mNumItems > 0 ? p_page->mNumItems - 1 : 0;
    }
    // Making both equal keeps the next popup_menu_process from taking the build for a cursor move
    // and animating it.
    p_top->mPrevious = p_top->mSelected;
    if (p_page->mNumItems > 0) {
        if (p_top->mSelected < POPUP_ITEM_ELEMENTS) {
            ui_element_set_state(&sPageElements[POPUP_EL_ITEMS + p_top->mSelected], UI_STATE_ENTERING, true);
        }
        popup_menu_move_arrow(p_stack, p_top->mSelected);
    }
}

// Only mPage is cleared and refilled. The entry keeps mSelected, so the cursor stays on its item
// as long as that item still exists.
void popup_menu_rebuild(PopupStack* p_stack)
{
    ASSERT_OR_RETURN(p_stack != NULL);
    popup_menu_build_top(p_stack);
}

void popup_menu_push(PopupStack* p_stack, PopupBuilder p_builder, intptr_t user_data)
{
    ASSERT_OR_RETURN(p_stack != NULL);
    ASSERT_OR_RETURN(p_builder != NULL);
    if (p_stack->mNumPages >= POPUP_STACK_MAX) {
        return;
    }
    // Done only for the first page. A nested push would otherwise overwrite the saved position
    // with wherever the trackball was moved while in the menu.
    if (p_stack->mNumPages == 0) {
        trackball_get_position(&p_stack->mSavedTrackballX, &p_stack->mSavedTrackballY);
        g_game_has_trackball = 0;
    }
    // The count goes up before the build because popup_menu_build_top works on whatever entry is
    // then on top. Clearing the entry wipes the selection left by an earlier page in the same
    // slot.
    PopupStackEntry* p_entry = &p_stack->mEntries[p_stack->mNumPages++];
    memset(p_entry, 0, sizeof *p_entry);
    p_entry->mpBuilder = p_builder;
    p_entry->mUserData = user_data;
    popup_menu_build_top(p_stack);
}

// Uncovers the page below but does not hand the trackball back, even when the last page goes;
// popup_menu_back adds that step.
void popup_menu_pop(PopupStack* p_stack)
{
    ASSERT_OR_RETURN(p_stack != NULL);
    if (p_stack->mNumPages <= 0) {
        debug_warning(__FILE__, __LINE__, "popup_menu_pop: nothing to pop");
        return;
    }
    p_stack->mNumPages--;
    memset(&p_stack->mPage, 0, sizeof p_stack->mPage);
    if (p_stack->mNumPages > 0) {
        popup_menu_build_top(p_stack);
    }
}

// The trackball as it was when the first page opened, and the game's again.
static void popup_menu_give_back_trackball(PopupStack* p_stack)
{
    // The saved position is written after the reset and the history clearing, so that it is the
    // last word on where the trackball stands.
    trackball_reset();
    trackball_history_clear();
    trackball_set_position(p_stack->mSavedTrackballX, p_stack->mSavedTrackballY);
    g_game_has_trackball = 1;
}

void popup_menu_back(PopupStack* p_stack)
{
    ASSERT_OR_RETURN(p_stack != NULL);
    popup_menu_pop(p_stack);
    if (p_stack->mNumPages == 0) {
        popup_menu_give_back_trackball(p_stack);
    }
}

void popup_menu_back_action(PopupStack* p_stack, intptr_t user_data)
{
    (void)user_data;
    popup_menu_back(p_stack);
}

void popup_menu_close(PopupStack* p_stack)
{
    ASSERT_OR_RETURN(p_stack != NULL);
    // A second close must not run the hand-back again, as that would move the trackball to an old
    // saved position during play.
    if (p_stack->mNumPages == 0) {
        return;
    }
    popup_menu_give_back_trackball(p_stack);
    p_stack->mNumPages = 0;
    memset(&p_stack->mPage, 0, sizeof p_stack->mPage);
}

void popup_menu_close_action(PopupStack* p_stack, intptr_t user_data)
{
    (void)user_data;
    popup_menu_close(p_stack);
}

int popup_menu_selected(const PopupStack* p_stack)
{
    if (!popup_menu_is_open(p_stack)) {
        return -1;
    }
    return p_stack->mEntries[p_stack->mNumPages - 1].mSelected;
}

PopupBuilder popup_menu_top_builder(const PopupStack* p_stack)
{
    if (!popup_menu_is_open(p_stack)) {
        return NULL;
    }
    return p_stack->mEntries[p_stack->mNumPages - 1].mpBuilder;
}

// Items past the sixth have no element, and elements past the item count do not belong to this
// page, so the loop stops at whichever limit comes first.
static void popup_menu_update_elements(const PopupPage* p_page)
{
    for (int ii = 0; ii < POPUP_EL_ITEMS; ii++) {
        ui_element_update(&sPageElements[ii]);
    }
    for (int ii = 0; ii < p_page->mNumItems && ii < POPUP_ITEM_ELEMENTS; ii++) {
        ui_element_update(&sPageElements[POPUP_EL_ITEMS + ii]);
    }
}

bool popup_menu_process(PopupStack* p_stack, float dt)
{
    ASSERT_OR_RETURN(p_stack != NULL, false);
    if (p_stack->mNumPages == 0) {
        return false;
    }
    // Remembered because an action can change the stack, after which p_top may name an entry that
    // is no longer on top. A different depth ends the tick before p_top is used again.
    const int depth = p_stack->mNumPages;
    PopupStackEntry* p_top = popup_menu_top(p_stack);
    PopupPage* p_page = &p_stack->mPage;
    // A page with its own input step gets the whole tick: neither the item navigation nor the
    // element updates below run for it.
    if (p_page->mpInputStep != NULL) {
        p_page->mpInputStep(p_stack, dt);
        return popup_menu_is_open(p_stack);
    }
    // One press is handled per tick, with up tested first. The selection stops at both ends
    // instead of wrapping; on an empty page the limit is -1, so down leaves it at 0.
    if (controls_pressed(TRACKBALL_UP)) {
        if (p_top->mSelected > 0) p_top->mSelected--;
    } else if (controls_pressed(TRACKBALL_DOWN)) {
        if (p_top->mSelected < p_page->mNumItems - 1) p_top->mSelected++;
    } else if (controls_pressed(BUTTON_SELECT)) {
        if (p_top->mSelected >= 0 && p_top->mSelected < p_page->mNumItems) {
            const PopupItem* p_item = &p_page->mItems[p_top->mSelected];
            if (p_item->mpAction != NULL) {
                // p_item lies inside mPage, which the action may clear or rebuild. Its user data
                // is passed by value, and p_item must not be read after the call.
                p_item->mpAction(p_stack, p_item->mUserData);
            }
        }
    } else if (controls_pressed(BUTTON_MENU)) {
        if (p_page->mpMenuAction != NULL) {
            p_page->mpMenuAction(p_stack, 0);
        }
    }
    // An action may have closed, pushed or popped pages.
    if (p_stack->mNumPages != depth || p_stack->mNumPages == 0) {
        return popup_menu_is_open(p_stack);
    }
    // Going from item 5 to item 6 sends element 5 into its leaving state and starts no other, as
    // only items 0 to 5 have one; the arrow moves all the same. An action that rebuilt the page
    // has already made the two equal, so nothing happens here.
    if (p_top->mSelected != p_top->mPrevious) {
        if (p_top->mPrevious >= 0 && p_top->mPrevious < POPUP_ITEM_ELEMENTS) {
            ui_element_set_state(&sPageElements[POPUP_EL_ITEMS + p_top->mPrevious], UI_STATE_LEAVING, false);
        }
        if (p_top->mSelected < POPUP_ITEM_ELEMENTS) {
            ui_element_set_state(&sPageElements[POPUP_EL_ITEMS + p_top->mSelected], UI_STATE_ENTERING, false);
        }
        popup_menu_move_arrow(p_stack, p_top->mSelected);
        p_top->mPrevious = p_top->mSelected;
    }
    popup_menu_update_elements(p_page);
    return true;
}

void popup_menu_draw(PopupStack* p_stack)
{
    if (!popup_menu_is_open(p_stack)) {
        return;
    }
    PopupPage* p_page = &p_stack->mPage;
    if (p_page->mpDrawStep != NULL) {
        p_page->mpDrawStep(p_stack);
        return;
    }
    // The fixed elements are drawn in enum order, fade and background first, and the items after
    // them.
    for (int ii = 0; ii < POPUP_EL_ITEMS; ii++) {
        ui_element_draw(&sPageElements[ii], false, false, false);
    }
    for (int ii = 0; ii < p_page->mNumItems && ii < POPUP_ITEM_ELEMENTS; ii++) {
        ui_element_draw(&sPageElements[POPUP_EL_ITEMS + ii], false, false, false);
    }
}

static void popup_load(int index, const char* p_script, float x, float y, float x_scale, float y_scale, int state)
{
    ui_element_load(&sPageElements[index], x, y, x_scale, y_scale, 1.0f, 1.0f, 1.0f, 1.0f, p_script, state, 1, 0.0f,
                    0.0f);
}

// Must come before the first popup_page_add_item, since it switches off the item elements. It does
// not reset the item count or the hooks; popup_menu_build_top has cleared those before calling the
// builder.
void popup_page_begin(PopupPage* p_page, const char* p_title, const char* p_background, float bx, float by,
                      const char* p_arrow, float arrow_x, float arrow_y, float step_x, float step_y,
                      const char* p_instructions, float ix, float iy)
{
    ASSERT_OR_RETURN(p_page != NULL);
    string_copy_bounded(p_page->mTitle, p_title != NULL ? p_title : "", sizeof p_page->mTitle);
    p_page->mbDrawnByElements = 1;
    p_page->mArrowBaseX = arrow_x;
    p_page->mArrowBaseY = arrow_y;
    p_page->mArrowStepX = step_x;
    p_page->mArrowStepY = step_y;
    p_page->mbChanged = 1;
    popup_load(POPUP_EL_FADE, "data/UI/end_game/fade.txt", 0.0f, 0.0f, 20.0f, 15.0f, UI_STATE_ENTERING);
    ui_element_set_state(&sPageElements[POPUP_EL_FADE], UI_STATE_SHOWN, true);
    popup_load(POPUP_EL_BACKGROUND, p_background, bx, by, 1.0f, 1.0f, UI_STATE_SHOWN);
    popup_load(POPUP_EL_ARROW, p_arrow, arrow_x, arrow_y, 1.0f, 1.0f, UI_STATE_SHOWN);
    popup_load(POPUP_EL_INSTRUCTIONS, p_instructions, ix, iy, 1.0f, 1.0f, UI_STATE_SHOWN);
    // The elements still hold the previous page's items. Turning off all six keeps them from
    // showing on a page that loads fewer.
    for (int ii = 0; ii < POPUP_ITEM_ELEMENTS; ii++) {
        ui_element_set_state(&sPageElements[POPUP_EL_ITEMS + ii], UI_STATE_OFF, false);
    }
}

void popup_page_add_item(PopupPage* p_page, const char* p_text, PopupAction p_action, intptr_t user_data,
                         const char* p_script, float x, float y, int state)
{
    ASSERT_OR_RETURN(p_page != NULL);
    // A seventeenth item is dropped without a word.
    if (p_page->mNumItems >= POPUP_PAGE_MAX_ITEMS) {
        return;
    }
    const int index = p_page->mNumItems++;
    PopupItem* p_item = &p_page->mItems[index];
    string_copy_bounded(p_item->mText, p_text != NULL ? p_text : "", sizeof p_item->mText);
    p_item->mpAction = p_action;
    p_item->mUserData = user_data;
    // Items 6 to 15 can be selected and run their action but have nothing loaded to show them, so
    // their script, position and state are ignored.
    if (p_script != NULL && index < POPUP_ITEM_ELEMENTS) {
        popup_load(POPUP_EL_ITEMS + index, p_script, x, y, 1.0f, 1.0f, state);
    }
}
