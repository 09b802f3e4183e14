// The command ids of the program, by name. Menus, accelerators, toolbars,
// handlers and tests use these names; a new command is one line here.
// The menu tables (menus.h) are checked against this list when they compile,
// and the build refuses a bare number in them.
#pragma once

#include <iterator>

// Keeps the program's command names and numbers in one list and expands it twice, so the enum and
// the lookup table cannot drift apart. The list takes a macro X and applies it to each pair: the
// first expansion makes the CommandId enumerators, the second fills commands::kAll. Two
// compile-time functions search that table; AllDistinct guards the list itself through a
// static_assert, and IsNamed tells whether a number belongs to a command. Headings inside the list
// must stay block comments, because continued lines are joined before comments are removed and a
// line comment would swallow the entries after it.
#define PAINT_COMMAND_IDS(X)                                                        \
    /* File */                                                                      \
    X(ID_FILE_NEW, 57600)                                                           \
    X(ID_FILE_OPEN, 57601)                                                          \
    X(ID_FILE_CLOSE, 57602)                                                         \
    X(ID_FILE_SAVE, 57603)                                                          \
    X(ID_FILE_SAVE_AS, 57604)                                                       \
    X(ID_FILE_PRINT_SETUP, 57606)                                                   \
    X(ID_FILE_PRINT, 57607)                                                         \
    X(ID_FILE_PRINT_DIRECT, 57608)                                                  \
    X(ID_FILE_PRINT_PREVIEW, 57609)                                                 \
    X(ID_FILE_PRINT_BATCH, 57610)                                                   \
    X(ID_FILE_PRINT_TILE, 57611)                                                    \
    X(ID_FILE_MRU_FILE1, 57616)                                                     \
    X(ID_FILE_ALBUM_OPEN, 30093)                                                    \
    X(ID_FILE_ALBUM_ADD, 30094)                                                     \
    X(ID_FILE_SCAN_ACQUIRE, 30226)                                                  \
    X(ID_FILE_SCAN_SELECT, 30227)                                                   \
    X(ID_FILE_COLOR_MANAGEMENT_NODOC, 30089)                                        \
    X(ID_FILE_PREFERENCES_NODOC, 30091)                                             \
    X(ID_FILE_COLOR_MANAGEMENT, 30203)                                              \
    X(ID_FILE_PREFERENCES, 30212)                                                   \
    X(ID_FILE_PREFERENCES_BROWSER, 30213)                                           \
    X(ID_APP_EXIT, 57665)                                                           \
    /* Special prints */                                                            \
    X(ID_PRINT_STICKER, 30121)                                                      \
    X(ID_PRINT_CD_LABEL, 30122)                                                     \
    X(ID_PRINT_BUSINESS_CARD, 30123)                                                \
    X(ID_PRINT_CALENDAR, 30124)                                                     \
    X(ID_PRINT_ID_PHOTO, 30125)                                                     \
    X(ID_PRINT_CARD, 30126)                                                         \
    X(ID_PRINT_GIFT_BOX, 30127)                                                     \
    X(ID_PRINT_FRAME, 30128)                                                        \
    /* Edit */                                                                      \
    X(ID_EDIT_COPY, 57634)                                                          \
    X(ID_EDIT_CUT, 57635)                                                           \
    X(ID_EDIT_PASTE, 57637)                                                         \
    X(ID_EDIT_UNDO, 57643)                                                          \
    X(ID_EDIT_REDO, 57644)                                                          \
    X(ID_EDIT_PASTE_NEW, 30082)                                                     \
    X(ID_EDIT_PASTE_INTO, 30084)                                                    \
    X(ID_EDIT_ERASE, 30090)                                                         \
    X(ID_EDIT_FILL, 30050)                                                          \
    X(ID_EDIT_STROKE, 30088)                                                        \
    X(ID_EDIT_BRUSH, 30096)                                                         \
    X(ID_EDIT_PATTERN, 30097)                                                       \
    X(ID_EDIT_GRADIENT, 30223)                                                      \
    X(ID_EDIT_COPY_TO_CLIPBOARD, 30151)                                             \
    X(ID_EDIT_PASTE_FROM_CLIPBOARD, 30152)                                          \
    X(ID_PURGE_UNDO, 30098)                                                         \
    X(ID_PURGE_CLIPBOARD, 30099)                                                    \
    X(ID_PURGE_HISTORY, 30100)                                                      \
    X(ID_PURGE_ALL, 30101)                                                          \
    /* Image */                                                                     \
    X(ID_IMAGE_RESIZE, 30012)                                                       \
    X(ID_IMAGE_CANVAS_SIZE, 30013)                                                  \
    X(ID_IMAGE_ROTATE_LEFT, 30006)                                                  \
    X(ID_IMAGE_ROTATE_RIGHT, 30007)                                                 \
    X(ID_IMAGE_ROTATE_180, 30008)                                                   \
    X(ID_IMAGE_FLIP_HORZ, 30109)                                                    \
    X(ID_IMAGE_FLIP_VERT, 30110)                                                    \
    X(ID_IMAGE_FLIP_SELECTION_HORZ, 30009)                                          \
    X(ID_IMAGE_FLIP_SELECTION_VERT, 30010)                                          \
    X(ID_IMAGE_CROP_SELECTION, 30011)                                               \
    /* Colour */                                                                    \
    X(ID_MODE_BITMAP, 30144)                                                        \
    X(ID_MODE_16_COLORS, 30145)                                                     \
    X(ID_MODE_256_COLORS, 30146)                                                    \
    X(ID_MODE_GRAYSCALE, 30147)                                                     \
    X(ID_MODE_RGB, 30148)                                                           \
    X(ID_COLOR_LEVELS, 30025)                                                       \
    X(ID_COLOR_CURVES, 30026)                                                       \
    X(ID_COLOR_BALANCE, 30035)                                                      \
    X(ID_COLOR_BRIGHTNESS_CONTRAST, 30027)                                          \
    X(ID_COLOR_GAMMA, 30034)                                                        \
    X(ID_COLOR_HUE_SATURATION, 30028)                                               \
    X(ID_COLOR_DESATURATE, 30029)                                                   \
    X(ID_COLOR_INVERT, 30019)                                                       \
    X(ID_COLOR_EQUALIZE, 30018)                                                     \
    X(ID_COLOR_NORMALIZE, 30104)                                                    \
    X(ID_COLOR_THRESHOLD, 30021)                                                    \
    X(ID_COLOR_POSTERIZE, 30020)                                                    \
    X(ID_COLOR_CORRECTION, 30095)                                                   \
    X(ID_COLOR_REDUCE, 30031)                                                       \
    X(ID_IMAGE_COLOR_COUNT, 30080)                                                  \
    X(ID_COLOR_EDIT_PALETTE, 30149)                                                 \
    X(ID_IMAGE_MERGE, 30092)                                                        \
    X(ID_COLOR_CAMERA_ENHANCE, 30119)                                               \
    /* Selection */                                                                 \
    X(ID_SELECT_ALL, 30056)                                                         \
    X(ID_SELECT_NONE, 30057)                                                        \
    X(ID_SELECT_INVERSE, 30059)                                                     \
    X(ID_SELECT_FEATHER, 30060)                                                     \
    X(ID_SELECT_BORDER, 30134)                                                      \
    X(ID_SELECT_EXPAND, 30061)                                                      \
    X(ID_SELECT_CONTRACT, 30062)                                                    \
    /* Filters */                                                                   \
    X(ID_FILTER_BLUR, 30002)                                                        \
    X(ID_FILTER_GAUSSIAN_BLUR, 30003)                                               \
    X(ID_FILTER_MOTION_BLUR, 30001)                                                 \
    X(ID_FILTER_REMOVE_SCRATCHES, 30102)                                            \
    X(ID_FILTER_ADD_NOISE, 30038)                                                   \
    X(ID_FILTER_MEDIAN, 30037)                                                      \
    X(ID_FILTER_DESPECKLE, 30120)                                                   \
    X(ID_FILTER_SHARPEN, 30039)                                                     \
    X(ID_FILTER_UNSHARP_MASK, 30040)                                                \
    X(ID_FILTER_COLORIZE, 30030)                                                    \
    X(ID_FILTER_OLD_PHOTO, 30004)                                                   \
    X(ID_FILTER_SOLARIZE, 30047)                                                    \
    X(ID_FILTER_CHANNEL_SHIFT, 30042)                                               \
    X(ID_FILTER_GLASS_TILE, 30032)                                                  \
    X(ID_FILTER_PIXEL_SHIFT, 30105)                                                 \
    X(ID_FILTER_PAPER_TILE, 30033)                                                  \
    X(ID_FILTER_COLOR_EMBOSS, 30079)                                                \
    X(ID_FILTER_EMBOSS, 30078)                                                      \
    X(ID_FILTER_SPREAD, 30046)                                                      \
    X(ID_FILTER_CUBISM, 30000)                                                      \
    X(ID_FILTER_FIBERS, 30081)                                                      \
    X(ID_FILTER_USER, 30045)                                                        \
    X(ID_FILTER_MAXIMUM, 30043)                                                     \
    X(ID_FILTER_MINIMUM, 30044)                                                     \
    X(ID_FILTER_SOBEL, 30103)                                                       \
    X(ID_FILTER_CURTAIN, 30116)                                                     \
    /* Filter ids that arrive but run no operation */                               \
    X(ID_FILTER_INERT_30036, 30036)                                                 \
    X(ID_FILTER_INERT_30041, 30041)                                                 \
    X(ID_FILTER_INERT_30048, 30048)                                                 \
    X(ID_FILTER_INERT_30049, 30049)                                                 \
    X(ID_FILTER_INERT_30077, 30077)                                                 \
    X(ID_FILTER_INERT_30106, 30106)                                                 \
    X(ID_FILTER_INERT_30107, 30107)                                                 \
    X(ID_FILTER_INERT_30111, 30111)                                                 \
    X(ID_FILTER_INERT_30113, 30113)                                                 \
    X(ID_FILTER_INERT_30114, 30114)                                                 \
    X(ID_FILTER_INERT_30115, 30115)                                                 \
    X(ID_FILTER_INERT_30117, 30117)                                                 \
    X(ID_FILTER_INERT_30118, 30118)                                                 \
    /* Capture */                                                                   \
    X(ID_CAPTURE_FULL_SCREEN, 30070)                                                \
    X(ID_CAPTURE_CLIENT, 30075)                                                     \
    X(ID_CAPTURE_WINDOW, 30076)                                                     \
    X(ID_CAPTURE_OBJECT, 30071)                                                     \
    X(ID_CAPTURE_REGION, 30072)                                                     \
    X(ID_CAPTURE_MENU, 30225)                                                       \
    X(ID_CAPTURE_CURSOR, 30224)                                                     \
    X(ID_CAPTURE_SETTINGS, 30074)                                                   \
    /* View */                                                                      \
    X(ID_WINDOW_NEW, 57648)                                                         \
    X(ID_VIEW_ZOOMIN, 30063)                                                        \
    X(ID_VIEW_ZOOMOUT, 30064)                                                       \
    X(ID_VIEW_ACTUAL_SIZE, 30066)                                                   \
    X(ID_VIEW_ZOOM_FIT, 30065)                                                      \
    X(ID_VIEW_RULER, 30067)                                                         \
    X(ID_VIEW_GRID, 30068)                                                          \
    X(ID_VIEW_SNAP_TO_GRID, 30069)                                                  \
    X(ID_VIEW_SLIDE_SHOW, 30129)                                                    \
    X(ID_VIEW_SET_WALLPAPER, 65535)                                                 \
    /* Ruler menu of a document window */                                           \
    X(ID_RULER_DELETE_GUIDE, 12201)                                                 \
    X(ID_RULER_CLEAR_GUIDES, 12202)                                                 \
    X(ID_RULER_COLOR, 12203)                                                        \
    X(ID_RULER_GUIDE_COLOR, 12204)                                                  \
    /* Window */                                                                    \
    X(ID_WINDOW_CASCADE, 57650)                                                     \
    X(ID_WINDOW_TILE_HORZ, 57651)                                                   \
    X(ID_WINDOW_ARRANGE, 57649)                                                     \
    X(ID_WINDOW_CLOSE_ALL, 30108)                                                   \
    X(ID_VIEW_TOOL_BOX, 30135)                                                      \
    X(ID_VIEW_COLOR_BOX, 30136)                                                     \
    X(ID_VIEW_BROWSER_BOX, 30140)                                                   \
    X(ID_VIEW_HISTORY_BOX, 30143)                                                   \
    X(ID_VIEW_HELPER_BOX, 30139)                                                    \
    X(ID_VIEW_TOOLBAR, 59392)                                                       \
    X(ID_VIEW_STATUS_BAR, 59393)                                                    \
    X(ID_NEXT_PANE, 57680)                                                          \
    X(ID_PREV_PANE, 57681)                                                          \
    X(ID_BROWSER_REFRESH, 30160)                                                    \
    /* Help */                                                                      \
    X(ID_APP_ABOUT, 57664)                                                          \
    X(ID_HELP, 57670)                                                               \
    /* Tools */                                                                     \
    X(ID_TOOL_RECT_SELECT, 1001)                                                    \
    X(ID_TOOL_ELLIPSE_SELECT, 1122)                                                 \
    X(ID_TOOL_LASSO_SELECT, 1123)                                                   \
    X(ID_TOOL_POLYGON_SELECT, 1124)                                                 \
    X(ID_TOOL_MAGIC_WAND, 1003)                                                     \
    X(ID_TOOL_MOVE, 1002)                                                           \
    X(ID_TOOL_CROP, 1004)                                                           \
    X(ID_TOOL_HAND, 1025)                                                           \
    X(ID_TOOL_ZOOM, 337)                                                            \
    X(ID_TOOL_EYEDROPPER, 1024)                                                     \
    X(ID_TOOL_TEXT, 1026)                                                           \
    X(ID_TOOL_PENCIL, 1005)                                                         \
    X(ID_TOOL_BRUSH, 1006)                                                          \
    X(ID_TOOL_ERASER, 1007)                                                         \
    X(ID_TOOL_AIRBRUSH, 1008)                                                       \
    X(ID_TOOL_STAMP, 1009)                                                          \
    X(ID_TOOL_PHOTO_BRUSH, 1094)                                                    \
    X(ID_TOOL_GRADIENT, 1011)                                                       \
    X(ID_TOOL_BUCKET, 1012)                                                         \
    X(ID_TOOL_BLUR, 1013)                                                           \
    X(ID_TOOL_SHARPEN, 1014)                                                        \
    X(ID_TOOL_SMUDGE, 1017)                                                         \
    X(ID_TOOL_LIGHTEN, 1015)                                                        \
    X(ID_TOOL_DARKEN, 1016)                                                         \
    X(ID_TOOL_SPONGE, 30180)                                                        \
    X(ID_TOOL_SEL_RESIZE, 30051)                                                    \
    X(ID_TOOL_SEL_ROTATE, 30052)                                                    \
    X(ID_TOOL_SEL_SKEW_H, 30053)                                                    \
    X(ID_TOOL_SEL_SKEW_V, 30054)                                                    \
    X(ID_TOOL_SEL_DISTORT, 30055)                                                   \
    X(ID_TOOL_GRAY_BRUSH, 1050)                                                     \
    X(ID_TOOL_COLORIZE_BRUSH, 1067)                                                 \
    X(ID_TOOL_OLD_PHOTO_BRUSH, 1071)                                                \
    X(ID_TOOL_NOISE_BRUSH, 1063)                                                    \
    X(ID_TOOL_COLOR_FILTER_BRUSH, 1068)                                             \
    X(ID_TOOL_SPREAD_BRUSH, 1055)                                                   \
    X(ID_TOOL_SHIFT_BRUSH, 1053)                                                    \
    X(ID_TOOL_TEXTURE_BRUSH, 1062)                                                  \
    X(ID_TOOL_FIBERS_BRUSH, 1070)                                                   \
    X(ID_TOOL_TILE_BRUSH, 1066)                                                     \
    X(ID_TOOL_GLASS_TILE_BRUSH, 1051)                                               \
    X(ID_TOOL_PIXELATE_BRUSH, 1057)

// Turns a pair into an enumerator: X(ID_FILE_NEW, 57600) becomes ID_FILE_NEW = 57600 with a comma
// after it. The list puts nothing between its entries, so the comma has to come from here; the one
// left after the last entry is legal in an enum. The macro is looked up where the list is used,
// not where it is defined, so it must exist before the next line and can be dropped right after
// it. No earlier header may define one of these names as a macro, since it would be replaced
// before the enumerator is formed.
#define PAINT_COMMAND_ENUM_ENTRY(name, value) name = value,
// The enum is unscoped, so its names are global and convert to unsigned without a cast, which lets
// menu rows store them in plain unsigned fields. The fixed underlying type also makes the compiler
// reject a negative value in the list. Using a name twice is an error here, but two names with one
// number are legal in an enum; that case is left to AllDistinct. An entry added after
// ID_TOOL_PIXELATE_BRUSH needs a backslash at the end of that line, or the list ends before the
// new entry.
enum CommandId : unsigned { PAINT_COMMAND_IDS(PAINT_COMMAND_ENUM_ENTRY) };
#undef PAINT_COMMAND_ENUM_ENTRY

namespace commands {

// One row of the lookup table. It is a plain aggregate without constructors, so a braced pair can
// fill it in a constant expression. The braces fill the fields by position, so their order must
// match the order in PAINT_COMMAND_TABLE_ENTRY.
struct Named {
    // Points to a string literal made from the spelling in the list, such as "ID_FILE_NEW"; it
    // lives as long as the program and must not be freed. The searches below do not read it, so it
    // plays no part in whether an id counts as named.
    const char* name;
    // Holds the same number as the enumerator of that name, 57600 for ID_FILE_NEW. IsNamed and
    // AllDistinct compare this field alone. Its type is the enum's underlying type, so a CommandId
    // can be compared with it without loss.
    unsigned id;
};

// Builds a table row from the same pair: X(ID_EDIT_UNDO, 57643) becomes {"ID_EDIT_UNDO", 57643}
// and a comma. The # operator quotes the argument as it is written, so renaming a command in the
// list changes its text as well. The row takes the number directly and not through the enumerator;
// both come from one list line, so they agree.
#define PAINT_COMMAND_TABLE_ENTRY(name, value) {#name, value},
// Rows stand in list order, which groups commands by subject and is not sorted by number: 57611 is
// followed by 57616 and then 30093. A binary search would therefore miss entries. The array length
// comes from the initializer, so a new list line needs no count to be updated. With inline, the
// source files that include this header share one array; constexpr alone would give each its own
// copy. constexpr is still needed so that a static_assert can read the rows.
inline constexpr Named kAll[] = {PAINT_COMMAND_IDS(PAINT_COMMAND_TABLE_ENTRY)};
#undef PAINT_COMMAND_TABLE_ENTRY

// Tells whether a number is the id of some entry, by comparing it with the rows one after another.
// It matches on value only: 57600 is found in the first row, while 57605 lies between two used
// numbers but is in no row and gives false. Zero is in no row either, so menu rows that carry 0 as
// a filler must be left out by the caller. A true result says that a name exists, not that the
// command does something; the ID_FILTER_INERT entries are found like the rest.
constexpr bool IsNamed(unsigned id)
{
    // The first match ends the search, and since the ids are distinct there is no second one to
    // consider. The cost grows with the length of the list, and it falls on the compiler when the
    // call is part of a constant expression.
    for (const Named& n : kAll)
        if (n.id == id)
            return true;
    // Reached only after the last row failed to match, so an unknown number costs a full pass.
    // There is no error path: any unsigned value may be passed in, and an unlisted one is an
    // ordinary false.
    return false;
}

// Checks that no two entries share a number, by comparing each row with the rows after it. For
// three rows the pairs are 0 and 1, 0 and 2, 1 and 2; equality works both ways, so the reverse
// pairs would add nothing. The work grows roughly with the square of the list length. The result
// depends on kAll alone, so it is fixed once the list is compiled.
constexpr bool AllDistinct()
{
    // The inner index starts at i + 1 because a row compared with itself would match and make the
    // result false for any list. For the last row the inner loop has nothing to visit. std::size,
    // which the iterator header provides, takes the count from the array type, so the bounds
    // follow the list as it grows.
    for (unsigned i = 0; i < std::size(kAll); ++i)
        for (unsigned j = i + 1; j < std::size(kAll); ++j)
            if (kAll[i].id == kAll[j].id)
                return false;
    // True needs every pair to have been compared without a match, whereas one clash is enough to
    // leave early with false. A table of a single row would give true, since it has no pair to
    // compare.
    return true;
}
// Stops the build when a number is used twice, for example if a new entry took 57600, which
// ID_FILE_NEW already has. The enum would accept that, but code that goes by the number could no
// longer tell the two commands apart. The message does not say which names collide, so search the
// list for the number just added or changed. Related commands need numbers of their own too, as
// ID_FILE_PREFERENCES (30212) and ID_FILE_PREFERENCES_NODOC (30091) have.
static_assert(AllDistinct(), "two command names share one id");

} // namespace commands
