// Popup menus over a game or a menu screen: a small stack of pages that the
// trackball moves through. Each page has a title, up to 16 items and the UI
// elements that draw it; the page on top is rebuilt by its builder whenever
// the top changes. While any popup is open the game input flag
// (g_game_has_trackball) is cleared, so the shot set-up leaves the trackball
// alone; back and close return the trackball to where it was when the first
// page opened. The page elements are shared by all stacks, so only one
// stack is drawn at a time. Main thread only.
#pragma once

#include <cstdint>

#include "game/ui/ui_element.h"

enum {
    POPUP_STACK_MAX = 32,
    POPUP_PAGE_MAX_ITEMS = 16,
    POPUP_TEXT_SIZE = 64,
    POPUP_ITEM_ELEMENTS = 6,  // items past these have no element of their own
};

struct PopupStack;
struct PopupPage;

typedef void (*PopupAction)(PopupStack* p_stack, intptr_t user_data);
typedef void (*PopupBuilder)(PopupStack* p_stack, PopupPage* p_page, intptr_t user_data);
typedef void (*PopupInputStep)(PopupStack* p_stack, float dt);
typedef void (*PopupDrawStep)(PopupStack* p_stack);

struct PopupItem {
    char mText[POPUP_TEXT_SIZE];
    PopupAction mpAction;
    intptr_t mUserData;
};

struct PopupPage {
    PopupItem mItems[POPUP_PAGE_MAX_ITEMS];
    int32_t mNumItems;
    char mTitle[POPUP_TEXT_SIZE];
    int32_t mBoxWidth, mBoxHeight, mCenterX, mCenterY, mRowSpacing;
    float mArrowBaseX, mArrowBaseY, mArrowStepX, mArrowStepY;
    uint8_t mbChanged;
    uint8_t mbDrawnByElements;
    PopupAction mpMenuAction;     // MENU; null: MENU does nothing
    PopupInputStep mpInputStep;   // replaces the item navigation when set
    PopupDrawStep mpDrawStep;     // replaces the element drawing when set
};

struct PopupStackEntry {
    PopupBuilder mpBuilder;
    intptr_t mUserData;
    int32_t mSelected;
    int32_t mPrevious;
};

struct PopupStack {
    PopupStackEntry mEntries[POPUP_STACK_MAX];
    int32_t mNumPages;      // pages open; 0 closed
    int32_t mPlayerIndex;   // the side a page is for
    PopupPage mPage;        // the top entry's page
    int32_t mSavedTrackballX, mSavedTrackballY;
};

// The current page's elements, shared by every stack.
enum { POPUP_EL_FADE = 0, POPUP_EL_BACKGROUND, POPUP_EL_ARROW, POPUP_EL_INSTRUCTIONS, POPUP_EL_ITEMS };
UiElement* popup_menu_element(int index);

void popup_menu_init(PopupStack* p_stack);
// The first page remembers the trackball position and clears the game input
// flag; a full stack ignores the push.
void popup_menu_push(PopupStack* p_stack, PopupBuilder p_builder, intptr_t user_data);
// Warns "popup_menu_pop: nothing to pop" on an empty stack.
void popup_menu_pop(PopupStack* p_stack);
// Pops; an emptied stack gives the trackball back to the game.
void popup_menu_back(PopupStack* p_stack);
void popup_menu_back_action(PopupStack* p_stack, intptr_t user_data);
// Gives the trackball back to the game and empties the stack.
void popup_menu_close(PopupStack* p_stack);
void popup_menu_close_action(PopupStack* p_stack, intptr_t user_data);
bool popup_menu_is_open(const PopupStack* p_stack);
// Once per tick while open; false once it has closed.
bool popup_menu_process(PopupStack* p_stack, float dt);
void popup_menu_draw(PopupStack* p_stack);
// Rebuilds the top page (same builder and user data).
void popup_menu_rebuild(PopupStack* p_stack);
// When the top page is the colour choice, rebuilds it.
void popup_menu_refresh_color_select(PopupStack* p_stack);
// The selected item of the top page (-1 when closed).
int popup_menu_selected(const PopupStack* p_stack);
PopupBuilder popup_menu_top_builder(const PopupStack* p_stack);

// Page building: title, the fade (scale 20 by 15), background, arrow and
// instructions (state 2); the arrow at its base.
void popup_page_begin(PopupPage* p_page, const char* p_title, const char* p_background, float bx, float by,
                      const char* p_arrow, float arrow_x, float arrow_y, float step_x, float step_y,
                      const char* p_instructions, float ix, float iy);
// An item with its element script (null: none) at an offset from the
// page's origin, in the given state.
void popup_page_add_item(PopupPage* p_page, const char* p_text, PopupAction p_action, intptr_t user_data,
                         const char* p_script, float x, float y, int state);
