// Menus and the accelerator table of the program, as data.
// A menu is a flat list: Popup opens a pop-up (its items follow), End closes
// the innermost open pop-up, Separator and Item are its entries. In texts '&'
// marks the mnemonic and '\t' separates the shortcut text.
#pragma once

#include "res/menus/command_ids.h"

namespace menus {

// Stores the menus and keyboard shortcuts as constant tables and proves at compile time that the
// ids in them belong to known commands. Nesting is expressed by row order alone: a reader goes
// from the first row to the last, one level deeper at Popup and one level back at End, so each
// Popup needs its End. Four short macros write the rows and are removed after the last menu. The
// checks at the bottom pass each menu and the accelerator table to AllNamed, which asks
// commands::IsNamed about each id that counts.
enum class Kind { Popup, Item, Separator, End };

// One row of a menu table. The rows have no child pointers or counts, so moving a row across a
// Popup or End row moves it to another menu level.
struct Entry {
    // Decides which of the other fields mean something, so read it first.
    Kind kind;
    // Carries a command for Item rows and a filler 0 for the other kinds. An id does not fix the
    // text: ID_EDIT_PASTE_NEW is worded differently in kMenu128 and kMenu129.
    unsigned id;
    // Null for Separator and End rows, so test the kind before using it. A shortcut shown here is
    // not tied to kAccel128; changing a key means editing both places.
    const char* text;
};

// Opens a level: P("&Shell") becomes {Kind::Popup, 0, "&Shell"}. Like I, it is replaced only where
// a parenthesis follows the letter.
#define P(t) {Kind::Popup, 0, t}
// The id comes first and the text second, in the order of Entry's fields. This is the one row kind
// whose id AllNamed looks up.
#define I(i, t) {Kind::Item, i, t}
// Takes no arguments, so every separate S from here to the #undef is replaced; do not include a
// header or use S as an identifier in between.
#define S {Kind::Separator, 0, nullptr}
// Closes the level opened last and, like S, is replaced wherever the letter stands alone. The
// #undef after the tables keeps it away from template parameters and other short names in later
// code.
#define E {Kind::End, 0, nullptr}

// The recent-file placeholder, expanded from the recent-file list when its menu opens.
inline constexpr unsigned kRecentFilePlaceholder = ID_FILE_MRU_FILE1;

// Menu 128: the main frame without a document window.
inline constexpr Entry kMenu128[] = {
    P("파일(&F)"),
        I(ID_FILE_NEW, "새 이미지(&N)\tCtrl+N"), I(ID_FILE_OPEN, "열기(&O)...\tCtrl+O"),
        I(ID_VIEW_BROWSER_BOX, "이미지 탐색 상자에서 열기(&B)..."), S,
        I(ID_FILE_SCAN_ACQUIRE, "스캐너/디지털 카메라 촬영..."), I(ID_FILE_SCAN_SELECT, "스캐너/디지털 카메라 선택..."), S,
        I(ID_FILE_COLOR_MANAGEMENT_NODOC, "색상 관리(&M)..."), I(ID_FILE_PREFERENCES_NODOC, "환경설정(&F)..."), S,
        I(ID_FILE_MRU_FILE1, "Recent File"), S,
        I(ID_APP_EXIT, "끝내기(&X)\tCtrl+Q"),
    E,
    P("편집(&E)"),
        I(ID_EDIT_PASTE_NEW, "새 이미지로 붙여넣기(&P)\tCtrl+V"), I(ID_PURGE_CLIPBOARD, "클립보드 내용 지우기(&C)"),
    E,
    P("갈무리(&P)"),
        I(ID_CAPTURE_FULL_SCREEN, "전체 화면(&F)"), I(ID_CAPTURE_CLIENT, "활성 클라이언트(&C)"),
        I(ID_CAPTURE_WINDOW, "활성 윈도우(&W)"),
        I(ID_CAPTURE_OBJECT, "선택된 객체(&O)"), I(ID_CAPTURE_REGION, "선택된 영역(&R)"),
        I(ID_CAPTURE_MENU, "선택된 메뉴(&N)"),
        I(ID_CAPTURE_CURSOR, "마우스 커서(&M)"), S, I(ID_CAPTURE_SETTINGS, "갈무리 설정(&T)..."),
    E,
    P("보기(&V)"),
        I(ID_WINDOW_NEW, "새 창에 열기(&N)\tShift+W"), S,
        I(ID_VIEW_ZOOMIN, "확대(&I)\tCtrl+Space"), I(ID_VIEW_ZOOMOUT, "축소(&O)\tCtrl+Alt+Space"),
        I(ID_VIEW_ACTUAL_SIZE, "실제 크기(&P)\tCtrl+Alt+0"), I(ID_VIEW_ZOOM_FIT, "화면에 맞춤(&F)\tCtrl+0"), S,
        I(ID_VIEW_RULER, "눈금자 표시(&R)\tCtrl+R"), I(ID_VIEW_GRID, "격자(&G)"),
        I(ID_VIEW_SNAP_TO_GRID, "격자에 맞춤(&S)"), S,
        I(ID_VIEW_SLIDE_SHOW, "슬라이드 쇼(&H)..."),
    E,
    P("도움말(&H)"),
        I(ID_APP_ABOUT, "벨루믹스 정보(&A)..."), I(ID_HELP, "벨루믹스 도움말(&H)..."),
    E,
};

// Menu 129: document windows.
inline constexpr Entry kMenu129[] = {
    P("파일(&F)"),
        I(ID_FILE_NEW, "새 이미지(&N)\tCtrl+N"), I(ID_FILE_OPEN, "열기(&O)...\tCtrl+O"),
        I(ID_FILE_CLOSE, "닫기(&C)\tCtrl+W"), S,
        I(ID_FILE_SAVE, "저장(&S)\tCtrl+S"), I(ID_FILE_SAVE_AS, "다른 이름으로 저장(&A)..."), S,
        I(ID_FILE_ALBUM_OPEN, "앨범 열기(&B)..."), I(ID_FILE_ALBUM_ADD, "앨범으로 추가(&D)..."), S,
        I(ID_FILE_SCAN_ACQUIRE, "스캐너/디지털 카메라 촬영"), I(ID_FILE_SCAN_SELECT, "스캐너/디지털 카메라 선택"), S,
        P("인쇄(&P)"),
            I(ID_FILE_PRINT, "일반 인쇄(&P)...\tCtrl+P"), I(ID_PRINT_ID_PHOTO, "증명 사진 인쇄..."),
            I(ID_PRINT_STICKER, "포토 스티커 인쇄..."),
            I(ID_PRINT_BUSINESS_CARD, "명함 인쇄..."), I(ID_PRINT_CD_LABEL, "CD 라벨 인쇄..."),
            I(ID_PRINT_CALENDAR, "달력 인쇄..."),
            I(ID_PRINT_CARD, "카드 인쇄..."), I(ID_PRINT_FRAME, "액자 인쇄..."), I(ID_PRINT_GIFT_BOX, "선물 상자 인쇄..."),
            S,
            I(ID_FILE_PRINT_BATCH, "일괄 인쇄..."), I(ID_FILE_PRINT_TILE, "타일 인쇄..."),
        E,
        I(ID_FILE_PRINT_PREVIEW, "인쇄 미리 보기(&V)..."), I(ID_FILE_PRINT_SETUP, "프린터 설정(&R)..."), S,
        I(ID_FILE_COLOR_MANAGEMENT, "색상 관리(&M)..."), I(ID_FILE_PREFERENCES, "환경설정(&F)..."), S,
        I(ID_FILE_MRU_FILE1, "Recent File"), S,
        I(ID_APP_EXIT, "끝내기(&X)\tCtrl+Q"),
    E,
    P("편집(&E)"),
        I(ID_EDIT_UNDO, "실행 취소(&U)\tCtrl+Z"), I(ID_EDIT_REDO, "반복(&R)\tCtrl+Shift+Z"), S,
        I(ID_EDIT_CUT, "잘라내기(&T)\tCtrl+X"), I(ID_EDIT_COPY, "복사(&C)\tCtrl+C"),
        P("붙여넣기(&P)"),
            I(ID_EDIT_PASTE_NEW, "새 창으로(&N)\tCtrl+V"), I(ID_EDIT_PASTE_INTO, "현재의 창으로(&S)\tCtrl+E"),
        E,
        I(ID_EDIT_ERASE, "지우기(&L)\tDel"), S,
        I(ID_EDIT_FILL, "채우기(&F)..."), I(ID_EDIT_STROKE, "외곽선 칠하기(&O)"), S,
        I(ID_EDIT_BRUSH, "브러시 편집(&B)..."), I(ID_EDIT_PATTERN, "패턴 편집(&A)..."),
        I(ID_EDIT_GRADIENT, "그레디언트 편집(&D)..."), S,
        I(ID_EDIT_COPY_TO_CLIPBOARD, "클립보드에 복사(&Y)\tCtrl+Shift+C"),
        I(ID_EDIT_PASTE_FROM_CLIPBOARD, "클립보드로부터 붙여넣기(&S)\tCtrl+Shift+V"), S,
        P("비우기(&G)"),
            I(ID_PURGE_UNDO, "실행 취소(&U)"), I(ID_PURGE_CLIPBOARD, "클립보드(&C)"),
            I(ID_PURGE_HISTORY, "명령 목록(&H)"), I(ID_PURGE_ALL, "전체(&A)"),
        E,
    E,
    P("이미지(&I)"),
        I(ID_IMAGE_RESIZE, "이미지 크기 변경(&S)..."), I(ID_IMAGE_CANVAS_SIZE, "판형 크기 변경(&C)..."), S,
        I(ID_IMAGE_ROTATE_LEFT, "퍈형 90도 왼쪽으로 회전(&L)"), I(ID_IMAGE_ROTATE_RIGHT, "판형 90도 오른쪽으로 회전(&R)"),
        I(ID_IMAGE_ROTATE_180, "판형 180도 회전(&D)"), S,
        I(ID_IMAGE_FLIP_HORZ, "판형 수평 대칭(&O)"), I(ID_IMAGE_FLIP_VERT, "판형 수직 대칭(&T)"),
        I(ID_IMAGE_FLIP_SELECTION_HORZ, "선택 영역 수평 대칭(&H)"),
        I(ID_IMAGE_FLIP_SELECTION_VERT, "선택 영역 수직 대칭(&V)"), S,
        I(ID_IMAGE_CROP_SELECTION, "선택 영역 자르기(&P)"),
    E,
    P("색상(&C)"),
        P("모드(&O)"),
            I(ID_MODE_BITMAP, "비트맵(1 비트)"), I(ID_MODE_16_COLORS, "16 컬러(4 비트)"),
            I(ID_MODE_GRAYSCALE, "그레이스케일(8 비트)"),
            I(ID_MODE_256_COLORS, "256 컬러(8 비트)"), I(ID_MODE_RGB, "RGB 컬러(24 비트)"),
        E,
        S,
        I(ID_COLOR_LEVELS, "레벨(&L)...\tCtrl+L"), I(ID_COLOR_CURVES, "커브(&V)...\tCtrl+M"),
        I(ID_COLOR_BALANCE, "색상 밸런스(&R)...\tCtrl+B"),
        I(ID_COLOR_BRIGHTNESS_CONTRAST, "밝기/대비(&B)..."), S,
        I(ID_COLOR_GAMMA, "감마(&G)..."), I(ID_COLOR_HUE_SATURATION, "색조/채도(&U)...\tCtrl+U"),
        I(ID_COLOR_DESATURATE, "색조 제거(&A)\tShift+Ctrl+U"), S,
        I(ID_COLOR_INVERT, "색 반전(&I)\tCtrl+I"), I(ID_COLOR_EQUALIZE, "평균화(&E)"),
        I(ID_COLOR_NORMALIZE, "정규 분포화(&M)"),
        I(ID_COLOR_THRESHOLD, "쓰레쉬홀드(&T)..."), I(ID_COLOR_POSTERIZE, "포스터 효과(&P)..."), S,
        I(ID_COLOR_CORRECTION, "색감 수정(&N)..."), S,
        I(ID_IMAGE_COLOR_COUNT, "사용된 색상 개수(&N)..."), I(ID_COLOR_EDIT_PALETTE, "팔레트 편집(&P)..."), S,
        I(ID_IMAGE_MERGE, "이미지 합성(&M)..."), I(ID_COLOR_CAMERA_ENHANCE, "디지털 카메라 화질 향상(&D)..."),
    E,
    P("선택(&S)"),
        I(ID_SELECT_ALL, "전체 선택(&A)\tCtrl+A"), I(ID_SELECT_NONE, "선택 해제(&D)\tCtrl+D"),
        I(ID_SELECT_INVERSE, "선택 반전(&I)\tShift+Ctrl+I"), S,
        I(ID_SELECT_FEATHER, "선택된 경계 후림 조정(&F)...\tAlt+Ctrl+D"), I(ID_SELECT_BORDER, "선택된 경계 두께 조정(&B)..."),
        I(ID_SELECT_EXPAND, "선택영역 확장(&E)..."), I(ID_SELECT_CONTRACT, "선택영역 축소(&C)..."),
    E,
    P("필터(&F)"),
        P("흐리게"),
            I(ID_FILTER_BLUR, "흐리게(&B)"), I(ID_FILTER_GAUSSIAN_BLUR, "흐리게-가우시안(&G)..."),
            I(ID_FILTER_MOTION_BLUR, "흐리게-모션(&M)..."),
        E,
        P("노이즈"),
            I(ID_FILTER_REMOVE_SCRATCHES, "흠집 제거(&D)"), I(ID_FILTER_ADD_NOISE, "노이즈 효과(&N)..."),
            I(ID_FILTER_MEDIAN, "메디안"), I(ID_FILTER_DESPECKLE, "잡티 제거(&R)"),
        E,
        P("선명하게"),
            I(ID_FILTER_SHARPEN, "선명하게(&S)..."), I(ID_FILTER_UNSHARP_MASK, "언샤프 마스크(&U)"),
        E,
        P("색상 효과(&C)"),
            I(ID_FILTER_COLORIZE, "색상 입히기(&C)..."), I(ID_FILTER_OLD_PHOTO, "옛날 사진 효과(&O)..."),
            I(ID_FILTER_SOLARIZE, "솔라라이즈..."),
            I(ID_FILTER_CHANNEL_SHIFT, "채널이동..."),
        E,
        P("변형(&D)"),
            I(ID_FILTER_GLASS_TILE, "유리 타일(&G)..."), I(ID_FILTER_PIXEL_SHIFT, "픽셀 이동(&S)..."),
            I(ID_FILTER_PAPER_TILE, "종이 조각 효과(&P)..."),
        E,
        P("스타일화(&S)"),
            I(ID_FILTER_COLOR_EMBOSS, "색상 돋을새김 무늬(&C)..."), I(ID_FILTER_EMBOSS, "돋을새김 무늬(&E)..."),
            I(ID_FILTER_SPREAD, "흩뿌림(&R)..."),
            I(ID_FILTER_CUBISM, "사각형화(&C)..."), I(ID_FILTER_FIBERS, "섬유 효과(&T)..."),
        E,
        P("기타(&O)"),
            I(ID_FILTER_USER, "사용자 정의(&C)..."), I(ID_FILTER_MAXIMUM, "최대화(&M)..."),
            I(ID_FILTER_MINIMUM, "최소화(&N)..."), I(ID_FILTER_SOBEL, "소벨(&S)"),
        E,
    E,
    P("갈무리(&P)"),
        I(ID_CAPTURE_FULL_SCREEN, "전체 화면(&F)"), I(ID_CAPTURE_CLIENT, "활성 클라이언트(&C)"),
        I(ID_CAPTURE_WINDOW, "활성 윈도우(&W)"),
        I(ID_CAPTURE_OBJECT, "선택된 객체(&O)"), I(ID_CAPTURE_REGION, "선택된 영역(&R)"),
        I(ID_CAPTURE_MENU, "선택된 메뉴(&N)"),
        I(ID_CAPTURE_CURSOR, "마우스 커서(&M)"), S, I(ID_CAPTURE_SETTINGS, "갈무리 설정(&T)..."),
    E,
    P("보기(&V)"),
        I(ID_WINDOW_NEW, "새 창에 열기(&N)\tShift+W"), S,
        I(ID_VIEW_ZOOMIN, "확대(&I)\tCtrl+Space"), I(ID_VIEW_ZOOMOUT, "축소(&O)\tCtrl+Alt+Space"),
        I(ID_VIEW_ACTUAL_SIZE, "실제 크기(&P)\tCtrl+Alt+0"), I(ID_VIEW_ZOOM_FIT, "화면에 맞춤(&F)\tCtrl+0"), S,
        I(ID_VIEW_RULER, "눈금자 표시(&R)\tCtrl+R"), I(ID_VIEW_GRID, "격자(&G)"),
        I(ID_VIEW_SNAP_TO_GRID, "격자에 맞춤(&S)"), S,
        I(ID_VIEW_SLIDE_SHOW, "슬라이드 쇼(&H)..."), I(ID_VIEW_SET_WALLPAPER, "배경 화면 설정(&B)"),
    E,
    P("윈도우(&W)"),
        I(ID_WINDOW_CASCADE, "계단식 배열(&C)"), I(ID_WINDOW_TILE_HORZ, "바둑판식 배열(&T)"),
        I(ID_WINDOW_ARRANGE, "아이콘 배열(&I)"),
        I(ID_WINDOW_CLOSE_ALL, "전체 닫기(&A)"), S,
        I(ID_VIEW_TOOL_BOX, "그리기 도구 상자(&D)"), I(ID_VIEW_COLOR_BOX, "색상 상자(&P)"),
        I(ID_VIEW_BROWSER_BOX, "이미지 탐색 상자(&B)"),
        I(ID_VIEW_HISTORY_BOX, "명령 사용 내역 상자(&H)"), I(ID_VIEW_HELPER_BOX, "도우미 상자(&H)"), S,
        I(ID_VIEW_TOOLBAR, "기본 도구 모음(&M)"), I(ID_VIEW_STATUS_BAR, "상태 표시줄(&S)"),
    E,
    P("도움말(&H)"),
        I(ID_APP_ABOUT, "벨루믹스 정보(&A)..."), I(ID_HELP, "벨루믹스 도움말(&H)..."),
    E,
};

// Drop-down menus of the main toolbar; each holds one pop-up.
inline constexpr Entry kMenu134[] = {
    P("_POPUP_"), I(ID_FILE_MRU_FILE1, "Recent File"), E,
};
// Offers paste commands that kMenu129 also has, under the same ids but without mnemonics or
// shortcut texts. The items sit one level down, inside the "_POPUP_" row.
inline constexpr Entry kMenu197[] = {
    P("_POPUP_"),
        I(ID_EDIT_PASTE_NEW, "새 창으로"), I(ID_EDIT_PASTE_INTO, "현재의 창으로"), S,
        I(ID_EDIT_PASTE_FROM_CLIPBOARD, "클립보드로부터 붙여넣기"),
    E,
};
// Menu 130: the image browser's folder tree; the "&Shell" pop-up's separator
// marks where the folder's own commands go.
inline constexpr Entry kMenu130[] = {
    P("Tree Menu"),
        P("&Shell"), S, E,
        I(ID_BROWSER_REFRESH, "새로 고침\tF5"),
    E,
};
// Repeats the print pop-up of kMenu129 with the same commands in the same order, so a change to
// one usually belongs in the other. Of its items, only ID_FILE_PRINT is absent from
// kUnhandledCommands.
inline constexpr Entry kMenu268[] = {
    P("_POPUP_"),
        I(ID_FILE_PRINT, "일반 인쇄(&R)..."), I(ID_PRINT_ID_PHOTO, "증명 사진 인쇄(&R)..."),
        I(ID_PRINT_STICKER, "포토 스티커 인쇄(&S)..."),
        I(ID_PRINT_BUSINESS_CARD, "명함 인쇄(&U)..."), I(ID_PRINT_CD_LABEL, "CD 라벨 인쇄(&D)..."),
        I(ID_PRINT_CALENDAR, "달력 인쇄(&L)..."),
        I(ID_PRINT_CARD, "카드 인쇄(&C)..."), I(ID_PRINT_FRAME, "액자 인쇄(&F)..."),
        I(ID_PRINT_GIFT_BOX, "선물 상자 인쇄(&G)..."), S,
        I(ID_FILE_PRINT_BATCH, "일괄 인쇄(&B)..."), I(ID_FILE_PRINT_TILE, "타일 인쇄(&T).."),
    E,
};

#undef P
#undef I
#undef S
#undef E

// Binds one key to one command. A command may have several rows: Ctrl+C and Ctrl+Ins both give
// ID_EDIT_COPY, so a search by id must not stop at the first key if it needs them all. The type
// must not gain a member called kind, because AllNamed tells it from Entry by that.
struct Accelerator {
    // Portable text uses fixed English key names that do not follow the user's language. The
    // compile-time check does not read this field, so a misspelled key still builds.
    const char* key; // in QKeySequence's portable text form
    // May name a command that no menu here offers, such as ID_NEXT_PANE on F6. Similar keys can
    // differ: Ctrl+V gives ID_EDIT_PASTE_NEW, Shift+Ins gives ID_EDIT_PASTE.
    unsigned id;
};

// Accelerator table 128, the one table of the whole program.
// Ctrl+Space and Ctrl+Alt+Space are often taken by input methods (Hangul
// toggling); the IME then sees them first and the zoom keys do nothing.
inline constexpr Accelerator kAccel128[] = {
    {"Ctrl+0", ID_VIEW_ZOOM_FIT}, {"Ctrl+Alt+0", ID_VIEW_ACTUAL_SIZE}, {"Ctrl+A", ID_SELECT_ALL},
    {"Ctrl+B", ID_COLOR_BALANCE}, {"Ctrl+C", ID_EDIT_COPY}, {"Ctrl+Shift+C", ID_EDIT_COPY_TO_CLIPBOARD},
    {"Ctrl+D", ID_SELECT_NONE}, {"Ctrl+E", ID_EDIT_PASTE_INTO}, {"Ctrl+I", ID_COLOR_INVERT},
    {"Ctrl+Shift+I", ID_SELECT_INVERSE}, {"Ctrl+L", ID_COLOR_LEVELS}, {"Ctrl+M", ID_COLOR_CURVES},
    {"Ctrl+N", ID_FILE_NEW}, {"Ctrl+O", ID_FILE_OPEN}, {"Ctrl+P", ID_FILE_PRINT}, {"Ctrl+Q", ID_APP_EXIT},
    {"Ctrl+R", ID_VIEW_RULER}, {"Ctrl+S", ID_FILE_SAVE}, {"Ctrl+U", ID_COLOR_HUE_SATURATION},
    {"Ctrl+Shift+U", ID_COLOR_DESATURATE}, {"Ctrl+V", ID_EDIT_PASTE_NEW},
    {"Ctrl+Shift+V", ID_EDIT_PASTE_FROM_CLIPBOARD}, {"Alt+Backspace", ID_EDIT_UNDO}, {"Del", ID_EDIT_ERASE},
    {"F5", ID_BROWSER_REFRESH}, {"F6", ID_NEXT_PANE}, {"Shift+F6", ID_PREV_PANE}, {"Ctrl+Ins", ID_EDIT_COPY},
    {"Shift+Ins", ID_EDIT_PASTE}, {"Ctrl+Space", ID_VIEW_ZOOMIN}, {"Ctrl+Alt+Space", ID_VIEW_ZOOMOUT},
    {"Ctrl+W", ID_FILE_CLOSE}, {"Ctrl+X", ID_EDIT_CUT}, {"Ctrl+Z", ID_EDIT_UNDO},
    {"Ctrl+Shift+Z", ID_EDIT_REDO},
};

// Commands that nothing handles; they always show disabled.
inline constexpr unsigned kUnhandledCommands[] = {
    ID_IMAGE_CROP_SELECTION, ID_VIEW_GRID, ID_VIEW_SNAP_TO_GRID, ID_EDIT_STROKE,
    ID_FILE_ALBUM_OPEN, ID_FILE_ALBUM_ADD,
    ID_EDIT_PATTERN, ID_PURGE_UNDO, ID_PURGE_HISTORY, ID_PURGE_ALL, ID_PRINT_STICKER, ID_PRINT_CD_LABEL,
    ID_PRINT_BUSINESS_CARD, ID_PRINT_CALENDAR, ID_PRINT_ID_PHOTO, ID_PRINT_CARD, ID_PRINT_GIFT_BOX,
    ID_PRINT_FRAME, ID_VIEW_SLIDE_SHOW, ID_FILE_PRINT_BATCH, ID_FILE_PRINT_TILE, ID_VIEW_SET_WALLPAPER,
};

// Every id in the tables has a name.
constexpr bool AllNamed(const Entry* first, const Entry* last)
{
    // The range is half-open, so last is compared but not read. The kind is tested before the id
    // because the filler 0 of the other rows has no name and would fail the check.
    for (; first != last; ++first)
        if (first->kind == Kind::Item && !commands::IsNamed(first->id))
            return false;
    // An empty range, or one without Item rows, also ends here and counts as named.
    return true;
}
// Accepts a whole array and deduces its element type and length, so callers cannot pass a wrong
// count. A plain pointer does not match, because its length would be lost.
template <class T, unsigned N>
constexpr bool AllNamed(const T (&table)[N])
{
    // Asks whether the element type has a kind member: Entry does, Accelerator does not. The
    // branch not taken is discarded for that type; otherwise an Accelerator table would fail to
    // compile in the call that expects Entry pointers.
    if constexpr (requires { table[0].kind; }) {
        // Two arguments select the pointer overload above, so this is not a recursion. table + N
        // is the end, one past the last row.
        return AllNamed(table, table + N);
    } else {
        // Shortcut rows have no fillers, so each id is looked up and an id of 0 would fail.
        for (const T& e : table)
            if (!commands::IsNamed(e.id))
                return false;
        // Reached when no row has failed.
        return true;
    }
}
// A menu item with 57605, a number that no command has, would stop the build here. Tables are
// listed by hand, so a new one is checked only once it is added to this condition.
static_assert(AllNamed(kMenu128) && AllNamed(kMenu129) && AllNamed(kMenu134) && AllNamed(kMenu197) &&
              AllNamed(kMenu130) && AllNamed(kMenu268) && AllNamed(kAccel128));

} // namespace menus
